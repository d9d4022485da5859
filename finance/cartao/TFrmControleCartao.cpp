/*
 * Shows open and settled card instalments in two grids on a stacked page, with buttons to switch
 * pages, settle and reverse. TColunasCartao adapts a QueryModel owned by TFrmControleCartaoLogica
 * to a grid, picking named columns and, for the open grid, adding a leading check column whose
 * cells carry no data. TDelegadoMarcaCartao draws that column's boxes from the grid's row
 * selection, not from the model. FormCreate must run before the other methods, since it creates
 * the logic and both column models. Each action asks the logic which path to take, then opens the
 * single window or runs the batch, and ends by resetting the models so the grids show the lists
 * read again.
 */
#include "finance/cartao/TFrmControleCartao.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include "core/TClassificacaoErro.h"
#include "core/TSistemaMensagens.h"
#include "core/TdmConexao.h"
#include "finance/cartao/TFrmBaixarCartao.h"
#include "finance/cartao/TFrmBaixarCartaoLote.h"
#include "finance/cartao/TFrmBaixarCartaoLogica.h"
#include "finance/cartao/TFrmControleCartaoLogica.h"
#include "platform/db/QueryModel.h"

namespace {

using Colunas = QList<QPair<QString, QString>>;

// Columns of the open grid, as source column name and header title in display order; the model
// puts the check column before these, so entry i appears in grid column i+1.
const Colunas kColunasAbertos{
    {QStringLiteral("NOTAFISCAL"), QStringLiteral("Nota Nº")},
    {QStringLiteral("DATA_EMISSAO"), QStringLiteral("Data Venda")},
    {QStringLiteral("DOCUMENTO"), QStringLiteral("Número")},
    {QStringLiteral("CARTAO_NSU"), QStringLiteral("NSU")},
    {QStringLiteral("BANDEIRA_NOME"), QStringLiteral("Bandeira")},
    {QStringLiteral("ESPECIE"), QStringLiteral("Tipo")},
    {QStringLiteral("HISTORICO"), QStringLiteral("Histórico")},
    {QStringLiteral("VENCIMENTO"), QStringLiteral("Vencimento")},
    {QStringLiteral("DESPESAS_CARTAO_VALOR"), QStringLiteral("Tarifa")},
    {QStringLiteral("VALOR_ORIGINAL"), QStringLiteral("Total")},
};

// Settled grid columns, with no check column, so entry i is grid column i; "Tipo" shows
// CARTAO_TIPO here where the open list shows ESPECIE, and the payment date and paid value are
// added.
const Colunas kColunasQuitados{
    {QStringLiteral("NOTAFISCAL"), QStringLiteral("Nota Nº")},
    {QStringLiteral("DATA_EMISSAO"), QStringLiteral("Data Venda")},
    {QStringLiteral("DOCUMENTO"), QStringLiteral("Número")},
    {QStringLiteral("CARTAO_NSU"), QStringLiteral("NSU")},
    {QStringLiteral("BANDEIRA_NOME"), QStringLiteral("Bandeira")},
    {QStringLiteral("CARTAO_TIPO"), QStringLiteral("Tipo")},
    {QStringLiteral("HISTORICO"), QStringLiteral("Histórico")},
    {QStringLiteral("VENCIMENTO"), QStringLiteral("Vencimento")},
    {QStringLiteral("DESPESAS_CARTAO_VALOR"), QStringLiteral("Tarifa")},
    {QStringLiteral("DATA_PAGAMENTO"), QStringLiteral("Recebimento")},
    {QStringLiteral("VALOR_PAGO"), QStringLiteral("Valor Recebido")},
};

// Pixel width of the check column, set again after every model reset.
constexpr int kLarguraMarca = 30;
// Pixel side of the square check box, which RetanguloMarca centres in its cell.
constexpr int kLadoMarca = 13;

// Builds a read-only grid that selects whole rows, with no row numbers and no word wrap; each
// caller sets its own selection mode.
QTableView* grade(QWidget* APai, const QString& ANome)
{
    auto* g = new QTableView(APai);
    g->setObjectName(ANome);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->verticalHeader()->hide();
    g->setWordWrap(false);
    DesenharCelulaGrid(g);
    return g;
}

} // namespace

TColunasCartao::TColunasCartao(QueryModel& ALista, QList<QPair<QString, QString>> AColunas, bool AMarca, QObject* APai)
    : QAbstractTableModel(APai), FLista(ALista), FColunas(std::move(AColunas)), FMarca(AMarca)
{
}

int TColunasCartao::rowCount(const QModelIndex& APai) const
{
    // Rows map one to one onto the list's rows, so a grid row number is also a row number of the
    // list; an index with a valid parent has no children in this flat table.
    return APai.isValid() ? 0 : FLista.rowCount();
}

