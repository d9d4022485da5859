#pragma once

// The rules of the instalment-book window: the slips of one invoice (VIEW_BOLETOS of the
// session's company, newest first), the F8 search over every slip, and the book itself: one slip
// per listed instalment laid out by TFrmRelatorioCarne and shown in the preview.

#include <memory>

#include <QString>

#include "catalogue/pesquisa/TConfigPesquisa.h"

class Connection;
class QueryModel;

class TFrmCarneImprimirLogica
{
public:
    TFrmCarneImprimirLogica(Connection& AConexao, int AEmpresa, QString ARazaoSocial);
    ~TFrmCarneImprimirLogica();

    [[nodiscard]] static QString SqlBoletos();
    // The F8 search: customer, issue date, due date, document, invoice, bank reference, value
    // and seller, newest first, of the company; the invoice is what it gives back.
    [[nodiscard]] static TConfigPesquisa PesquisaBoletos(int AEmpresa);

    // Lists the slips of the invoice (none for an empty one).
    void AbrirNota(const QString& ANotaFiscal);
    [[nodiscard]] QueryModel& Boletos() const { return *FBoletos; }
    // Told "Você não tem permissão para imprimir." without the right; nothing with no slip;
    // otherwise the book in the preview. True when shown.
    bool GerarCarnes(bool APodeImprimir);

private:
    void abrir(QueryModel& AModelo) const;

    Connection& FConexao;
    QString FNotaFiscal;
    int FEmpresa = 0;
    QString FRazaoSocial;
    std::unique_ptr<QueryModel> FBoletos;
};
