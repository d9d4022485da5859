#pragma once

// The receivables' tests: the payables' fixture (company 1, its administrator, accounts, the
// user's registers on "CX01") with customers, receivables written with bound values and the
// money each title's document brought in, read back as text.

#include <optional>

#include <QDate>
#include <QString>

#include "finance/receber/TBaixaContaReceber.h"
#include "tests/finance/pagar/ContasPagarTeste.h"

class ContasReceberTeste : public ContasPagarTeste
{
protected:
    void cliente(int codigo, const QString& nome, const QString& cpfCnpj = QString(),
                 const QString& ativo = QStringLiteral("SIM"));
    struct TituloReceber
    {
        int codigo = 0;
        int cliente = 0;
        QString documento{};
        QString valor{};
        QDate data = QDate(2025, 7, 1);
        QDate vencimento = QDate(2025, 8, 10);
        QString quitado = QStringLiteral("NAO");
        // Empty: the column's default.
        QString especie{};
        int vendedor = 0;
        QString notafiscal{};
        int empresa = 1;
    };
    // A title with chart classification "1.01", invoice `notafiscal` (or "NF<codigo>"), history
    // "VENDA <codigo>"; customer and seller NULL when 0.
    void titulo(const TituloReceber& t);
    // The settlement the window would ask for: user 1, register 1, customer text "CLIENTE".
    [[nodiscard]] static TOperacaoBaixa operacaoReceber(int codigo, int caixaBanco = 0, int caixaId = 1);
    // What the document's movements brought into the registers and the accounts ("0" when none).
    [[nodiscard]] QString entradaCaixa(int codigo);
    [[nodiscard]] QString entradaBanco(int codigo);
};
