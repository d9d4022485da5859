#pragma once

// The store-credit dialog ("Gerar Parcelas"): splits the amount still to receive into the sale's
// customer's instalments by the payment method's schedule and records them as receivables, all
// of them in one transaction. Also the home of the list both instalment dialogs show.

#include <QDate>
#include <QList>
#include <QString>

#include "platform/money/Currency.h"

class TdmConexao;

// One stored instalment as the grids show it.
struct TParcelaArmazenada
{
    int CODIGO = 0;
    QDate DATA;
    QDate VENCIMENTO;
    QString DOCUMENTO;
    Currency VALOR;
};

class TFrmGeraParcelasPDVLogica
{
public:
    explicit TFrmGeraParcelasPDVLogica(TdmConexao& conexao);

    // Inputs.
    int FIDVenda = 0;
    Currency FValorReceber;
    // Outputs.
    Currency FValorParcelas;
    bool FGerouParcelas = false;
    // The sale's customer and method as the boxes show them.
    int mIDCliente = 0;
    int mIDFPagto = 0;

    // Reads the sale and its instalments; nothing is written.
    void AoExibir();
    [[nodiscard]] QString Titulo() const;
    // Leaving a code box stores the sale's customer or method. The customer is the instalments'
    // too: they are rewritten with the sale, or the change is refused (told; false, the box's
    // customer stays the sale's).
    bool DefinirCliente(int aIDCliente);
    void DefinirFormaPagto(int aIDForma);
    // The method's name, or empty.
    [[nodiscard]] QString NomeFormaPagto() const;

    [[nodiscard]] QList<TParcelaArmazenada> Parcelas() const;
    // An edit in the grid (due date, document, amount) stored at once. An amount not above 0 is
    // refused with its message (false, nothing stored).
    bool AlterarParcela(const TParcelaArmazenada& aParcela);
    // The amount split: the total of the instalments as generated (or as found when shown). The
    // set must add up to it before the dialog confirms or leaves.
    Currency FTotalParcelado;
    // False after the message when the stored instalments do not add up to FTotalParcelado.
    [[nodiscard]] bool ParcelasConferem() const;

    // F3 or "Gerar Parcelas".
    void GerarParcelas();
    // F5: true when the dialog closes with OK.
    [[nodiscard]] bool Confirmar();
    // "Gravar": the customer and document to the sale, its titles with them (a refusal is told:
    // false), then Confirmar.
    [[nodiscard]] bool Gravar();
    // F11 or "Excluir Parcelas": true when the rows went and the dialog closes with Cancel.
    [[nodiscard]] bool ExcluirParcelas();
    // Esc or "Sair": true when the dialog may close with Cancel.
    [[nodiscard]] bool Sair();
    // On close (any way): the outputs from the stored rows.
    void AoFechar();

private:
    static const QStringList& TiposAceitos();

    TdmConexao& FConexao;
};
