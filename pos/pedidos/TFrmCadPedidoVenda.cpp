/*
 * Modal window for creating, changing or viewing one sales order, with a header of dates, codes
 * and status, an items grid and totals. The state lives in FLogica: LerTela copies the screen into
 * FLogica.Cabecalho, and MostrarCabecalho and MostrarItens copy it back with FPreenchendo raised
 * so that change signals fired by the filling itself are ignored. The header must be stored, and
 * so get a CODIGO, before items go in: this happens on entering the product search or the grid, or
 * on adding the first item. Edited grid rows are marked through itemChanged and saved by
 * SalvarLinha when Up or Down moves off them or on finalizing. Finalizing and leaving are left to
 * FLogica, which may refuse and keep the window open.
 */
#include "pos/pedidos/TFrmCadPedidoVenda.h"

#include <QBoxLayout>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include "catalogue/pesquisa/TEditCodigoPesquisa.h"
#include "core/TClassificacaoErro.h"
#include "core/TSistemaMensagens.h"
#include "core/TdmConexao.h"
#include "platform/money/Format.h"
#include "pos/caixa/ComponentesCaixa.h"

namespace {

// Set by each constructor and cleared by the destructor only while it still points at that
// instance, so it always names the newest live window or nothing.
TFrmCadPedidoVenda* GFrmCadPedidoVenda = nullptr;

using TModo = TFrmCadPedidoVendaLogica::TModo;
using TCampo = TFrmCadPedidoVendaLogica::TCampo;

// Columns of the items grid.
enum { ColReferencia, ColDescricao, ColQtde, ColVlrUnit, ColDesconto, ColVlrTotal };

// A blank delivery date is the edit's minimum, shown as nothing.
const QDate SemData(1900, 1, 1);

// Thousands grouping and exactly two decimals, used for prices and totals.
QString Numero(Currency v)
{
    return FormatFloat(u"#,##0.00", v);
}

// Four decimals, then the regex strips the trailing zeros and also the comma when only zeros
// follow it: "2,5000" becomes "2,5" and "3,0000" becomes "3".
QString Quantidade(Currency v)
{
    return v.toText(4, false).remove(QRegularExpression(QStringLiteral(",?0+$")));
}

// Every cell is selectable and enabled. Only cells flagged AEditavel get ItemIsEditable, so the
// grid's edit triggers open an editor only on those, which are quantity and discount. ANumero
// right-aligns the text.
QTableWidgetItem* Celula(const QString& ATexto, bool AEditavel = false, bool ANumero = false)
{
    auto* c = new QTableWidgetItem(ATexto);
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (AEditavel)
        f |= Qt::ItemIsEditable;
    c->setFlags(f);
    if (ANumero)
        c->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return c;
}

// Selection is by whole row and single. Tab navigation is turned off, so Tab leaves the grid for
// the next widget in the tab order instead of walking its cells.
QTableWidget* Grade(QWidget* APai, const QString& ANome, const QStringList& ATitulos)
{
    auto* g = new QTableWidget(0, static_cast<int>(ATitulos.size()), APai);
    g->setObjectName(ANome);
    g->setHorizontalHeaderLabels(ATitulos);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    g->setTabKeyNavigation(false);
    return g;
}

// Each header code field is built here and differs only in its lookup statement, its search
// settings and the text it shows when a code is not found. All of them display NOME.
TEditCodigoPesquisa* CodigoPesquisa(TdmConexao& ADm, QWidget* APai, const QString& ANome, const QString& ABusca,
                                    const TConfigPesquisa& APesquisa, const QString& ANaoEncontrado)
{
    auto* e = new TEditCodigoPesquisa(ADm.DBConexao, APai);
    e->setObjectName(ANome);
    e->DefinirBusca(ABusca, QStringLiteral("NOME"));
    e->DefinirPesquisa(APesquisa);
    e->DefinirTextoNaoEncontrado(ANaoEncontrado);
    return e;
}

// Every search is ordered by NOME and returns CODIGO. AFiltro is passed on unchanged, empty by
// default.
TConfigPesquisa Pesquisa(const QString& ASql, QList<TCampoPesquisa> ACampos, const QString& AFiltro = QString())
{
    TConfigPesquisa p;
    p.Sql = ASql;
    p.Filtro = AFiltro;
    p.Ordem = QStringLiteral("NOME");
    p.Campos = std::move(ACampos);
    p.CampoRetorno = QStringLiteral("CODIGO");
    return p;
}

// The quantity and discount editors: Up and Down close the editor with its text kept and are
// passed to the window (which saves the row and moves).
class DelegadoItens final : public QStyledItemDelegate
{
public:
    // ASetas gets the key, Up or Down, after the editor has been told to close.
    DelegadoItens(QObject* APai, std::function<void(int)> ASetas) : QStyledItemDelegate(APai), FSetas(std::move(ASetas)) {}

protected:
    // commitData is emitted before closeEditor, so the typed text reaches the cell, and
    // itemChanged marks the row, before the editor goes away. Returning true keeps the arrow key
    // from the editor. Every other key goes to the base filter.
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override
    {
        if (AEvento->type() == QEvent::KeyPress) {
            const int tecla = static_cast<QKeyEvent*>(AEvento)->key();
            if (tecla == Qt::Key_Up || tecla == Qt::Key_Down) {
                auto* editor = qobject_cast<QWidget*>(AObjeto);
                Q_EMIT commitData(editor);
                Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
                FSetas(tecla);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(AObjeto, AEvento);
    }

private:
    std::function<void(int)> FSetas;
};

} // namespace

// nullptr when no window is alive.
TFrmCadPedidoVenda* FrmCadPedidoVenda()
{
    return GFrmCadPedidoVenda;
}

// Builds the widgets, layouts, tab order, shortcut and connections, but loads no order. FormCreate
// and then NovoPedido, AlterarPedido or VisualizarPedido fill it.
TFrmCadPedidoVenda::TFrmCadPedidoVenda(TdmConexao& ADm, QWidget* AOwner) : TfrmUniversal(AOwner), FLogica(ADm)
{
    GFrmCadPedidoVenda = this;
    setObjectName(QStringLiteral("FrmCadPedidoVenda"));
    setWindowTitle(QStringLiteral("Pedido de Venda"));

    // Header.
    GrupCliente = new QGroupBox(QStringLiteral("[ CLIENTE ]"), this);
    GrupCliente->setObjectName(QStringLiteral("GrupCliente"));
    EditPedido = ComponentesCaixa::CampoLeitura(GrupCliente, QStringLiteral("EditPedido"));
    DBEdit1 = new QDateEdit(GrupCliente);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->setCalendarPopup(true);
    DBEdit1->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    DBEdit3 = new QDateEdit(GrupCliente);
    DBEdit3->setObjectName(QStringLiteral("DBEdit3"));
    DBEdit3->setCalendarPopup(true);
    DBEdit3->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // With the minimum set to SemData and a special text of one space, the minimum date shows as
    // blank. LerTela turns it back into an invalid QDate.
    DBEdit3->setMinimumDate(SemData);
    DBEdit3->setSpecialValueText(QStringLiteral(" "));
    DBEdit2 = new QLineEdit(GrupCliente);
    DBEdit2->setObjectName(QStringLiteral("DBEdit2"));
    DBEdit2->setToolTip(QStringLiteral("Opcional - Não é obrigatório"));
    DBEdit2->setPlaceholderText(QStringLiteral("Opcional - Não é obrigatório"));

    const QString nome = QStringLiteral("NOME");
    // The search lists only active clients: COALESCE counts a null ATIVO as 'SIM'. Names match by
    // containment.
    EditCliente = CodigoPesquisa(
        ADm, GrupCliente, QStringLiteral("EditCliente"),
        QStringLiteral("SELECT CODIGO, NOME FROM CAD_CLIENTES WHERE CODIGO = :CODIGO"),
        Pesquisa(QStringLiteral("SELECT * FROM VIEW_CLIENTES"),
                 {{QStringLiteral("CODIGO"), QStringLiteral("Código")},
                  {nome, QStringLiteral("Nome/Razão Social"), TTipoBusca::tbContem, true, QString(), 320}},
                 QStringLiteral("COALESCE(ATIVO, 'SIM') <> 'NAO'")),
        QStringLiteral("***"));
    EditVendedor = CodigoPesquisa(ADm, GrupCliente, QStringLiteral("EditVendedor"),
                                  QStringLiteral("SELECT * FROM CAD_COLABORADOR WHERE CODIGO = :CODIGO"),
                                  Pesquisa(QStringLiteral("SELECT * FROM CAD_COLABORADOR"),
                                           {{QStringLiteral("CODIGO"), QStringLiteral("Código:"), TTipoBusca::tbSomenteExibir},
                                            {nome, QStringLiteral("Nome:"), TTipoBusca::tbContem, false, QString(), 320}}),
                                  QStringLiteral(" *** "));
    EditPagamento = CodigoPesquisa(ADm, GrupCliente, QStringLiteral("EditPagamento"),
                                   QStringLiteral("SELECT CODIGO, NOME FROM CAD_FORMAPAGTO WHERE CODIGO = :CODIGO"),
                                   Pesquisa(QStringLiteral("SELECT * FROM CAD_FORMAPAGTO"),
                                            {{QStringLiteral("CODIGO"), QStringLiteral("Código"), TTipoBusca::tbSomenteExibir},
                                             {nome, QStringLiteral("Nome:"), TTipoBusca::tbContem, false, QString(), 320}}),
                                   QStringLiteral("***"));
    EditTabela = CodigoPesquisa(ADm, GrupCliente, QStringLiteral("EditTabela"),
                                QStringLiteral("SELECT * FROM TPRECO WHERE CODIGO = :CODIGO"),
                                Pesquisa(QStringLiteral("SELECT * FROM TPRECO"),
                                         {{QStringLiteral("CODIGO"), QStringLiteral("Código"), TTipoBusca::tbSomenteExibir},
                                          {nome, QStringLiteral("Nome"), TTipoBusca::tbContem, false, QString(), 260},
                                          {QStringLiteral("MOEDA"), QStringLiteral("Moeda"), TTipoBusca::tbContem}}),
                                QStringLiteral("***"));
    BtnRecalcular = ComponentesCaixa::Botao(GrupCliente, QStringLiteral("BtnRecalcular"), QStringLiteral("Recalcular"));
    BtnRecalcular->setToolTip(QStringLiteral("(se necessário)... recalcular  com base na Tabela de Preços"));
    DBRadioGroup2 = new QGroupBox(QStringLiteral("Status do Pedido"), GrupCliente);
    DBRadioGroup2->setObjectName(QStringLiteral("DBRadioGroup2"));
    // Display only. MostrarCabecalho checks the button that matches STATUS.
    DBRadioGroup2->setEnabled(false);
    auto* status = new QHBoxLayout(DBRadioGroup2);
    // The button order Aberto, Faturado, Cancelado is the index order 0, 1, 2 that
    // MostrarCabecalho maps STATUS onto.
    for (const char* s : {"Aberto", "Faturado", "Cancelado"}) {
        auto* r = new QRadioButton(QString::fromLatin1(s), DBRadioGroup2);
        FStatus << r;
        status->addWidget(r);
    }

    auto* datas = new QHBoxLayout;
    datas->addWidget(new QLabel(QStringLiteral("ID (Código)"), GrupCliente));
    datas->addWidget(EditPedido);
    datas->addWidget(new QLabel(QStringLiteral("Data Pedido"), GrupCliente));
    datas->addWidget(DBEdit1);
    datas->addWidget(new QLabel(QStringLiteral("Data Entrega"), GrupCliente));
    datas->addWidget(DBEdit3);
    datas->addWidget(new QLabel(QStringLiteral("Codigo de Controle"), GrupCliente));
    datas->addWidget(DBEdit2, 1);
    auto* codigos = new QFormLayout;
    codigos->addRow(QStringLiteral("Cliente:"), EditCliente);
    codigos->addRow(QStringLiteral("Vendedor"), EditVendedor);
    codigos->addRow(QStringLiteral("Forma de Pagamento"), EditPagamento);
    auto* tabela = new QHBoxLayout;
    tabela->addWidget(EditTabela, 1);
    tabela->addWidget(BtnRecalcular);
    codigos->addRow(QStringLiteral("Tabela de preços:"), tabela);
    auto* cabecalho = new QVBoxLayout(GrupCliente);
    cabecalho->addLayout(datas);
    auto* linhaCodigos = new QHBoxLayout;
    linhaCodigos->addLayout(codigos, 1);
    linhaCodigos->addWidget(DBRadioGroup2, 0, Qt::AlignTop);
    cabecalho->addLayout(linhaCodigos);

    // Items.
    GropItens = new QGroupBox(QStringLiteral("[ ITENS ]  Pesquisa por código de barras, descrição ou referência  |  "
                                             "Seta para cima ou para baixo: gravar e recalcular  |  "
                                             "Ctrl+Delete: excluir item"),
                              this);
    GropItens->setObjectName(QStringLiteral("GropItens"));
    EdtProduto = new QLineEdit(GropItens);
    EdtProduto->setObjectName(QStringLiteral("EdtProduto"));
    EdtProduto->setPlaceholderText(QStringLiteral("Código de barras, descrição ou referência"));
    GridPesqProduto = Grade(GropItens, QStringLiteral("GridPesqProduto"),
                            {QStringLiteral("Código Produto"), QStringLiteral("Descrição"), QStringLiteral("UND"),
                             QStringLiteral("Estoque"), QStringLiteral("Preço Venda")});
    GridPesqProduto->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridPesqProduto->setColumnWidth(1, 320);
    GridPesqProduto->hide();
    // Single-cell selection keeps a current column, so moving between rows stays on quantity or
    // discount. AnyKeyPressed starts editing as soon as the user types.
    JvDBGrid1 = Grade(GropItens, QStringLiteral("JvDBGrid1"),
                      {QStringLiteral("Código Produto"), QStringLiteral("Descrição"), QStringLiteral("Qtde"),
                       QStringLiteral("Vlr Unit"), QStringLiteral("Desconto %"), QStringLiteral("Vlr Total")});
    JvDBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    JvDBGrid1->setColumnWidth(ColDescricao, 320);
    JvDBGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                               | QAbstractItemView::AnyKeyPressed);
    JvDBGrid1->setItemDelegate(new DelegadoItens(JvDBGrid1, [this](int tecla) {
        // After the editor closed (queued: the delegate is still inside its event).
        QMetaObject::invokeMethod(this, [this, tecla] { Setas(tecla); }, Qt::QueuedConnection);
    }));
    auto* itens = new QVBoxLayout(GropItens);
    itens->addWidget(EdtProduto);
    itens->addWidget(GridPesqProduto, 1);
    itens->addWidget(JvDBGrid1, 2);

