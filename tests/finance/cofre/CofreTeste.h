#pragma once

// The safe's tests: the finance registers' company and administrator, terminal "CX01", safes
// numbered from a chosen code, safe movements written with bound values, and the safe's rows
// read back as text.

#include <QString>
#include <QStringList>

#include "finance/cofre/TPostagemCofre.h"
#include "tests/finance/cadastros/CadastrosFinanceirosTeste.h"

class CofreTeste : public CadastrosFinanceiros
{
protected:
    // The next safe the database numbers is `codigo`.
    void proximoCofre(int codigo);
    // Opens a safe of company 1 with `valor` through the posting; returns its CODIGO.
    int abrirCofre(const QString& valor, int empresa = 1);
    // A movement of safe `cofre` (company 1, register `caixa`); `dc` sets the side of `valor`.
    void movimentoCofre(int cofre, const QString& dc, const QString& valor, const QString& especie = QStringLiteral("DINHEIRO"),
                        const QString& conferido = QStringLiteral("SIM"), int caixa = 0,
                        const QString& tipo = QString());
    // A closed register of company 1 opened on 30/07/2025 on "CX01", waiting for its
    // conference, with its closing values (cards as debit and credit), its cash sales of
    // `dinheiro` (the drawer's cash, no float) and `prazo` in term sales.
    void caixaFechado(int id, const QString& dinheiro, const QString& debito, const QString& credito,
                      const QString& cheque, const QString& prazo);
    // The rows of a query, columns joined by "|".
    [[nodiscard]] QStringList linhas(const QString& sql);
    [[nodiscard]] int contar(const QString& tabela);
    // The messages shown, in order (plain boxes carry no greeting).
    [[nodiscard]] QStringList mensagens() const;

    const QString terminal = QStringLiteral("CX01");
};
