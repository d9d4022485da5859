#pragma once

// The card receivables' tests: the bank tests' company and administrator, a second company,
// an account of each, and card rows written as the point of sale writes them (one per
// instalment, documents shared by the cards of one sale).

#include <QDate>
#include <QList>
#include <QString>

#include "finance/cartao/TBaixaCartao.h"
#include "tests/finance/banco/MovimentosBancariosTeste.h"

class Cartoes : public MovimentosBancarios
{
protected:
    void SetUp() override;

    // A card instalment of the sale date `data` due at `vencimento`; returns its CODIGO. A fee
    // other than empty is written as the settlement window would leave it.
    int cartao(const QString& documento, const QString& valor, const QDate& data, const QDate& vencimento,
               int empresa = 1, const QString& tarifa = QString(),
               const QString& especie = QStringLiteral("CARTAO CREDITO"));
    // "QUITADO|STATUS_TRANSACAO|CONTACAIXA|PLANO_CONTAS|DATA_PAGTO|VALOR_PAGO|VALOR_LIQUIDO|LOTE_DOCUMENTO" of the
    // row (NULL as empty, amounts as text).
    [[nodiscard]] QString linha(int codigo);
    // ID_MOVIMENTO_BANCO of the row, 0 when empty.
    [[nodiscard]] int movimentoDe(int codigo);
    // The session's company, user and terminal, as the windows post.
    [[nodiscard]] TOrigemBaixaCartao origem() const;
    // The text of every message shown, in order, without the user's greeting.
    [[nodiscard]] QStringList avisos() const;
    // The title of the last message (the failure's text of "Erro ao ..." messages).
    [[nodiscard]] QString ultimoTitulo() const;

    // Sale and payment dates of the cases.
    const QDate venda{2025, 7, 1};
    const QDate pagamento{2025, 7, 30};
};