    // Totals and buttons.
    auto* totais = new QGroupBox(QStringLiteral("TOTAIS"), this);
    totais->setObjectName(QStringLiteral("GrpTotais"));
    auto* lt = new QHBoxLayout(totais);
    // Adds a bold label to the totals row. MostrarItens sets its text from FLogica's label fields.
    const auto rotulo = [totais, lt](const char* ANome) {
        auto* l = new QLabel(totais);
        l->setObjectName(QString::fromLatin1(ANome));
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        lt->addWidget(l);
        return l;
    };
    lbValorBruto = rotulo("lbValorBruto");
    lbTotalDesconto = rotulo("lbTotalDesconto");
    lbTotalLiquido = rotulo("lbTotalLiquido");
    PnlFinalizar = new QWidget(this);
    PnlFinalizar->setObjectName(QStringLiteral("PnlFinalizar"));
    btnFinalizar = ComponentesCaixa::Botao(PnlFinalizar, QStringLiteral("btnFinalizar"), QStringLiteral("F3 | Finalizar"));
    (new QHBoxLayout(PnlFinalizar))->addWidget(btnFinalizar);
    PnlSair = new QWidget(this);
    PnlSair->setObjectName(QStringLiteral("PnlSair"));
    btnSair = ComponentesCaixa::Botao(PnlSair, QStringLiteral("btnSair"), QStringLiteral("Esc | Sair"));
    (new QHBoxLayout(PnlSair))->addWidget(btnSair);
    auto* rodape = new QHBoxLayout;
    rodape->addWidget(totais, 1);
    rodape->addWidget(PnlFinalizar);
    rodape->addWidget(PnlSair);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GrupCliente);
    layout->addWidget(GropItens, 1);
    layout->addLayout(rodape);
    resize(1000, 680);

