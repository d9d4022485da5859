/*
 * Keeps a read-only query grid and an EditBuffer on the same row in both directions, and shows
 * only the chosen columns in the chosen order. A change of the grid's current row moves the
 * buffer, and the buffer's currentChanged moves the grid. FSincronizando stops the grid's echo of
 * that move from going back to the buffer. Every model reset lays out the columns again. The free
 * functions apply the same column layout to a plain grid.
 */
#include "catalogue/cadastro/TGradeBuffer.h"

#include <QHeaderView>
#include <QTableView>

#include "platform/db/EditBuffer.h"
#include "platform/money/FailureLog.h"
#include "platform/ui/DesenharCelulaGrid.h"

TGradeBuffer::TGradeBuffer(QTableView* AGrade, EditBuffer* ABuffer) : QObject(AGrade), FGrade(AGrade), FBuffer(ABuffer)
{
    // With no columns given here, every column stays shown until DefinirColunas is called.
    PrepararGradeConsulta(FGrade, &FBuffer->model(), {});
    connect(&FBuffer->model(), &QAbstractItemModel::modelReset, this, [this] { AplicarColunas(); });
    connect(FBuffer, &EditBuffer::currentChanged, this, [this] { BufferMudouLinha(); });
    connect(FGrade->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { GradeMudouLinha(); });
}

void TGradeBuffer::DefinirColunas(const QList<TColunaGrade>& AColunas)
{
    FColunas = AColunas;
    for (const TColunaGrade& c : AColunas)
        if (!c.Titulo.isEmpty())
            FBuffer->model().setColumnTitle(c.Campo, c.Titulo);
    AplicarColunas();
}

bool TGradeBuffer::MoverLinha(int ADelta)
{
    if (!FBuffer->hasCurrent())
        return false;
    try {
        // Returns true whenever there is a current row, even if the move threw.
        FBuffer->setCurrentRow(FBuffer->currentRow() + ADelta);
    } catch (...) {
        // A record being edited keeps its row.
        FailureLog::reportCurrent(QStringLiteral("TGradeBuffer::MoverLinha"));
    }
    return true;
}

void TGradeBuffer::AplicarColunas()
{
    MostrarColunasGrade(FGrade, FBuffer->model(), FColunas);
}

void MostrarColunasGrade(QTableView* AGrade, const QueryModel& AModelo, const QList<TColunaGrade>& AColunas)
{
    // An empty list leaves the columns as the grid has them.
    if (AColunas.isEmpty())
        return;
    QHeaderView* cabecalho = AGrade->horizontalHeader();
    // Every column is hidden first so that only the listed ones show; listed names missing from
    // the model are skipped.
    for (int i = 0; i < AModelo.columnCount(); ++i)
        AGrade->setColumnHidden(i, true);
    int visual = 0;
    for (const TColunaGrade& c : AColunas) {
        const int indice = AModelo.columnIndex(c.Campo);
        if (indice < 0)
            continue;
        AGrade->setColumnHidden(indice, false);
        // Each column that is found takes the next visual slot: with A and C listed, A goes to
        // slot 0 and C to slot 1, whatever their model order.
        cabecalho->moveSection(cabecalho->visualIndex(indice), visual++);
        if (c.Largura > 0)
            AGrade->setColumnWidth(indice, c.Largura);
    }
}

void PrepararGradeConsulta(QTableView* AGrade, QueryModel* AModelo, const QList<TColunaGrade>& AColunas)
{
    AGrade->setModel(AModelo);
    AGrade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AGrade->setSelectionBehavior(QAbstractItemView::SelectRows);
    AGrade->setSelectionMode(QAbstractItemView::SingleSelection);
    // Whole rows are read here: Tab leaves the grid for the next field instead of walking its
    // cells (and wrapping around them, which kept the keyboard in the grid for good).
    AGrade->setTabKeyNavigation(false);
    AGrade->verticalHeader()->hide();
    AGrade->horizontalHeader()->setStretchLastSection(true);
    DesenharCelulaGrid(AGrade);
    for (const TColunaGrade& c : AColunas)
        if (!c.Titulo.isEmpty())
            AModelo->setColumnTitle(c.Campo, c.Titulo);
    // AColunas is captured by value, so the layout is applied again after each reset without
    // relying on the caller's list.
    QObject::connect(AModelo, &QAbstractItemModel::modelReset, AGrade,
                     [AGrade, AModelo, AColunas] { MostrarColunasGrade(AGrade, *AModelo, AColunas); });
    MostrarColunasGrade(AGrade, *AModelo, AColunas);
}

void TGradeBuffer::GradeMudouLinha()
{
    // Skips a row change that BufferMudouLinha made itself.
    if (FSincronizando)
        return;
    const QModelIndex atual = FGrade->currentIndex();
    try {
        if (atual.isValid())
            FBuffer->setCurrentRow(atual.row());
    } catch (...) {
        // A record being edited keeps its row; the grid follows it back.
        FailureLog::reportCurrent(QStringLiteral("TGradeBuffer::GradeMudouLinha"));
        BufferMudouLinha();
    }
}

void TGradeBuffer::BufferMudouLinha()
{
    FSincronizando = true;
    const int linha = FBuffer->currentRow();
    if (linha < 0) {
        FGrade->selectionModel()->clear();
    } else if (FGrade->currentIndex().row() != linha) {
        // Targets the column in the first visual position, so the current cell lands on a shown
        // column.
        const QModelIndex alvo = FBuffer->model().index(linha, FGrade->horizontalHeader()->logicalIndex(0));
        FGrade->selectionModel()->setCurrentIndex(alvo, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    FSincronizando = false;
}
