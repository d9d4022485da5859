#pragma once

// The counting grid's rows: the pending conference rows of one register, in which only the
// counted amount (VL_CREDITO, "Valor Conferido") is editable. Typing it recomputes DIFERENCA at
// once (declared less counted; 0 when either is empty), so the difference follows when the
// column is left, on Enter and before the rows are confirmed.

#include <QList>

#include "finance/cofre/TPostagemCofre.h"
#include "platform/db/QueryModel.h"

class TModeloConferencia : public QueryModel
{
    Q_OBJECT

public:
    explicit TModeloConferencia(Connection& AConexao, QObject* AParent = nullptr);

    // QryConfereCofre: the register's unconfirmed conference rows in the company, by CODIGO.
    void Abrir(int ACaixa, int AEmpresa);

    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& AIndice) const override;
    // The counted amount's edit text is "1234,56" (empty when not counted).
    [[nodiscard]] QVariant data(const QModelIndex& AIndice, int ARole = Qt::DisplayRole) const override;
    // Reads "1.234,56" as every typed amount of money is (ValorDigitado::LerDinheiro; empty: not
    // counted); false when refused, the reader's message told.
    bool setData(const QModelIndex& AIndice, const QVariant& AValor, int ARole = Qt::EditRole) override;

    // What the confirmation writes: each row's CODIGO and counted amount.
    [[nodiscard]] QList<TPostagemCofre::TValorConferido> Valores() const;
};