    // The tab order runs through the header fields as laid out, then the product search, then the
    // grid. For the code fields the stop is the code box inside each one.
    setTabOrder(DBEdit1, DBEdit3);
    setTabOrder(DBEdit3, DBEdit2);
    setTabOrder(DBEdit2, EditCliente->CaixaCodigo());
    setTabOrder(EditCliente->CaixaCodigo(), EditVendedor->CaixaCodigo());
    setTabOrder(EditVendedor->CaixaCodigo(), EditPagamento->CaixaCodigo());
    setTabOrder(EditPagamento->CaixaCodigo(), EditTabela->CaixaCodigo());
    setTabOrder(EditTabela->CaixaCodigo(), EdtProduto);
    setTabOrder(EdtProduto, JvDBGrid1);

    // F3 is honoured only while the finalize panel is enabled, so it does nothing in view mode.
    ComponentesCaixa::AcaoTecla(this, QStringLiteral("acFinalizar"), QStringLiteral("F3 | Finalizar"),
                                QKeySequence(Qt::Key_F3), [this] {
                                    if (PnlFinalizar->isEnabled())
                                        btnFinalizarClick();
                                });
    connect(btnFinalizar, &QPushButton::clicked, this, &TFrmCadPedidoVenda::btnFinalizarClick);
    connect(btnSair, &QPushButton::clicked, this, &TFrmCadPedidoVenda::btnSairClick);
    connect(BtnRecalcular, &QPushButton::clicked, this, &TFrmCadPedidoVenda::BtnRecalcularClick);
    // The blocker stops setText from firing textChanged again and recursing. Upper-casing is
    // applied on every change, and the search runs unless the box is read-only.
    connect(EdtProduto, &QLineEdit::textChanged, this, [this](const QString& texto) {
        const QSignalBlocker b(EdtProduto);
        EdtProduto->setText(texto.toUpper());
        if (!EdtProduto->isReadOnly())
            PesquisarProduto();
    });
    connect(GridPesqProduto, &QTableWidget::cellDoubleClicked, this, [this] { AdicionarItem(); });
    // Only user edits mark a row. MostrarItens fills the grid with FPreenchendo raised and then
    // resets FLinhaAlterada to -1.
    connect(JvDBGrid1, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* AItem) {
        if (!FPreenchendo)
            FLinhaAlterada = AItem->row();
    });
    // When a code field resolves a code, the header is read back into FLogica, except while
    // MostrarCabecalho is filling the fields.
    for (TEditCodigoPesquisa* e : {EditCliente, EditVendedor, EditPagamento, EditTabela})
        connect(e, &TEditCodigoPesquisa::Pesquisado, this, [this] {
            if (!FPreenchendo)
                LerTela();
        });
    // Routes focus and key events of these three widgets to eventFilter below.
    EdtProduto->installEventFilter(this);
    GridPesqProduto->installEventFilter(this);
    JvDBGrid1->installEventFilter(this);
}

