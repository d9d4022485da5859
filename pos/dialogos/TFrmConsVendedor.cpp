/*
 * Seller picker: a search edit over a grid bound to a QueryModel that is refreshed by the name
 * prefix on every change. Keys from both the edit and the grid pass through eventFilter. done
 * reads the current row into idVendedor and vNome whatever the close result, so Executar returns
 * the highlighted seller even after Esc.
 */
#include "pos/dialogos/TFrmConsVendedor.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>

#include "platform/db/QueryModel.h"
#include "platform/ui/DesenharCelulaGrid.h"

TFrmConsVendedor::TFrmConsVendedor(Connection& AConexao, int AVendedor, QWidget* AOwner)
    : TDialogoPDV(QStringLiteral("FrmConsVendedor"), QStringLiteral("Lista de Vendedores"), AOwner, false),
      idVendedor(AVendedor)
{
    EditPesquisa = new QLineEdit(this);
    EditPesquisa->setObjectName(QStringLiteral("EditPesquisa"));
    EditPesquisa->setPlaceholderText(QStringLiteral("pesquisar..."));
    EditPesquisa->installEventFilter(this);
    FModelo = new QueryModel(AConexao, this);
    FModelo->setQuery(QStringLiteral("select codigo, nome from cad_colaborador where nome like :NOME and "
                                     "classificacao = 'VENDEDOR' order by nome"));
    FModelo->setKeyColumn(QStringLiteral("CODIGO"));
    FModelo->setColumnTitle(QStringLiteral("CODIGO"), QStringLiteral("Código"));
    FModelo->setColumnTitle(QStringLiteral("NOME"), QStringLiteral("Nome"));
    DBGridVendedores = new QTableView(this);
    DBGridVendedores->setObjectName(QStringLiteral("DBGridVendedores"));
    DBGridVendedores->setModel(FModelo);
    DBGridVendedores->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridVendedores->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridVendedores->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridVendedores->horizontalHeader()->setStretchLastSection(true);
    DBGridVendedores->installEventFilter(this);
    DesenharCelulaGrid(DBGridVendedores);
    Corpo->addWidget(EditPesquisa);
    Corpo->addWidget(DBGridVendedores);
    resize(420, 360);
    connect(EditPesquisa, &QLineEdit::textChanged, this, &TFrmConsVendedor::Pesquisar);
    connect(DBGridVendedores, &QTableView::doubleClicked, this, &QDialog::accept);
    // The first load uses an empty prefix ("%") and lists every seller; then AVendedor's row is
    // highlighted, or the first row when that code is not in the list.
    Pesquisar(QString());
    const int linha = FModelo->rowOfKey(AVendedor);
    DBGridVendedores->selectRow(linha >= 0 ? linha : 0);
}

void TFrmConsVendedor::Pesquisar(const QString& ATexto)
{
    // Prefix match: "Jo" becomes "Jo%". No case folding is applied here.
    FModelo->param(QStringLiteral("NOME")).setString(ATexto + QLatin1Char('%'));
    FModelo->refresh();
    // Each new search moves the highlight back to the first row.
    DBGridVendedores->selectRow(0);
}

bool TFrmConsVendedor::eventFilter(QObject* AObjeto, QEvent* AEvento)
{
    if (AEvento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(AEvento)->key();
        // Enter, from either the edit or the grid, accepts at once with the current row.
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            accept();
            return true;
        }
        if (AObjeto == EditPesquisa && (tecla == Qt::Key_Up || tecla == Qt::Key_Down)) {
            const int atual = DBGridVendedores->currentIndex().row();
            // Moves one row and clamps to the list: Down on the last of 5 rows stays on row 4, and
            // Up on row 0 stays on 0. qMax keeps the upper bound at 0 for an empty list.
            const int nova = qBound(0, atual + (tecla == Qt::Key_Down ? 1 : -1), qMax(0, FModelo->rowCount() - 1));
            DBGridVendedores->selectRow(nova);
            return true;
        }
    }
    return TDialogoPDV::eventFilter(AObjeto, AEvento);
}

void TFrmConsVendedor::done(int AResultado)
{
    // done runs for accept and reject alike, so the row is read here rather than on Enter; a
    // missing or out-of-range current row gives 0 and an empty name.
    const int linha = DBGridVendedores->currentIndex().row();
    const bool temLinha = linha >= 0 && linha < FModelo->rowCount();
    idVendedor = temLinha ? FModelo->field(linha, QStringLiteral("CODIGO")).asInteger() : 0;
    vNome = temLinha ? FModelo->field(linha, QStringLiteral("NOME")).asString() : QString();
    TDialogoPDV::done(AResultado);
}

std::pair<int, QString> TFrmConsVendedor::Executar(Connection& AConexao, int AVendedor, QWidget* AOwner)
{
    TFrmConsVendedor janela(AConexao, AVendedor, AOwner);
    // The exec result is ignored, because done has already stored the highlighted seller for every
    // way of closing.
    janela.exec();
    return {janela.idVendedor, janela.vNome};
}
