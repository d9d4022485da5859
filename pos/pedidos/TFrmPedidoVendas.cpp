/*
 * Builds the sales order list window and keeps it in step with TFrmPedidoVendasLogica. Each query
 * follows the same path: LerTela copies the period boxes, the tab and the search text into the
 * logic's fields, the logic runs the query, and Mostrar paints its rows, titles, selection and
 * total back into the widgets. FMostrando is true while the window writes to its own widgets, so
 * the signals those writes raise (tab change, search text change, current cell change) do not
 * start another query or move the logic's selection. The new, change and view actions open the
 * order editor and disable their panel until it returns.
 */
#include "pos/pedidos/TFrmPedidoVendas.h"

#include <cmath>

#include <QBoxLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTabBar>
#include <QTableWidget>

#include "core/TClassificacaoErro.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSistemaMensagens.h"
#include "core/TdmConexao.h"
#include "platform/money/Format.h"
#include "platform/ui/DesenharCelulaGrid.h"
#include "pos/caixa/ComponentesCaixa.h"
#include "pos/pedidos/TFrmCadPedidoVenda.h"
#include "pos/pedidos/TFrmRelatorioPedido.h"

namespace {

using TLista = TFrmPedidoVendasLogica;
using TModo = TFrmCadPedidoVendaLogica::TModo;

// The grid's column widths as parts of the screen's width.
constexpr double LarguraColuna[] = {0.08, 0.08, 0.34, 0.10};

// The flags leave out ItemIsEditable, so cells can be selected but not typed into, and text is
// always centred vertically whatever horizontal alignment is passed.
QTableWidgetItem* Celula(const QString& ATexto, Qt::Alignment AAlinhamento)
{
    auto* c = new QTableWidgetItem(ATexto);
    c->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    c->setTextAlignment(AAlinhamento | Qt::AlignVCenter);
    return c;
}

// The mask shows an unfilled position as '_', so an untouched box holds only slashes and
// underscores; the logic reads a box with no digit as an empty period.
QLineEdit* CaixaData(QWidget* APai, const QString& ANome)
{
    auto* e = new QLineEdit(APai);
    e->setObjectName(ANome);
    e->setInputMask(QStringLiteral("99/99/9999;_"));
    e->setMaximumWidth(110);
    return e;
}

// A panel holding one button, as the list's buttons sit.
QWidget* Painel(QWidget* APai, const QString& ANome, QPushButton* ABotao)
{
    // The button is reparented into the panel, so disabling the panel also disables the button;
    // the click handlers test the panel's enabled state as a busy flag while the editor is open.
    auto* p = new QWidget(APai);
    p->setObjectName(ANome);
    auto* l = new QHBoxLayout(p);
    l->setContentsMargins(0, 0, 0, 0);
    ABotao->setParent(p);
    l->addWidget(ABotao);
    return p;
}

} // namespace

