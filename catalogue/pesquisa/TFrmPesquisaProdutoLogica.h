#pragma once

// The rules of the product search dialog of the purchase entry, without a screen: the search by
// reference (equal), barcode (begins with) or description (contains) over the products of one
// company (the purchase's: its stock is the one the purchase raises), a row per barcode of a
// product, the titles and caption a click on a grid title sets, and the check that a product is
// chosen.

#include <QString>
#include <QStringList>

#include "platform/db/EditBuffer.h"

class Connection;

class TFrmPesquisaProdutoLogica
{
public:
    // AEmpresa: the company whose products are searched.
    TFrmPesquisaProdutoLogica(Connection& AConexao, int AEmpresa);

    // The search column: 0 reference, 1 barcode, 2 description.
    int idx = 0;

    // The statement for the column idx; the text goes to :LOC when it is not blank.
    [[nodiscard]] QString MontarSql(const QString& ATexto) const;
    // The value bound to :LOC (as typed; "%" after for the barcode, around for the description).
    [[nodiscard]] QString ValorLocalizar(const QString& ATexto) const;
    // Runs the search into QryProduto; raises DbError.
    void Localizar(const QString& ATexto);
    [[nodiscard]] EditBuffer& QryProduto() { return FQryProduto; }

    // A click on the title of grid column AColuna (0 to 2): it becomes the search column and the
    // titles and caption change.
    void TituloClicado(int AColuna);
    // The three grid titles and the group box caption.
    [[nodiscard]] const QStringList& Titulos() const { return FTitulos; }
    [[nodiscard]] const QString& TituloGrupo() const { return FTituloGrupo; }

    // True when a product is current; otherwise the information "Selecione um produto!".
    [[nodiscard]] bool Vincular() const;

    // The grid's columns, in order.
    [[nodiscard]] static QStringList ColunasGrade();

private:
    int FEmpresa = 0;
    EditBuffer FQryProduto;
    QStringList FTitulos;
    QString FTituloGrupo;
};