int TColunasCartao::columnCount(const QModelIndex& APai) const
{
    // Example: the open grid has 10 named columns plus the check column, giving 11; the settled
    // grid has 11 named columns and no check column, also giving 11.
    return APai.isValid() ? 0 : static_cast<int>(FColunas.size()) + (FMarca ? 1 : 0);
}

QVariant TColunasCartao::data(const QModelIndex& AIndice, int APapel) const
{
    // Shifts past the check column. Example with the check column: grid column 0 gives -1 and an
    // empty value, and grid column 3 gives 2, which is DOCUMENTO, then looked up in the list by
    // name.
    const int coluna = AIndice.column() - (FMarca ? 1 : 0);
    if (!AIndice.isValid() || coluna < 0 || coluna >= FColunas.size())
        return {};
    const int origem = FLista.columnIndex(FColunas.at(coluna).first);
    // A column name that the list's query does not return yields an empty cell rather than an
    // error.
    if (origem < 0)
        return {};
    return FLista.data(FLista.index(AIndice.row(), origem), APapel);
}

QVariant TColunasCartao::headerData(int ASecao, Qt::Orientation AOrientacao, int APapel) const
{
    if (AOrientacao != Qt::Horizontal || APapel != Qt::DisplayRole)
        return QAbstractTableModel::headerData(ASecao, AOrientacao, APapel);
    if (FMarca && ASecao == 0)
        return QStringLiteral("☑");
    const int coluna = ASecao - (FMarca ? 1 : 0);
    return coluna >= 0 && coluna < FColunas.size() ? QVariant(FColunas.at(coluna).second) : QVariant();
}

void TColunasCartao::Recarregar()
{
    // Nothing changes between the two calls; the reset only makes the attached views ask again for
    // row counts and data after the list was read again outside the model.
    beginResetModel();
    endResetModel();
}

QRect TDelegadoMarcaCartao::RetanguloMarca(const QRect& ACelula)
{
    // Example: a cell at left 0, top 0, 30 wide and 20 high gives a 13 by 13 box at x 8 and y 3,
    // from (30-13)/2 and (20-13)/2 rounded down.
    return {ACelula.left() + (ACelula.width() - kLadoMarca) / 2, ACelula.top() + (ACelula.height() - kLadoMarca) / 2,
            kLadoMarca, kLadoMarca};
}

bool TDelegadoMarcaCartao::Marcada(const QModelIndex& AIndice) const
{
    // The delegate's QObject parent is taken as the grid; when it is not an item view or has no
    // selection model, the box is drawn unchecked.
    const auto* grade = qobject_cast<const QAbstractItemView*>(parent());
    return grade && grade->selectionModel() && grade->selectionModel()->isRowSelected(AIndice.row(), AIndice.parent());
}

void TDelegadoMarcaCartao::paint(QPainter* APintor, const QStyleOptionViewItem& AOpcao, const QModelIndex& AIndice) const
{
    // The cell in the grid's colours, then the check box on it.
    TDelegadoCelulaGrid::paint(APintor, AOpcao, AIndice);
    QStyleOptionButton marca;
    marca.rect = RetanguloMarca(AOpcao.rect);
    // The check state comes from the selection, so selecting a row checks its box without any
    // change to the data.
    marca.state = QStyle::State_Enabled | (Marcada(AIndice) ? QStyle::State_On : QStyle::State_Off);
    const QWidget* grade = AOpcao.widget;
    // Uses the painting grid's style when the option names a widget, else the application style.
    QStyle* estilo = grade ? grade->style() : QApplication::style();
    estilo->drawPrimitive(QStyle::PE_IndicatorCheckBox, &marca, APintor, grade);
}

