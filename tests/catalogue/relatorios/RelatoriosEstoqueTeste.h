#pragma once

// The stock reports' fixture: the catalogue set-up (company 1, user 7) with products whose stock
// is written through the stock movement service, a report recorder, and the rows of the last
// report shown, read by caption.

#include <tuple>

#include <QDate>
#include <QHash>
#include <QList>
#include <QVariant>

#include "catalogue/estoque/TEstoqueController.h"
#include "tests/support/RecordingPreviewer.h"
#include "tests/support/TestCatalogo.h"

class RelatoriosEstoqueTeste : public TestCatalogo
{
protected:
    void SetUp() override;

    // A product with its description and the columns given (CONTROLA_ESTOQUE 'SIM',
    // ESTOQUEMINIMO 0 unless given).
    int produto(const QString& descricao, Valores colunas = {});
    // One movement through the stock service (negative stock allowed), then dated `data` when
    // given, as if it had been written that day (the movement's date and the product's last
    // movement date).
    void movimentar(int produto, TTipoMovimento tipo, const char* quantidade, const char* valorUnitario = "0",
                    const QDate& data = QDate(), TSubtipoMovimento subtipo = TSubtipoMovimento::stAjuste,
                    const QString& local = QString());
    // A sale with its items (product, quantity, unit price) as the point of sale posts them: the
    // row, its items, each item's exit; then the row concluded as a non-fiscal sale ('FATURADO',
    // nothing sent, its total) issued on `emissao`. Its CODIGO.
    int vendaConcluida(const QList<std::tuple<int, const char*, const char*>>& itens, const QDate& emissao);
    // Stock set to `saldo` by an adjustment.
    void ajustar(int produto, const char* saldo) { movimentar(produto, TTipoMovimento::tmAjuste, saldo); }

    // The rows of the last report shown: caption to typed value.
    [[nodiscard]] QList<QHash<QString, QVariant>> linhas() const;
    // The texts of one column of the last report, in order.
    [[nodiscard]] QStringList coluna(const QString& legenda) const;
    // The plain messages shown, in order.
    [[nodiscard]] QStringList mensagens() const;

    RecordingPreviewer visualizador;
};
