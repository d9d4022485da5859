/*
 * Builds the widgets that the payment dialogs share. Edit configures one code box twice over the
 * same table and filter: a lookup by typed code through DefinirBusca and the F8 search dialog
 * through DefinirPesquisa. A typed code and a picked one therefore obey the same rule. Grade makes
 * an empty single-row-selection table, and Tecla binds a shortcut to a window action.
 */
#include "pos/pagamento/JanelasPagamento.h"

#include <QAction>
#include <QHeaderView>
#include <QTableWidget>

#include "catalogue/pesquisa/TEditCodigoPesquisa.h"
#include "core/TdmConexao.h"

namespace JanelasPagamento
{
namespace
{
TEditCodigoPesquisa* Edit(TdmConexao& ADm, QWidget* APai, const QString& ANome, const QString& ATabela,
                          const QString& AFiltro)
{
    auto* e = new TEditCodigoPesquisa(ADm.DBConexao, APai);
    e->setObjectName(ANome);
    // The filter is joined with AND to the code lookup and also given as the search's Filtro.
    e->DefinirBusca(QStringLiteral("SELECT CODIGO, NOME FROM %1 WHERE CODIGO = :CODIGO AND %2").arg(ATabela, AFiltro),
                    QStringLiteral("NOME"));
    TConfigPesquisa p;
    p.Sql = QStringLiteral("SELECT CODIGO, NOME FROM %1").arg(ATabela);
    p.Filtro = AFiltro;
    p.Ordem = QStringLiteral("NOME");
    // CODIGO is only displayed, and NOME is searched by contains, so the dialog searches by name.
    p.Campos = {{QStringLiteral("CODIGO"), QStringLiteral("Código:"), TTipoBusca::tbSomenteExibir},
                {QStringLiteral("NOME"), QStringLiteral("Nome:"), TTipoBusca::tbContem, false, QString(), 320}};
    // The search hands the chosen row's CODIGO back to the edit.
    p.CampoRetorno = QStringLiteral("CODIGO");
    e->DefinirPesquisa(p);
    return e;
}
} // namespace

TEditCodigoPesquisa* EditCliente(TdmConexao& ADm, QWidget* APai)
{
    // COALESCE makes a NULL ATIVO count as active.
    return Edit(ADm, APai, QStringLiteral("EditCliente"), QStringLiteral("CAD_CLIENTES"),
                QStringLiteral("COALESCE(ATIVO, 'SIM') <> 'NAO'"));
}

TEditCodigoPesquisa* EditFormaPagto(TdmConexao& ADm, QWidget* APai, const QString& ATipos)
{
    return Edit(ADm, APai, QStringLiteral("EditFormaPagto"), QStringLiteral("CAD_FORMAPAGTO"),
                QStringLiteral("TIPO_PAGAMENTO IN (%1)").arg(ATipos));
}

QTableWidget* Grade(QWidget* APai, const QString& ANome, const QStringList& AColunas)
{
    // Starts with no rows; the caller fills them.
    auto* g = new QTableWidget(0, static_cast<int>(AColunas.size()), APai);
    g->setObjectName(ANome);
    g->setHorizontalHeaderLabels(AColunas);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    // With tab navigation off, Tab moves focus out of the grid instead of from cell to cell.
    g->setTabKeyNavigation(false);
    return g;
}

QAction* Tecla(QWidget* AJanela, const QString& ANome, const QKeySequence& ATecla, std::function<void()> AAcao)
{
    auto* acao = new QAction(ANome, AJanela);
    acao->setObjectName(ANome);
    acao->setShortcut(ATecla);
    acao->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The action must be in the window's action list for its shortcut to fire; the window as
    // connection context ends the link when the window is destroyed.
    AJanela->addAction(acao);
    QObject::connect(acao, &QAction::triggered, AJanela, std::move(AAcao));
    return acao;
}
} // namespace JanelasPagamento