TFrmCadPedidoVenda::~TFrmCadPedidoVenda()
{
    if (GFrmCadPedidoVenda == this)
        GFrmCadPedidoVenda = nullptr;
}

// If loading fails, the error is logged and shown, and reject is queued. The dialog is not running
// yet, so the reject takes effect once exec's event loop starts.
void TFrmCadPedidoVenda::FormCreate()
{
    TfrmUniversal::FormCreate();
    Inicializar(TTipoFormulario::tfCadastro, QString::fromLatin1(TFrmCadPedidoVendaLogica::CodigoFormulario));
    try {
        FLogica.NovoPedido();
        MostrarCabecalho();
        MostrarItens();
        AplicarModo();
    } catch (const std::exception& e) {
        RegistrarErro(QStringLiteral("ERRO_FORM_CREATE"), TClassificacaoErro::Mensagem(e));
        TSistemaMensagens::Informar(QStringLiteral("Erro ao inicializar formulário: ") + TClassificacaoErro::Mensagem(e));
        QMetaObject::invokeMethod(this, &TFrmCadPedidoVenda::reject, Qt::QueuedConnection);
    }
}

// Checks the VISUALIZAR permission on the form's code, then runs one modal window on the stack.
// Novo always opens. Alterar and Visualizar return false without showing anything when AbrirPedido
// fails. The result is true only when the window was accepted, which happens only through a
// successful finalize.
bool TFrmCadPedidoVenda::Executar(TModo AModo, int ACodigo, QWidget* AOwner)
{
    if (!TfrmUniversal::TemPermissaoCodigo(QString::fromLatin1(TFrmCadPedidoVendaLogica::CodigoFormulario),
                                           QStringLiteral("VISUALIZAR"))) {
        TSistemaMensagens::Erro(QStringLiteral("Você não tem permissão para acessar este formulário."));
        return false;
    }
    TFrmCadPedidoVenda janela(*dmConexao, AOwner);
    // Lives on this frame for one modal run: closing must not free it.
    janela.setAttribute(Qt::WA_DeleteOnClose, false);
    janela.FormCreate();
    // The comma operator runs NovoPedido and yields true.
    const bool aberto = AModo == TModo::Novo ? (janela.NovoPedido(), true)
                        : AModo == TModo::Alterar ? janela.AlterarPedido(ACodigo)
                                                  : janela.VisualizarPedido(ACodigo);
    return aberto && janela.exec() == QDialog::Accepted;
}

