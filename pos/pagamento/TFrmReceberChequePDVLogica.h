#pragma once

// The cheque dialog ("Recebiemnto de Cheque"): the cheques the customer hands over, one
// receivable each, limited to what is still to receive plus the cheques already recorded.

#include <QDate>
#include <QList>
#include <QString>

#include "platform/money/Currency.h"
#include "pos/pagamento/TRecebiveisVenda.h"

class TdmConexao;

struct TChequeArmazenado
{
    int CODIGO = 0;
    TChequeDigitado cheque;
};

class TFrmReceberChequePDVLogica
{
public:
    explicit TFrmReceberChequePDVLogica(TdmConexao& conexao);

    int FIDVenda = 0;
    Currency FValorReceber;     // input: the amount still to receive without the cheques recorded
    Currency FValorCheques;     // output: the sale's cheques
    int mIDCliente = 0;

    // Reads the sale and its cheques; nothing is written.
    void AoExibir();
    void DefinirCliente(int aIDCliente);
    [[nodiscard]] QList<TChequeArmazenado> Cheques() const;
    // "Cheques: 2 | Valor Total: R$ 150,00".
    [[nodiscard]] QString TextoTotais() const;
    // A new row of the grid; refuses an amount not above zero. True when stored.
    bool AdicionarCheque(const TChequeDigitado& aCheque);
    // Deletes one of the sale's cheques; a refusal (a cheque received meanwhile) is told and the
    // cheque stays: false.
    bool ExcluirCheque(int aCodigo);
    // F5 or "Gravar": true when the dialog closes with OK, the customer and document written to
    // the sale and its titles (a refusal is told: false).
    [[nodiscard]] bool Gravar();

private:
    void AtualizarTotais();

    TdmConexao& FConexao;
    Currency FChequesAoAbrir;
    int FQuantidade = 0;
};
