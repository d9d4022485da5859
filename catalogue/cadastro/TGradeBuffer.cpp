#include "catalogue/cadastro/TGradeBuffer.h"

#include <QHeaderView>
#include <QTableView>

#include "platform/db/EditBuffer.h"
#include "platform/money/FailureLog.h"
#include "platform/ui/DesenharCelulaGrid.h"

TGradeBuffer::TGradeBuffer(QTableView* AGrade, EditBuffer* ABuffer) : QObject(AGrade), FGrade(AGrade), FBuffer(ABuffer)
{
    FGrade->setModel(&FBuffer->model());
    FGrade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGrade->setSelectionBehavior(QAbstractItemView::SelectRows);
    FGrade->setSelectionMode(QAbstractItemView::SingleSelection);
    FGrade->verticalHeader()->hide();
    FGrade->horizontalHeader()->setStretchLastSection(true);
    DesenharCelulaGrid(FGrade);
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
        FBuffer->setCurrentRow(FBuffer->currentRow() + ADelta);
    } catch (...) {
        // A record being edited keeps its row.
        FailureLog::reportCurrent(QStringLiteral("TGradeBuffer::MoverLinha"));
    }
    return true;
}

void TGradeBuffer::AplicarColunas()
{
    if (FColunas.isEmpty())
        return;
    const QueryModel& modelo = FBuffer->model();
    QHeaderView* cabecalho = FGrade->horizontalHeader();
    for (int i = 0; i < modelo.columnCount(); ++i)
        FGrade->setColumnHidden(i, true);
    int visual = 0;
    for (const TColunaGrade& c : std::as_const(FColunas)) {
        const int indice = modelo.columnIndex(c.Campo);
        if (indice < 0)
            continue;
        FGrade->setColumnHidden(indice, false);
        cabecalho->moveSection(cabecalho->visualIndex(indice), visual++);
        if (c.Largura > 0)
            FGrade->setColumnWidth(indice, c.Largura);
    }
}

void TGradeBuffer::GradeMudouLinha()
{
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
        const QModelIndex alvo = FBuffer->model().index(linha, FGrade->horizontalHeader()->logicalIndex(0));
        FGrade->selectionModel()->setCurrentIndex(alvo, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    FSincronizando = false;
}