void TFrmCadPedidoVenda::NovoPedido()
{
    FLogica.NovoPedido();
    MostrarCabecalho();
    MostrarItens();
    AplicarModo();
}

// When AbrirPedido fails, the screen is left as it was and false is returned.
bool TFrmCadPedidoVenda::AlterarPedido(int ACodigo)
{
    if (!FLogica.AbrirPedido(ACodigo, TModo::Alterar))
        return false;
    MostrarCabecalho();
    MostrarItens();
    AplicarModo();
    return true;
}

bool TFrmCadPedidoVenda::VisualizarPedido(int ACodigo)
{
    if (!FLogica.AbrirPedido(ACodigo, TModo::Visualizar))
        return false;
    MostrarCabecalho();
    MostrarItens();
    AplicarModo();
    return true;
}

// In view mode the finalize panel is hidden and disabled, and so are the header and items groups.
// Leaving with Esc or Sair still works.
void TFrmCadPedidoVenda::AplicarModo()
{
    const bool ver = FLogica.Modo() == TModo::Visualizar;
    PnlFinalizar->setEnabled(!ver);
    PnlFinalizar->setVisible(!ver);
    GrupCliente->setEnabled(!ver);
    GropItens->setEnabled(!ver);
}

// Blank delivery date, that is SemData, becomes an invalid QDate. A code field with nothing found,
// or with non-numeric text, gives 0.
void TFrmCadPedidoVenda::LerTela()
{
    auto& c = FLogica.Cabecalho;
    c.DATA = DBEdit1->date();
    c.DATA_ENTREGA = DBEdit3->date() == SemData ? QDate() : DBEdit3->date();
    c.DOCUMENTO = DBEdit2->text().trimmed();
    const auto codigo = [](TEditCodigoPesquisa* e) { return e->Encontrado() ? e->Codigo().trimmed().toInt() : 0; };
    c.CLIENTE = codigo(EditCliente);
    c.VENDEDOR = codigo(EditVendedor);
    c.FORMAPAGTO = codigo(EditPagamento);
    c.TABELA = codigo(EditTabela);
}

