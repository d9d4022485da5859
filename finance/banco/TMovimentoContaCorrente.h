#pragma once

// The one way finance code writes a movement of a shop's bank account: the movement row, the
// relative change of the account's balance that an effective movement makes, the debit that
// refuses to leave the account below zero, and the removal of a movement with its balance change
// undone. Every operation runs inside the caller's transaction (started on the connection's
// default transaction) and none commits, so the caller writes a movement and its balance whole
// or not at all.
//
// The balance rule every poster keeps: SALDO = SALDOINICIAL + effective credits - effective
// debits (TSaldoContaCorrente). A pending movement (EFETIVADO 'NAO') moves nothing.

#include <optional>

#include <QDate>
#include <QString>

#include "platform/money/Currency.h"

class Connection;

// One CONTA_CORRENTE_MOVIMENTO row as the finance windows write it.
struct TMovimentoBancario
{
    int EMPRESA = 0;
    int CTA_CORRENTE = 0;
    QDate DATA;
    // 'CREDITO' (money into the account) or 'DEBITO'.
    QString DC;
    Currency VLR_CREDITO;
    Currency VLR_DEBITO;
    QString DOCUMENTO;
    QString HISTORICO;
    QString OBSERVACOES;
    // 'SIM' effective, 'NAO' pending.
    QString EFETIVADO = QStringLiteral("SIM");
    int ID_USUARIO = 0;
    // Written only when given (NULL otherwise).
    QString NOME_TERMINAL;
    std::optional<Currency> VALOR_MOVIMENTO;
};

class TMovimentoContaCorrente
{
public:
    explicit TMovimentoContaCorrente(Connection& AConexao);

    // Inserts the row (MES and ANO of DATA; DATA_CRIACAO and DATA_ATUALIZACAO the clock's now)
    // and returns its CODIGO. Moves no balance.
    int InserirMovimento(const TMovimentoBancario& AMovimento);
    // InserirMovimento and, for an effective movement, MoverSaldo of its amounts.
    int Lancar(const TMovimentoBancario& AMovimento);
    // SALDO = COALESCE(SALDO, 0) + credit - debit and DATA_ATUALIZACAO = now, computed by the
    // database. Raises PlatformError when the account does not exist.
    void MoverSaldo(int AConta, Currency ACredito, Currency ADebito);
    // The debit that refuses to go below zero: moves the balance only when the committed or
    // own-transaction balance holds AValor at the moment of writing. False when refused (or no
    // such account); a concurrent change of the row raises the database's lock conflict.
    [[nodiscard]] bool DebitarComSaldo(int AConta, Currency AValor);
    // Deletes the movement and, when it was effective, undoes its balance change. False when no
    // movement has that CODIGO.
    bool ExcluirMovimento(int ACodigo);

private:
    // Raises InvalidOperationError outside a transaction: a movement never commits alone.
    void exigirTransacao() const;

    Connection& FConexao;
};