// Only builds and wires the widgets; no query runs here, the first one runs on the first show.
TFrmPedidoVendas::TFrmPedidoVendas(TdmConexao& ADm, QWidget* AOwner) : TfrmUniversal(AOwner), FDm(ADm), FLogica(ADm)
{
    setObjectName(QString::fromLatin1(TLista::CodigoFormulario));
    setWindowTitle(QStringLiteral("Cadastro de Pedido Venda"));
    resize(1100, 650);

    // Company and title.
    auto* topo = new QWidget(this);
    topo->setObjectName(QStringLiteral("PnlTopo"));
    auto* lt = new QHBoxLayout(topo);
    lt->addWidget(new QLabel(QStringLiteral("Empresa:"), topo));
    EditRazaoSocial = new QLineEdit(topo);
    EditRazaoSocial->setObjectName(QStringLiteral("EditRazaoSocial"));
    EditRazaoSocial->setReadOnly(true);
    lt->addWidget(EditRazaoSocial, 1);
    auto* titulo = new QLabel(QStringLiteral("Pedido"), topo);
    QFont f = titulo->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 6);
    titulo->setFont(f);
    lt->addWidget(titulo);
    // The whole top strip is disabled, so the company name is display only.
    topo->setEnabled(false);

    // Period and search.
    auto* periodo = new QGroupBox(QStringLiteral("Informe o Período"), this);
    periodo->setObjectName(QStringLiteral("GrpPeriodo"));
    maskInicio = CaixaData(periodo, QStringLiteral("maskInicio"));
    maskFim = CaixaData(periodo, QStringLiteral("maskFim"));
    btnFiltrar = ComponentesCaixa::Botao(periodo, QStringLiteral("btnFiltrar"), QStringLiteral("Filtrar"));
    auto* lp = new QHBoxLayout(periodo);
    lp->addWidget(maskInicio);
    lp->addWidget(new QLabel(QStringLiteral("até"), periodo));
    lp->addWidget(maskFim);
    lp->addWidget(btnFiltrar);
    GroupBox1 = new QGroupBox(QStringLiteral("F8 | Localizar "), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    edtLoc = new QLineEdit(GroupBox1);
    edtLoc->setObjectName(QStringLiteral("edtLoc"));
    edtLoc->setMaxLength(35);
    auto* ll = new QHBoxLayout(GroupBox1);
    ll->addWidget(edtLoc);
    ll->addStretch(1);
    auto* filtros = new QHBoxLayout;
    filtros->addWidget(periodo);
    filtros->addWidget(GroupBox1, 1);

    TabSet1 = new QTabBar(this);
    TabSet1->setObjectName(QStringLiteral("TabSet1"));
    // The tab order must match the logic's status table: index 0 lists ABERTO, 1 FATURADO and 2
    // CANCELADO, and the logic clamps any other index into 0..2.
    for (const char* aba : {"Aberto", "Faturado", "Cancelado"})
        TabSet1->addTab(QString::fromUtf8(aba));
    TabSet1->setFocusPolicy(Qt::NoFocus);

    JvDBGrid1 = new QTableWidget(0, 4, this);
    JvDBGrid1->setObjectName(QStringLiteral("JvDBGrid1"));
    JvDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    JvDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    JvDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    JvDBGrid1->verticalHeader()->hide();
    JvDBGrid1->setWordWrap(false);
    JvDBGrid1->setTabKeyNavigation(false);
    JvDBGrid1->horizontalHeader()->setSectionsClickable(true);
    DesenharCelulaGrid(JvDBGrid1);

    // Starts with the logic's initial label, "TOTAL  |", until the first query fills in the sum.
    Label2 = new QLabel(FLogica.LabelTotal(), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    QFont ft = Label2->font();
    ft.setBold(true);
    ft.setPointSize(ft.pointSize() + 2);
    Label2->setFont(ft);

    // Buttons.
    const auto botao = [this](const char* ANome, const char* ATexto) {
        return ComponentesCaixa::Botao(this, QString::fromLatin1(ANome), QString::fromUtf8(ATexto));
    };
    BtnNovo = botao("BtnNovo", "F2 | Novo");
    BtnAlterar = botao("BtnAlterar", "F3 | Alterar");
    BtnCancelar = botao("BtnCancelar", "F4 | Cancelar");
    BtnAtualizar = botao("BtnAtualizar", "F5 | Atualizar");
    BtnVizualizar = botao("BtnVizualizar", "F6 | Vizualizar");
    BtnImprimir = botao("BtnImprimir", "F7 | Imprimir");
    BtnSair = botao("BtnSair", "Sair | Esc.");
    Pnl_BtnNovo = Painel(this, QStringLiteral("Pnl_BtnNovo"), BtnNovo);
    Pnl_BtnEditar = Painel(this, QStringLiteral("Pnl_BtnEditar"), BtnAlterar);
    PnlVizualizar = Painel(this, QStringLiteral("PnlVizualizar"), BtnVizualizar);
    auto* botoes = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{Pnl_BtnNovo, Pnl_BtnEditar, BtnCancelar, BtnAtualizar,
                                                      PnlVizualizar, BtnImprimir})
        botoes->addWidget(w);
    // The stretch pushes the Sair button to the right end of the row.
    botoes->addStretch(1);
    botoes->addWidget(BtnSair);

    auto* rodape = new QHBoxLayout;
    rodape->addStretch(1);
    rodape->addWidget(Label2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(topo);
    layout->addLayout(filtros);
    layout->addWidget(TabSet1);
    layout->addWidget(JvDBGrid1, 1);
    layout->addLayout(rodape);
    layout->addLayout(botoes);

    setTabOrder(edtLoc, JvDBGrid1);
    setTabOrder(JvDBGrid1, maskInicio);
    setTabOrder(maskInicio, maskFim);
    setTabOrder(maskFim, btnFiltrar);

    // Each key is bound to a member function pointer, so F2..F8 run exactly the same handlers as
    // the buttons, including their enabled checks.
    const auto tecla = [this](const char* ANome, const char* ATexto, Qt::Key AChave, void (TFrmPedidoVendas::*AAcao)()) {
        ComponentesCaixa::AcaoTecla(this, QString::fromLatin1(ANome), QString::fromUtf8(ATexto), QKeySequence(AChave),
                                    [this, AAcao] { (this->*AAcao)(); });
    };
    tecla("acNovo", "F2 | Novo", Qt::Key_F2, &TFrmPedidoVendas::BtnNovoClick);
    tecla("acAlterar", "F3 | Alterar", Qt::Key_F3, &TFrmPedidoVendas::BtnAlterarClick);
    tecla("acCancelar", "F4 | Cancelar", Qt::Key_F4, &TFrmPedidoVendas::BtnCancelarClick);
    tecla("acAtualizar", "F5 | Atualizar", Qt::Key_F5, &TFrmPedidoVendas::BtnAtualizarClick);
    tecla("acVizualizar", "F6 | Vizualizar", Qt::Key_F6, &TFrmPedidoVendas::BtnVizualizarClick);
    tecla("acImprimir", "F7 | Imprimir", Qt::Key_F7, &TFrmPedidoVendas::BtnImprimirClick);
    tecla("acLocalizar", "F8 | Localizar", Qt::Key_F8, &TFrmPedidoVendas::Localizar);

    connect(BtnNovo, &QPushButton::clicked, this, &TFrmPedidoVendas::BtnNovoClick);
    connect(BtnAlterar, &QPushButton::clicked, this, &TFrmPedidoVendas::BtnAlterarClick);
    connect(BtnCancelar, &QPushButton::clicked, this, &TFrmPedidoVendas::BtnCancelarClick);
    connect(BtnAtualizar, &QPushButton::clicked, this, &TFrmPedidoVendas::BtnAtualizarClick);
    connect(BtnVizualizar, &QPushButton::clicked, this, &TFrmPedidoVendas::BtnVizualizarClick);
    connect(BtnImprimir, &QPushButton::clicked, this, &TFrmPedidoVendas::BtnImprimirClick);
    connect(BtnSair, &QPushButton::clicked, this, &TfrmUniversal::actSairExecute);
    connect(btnFiltrar, &QPushButton::clicked, this, &TFrmPedidoVendas::btnFiltrarClick);
    // FormCreate sets the tab from the logic with FMostrando raised, so that change does not start
    // a query; a tab the user picks does.
    connect(TabSet1, &QTabBar::currentChanged, this, [this] {
        if (!FMostrando)
            Pesquisar();
    });
    connect(edtLoc, &QLineEdit::textChanged, this, [this](const QString& texto) {
        if (FMostrando)
            return;
        // Text that is not all upper case is rewritten in upper case with the signals blocked so
        // the handler is not entered again, and the cursor is put back where it was; every
        // keystroke then queries again.
        if (texto != texto.toUpper()) {
            const int cursor = edtLoc->cursorPosition();
            const QSignalBlocker b(edtLoc);
            edtLoc->setText(texto.toUpper());
            edtLoc->setCursorPosition(cursor);
        }
        Pesquisar();
    });
    connect(JvDBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &TFrmPedidoVendas::JvDBGrid1TitleClick);
    // Only the row is forwarded; while Mostrar sets the current cell, the guard keeps the logic's
    // selection from being rewritten by the window's own change.
    connect(JvDBGrid1, &QTableWidget::currentCellChanged, this, [this](int linha) {
        if (!FMostrando)
            FLogica.Selecionar(linha);
    });
    // The filter gives the search box Up/Down row movement and drops keys the sorted column does
    // not accept.
    edtLoc->installEventFilter(this);
}

TFrmPedidoVendas::~TFrmPedidoVendas() = default;

void TFrmPedidoVendas::FormCreate()
{
    TfrmUniversal::FormCreate();
    Inicializar(TTipoFormulario::tfCadastro, QString::fromLatin1(TLista::CodigoFormulario));
    // The rollback lowers FMostrando again when FormCreate returns, so the tab set below does not
    // start a query.
    const QScopedValueRollback mostrando(FMostrando, true);
    maskInicio->setText(FLogica.Inicio);
    maskFim->setText(FLogica.Fim);
    TabSet1->setCurrentIndex(FLogica.Status);
    Mostrar();
}

// Must run before every logic call that queries, otherwise the logic would use the previous
// period, tab or search text.
void TFrmPedidoVendas::LerTela()
{
    FLogica.Inicio = maskInicio->text();
    FLogica.Fim = maskFim->text();
    FLogica.Status = TabSet1->currentIndex();
    FLogica.Localizar = edtLoc->text();
}

void TFrmPedidoVendas::Pesquisar()
{
    LerTela();
    FLogica.PesquisarPedidos();
    Mostrar();
}

// Every row is rebuilt from the logic's list, so the grid always shows exactly FLinhas, with the
// ">> " marker on the title of the sorted column.
void TFrmPedidoVendas::Mostrar()
{
    const QScopedValueRollback mostrando(FMostrando, true);
    const auto& linhas = FLogica.Linhas();
    JvDBGrid1->setRowCount(static_cast<int>(linhas.size()));
    for (int i = 0; i < linhas.size(); ++i) {
        const auto& l = linhas.at(i);
        JvDBGrid1->setItem(i, TLista::colNumero, Celula(QString::number(l.CODIGO), Qt::AlignHCenter));
        JvDBGrid1->setItem(i, TLista::colData,
                           Celula(l.DATA_PEDIDO.toString(QStringLiteral("dd/MM/yyyy")), Qt::AlignHCenter));
        JvDBGrid1->setItem(i, TLista::colCliente, Celula(l.CLIENTE_NOME, Qt::AlignLeft));
        JvDBGrid1->setItem(i, TLista::colTotal, Celula(FormatFloat(u"#,##0.00", l.VLR_TOTAL), Qt::AlignRight));
    }
    QStringList titulos;
    for (int c = TLista::colNumero; c <= TLista::colTotal; ++c)
        titulos << FLogica.TituloExibido(c);
    JvDBGrid1->setHorizontalHeaderLabels(titulos);
    // currentColumn is -1 when there is no current cell, so qMax keeps the column at 0 or higher;
    // the row comes from the logic and survives a reload when the same order is still listed.
    if (FLogica.Selecionado() >= 0)
        JvDBGrid1->setCurrentCell(FLogica.Selecionado(), qMax(0, JvDBGrid1->currentColumn()));
    Label2->setText(FLogica.LabelTotal());
    // The box is written only when it differs, and under FMostrando, so syncing it never triggers
    // another search.
    if (edtLoc->text() != FLogica.Localizar)
        edtLoc->setText(FLogica.Localizar);
}

void TFrmPedidoVendas::showEvent(QShowEvent* AEvento)
{
    TfrmUniversal::showEvent(AEvento);
    // The widths and the first query run only on the first show; a later show leaves the list as
    // it was.
    if (FMostrada)
        return;
    FMostrada = true;
    EditRazaoSocial->setText(SessaoEmpresa ? SessaoEmpresa->DadosEmpresa().RAZAO_SOCIAL : QString());
    const QScreen* tela = screen() ? screen() : QGuiApplication::primaryScreen();
    const int largura = tela ? tela->geometry().width() : 1280;
    // Widths are parts of the screen's width, not of the window's: on a 1280-pixel screen the
    // columns get 102, 102, 435 and 128 pixels (0.08, 0.08, 0.34 and 0.10 × 1280, rounded).
    for (int c = 0; c < 4; ++c)
        JvDBGrid1->setColumnWidth(c, static_cast<int>(std::lround(largura * LarguraColuna[c])));
    btnFiltrarClick();
    edtLoc->setFocus();
}

void TFrmPedidoVendas::btnFiltrarClick()
{
    Pesquisar();
}

// The screen is read first so the reload keeps the current period and tab, and the search text is
// cleared under the guard so clearing it does not query; EscolherColuna then flips or sets the
// sort and queries once.
void TFrmPedidoVendas::JvDBGrid1TitleClick(int AColuna)
{
    LerTela();
    {
        const QScopedValueRollback mostrando(FMostrando, true);
        edtLoc->clear();
    }
    FLogica.Localizar.clear();
    FLogica.EscolherColuna(AColuna);
    const bool colunaData = FLogica.idx == TLista::colData;
    // On the date column the search box is hidden, because dates are filtered only by the period.
    GroupBox1->setVisible(!colunaData);
    GroupBox1->setTitle(FLogica.LegendaLocalizar());
    // The search box is sized to the chosen column plus 50 pixels, for example 485 for the client
    // column on a 1280-pixel screen.
    edtLoc->setFixedWidth(JvDBGrid1->columnWidth(FLogica.idx) + 50);
    Mostrar();
    if (colunaData)
        maskInicio->setFocus();
    else
        edtLoc->setFocus();
}

void TFrmPedidoVendas::Localizar()
{
    // The date and client columns send the focus to the period's start box; every other column
    // sends it to the search box.
    if (FLogica.idx == TLista::colData || FLogica.idx == TLista::colCliente)
        maskInicio->setFocus();
    else
        edtLoc->setFocus();
}

void TFrmPedidoVendas::BtnNovoClick()
{
    // The panel test also blocks the F2 key while the editor is already open from this button,
    // since the shortcut does not go through the disabled button.
    if (!Pnl_BtnNovo->isEnabled() || !FLogica.PodeNovo())
        return;
    Pnl_BtnNovo->setEnabled(false);
    try {
        TFrmCadPedidoVenda::Executar(TModo::Novo, 0, this);
    } catch (const std::exception& e) {
        TSistemaMensagens::TratarErro(e, QStringLiteral("Pedido de Venda"));
    }
    // The panel is enabled again even after an error, and the refresh shows the order just
    // created.
    Pnl_BtnNovo->setEnabled(true);
    BtnAtualizarClick();
}

void TFrmPedidoVendas::BtnAlterarClick()
{
    if (!Pnl_BtnEditar->isEnabled() || !FLogica.PodeAlterar())
        return;
    Pnl_BtnEditar->setEnabled(false);
    try {
        TFrmCadPedidoVenda::Executar(TModo::Alterar, FLogica.PedidoSelecionado(), this);
    } catch (const std::exception& e) {
        TSistemaMensagens::TratarErro(e, QStringLiteral("Pedido de Venda"));
    }
    Pnl_BtnEditar->setEnabled(true);
    BtnAtualizarClick();
}

void TFrmPedidoVendas::BtnVizualizarClick()
{
    if (!PnlVizualizar->isEnabled() || !FLogica.PodeVisualizar())
        return;
    // Both the change and view panels are disabled while the order is shown; unlike new and
    // change, no refresh follows.
    Pnl_BtnEditar->setEnabled(false);
    PnlVizualizar->setEnabled(false);
    try {
        TFrmCadPedidoVenda::Executar(TModo::Visualizar, FLogica.PedidoSelecionado(), this);
    } catch (const std::exception& e) {
        TSistemaMensagens::TratarErro(e, QStringLiteral("Pedido de Venda"));
    }
    Pnl_BtnEditar->setEnabled(true);
    PnlVizualizar->setEnabled(true);
}

// The logic checks, confirms, locks and reloads the list; Mostrar only paints the result.
void TFrmPedidoVendas::BtnCancelarClick()
{
    LerTela();
    FLogica.Cancelar();
    Mostrar();
}

void TFrmPedidoVendas::BtnAtualizarClick()
{
    // The button is off during the query, so a second F5 or click cannot start a query inside the
    // running one.
    BtnAtualizar->setEnabled(false);
    LerTela();
    FLogica.Atualizar();
    Mostrar();
    BtnAtualizar->setEnabled(true);
}

void TFrmPedidoVendas::BtnImprimirClick()
{
    if (!FLogica.PodeImprimir())
        return;
    try {
        TFrmRelatorioPedido::Executar(FDm, FLogica.PedidoSelecionado());
    } catch (const std::exception& e) {
        // A report error is shown as information with its classified message; the list is not
        // touched.
        TSistemaMensagens::Informar(QStringLiteral("Erro ao gerar o relatório: ") + TClassificacaoErro::Mensagem(e));
    }
}

bool TFrmPedidoVendas::eventFilter(QObject* AObjeto, QEvent* AEvento)
{
    if (AObjeto == edtLoc && AEvento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(AEvento);
        // Up and Down move the selection and are consumed, so the cursor inside the box does not
        // move; the logic ignores a move past either end of the list.
        if (tecla->key() == Qt::Key_Up || tecla->key() == Qt::Key_Down) {
            if (tecla->key() == Qt::Key_Up)
                FLogica.Anterior();
            else
                FLogica.Proximo();
            Mostrar();
            return true;
        }
        // Typed characters the chosen column does not take are dropped.
        const QString texto = tecla->text();
        // Only single printable characters are checked: on the number column "7" passes and "a" is
        // dropped, while control keys always reach the box.
        if (texto.size() == 1 && texto.at(0).isPrint() && !FLogica.TeclaAceita(texto.at(0)))
            return true;
    }
    return TfrmUniversal::eventFilter(AObjeto, AEvento);
}

void TFrmPedidoVendas::keyPressEvent(QKeyEvent* AEvento)
{
    // Enter with no modifier moves the focus on like Tab; with a modifier it goes to the base
    // class.
    if ((AEvento->key() == Qt::Key_Return || AEvento->key() == Qt::Key_Enter) && AEvento->modifiers() == Qt::NoModifier) {
        focusNextChild();
        AEvento->accept();
        return;
    }
    TfrmUniversal::keyPressEvent(AEvento);
}
