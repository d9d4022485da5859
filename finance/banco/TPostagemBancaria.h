#pragma once

// The bank windows' postings, each one transaction: a single entry (its movement and, when
// effective, its balance change) and a transfer between two accounts (two movements and both
// balances, the origin debited only when it holds the amount at the moment of writing).
//
// Test seam: a hook run just before the commit (none in the program); a test or a driver holds
// or kills the posting there.

#include <functional>

#include <QDate>
#include <QString>

#include "finance/banco/TMovimentoContaCorrente.h"
#include "platform/money/Currency.h"
#include "platform/money/Errors.h"

class Connection;

// The entry's balance change failed; nothing of the entry was kept.
class TErroSaldoLancamento : public PlatformError
{
public:
    using PlatformError::PlatformError;
};

// The posting's transaction could not be started (nothing was written).
class TErroInicioTransacao : public PlatformError
{
public:
    using PlatformError::PlatformError;
};

// The transfer's origin does not hold the amount: "Saldo insuficiente na conta de origem.".
class TSaldoInsuficiente : public PlatformError
{
public:
    TSaldoInsuficiente();
};

struct TDadosTransferencia
{
    int EMPRESA = 0;
    int ID_USUARIO = 0;
    QDate DATA;
    int ORIGEM = 0;
    int DESTINO = 0;
    // The accounts' display texts, written into the two histories.
    QString DescricaoOrigem;
    QString DescricaoDestino;
    Currency VALOR;
    QString HISTORICO;
    QString OBSERVACOES;
    QString DOCUMENTO;
};

class TPostagemBancaria
{
public:
    explicit TPostagemBancaria(Connection& AConexao);

    // The histories a transfer starts its two movements with ("TRANSFERÊNCIA PARA: ",
    // "TRANSFERÊNCIA DE: "): the bank window tells a transfer by them, so a typed entry may not
    // take them.
    static const QString HistoricoTransferenciaPara;
    static const QString HistoricoTransferenciaDe;
    [[nodiscard]] static bool HistoricoDeTransferencia(const QString& AHistorico);

    // Test seam: called inside the posting's transaction, after every write, before the commit.
    void DefinirAntesDeConfirmar(std::function<void()> AGancho) { FAntesDeConfirmar = std::move(AGancho); }

    // The entry: the movement and, when EFETIVADO is 'SIM', its balance change, committed
    // together. A failing insert raises the database's failure; a failing balance change raises
    // TErroSaldoLancamento with its message. Either way nothing is kept. An effective entry locks
    // the account first; a conflict with another terminal's change of it ends this try and the
    // entry is written again over the account as that left it (retryOnConflict). Returns the CODIGO.
    int Lancar(const TMovimentoBancario& AMovimento);
    // The transfer: the debit row on the origin, the credit row on the destination, the
    // refusing debit of the origin's balance and the destination's credit, committed together.
    // Raises TSaldoInsuficiente when the origin's balance at the moment of writing is lower
    // than the amount. A lock conflict with another terminal's change of the origin ends this
    // try and the transfer is tried again (at most three times) against the committed balance.
    void Transferir(const TDadosTransferencia& ADados);

private:
    int lancarUmaVez(const TMovimentoBancario& AMovimento);
    void transferirUmaVez(const TDadosTransferencia& ADados);
    // The entry's balance change (SALDO moved by its credit or debit).
    void AtualizarSaldoLancamento(TMovimentoContaCorrente& AMovimento, const TMovimentoBancario& ALancamento);
    void antesDeConfirmar() const;

    Connection& FConexao;
    std::function<void()> FAntesDeConfirmar;
};
