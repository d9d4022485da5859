#pragma once

// The counter's list: the sales this operator concluded in the open cash register of this
// terminal, newest first, with resend (one, or every off-line NFC-e of the company not yet sent),
// cancel, the situation at the authority and reprint. The
// sale screen opens it (Shift+I); a fiscal terminal lists its NFC-e, a non-fiscal one its
// non-fiscal sales.

#include <functional>
#include <memory>

#include "core/TfrmUniversal.h"

class QLabel;
class QPushButton;
class QTableView;
class QueryModel;
class TOperacoesNFCe;

// What the list reads of the sale screen that opens it.
struct TTerminalPDV
{
    bool FTipoVendaFiscal = false;
    QString FNaturezaFiscal = QStringLiteral("NFCE");
    // ID of the open cash-register opening.
    int IDCaixa = 0;
    // The sale screen's text receipt of a non-fiscal sale (by CODIGO); none when empty.
    std::function<void(int)> CupomNaoFiscal;
    // The sale screen's receipt printer set up for the DANFCe, when the list is shown; none when
    // empty.
    std::function<void()> NFCePreparaImpressora;
};

class TFrmManutencaoNFCePDV : public TfrmUniversal
{
    Q_OBJECT

public:
    TFrmManutencaoNFCePDV(TTerminalPDV ATerminal, QWidget* AOwner = nullptr);
    ~TFrmManutencaoNFCePDV() override;

    void FormCreate() override;

    // The statement of the list, for the type listed ('NFCE' lists 'NFCE' and 'SAT').
    [[nodiscard]] static QString Sql(const QString& ATipoNF);

    QString FTipoNF;
    int FIDOperador = 0;
    int FIDTerminal = 0;
    QLabel* lblTitulo = nullptr;
    QTableView* JvDBGrid1 = nullptr;
    QPushButton* btnReenviar = nullptr;
    QPushButton* btnReenviarTodas = nullptr;
    QPushButton* BtnCancelarNFe = nullptr;
    QPushButton* BtnSituacaoSEFAZ = nullptr;
    QPushButton* btnReimprimir = nullptr;
    QPushButton* BtnSair = nullptr;
    [[nodiscard]] QueryModel& NFe() const { return *FQryNFe; }

    void Abrir();
    void btnReenviarClick();
    // Sends every off-line NFC-e of the active company not yet sent (TOperacoesNFCe::ReenviarTodas).
    void btnReenviarTodasClick();
    void BtnCancelarNFeClick();
    void BtnSituacaoSEFAZClick();
    void btnReimprimirClick();

protected:
    void showEvent(QShowEvent* AEvento) override;

private:
    [[nodiscard]] int VendaAtual() const;

    TTerminalPDV FTerminal;
    std::unique_ptr<QueryModel> FQryNFe;
    std::unique_ptr<TOperacoesNFCe> FOperacoes;
    bool FMostrado = false;
};