// FPreenchendo is raised for this scope, so Pesquisado signals fired by DefinirCodigo do not call
// LerTela over a half-filled screen. QScopedValueRollback restores the earlier value on exit. An
// invalid DATA shows today, a code of 0 empties its field, and an unknown STATUS maps to -1 and
// checks no button.
void TFrmCadPedidoVenda::MostrarCabecalho()
{
    const QScopedValueRollback preenchendo(FPreenchendo, true);
    const auto& c = FLogica.Cabecalho;
    EditPedido->setText(c.CODIGO > 0 ? QString::number(c.CODIGO) : QString());
    DBEdit1->setDate(c.DATA.isValid() ? c.DATA : QDate::currentDate());
    DBEdit3->setDate(c.DATA_ENTREGA.isValid() ? c.DATA_ENTREGA : SemData);
    DBEdit2->setText(c.DOCUMENTO);
    const auto codigo = [](TEditCodigoPesquisa* e, int v) { e->DefinirCodigo(v > 0 ? QString::number(v) : QString()); };
    codigo(EditCliente, c.CLIENTE);
    codigo(EditVendedor, c.VENDEDOR);
    codigo(EditPagamento, c.FORMAPAGTO);
    codigo(EditTabela, c.TABELA);
    const int status = c.STATUS == u"FATURADO" ? 1 : c.STATUS == u"CANCELADO" ? 2 : c.STATUS == u"ABERTO" ? 0 : -1;
    for (int i = 0; i < FStatus.size(); ++i)
        FStatus.at(i)->setChecked(i == status);
}

// Rebuilds the grid from FLogica.Itens() while keeping the current cell, clamped to the new row
// count. For example, row 5 with 3 items left becomes row 2. With no current column it goes to
// quantity.
void TFrmCadPedidoVenda::MostrarItens()
{
    const QScopedValueRollback preenchendo(FPreenchendo, true);
    const int linha = JvDBGrid1->currentRow();
    const int coluna = JvDBGrid1->currentColumn();
    const auto& itens = FLogica.Itens();
    JvDBGrid1->setRowCount(static_cast<int>(itens.size()));
    for (int i = 0; i < itens.size(); ++i) {
        const auto& item = itens.at(i);
        JvDBGrid1->setItem(i, ColReferencia, Celula(item.REFERENCIA));
        JvDBGrid1->setItem(i, ColDescricao, Celula(item.DESCRICAO));
        JvDBGrid1->setItem(i, ColQtde, Celula(Quantidade(item.QTDE), true, true));
        JvDBGrid1->setItem(i, ColVlrUnit, Celula(FormatFloat(u"#,##0.00##", item.VLR_UNIT), false, true));
        JvDBGrid1->setItem(i, ColDesconto, Celula(Quantidade(item.DESCONTO), true, true));
        JvDBGrid1->setItem(i, ColVlrTotal, Celula(Numero(item.VLR_TOTAL), false, true));
    }
    if (!itens.isEmpty())
        JvDBGrid1->setCurrentCell(qBound(0, linha, static_cast<int>(itens.size()) - 1), coluna >= 0 ? coluna : ColQtde);
    // The grid now matches FLogica, so no row is pending a save.
    FLinhaAlterada = -1;
    lbValorBruto->setText(FLogica.LabelValorBruto);
    lbTotalDesconto->setText(FLogica.LabelTotalDesconto);
    lbTotalLiquido->setText(FLogica.LabelTotalLiquido);
    // Applied again in view mode so the groups stay disabled after the refill.
    if (FLogica.Modo() == TModo::Visualizar)
        AplicarModo();
}

// Moves focus to the field FLogica marked after a refusal. Nenhum leaves the focus where it is.
void TFrmCadPedidoVenda::FocarCampo()
{
    switch (FLogica.CampoEmFoco()) {
    case TCampo::Cliente:
        EditCliente->CaixaCodigo()->setFocus();
        break;
    case TCampo::Pagamento:
        EditPagamento->CaixaCodigo()->setFocus();
        break;
    case TCampo::Produto:
        EdtProduto->setFocus();
        break;
    case TCampo::Itens:
        JvDBGrid1->setFocus();
        break;
    case TCampo::Nenhum:
        break;
    }
}

// Reads the screen first so that what is stored is what is shown. On success the new CODIGO is
// displayed; on refusal the offending field is focused.
bool TFrmCadPedidoVenda::GravarCabecalho()
{
    LerTela();
    const bool ok = FLogica.GravarCabecalho();
    if (ok)
        EditPedido->setText(QString::number(FLogica.Cabecalho.CODIGO));
    else
        FocarCampo();
    return ok;
}

