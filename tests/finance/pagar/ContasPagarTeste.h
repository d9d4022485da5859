#pragma once

// The payables' tests: the bank-movement fixture (company 1, its administrator, accounts and the
// balance rule) with suppliers, titles written with bound values, the user's cash registers on
// terminal "CX01", and the money each title's document moved, read back as text.

#include <optional>

#include <QDate>
#include <QString>
#include <QStringList>

#include "finance/pagar/TBaixaContaPagar.h"
#include "tests/finance/banco/MovimentosBancariosTeste.h"

class ContasPagarTeste : public MovimentosBancarios
{
protected:
    void SetUp() override;

    void fornecedor(int codigo, const QString& nome, const QString& cpfCnpj = QString(),
                    const QString& ativo = QStringLiteral("SIM"));
    // A title of company 1 (unless told) issued on 01/07/2025, invoice "NF<codigo>", chart
    // classification "2.01"; `documento` and `valor` as given.
    void titulo(int codigo, int fornecedor, const QString& documento, const QString& valor,
                const QDate& vencimento = QDate(2025, 8, 10), const QString& quitado = QStringLiteral("NAO"),
                int empresaTitulo = 1);
    // A register of user 1 and company 1 on "CX01", open unless told.
    void caixa(int id, const QString& status = QStringLiteral("ABERTO"));
    // The settlement the window would ask for: user 1, register 1, paid today.
    [[nodiscard]] static TOperacaoBaixaPagar operacao(int codigo, int caixaBanco = 0, int caixaId = 1);
    [[nodiscard]] static TEdicaoBaixaPagar edicao(const QString& pago, std::optional<int> conta = std::nullopt);
    // What the document's movements took out of the registers and the accounts ("0" when none).
    [[nodiscard]] QString liquidoCaixa(int codigo);
    [[nodiscard]] QString liquidoBanco(int codigo);
    // The rows of a query, columns joined by "|".
    [[nodiscard]] QStringList linhas(const QString& sql);

    const QString terminal = QStringLiteral("CX01");
};
