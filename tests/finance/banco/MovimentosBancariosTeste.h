#pragma once

// The bank-movement tests: the finance registers' company and administrator, accounts with
// opening balances and movements written with bound values, and the balance rule read back.

#include <QDate>
#include <QString>
#include <QStringList>

#include "finance/banco/TSaldoContaCorrente.h"
#include "tests/finance/cadastros/CadastrosFinanceirosTeste.h"

class MovimentosBancarios : public CadastrosFinanceiros
{
protected:
    // An account of company 1 (unless told) whose SALDO starts at its SALDOINICIAL.
    void conta(int codigo, const QString& correntista, const QString& saldoInicial,
               const QString& ativo = QStringLiteral("SIM"), int empresa = 1);
    // A movement of company 1 with its CODIGO (the identity then starts past it); `dc`
    // 'CREDITO' or 'DEBITO' sets the side of `valor`; `estornado` its reversal mark (ESTORNADO);
    // moves no balance.
    void movimento(int codigo, int conta, const QDate& data, const QString& dc, const QString& valor,
                   const QString& efetivado = QStringLiteral("SIM"), const QString& observacoes = QString(),
                   const QString& estornado = QStringLiteral("NAO"));
    // SALDO of the account as text ("100", "130,25").
    [[nodiscard]] QString saldo(int conta);
    // The stored balance minus the rule's, as text: "0" when they agree.
    [[nodiscard]] QString diferenca(int conta);
    [[nodiscard]] int quantidadeMovimentos();
    // The messages shown, in order (plain boxes carry no greeting).
    [[nodiscard]] QStringList mensagens() const;
};