// The result grid is visible only while the text is not blank, and its rows are cleared on every
// change. The first result is made current so that Enter adds it.
void TFrmCadPedidoVenda::PesquisarProduto()
{
    const QString texto = EdtProduto->text();
    GridPesqProduto->setVisible(!texto.trimmed().isEmpty());
    GridPesqProduto->setRowCount(0);
    if (texto.trimmed().isEmpty())
        return;
    try {
        const auto produtos = FLogica.PesquisarProduto(texto);
        GridPesqProduto->setRowCount(static_cast<int>(produtos.size()));
        for (int i = 0; i < produtos.size(); ++i) {
            const auto& p = produtos.at(i);
            auto* referencia = Celula(p.REFERENCIA);
            // UserRole holds the row's index into FResultados.
            referencia->setData(Qt::UserRole, i);
            GridPesqProduto->setItem(i, 0, referencia);
            GridPesqProduto->setItem(i, 1, Celula(p.DESCRICAO));
            GridPesqProduto->setItem(i, 2, Celula(p.UNIDADE));
            GridPesqProduto->setItem(i, 3, Celula(Quantidade(p.ESTOQUESALDO), false, true));
            GridPesqProduto->setItem(i, 4, Celula(Numero(p.PRC_VENDA), false, true));
        }
        FResultados = produtos;
        if (!produtos.isEmpty())
            GridPesqProduto->setCurrentCell(0, 0);
    } catch (const std::exception& e) {
        TSistemaMensagens::TratarErro(e, QStringLiteral("Erro ao pesquisar produtos"));
    }
}

// The product is taken from the current result row. With no valid row, a default-constructed
// TProdutoPesquisa is passed to FLogica.
void TFrmCadPedidoVenda::AdicionarItem()
{
    // With no item yet, a header that cannot be stored clears the search and stops there.
    if (FLogica.Itens().isEmpty() && !GravarCabecalho()) {
        EdtProduto->clear();
        return;
    }
    const int linha = GridPesqProduto->currentRow();
    const TFrmCadPedidoVendaLogica::TProdutoPesquisa produto =
        linha >= 0 && linha < FResultados.size() ? FResultados.at(linha) : TFrmCadPedidoVendaLogica::TProdutoPesquisa();
    // The header is read again because its fields may have changed since it was stored.
    LerTela();
    FLogica.AdicionarItem(produto);
    MostrarItens();
    // Clearing the text runs PesquisarProduto with blank text through textChanged, which empties
    // the results.
    EdtProduto->clear();
    GridPesqProduto->hide();
    EdtProduto->setFocus();
}

void TFrmCadPedidoVenda::AtualizarTotais()
{
    FLogica.AtualizarTotais();
    MostrarItens();
}

// Saves only the row that itemChanged marked. No mark, or a stale index, means there is nothing to
// save and the result is true. The typed quantity and discount texts are passed by the item's ITEM
// number. A false result makes callers such as Setas and btnFinalizarClick stop.
bool TFrmCadPedidoVenda::SalvarLinha()
{
    const int linha = FLinhaAlterada;
    if (linha < 0 || linha >= FLogica.Itens().size())
        return true;
    const auto texto = [this, linha](int coluna) {
        const QTableWidgetItem* c = JvDBGrid1->item(linha, coluna);
        return c ? c->text() : QString();
    };
    const int item = FLogica.Itens().at(linha).ITEM;
    const bool ok = FLogica.AlterarItemDigitado(item, texto(ColQtde), texto(ColDesconto));
    if (!ok) {
        // The typed row stays for correction.
        JvDBGrid1->setCurrentCell(linha, JvDBGrid1->currentColumn());
        JvDBGrid1->setFocus();
        if (FLogica.Modo() == TModo::Visualizar)
            MostrarItens();
        return false;
    }
    MostrarItens();
    return true;
}

// The row is read before SalvarLinha because saving rebuilds the grid. The move is bounded, so Up
// on row 0 or Down on the last row stays put.
void TFrmCadPedidoVenda::Setas(int AChave)
{
    const int linha = JvDBGrid1->currentRow();
    if (!SalvarLinha())
        return;
    const int destino = AChave == Qt::Key_Up ? linha - 1 : linha + 1;
    if (destino >= 0 && destino < JvDBGrid1->rowCount())
        JvDBGrid1->setCurrentCell(destino, JvDBGrid1->currentColumn());
}

// Nothing happens without a valid current row or when the user declines the confirmation.
void TFrmCadPedidoVenda::ExcluirLinha()
{
    const int linha = JvDBGrid1->currentRow();
    if (linha < 0 || linha >= FLogica.Itens().size())
        return;
    if (!TSistemaMensagens::Perguntar(QStringLiteral("Excluir registro?")))
        return;
    FLogica.ExcluirItem(FLogica.Itens().at(linha).ITEM);
    MostrarItens();
}

