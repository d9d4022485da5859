/*
 * The product search dialog: six edits over a grid bound to a query model on the given connection.
 * Any edit change, F8 or the button makes Filtrar rebuild the SQL from the non-empty edits, bind
 * their parameters and refresh, so the grid follows the edits. Escolher copies the current row's
 * code, reference and description into the public fields and accepts. The constructor calls
 * Filtrar once, so the grid opens already filled.
 */
#include "pos/dialogos/TFrmPesqProdutoAvancado.h"

#include <QAction>
#include <QBoxLayout>
#include <QFormLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableView>

#include "core/TSessaoEmpresa.h"
#include "platform/db/BuscaTexto.h"
#include "platform/db/QueryModel.h"
#include "platform/ui/DesenharCelulaGrid.h"

TFrmPesqProdutoAvancado::TFrmPesqProdutoAvancado(Connection& AConexao, QWidget* AOwner)
    : TDialogoPDV(QStringLiteral("FrmPesqProdutoAvancado"), QStringLiteral("Pesquisa Detalhada"), AOwner, false)
{
    auto* form = new QFormLayout;
    // Builds one labelled edit that filters again on every text change. Its shortcut action is
    // scoped to this dialog and its children, so its function key moves the focus to the edit from
    // any control in the dialog.
    auto edit = [this, form](const char* nome, const char* rotulo, int tecla) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(nome));
        form->addRow(QString::fromUtf8(rotulo), e);
        connect(e, &QLineEdit::textChanged, this, &TFrmPesqProdutoAvancado::Filtrar);
        auto* foco = new QAction(QString::fromUtf8(rotulo), this);
        foco->setShortcut(QKeySequence(tecla));
        foco->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(foco);
        connect(foco, &QAction::triggered, e, [e] { e->setFocus(); });
        return e;
    };
    EditCodigo = edit("EditCodigo", "F2 | Código", Qt::Key_F2);
    // Nine digits keep the code within the range of int for the toInt call in Filtrar.
    EditCodigo->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), EditCodigo));
    EditDescricao = edit("EditDescricao", "F3 | Descrição", Qt::Key_F3);
    EditReferencia = edit("EditReferencia", "F4 | Referência", Qt::Key_F4);
    EditAplicacao = edit("EditAplicacao", "F5 | Aplicação", Qt::Key_F5);
    EditMarca = edit("EditMarca", "F6 | Marca", Qt::Key_F6);
    EditCodigoBarras = edit("EditCodigoBarras", "F7 | Código de Barras", Qt::Key_F7);
    auto* filtrar = new QPushButton(QStringLiteral("F8"), this);
    filtrar->setObjectName(QStringLiteral("btnFiltrar"));
    // Not auto-default, so the button never becomes the dialog's default button when it gets the
    // focus.
    filtrar->setAutoDefault(false);
    auto* acFiltrar = new QAction(QStringLiteral("F8"), this);
    acFiltrar->setObjectName(QStringLiteral("acFiltrar"));
    acFiltrar->setShortcut(QKeySequence(Qt::Key_F8));
    acFiltrar->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(acFiltrar);
    // F8 and the button both filter and then move the focus to the grid, where Enter takes the
    // row.
    auto filtrarEFocar = [this] {
        Filtrar();
        DBGridProdutos->setFocus();
    };
    connect(acFiltrar, &QAction::triggered, this, filtrarEFocar);
    connect(filtrar, &QPushButton::clicked, this, filtrarEFocar);

    FModelo = new QueryModel(AConexao, this);
    DBGridProdutos = new QTableView(this);
    DBGridProdutos->setObjectName(QStringLiteral("DBGridProdutos"));
    DBGridProdutos->setModel(FModelo);
    DBGridProdutos->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridProdutos->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridProdutos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridProdutos->horizontalHeader()->setStretchLastSection(true);
    // Lets eventFilter catch Enter on the grid and treat it as a choice.
    DBGridProdutos->installEventFilter(this);
    DesenharCelulaGrid(DBGridProdutos);
    connect(DBGridProdutos, &QTableView::doubleClicked, this, &TFrmPesqProdutoAvancado::Escolher);

    Corpo->addLayout(form);
    Corpo->addWidget(filtrar);
    Corpo->addWidget(DBGridProdutos);
    Corpo->addWidget(new QLabel(QStringLiteral("    Dê um duplo clique para selecionar produto"), this));
    resize(760, 560);
    // Fills the grid with the company's products before anything is typed.
    Filtrar();
}