TFrmControleCartao::TFrmControleCartao(QWidget* AOwner) : TfrmUniversal(AOwner)
{
    setObjectName(QStringLiteral("FrmControleCartao"));
    setWindowTitle(QStringLiteral("Controle de Cartão de Credito e Debito"));
    resize(1100, 600);
    auto* layout = new QVBoxLayout(this);

    auto* paginas = new QHBoxLayout();
    paginas->addWidget(botao(QStringLiteral("btnCartao"), QStringLiteral("Cartão"), &TFrmControleCartao::btnCartaoClick));
    paginas->addWidget(
        botao(QStringLiteral("btnHistorico"), QStringLiteral("Histórico"), &TFrmControleCartao::btnHistoricoClick));
    paginas->addStretch(1);
    layout->addLayout(paginas);

    // The pages without tab headers: the two buttons above switch them.
    pgControle = new QStackedWidget(this);
    pgControle->setObjectName(QStringLiteral("pgControle"));
    DBGridCartao = grade(pgControle, QStringLiteral("DBGridCartao"));
    // Extended selection lets Ctrl and Shift clicks pick several open rows; the number picked
    // decides between single and batch settlement.
    DBGridCartao->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FMarca = new TDelegadoMarcaCartao(DBGridCartao);
    // The delegate is set only on column 0, the check column that TColunasCartao adds.
    DBGridCartao->setItemDelegateForColumn(0, FMarca);
    DBGridHistorico = grade(pgControle, QStringLiteral("DBGridHistorico"));
    // The settled page allows one row, because reversal works on the current row only.
    DBGridHistorico->setSelectionMode(QAbstractItemView::SingleSelection);
    pgControle->addWidget(DBGridCartao);
    pgControle->addWidget(DBGridHistorico);
    layout->addWidget(pgControle, 1);

    // Ctrl+A on the open page selects every row.
    auto* todos = new QAction(QStringLiteral("Selecionar todos"), DBGridCartao);
    todos->setObjectName(QStringLiteral("acSelecionarTodos"));
    todos->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    // The shortcut works only while focus is in the open grid or its children.
    todos->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    DBGridCartao->addAction(todos);
    connect(todos, &QAction::triggered, DBGridCartao, &QTableView::selectAll);

    auto* botoes = new QHBoxLayout();
    botoes->addWidget(botao(QStringLiteral("btnBaixar"), QStringLiteral("Baixar"), &TFrmControleCartao::btnBaixarClick));
    botoes->addWidget(botao(QStringLiteral("btnEstornar"), QStringLiteral("Estornar"), &TFrmControleCartao::btnEstornarClick));
    // "Incluir" and "Visualizar" have no action.
    botoes->addWidget(botao(QStringLiteral("btnIncluir"), QStringLiteral("Incluir"), nullptr));
    botoes->addWidget(botao(QStringLiteral("btnVisualizar"), QStringLiteral("Visualizar"), nullptr));
    botoes->addStretch(1);
    // Esc is the base window's way out.
    botoes->addWidget(botao(QStringLiteral("btnSair"), QStringLiteral("Sair | Esc."), &TfrmUniversal::actSairExecute));
    layout->addLayout(botoes);
}

TFrmControleCartao::~TFrmControleCartao() = default;

QPushButton* TFrmControleCartao::botao(const QString& ANome, const QString& ATexto,
                                       void (TFrmControleCartao::*AAcao)())
{
    auto* b = new QPushButton(ATexto, this);
    b->setObjectName(ANome);
    // Auto-default is off, so no button becomes the one that Enter presses.
    b->setAutoDefault(false);
    // A null action leaves the button unconnected, as for Incluir and Visualizar.
    if (AAcao)
        connect(b, &QPushButton::clicked, this, AAcao);
    return b;
}

void TFrmControleCartao::FormCreate()
{
    TfrmUniversal::FormCreate();
    Inicializar(TTipoFormulario::tfConsulta, objectName());
    // The logic is created here, not in the constructor; until FormCreate runs, FLogica and both
    // column models are null, so Logica() and every action would dereference null.
    FLogica = std::make_unique<TFrmControleCartaoLogica>(ConexaoDoPrograma(), ContasCartao::OrigemDaSessao());
    // Both models keep references to lists owned by FLogica.
    FColunasAbertos = new TColunasCartao(FLogica->Abertos(), kColunasAbertos, true, this);
    FColunasQuitados = new TColunasCartao(FLogica->Quitados(), kColunasQuitados, false, this);
    DBGridCartao->setModel(FColunasAbertos);
    DBGridHistorico->setModel(FColunasQuitados);
    DBGridCartao->setColumnWidth(0, kLarguraMarca);
    // A new selection repaints the check column.
    connect(DBGridCartao->selectionModel(), &QItemSelectionModel::selectionChanged, DBGridCartao->viewport(),
            qOverload<>(&QWidget::update));
    pgControle->setCurrentWidget(DBGridCartao);
    AtualizarCartoes();
}

void TFrmControleCartao::Recarregar()
{
    FColunasAbertos->Recarregar();
    FColunasQuitados->Recarregar();
    // Column 0 is the check column only on the open grid, so only that width is restored.
    DBGridCartao->setColumnWidth(0, kLarguraMarca);
    if (FColunasAbertos->rowCount() > 0)
        DBGridCartao->setCurrentIndex(FColunasAbertos->index(0, 1));
    // The selection is cleared after the current index moves, so the open page starts with no box
    // checked while Baixar can still use the current row.
    DBGridCartao->clearSelection();
    if (FColunasQuitados->rowCount() > 0)
        DBGridHistorico->selectRow(0);
}

void TFrmControleCartao::AtualizarCartoes()
{
    try {
        FLogica->AtualizarCartoes();
    } catch (const std::exception& e) {
        // A failed read is reported, but Recarregar still runs so the grids match whatever the
        // lists now hold.
        TSistemaMensagens::TratarErro(e, QStringLiteral("AtualizarCartoes"));
    }
    Recarregar();
}