// On focus entering the product search or the grid while the header is unstored (CODIGO 0 or less,
// and not view mode), storing the header is queued. FEntrandoItens blocks a second request while a
// message box takes the focus and gives it back. The second queued call clears the flag after the
// first has run. Returning false lets focus proceed normally.
bool TFrmCadPedidoVenda::eventFilter(QObject* AObjeto, QEvent* AEvento)
{
    if (AEvento->type() == QEvent::FocusIn && (AObjeto == EdtProduto || AObjeto == JvDBGrid1)
        && FLogica.Modo() != TModo::Visualizar && FLogica.Cabecalho.CODIGO <= 0 && !FEntrandoItens) {
        // Entering the items stores the header first; a refusal keeps the focus out. Checked
        // once the focus has settled (a message box takes it and gives it back).
        FEntrandoItens = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                const QScopedValueRollback entrando(FEntrandoItens, true);
                // Checked again once focus has settled, because the header may already be stored
                // or the user may have moved elsewhere.
                if (FLogica.Cabecalho.CODIGO > 0 || !(EdtProduto->hasFocus() || JvDBGrid1->hasFocus()))
                    return;
                if (!GravarCabecalho() && FLogica.CampoEmFoco() == TCampo::Nenhum)
                    EditCliente->CaixaCodigo()->setFocus();
            },
            Qt::QueuedConnection);
        QMetaObject::invokeMethod(this, [this] { FEntrandoItens = false; }, Qt::QueuedConnection);
        return false;
    }
    if (AEvento->type() != QEvent::KeyPress)
        return TfrmUniversal::eventFilter(AObjeto, AEvento);
    auto* tecla = static_cast<QKeyEvent*>(AEvento);
    // Enter in the search box or the result grid adds the current result. Up and Down in the
    // search box move through the results clamped to them, for example current row -1 plus Down
    // gives row 0.
    const bool enter = tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter;
    if (AObjeto == EdtProduto || AObjeto == GridPesqProduto) {
        if (enter) {
            AdicionarItem();
            return true;
        }
        // The arrows in the search box walk the results.
        if (AObjeto == EdtProduto && (tecla->key() == Qt::Key_Down || tecla->key() == Qt::Key_Up)
            && GridPesqProduto->rowCount() > 0) {
            const int linha = qBound(0, GridPesqProduto->currentRow() + (tecla->key() == Qt::Key_Down ? 1 : -1),
                                     GridPesqProduto->rowCount() - 1);
            GridPesqProduto->setCurrentCell(linha, 0);
            return true;
        }
    }
    // These keys reach the grid only when no editor is open, since the delegate takes the arrows
    // inside an editor. Ctrl+Delete deletes the row, and plain Up or Down saves the row and moves.
    if (AObjeto == JvDBGrid1) {
        if (tecla->key() == Qt::Key_Delete && tecla->modifiers() == Qt::ControlModifier) {
            ExcluirLinha();
            return true;
        }
        if ((tecla->key() == Qt::Key_Up || tecla->key() == Qt::Key_Down) && tecla->modifiers() == Qt::NoModifier) {
            Setas(tecla->key());
            return true;
        }
    }
    return TfrmUniversal::eventFilter(AObjeto, AEvento);
}

// Esc goes through btnSairClick so FLogica can refuse to close, rather than QDialog's default
// reject.
void TFrmCadPedidoVenda::keyPressEvent(QKeyEvent* AEvento)
{
    if (AEvento->key() == Qt::Key_Escape && AEvento->modifiers() == Qt::NoModifier) {
        btnSairClick();
        AEvento->accept();
        return;
    }
    TfrmUniversal::keyPressEvent(AEvento);
}

// Totals are recomputed on every show. Focus goes to Sair in view mode, to the client code on an
// unstored header, and otherwise to the product search.
void TFrmCadPedidoVenda::showEvent(QShowEvent* AEvento)
{
    TfrmUniversal::showEvent(AEvento);
    AtualizarTotais();
    if (FLogica.Modo() == TModo::Visualizar)
        btnSair->setFocus();
    else if (FLogica.Cabecalho.CODIGO <= 0)
        EditCliente->CaixaCodigo()->setFocus();
    else
        EdtProduto->setFocus();
}

// The panel is checked because this is also called directly. The header is read and a pending row
// saved first. On FLogica's refusal the grid is redrawn and the flagged field focused.
void TFrmCadPedidoVenda::btnFinalizarClick()
{
    if (!PnlFinalizar->isEnabled())
        return;
    LerTela();
    if (!SalvarLinha())
        return;
    if (FLogica.Finalizar()) {
        accept();
        return;
    }
    MostrarItens();
    FocarCampo();
}

// When Sair returns false, the window stays open and the grid is redrawn from FLogica.
void TFrmCadPedidoVenda::btnSairClick()
{
    LerTela();
    if (FLogica.Sair())
        reject();
    else
        MostrarItens();
}

// The header is read first, so the recalculation uses the price table currently shown on screen.
void TFrmCadPedidoVenda::BtnRecalcularClick()
{
    LerTela();
    FLogica.Recalcular();
    MostrarItens();
}
