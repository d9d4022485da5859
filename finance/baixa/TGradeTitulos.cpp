/*
 * Builds the title browsers' read-only grids and arranges a QueryModel's columns by a list of
 * names. CriarGradeTitulos makes the view. Once a QueryModel is set on that view,
 * ConfigurarGradeTitulos hides every column not named in the list, then titles the named ones and
 * moves them to the front in list order. The settled-titles lists pair column names with captions
 * by index.
 */
#include "finance/baixa/TGradeTitulos.h"

#include <QHeaderView>
#include <QTableView>

#include "platform/db/QueryModel.h"
#include "platform/ui/DesenharCelulaGrid.h"

const QStringList& ColunasTitulosBaixados()
{
    // Built once on the first call; the order of these twelve names is the grid's column order.
    static const QStringList colunas{
        QStringLiteral("NOTAFISCAL"),     QStringLiteral("DATA"),           QStringLiteral("DOCUMENTO"),
        QStringLiteral("VENCIMENTO"),     QStringLiteral("VALOR"),          QStringLiteral("DATA_PAGTO"),
        QStringLiteral("DESCONTOVALOR"),  QStringLiteral("DESPESAS_JUROS"), QStringLiteral("DESPESAS_MULTA"),
        QStringLiteral("DESPESAS_TOTAL"), QStringLiteral("VALOR_PAGO"),     QStringLiteral("QUITADO")};
    return colunas;
}

const QStringList& LegendasTitulosBaixados()
{
    // Paired by position with ColunasTitulosBaixados, because ConfigurarGradeTitulos reads
    // ATitulos at each column's list index; both lists must keep the same length and order.
    static const QStringList legendas{QStringLiteral("Nota Nº"),        QStringLiteral("Data Compra"),
                                      QStringLiteral("Número"),         QStringLiteral("Vencimento"),
                                      QStringLiteral("Total"),          QStringLiteral("Data Pag."),
                                      QStringLiteral("Desconto"),       QStringLiteral("Juros"),
                                      QStringLiteral("Multa"),          QStringLiteral("Total Outros"),
                                      QStringLiteral("Valor Recebido"), QStringLiteral("Quitado")};
    return legendas;
}

QTableView* CriarGradeTitulos(QWidget* APai, const char* ANome)
{
    // Parented to APai, which then owns and deletes it.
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
    // static_cast does no check, so a QueryModel must already be set on the grid before this call.
    auto* modelo = static_cast<QueryModel*>(AGrade->model());
    // Hiding is decided by name for every model column on each call, so calling again with another
    // list both shows and hides columns.
    for (int i = 0; i < modelo->columnCount(); ++i)
        AGrade->setColumnHidden(i, !AColunas.contains(modelo->columnName(i)));
    // The shown columns first, in the list's order.
    for (int posicao = 0; posicao < AColunas.size(); ++posicao) {
        const int coluna = modelo->columnIndex(AColunas.at(posicao));
        // A listed name the query does not return is skipped, and its position is left to whatever
        // section already holds it.
        if (coluna < 0)
            continue;
        modelo->setColumnTitle(AColunas.at(posicao), ATitulos.at(posicao));
        // moveSection works on visual indices, and earlier moves have shifted the sections, so the
        // column's current visual place is looked up each time.
        AGrade->horizontalHeader()->moveSection(AGrade->horizontalHeader()->visualIndex(coluna), posicao);
    }
}
