#include "finance/baixa/TGradeTitulos.h"

#include <QHeaderView>
#include <QTableView>

#include "platform/db/QueryModel.h"
#include "platform/ui/DesenharCelulaGrid.h"

QTableView* CriarGradeTitulos(QWidget* APai, const char* ANome)
{
    auto* g = new QTableView(APai);
    g->setObjectName(QString::fromLatin1(ANome));
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    DesenharCelulaGrid(g);
    return g;
}

void ConfigurarGradeTitulos(QTableView* AGrade, const QStringList& AColunas, const QStringList& ATitulos)
{
    auto* modelo = static_cast<QueryModel*>(AGrade->model());
    for (int i = 0; i < modelo->columnCount(); ++i)
        AGrade->setColumnHidden(i, !AColunas.contains(modelo->columnName(i)));
    // The shown columns first, in the list's order.
    for (int posicao = 0; posicao < AColunas.size(); ++posicao) {
        const int coluna = modelo->columnIndex(AColunas.at(posicao));
        if (coluna < 0)
            continue;
        modelo->setColumnTitle(AColunas.at(posicao), ATitulos.at(posicao));
        AGrade->horizontalHeader()->moveSection(AGrade->horizontalHeader()->visualIndex(coluna), posicao);
    }
}
