#include "platform/ui/DesenharCelulaGrid.h"

#include <QAbstractItemView>
#include <QPainter>

TCoresCelulaGrid CoresCelulaGrid(bool ASelecionada)
{
    if (ASelecionada)
        return {QColor::fromRgb(kCorTextoSelecionado), QColor::fromRgb(kCorFundoSelecionado)};
    return {QColor::fromRgb(kCorTextoNormal), QColor::fromRgb(kCorFundoNormal)};
}

void TDelegadoCelulaGrid::paint(QPainter* APintor, const QStyleOptionViewItem& AOpcao,
                                const QModelIndex& AIndice) const
{
    QStyleOptionViewItem opcao(AOpcao);
    initStyleOption(&opcao, AIndice);
    const bool selecionada = opcao.state.testFlag(QStyle::State_Selected);
    const TCoresCelulaGrid cores = CoresCelulaGrid(selecionada);
    // Every colour group: an inactive window keeps the same selection colours.
    for (const QPalette::ColorGroup grupo : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        opcao.palette.setColor(grupo, QPalette::Text, CoresCelulaGrid(false).Texto);
        opcao.palette.setColor(grupo, QPalette::Base, CoresCelulaGrid(false).Fundo);
        opcao.palette.setColor(grupo, QPalette::HighlightedText, CoresCelulaGrid(true).Texto);
        opcao.palette.setColor(grupo, QPalette::Highlight, CoresCelulaGrid(true).Fundo);
    }
    // The cell's own background first, so that a style drawing selection only as a frame still
    // shows the colour.
    APintor->fillRect(opcao.rect, cores.Fundo);
    QStyledItemDelegate::paint(APintor, opcao, AIndice);
}

void DesenharCelulaGrid(QAbstractItemView* AGrid)
{
    if (!AGrid || dynamic_cast<TDelegadoCelulaGrid*>(AGrid->itemDelegate()))
        return;
    AGrid->setItemDelegate(new TDelegadoCelulaGrid(AGrid));
}