void TFrmPesqProdutoAvancado::Filtrar()
{
    const TDadosEmpresa& empresa = SessaoEmpresa->DadosEmpresa();
    QString sql = QStringLiteral(
        "SELECT PRO.CODIGO, PRO.REFERENCIA, PRO.DESCRICAO, PRO.PRC_VENDA, PRO.ESTOQUESALDO, PRO.CFOP_DENTRO_ESTADO, "
        "B.COD_BARRAS, PRO.ID_NCM, PRO.UNIDADE, PRO.LOCAL_ESTOQUE FROM CAD_PRODUTOS PRO LEFT JOIN CAD_PRODUTOS_CODBARRAS B "
        "ON B.ID_PRODUTO = PRO.CODIGO WHERE PRO.EMPRESA = :EMP");
    if (empresa.CONF_ESTOQUENEGATIVO == u"NAO")
        sql += QStringLiteral(" AND (PRO.ESTOQUESALDO>0)");
    const QString codigo = EditCodigo->text().trimmed();
    const QString descricao = EditDescricao->text().trimmed();
    const QString referencia = EditReferencia->text().trimmed();
    const QString barras = EditCodigoBarras->text().trimmed();
    // A condition is added only for a non-empty edit, and the same tests below bind its parameter
    // after setQuery, so the placeholders and the bindings always match.
    if (!codigo.isEmpty())
        sql += QStringLiteral(" AND PRO.CODIGO = :CODIGO");
    if (!descricao.isEmpty())
        sql += QStringLiteral(" AND ") + CondicaoBuscaTexto(QStringLiteral("PRO.DESCRICAO"), QStringLiteral("DESCRICAO"));
    if (!referencia.isEmpty())
        sql += QStringLiteral(" AND PRO.REFERENCIA LIKE :REFERENCIA");
    if (!barras.isEmpty())
        sql += QStringLiteral(" AND B.COD_BARRAS = :COD_BARRAS");
    sql += QStringLiteral(" ORDER BY PRO.DESCRICAO");
    FModelo->setQuery(sql);
    FModelo->param(QStringLiteral("EMP")).setInteger(empresa.EMPRESA);
    if (!codigo.isEmpty())
        FModelo->param(QStringLiteral("CODIGO")).setInteger(codigo.toInt());
    // A description "oleo" binds "%oleo%", a reference "AB1" binds "AB1%", and a barcode must
    // match in full.
    if (!descricao.isEmpty())
        FModelo->param(QStringLiteral("DESCRICAO")).setString(QLatin1Char('%') + descricao + QLatin1Char('%'));
    if (!referencia.isEmpty())
        FModelo->param(QStringLiteral("REFERENCIA")).setString(referencia + QLatin1Char('%'));
    if (!barras.isEmpty())
        FModelo->param(QStringLiteral("COD_BARRAS")).setString(barras);
    // Titles are set only for the five columns that stay visible.
    for (const auto& [coluna, titulo] : {std::pair{"CODIGO", "Código"}, {"REFERENCIA", "Referência"},
                                         {"DESCRICAO", "Descrição"}, {"PRC_VENDA", "Preço"}, {"ESTOQUESALDO", "Estoque"}})
        FModelo->setColumnTitle(QString::fromLatin1(coluna), QString::fromUtf8(titulo));
    FModelo->refresh();
    // Columns from the sixth on (CFOP, barcode, NCM, unit, stock place) are hidden, so the grid
    // shows only the five titled columns.
    for (int c = 5; c < FModelo->columnCount(); ++c)
        DBGridProdutos->setColumnHidden(c, true);
    // Gives Enter on the grid a current row. With no rows nothing is selected, and Escolher
    // returns without closing.
    DBGridProdutos->selectRow(0);
}

// The row count of the last query that was run.
int TFrmPesqProdutoAvancado::Linhas() const { return FModelo->rowCount(); }

void TFrmPesqProdutoAvancado::Escolher()
{
    // Uses the current index, not the selection: an invalid index gives row -1 and leaves the
    // dialog open.
    const int linha = DBGridProdutos->currentIndex().row();
    if (linha < 0 || linha >= FModelo->rowCount())
        return;
    vDescricao = FModelo->field(linha, QStringLiteral("DESCRICAO")).asString();
    vReferencia = FModelo->field(linha, QStringLiteral("REFERENCIA")).asString();
    vCodigo = FModelo->field(linha, QStringLiteral("CODIGO")).asString();
    // The v fields are set before accept, so the caller reads them after exec returns Accepted; on
    // Esc they keep their earlier values.
    accept();
}

bool TFrmPesqProdutoAvancado::eventFilter(QObject* AObjeto, QEvent* AEvento)
{
    if (AObjeto == DBGridProdutos && AEvento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(AEvento)->key();
        // Enter on the grid takes the row and is consumed here, so it goes no further.
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            Escolher();
            return true;
        }
    }
    // Other events and objects go through the base dialog's filtering.
    return TDialogoPDV::eventFilter(AObjeto, AEvento);
}
