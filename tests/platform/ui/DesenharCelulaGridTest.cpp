/*
 * Checks that DesenharCelulaGrid installs a TDelegadoCelulaGrid on a table view and that it paints
 * selected cells with kCorFundoSelecionado and others with kCorFundoNormal, whatever the view's
 * palette says. The view is rendered with grab(), one pixel is sampled per cell, and
 * CoresCelulaGrid is then checked directly for its two colour pairs.
 */
#include <QImage>
#include <QStandardItemModel>
#include <QTableView>

#include <gtest/gtest.h>

#include "platform/ui/DesenharCelulaGrid.h"

namespace {

// The colour in the middle of a cell, as drawn on screen.
QRgb CorNoCentro(const QImage& AImagem, const QTableView& AGrade, int ALinha, int AColuna)
{
    // visualRect is in viewport coordinates, while grab() covers the whole view including headers,
    // so the point is mapped to the view.
    const QRect celula = AGrade.visualRect(AGrade.model()->index(ALinha, AColuna));
    // The sample sits 2 pixels above the cell's bottom edge, away from the centred "x" text; for
    // example, a 30-pixel cell centred at y 15 is sampled at y 28.
    const QPoint ponto = AGrade.viewport()->mapTo(&AGrade, celula.center() + QPoint(0, celula.height() / 2 - 2));
    // Forcing full alpha makes the comparison depend on RGB only.
    return AImagem.pixel(ponto) | 0xFF000000;
}

} // namespace

TEST(DesenharCelulaGrid, SelectedCellsWhiteOnBlueOthersBlackOnWhite)
{
    QStandardItemModel modelo(3, 2);
    for (int l = 0; l < 3; ++l)
        for (int c = 0; c < 2; ++c)
            modelo.setItem(l, c, new QStandardItem(QStringLiteral("x")));
    QTableView grade;
    grade.setModel(&modelo);
    // A window style that would otherwise draw its own selection colours.
    QPalette paleta = grade.palette();
    paleta.setColor(QPalette::Highlight, Qt::darkGreen);
    paleta.setColor(QPalette::Base, Qt::yellow);
    grade.setPalette(paleta);
    DesenharCelulaGrid(&grade);
    // After a second call the installed delegate must still be a TDelegadoCelulaGrid.
    DesenharCelulaGrid(&grade);
    EXPECT_NE(dynamic_cast<TDelegadoCelulaGrid*>(grade.itemDelegate()), nullptr);
    grade.resize(300, 200);
    grade.selectRow(1);
    // Without focus the selected row is drawn as in an inactive view, so the colour checked is the
    // delegate's and not a focus highlight.
    grade.clearFocus();

    const QImage imagem = grade.grab().toImage();
    EXPECT_EQ(CorNoCentro(imagem, grade, 1, 0), kCorFundoSelecionado);
    EXPECT_EQ(CorNoCentro(imagem, grade, 1, 1), kCorFundoSelecionado);
    EXPECT_EQ(CorNoCentro(imagem, grade, 0, 0), kCorFundoNormal);
    EXPECT_EQ(CorNoCentro(imagem, grade, 2, 1), kCorFundoNormal);

    EXPECT_EQ(CoresCelulaGrid(true).Texto, QColor(Qt::white));
    EXPECT_EQ(CoresCelulaGrid(true).Fundo, QColor(0x3E, 0x9E, 0xFF));
    EXPECT_EQ(CoresCelulaGrid(false).Texto, QColor(Qt::black));
    EXPECT_EQ(CoresCelulaGrid(false).Fundo, QColor(Qt::white));
}
