#pragma once

// The one look of every data grid of the program: black on white, and white on #3E9EFF for a
// selected cell, whatever the style or whether the window is active.

#include <QColor>
#include <QStyledItemDelegate>

class QAbstractItemView;

struct TCoresCelulaGrid
{
    QColor Texto;
    QColor Fundo;
};

// The four colours of the grid painter.
inline constexpr QRgb kCorTextoNormal = 0xFF000000;
inline constexpr QRgb kCorFundoNormal = 0xFFFFFFFF;
inline constexpr QRgb kCorFundoSelecionado = 0xFF3E9EFF;
inline constexpr QRgb kCorTextoSelecionado = 0xFFFFFFFF;

// The colours a cell is drawn with.
[[nodiscard]] TCoresCelulaGrid CoresCelulaGrid(bool ASelecionada);

// Paints each cell with those colours and leaves the rest of the drawing to the style.
class TDelegadoCelulaGrid : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* APintor, const QStyleOptionViewItem& AOpcao,
               const QModelIndex& AIndice) const override;
};

// Gives the grid the painter (owned by the grid); applying it twice is harmless.
void DesenharCelulaGrid(QAbstractItemView* AGrid);