QList<int> TFrmControleCartao::LinhasSelecionadas() const
{
    QList<int> linhas;
    for (const QModelIndex& i : DBGridCartao->selectionModel()->selectedRows())
        linhas.append(i.row());
    // Sorted ascending, so the logic gets the rows in list order whatever order they were picked
    // in.
    std::sort(linhas.begin(), linhas.end());
    return linhas;
}

TTotaisCartao TFrmControleCartao::CalcularTotaisSelecionados()
{
    // The current index is saved and put back with NoUpdate, which moves the cursor without
    // changing the selection; repainting is off meanwhile.
    const QModelIndex atual = DBGridCartao->currentIndex();
    DBGridCartao->setUpdatesEnabled(false);
    const TTotaisCartao totais = FLogica->CalcularTotaisSelecionados(LinhasSelecionadas());
    DBGridCartao->selectionModel()->setCurrentIndex(atual, QItemSelectionModel::NoUpdate);
    DBGridCartao->setUpdatesEnabled(true);
    return totais;
}

void TFrmControleCartao::btnCartaoClick()
{
    pgControle->setCurrentWidget(DBGridCartao);
    DBGridCartao->setFocus();
}

void TFrmControleCartao::btnHistoricoClick()
{
    pgControle->setCurrentWidget(DBGridHistorico);
    DBGridHistorico->setFocus();
}

void TFrmControleCartao::AbrirTitulo(int ACodigo, bool ABaixar)
{
    try {
        TFrmBaixarCartao janela(this);
        // When Abrir finds no row for the code, the warning is shown and the return skips the
        // refresh below.
        if (!janela.Abrir(ACodigo, ABaixar)) {
            TSistemaMensagens::Avisar(QStringLiteral("Registro não encontrado!"));
            return;
        }
        janela.exec();
    } catch (const std::exception& e) {
        TSistemaMensagens::Informar(QStringLiteral("Erro ao abrir formulário de baixa"), TClassificacaoErro::Mensagem(e));
    }
    // Runs after the window closes, whether it was confirmed or cancelled, and after a reported
    // error.
    AtualizarCartoes();
}

void TFrmControleCartao::btnBaixarClick()
{
    const QList<int> linhas = LinhasSelecionadas();
    // The logic decides from the count: nothing on an empty open list, the single window for 0 or
    // 1 selected rows, the batch for 2 or more.
    switch (FLogica->AcaoBaixar(static_cast<int>(linhas.size()))) {
    case TAcaoCartao::Nenhuma:
        return;
    case TAcaoCartao::Titulo: {
        const QModelIndex atual = DBGridCartao->currentIndex();
        // Example: no current index and only row 5 selected gives row 5; no current index and
        // nothing selected gives row 0.
        const int linha = atual.isValid() ? atual.row() : (linhas.isEmpty() ? 0 : linhas.first());
        // The ALTERAR right is checked after the row is chosen and before the window opens; a
        // refusal ends the action.
        if (!ContasCartao::ExigirDireito(QStringLiteral("ALTERAR")))
            return;
        AbrirTitulo(FLogica->Abertos().field(linha, QStringLiteral("CODIGO")).asInteger(), true);
        return;
    }
    case TAcaoCartao::Lote:
        break;
    }
    // The lambda shows the batch dialog over the logic's lot and returns whether it closed with
    // OK; BaixarLote calls it only after the right check and the totals succeed.
    const bool baixou = FLogica->BaixarLote(linhas, [this](TFrmBaixarCartaoLoteLogica& ALote) {
        TFrmBaixarCartaoLote dialogo(ALote, this);
        return dialogo.exec() == QDialog::Accepted;
    });
    // BaixarLote has already read the lists again, so only the models need resetting.
    if (baixou)
        Recarregar();
}

void TFrmControleCartao::btnEstornarClick()
{
    const QModelIndex atual = DBGridHistorico->currentIndex();
    // No current row gives -1, which AcaoEstornar turns into Nenhuma.
    const int linha = atual.isValid() ? atual.row() : -1;
    switch (FLogica->AcaoEstornar(linha)) {
    case TAcaoCartao::Nenhuma:
        return;
    case TAcaoCartao::Lote:
        // The batch path checks the EXCLUIR right inside EstornarLote, so there is no check here.
        if (FLogica->EstornarLote(linha))
            Recarregar();
        return;
    case TAcaoCartao::Titulo:
        // The single reversal checks EXCLUIR here, then opens the window with ABaixar false.
        if (!ContasCartao::ExigirDireito(QStringLiteral("EXCLUIR")))
            return;
        AbrirTitulo(FLogica->Quitados().field(linha, QStringLiteral("CODIGO")).asInteger(), false);
        return;
    }
}
