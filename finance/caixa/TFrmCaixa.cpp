/*
 * Builds the cash book window as a thin view over TFrmCaixaLogica, which owns the queries, the
 * chosen company and register, and the open/closed toggle. Each handler passes the user's action
 * to the logic, along with the window's rights where the logic asks for them, then calls Mostrar.
 * Mostrar rereads everything the logic exposes: the register chooser, which of the open or close
 * panels is shown, the toggle's caption, the six total boxes and the three grids. The logic
 * reaches back only through its AoFocar and AoMudarPagina callbacks, which the constructor sets.
 * FormCreate loads the companies and the first state, and only the first showEvent runs the
 * logic's FormShow.
 */
#include "finance/caixa/TFrmCaixa.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "core/TdmConexao.h"
#include "finance/BarraFinanceiro.h"
#include "platform/db/QueryModel.h"
#include "platform/ui/Aparencia.h"
#include "platform/ui/DesenharCelulaGrid.h"

namespace {

// Every grid built here is read-only, selects one whole row at a time and has no row header.
// Columns start 120 pixels wide until Colunas stretches one of them.
QTableView* Grade(QWidget* APai, const QString& ANome)
{
    auto* g = Nomear(new QTableView(APai), ANome);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    // Whole rows are read here: Tab leaves the grid for the next button instead of walking its
    // cells (which kept the keyboard from "Imprimir" for good).
    g->setTabKeyNavigation(false);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setDefaultSectionSize(120);
    DesenharCelulaGrid(g);
    return g;
}

// Shows only the grid's columns, in the window's order; the third one takes the free width.
void Colunas(QTableView* AGrade, QueryModel& AModelo, const QStringList& AColunas)
{
    // The model is set only when it changes, because setModel replaces the grid's selection model.
    // MostrarGrades relies on this to connect currentRowChanged just once.
    if (AGrade->model() != &AModelo)
        AGrade->setModel(&AModelo);
    // Columns are hidden by name, not position, so any column the query returns that is not in the
    // list stays hidden.
    for (int c = 0; c < AModelo.columnCount(); ++c)
        AGrade->setColumnHidden(c, !AColunas.contains(AModelo.columnName(c)));
    QHeaderView* cabecalho = AGrade->horizontalHeader();
    for (int i = 0; i < AColunas.size(); ++i) {
        // A listed name the query lacks gives -1 and is skipped. The later names still go to their
        // own list positions.
        const int c = AModelo.columnIndex(AColunas.at(i));
        if (c < 0)
            continue;
        // Each column is moved to its list position in turn. For example, if CODIGO sits at visual
        // index 3, it moves to 0 and the others shift right. Later names are always moved from a
        // position at or after their target, so columns already placed are not disturbed.
        if (cabecalho->visualIndex(c) != i)
            cabecalho->moveSection(cabecalho->visualIndex(c), i);
        // HISTORICO, CLIENTE_NOME and DESCRICAO, each third in its list, fill the free width; the
        // user can resize the other columns.
        cabecalho->setSectionResizeMode(c, AColunas.at(i) == u"HISTORICO" || AColunas.at(i) == u"CLIENTE_NOME"
                                                   || AColunas.at(i) == u"DESCRICAO"
                                               ? QHeaderView::Stretch
                                               : QHeaderView::Interactive);
    }
}

// These names must match the columns the SQL returns, since Colunas looks them up by name; the
// list order is the on-screen order.
const QStringList kColunasValores{QStringLiteral("CODIGO"), QStringLiteral("DATA_MOVIMENTO"), QStringLiteral("HISTORICO"),
                                  QStringLiteral("VLR_CREDITO"), QStringLiteral("VLR_DEBITO")};
const QStringList kColunasVendas{QStringLiteral("CODIGO"), QStringLiteral("EMISSAO"), QStringLiteral("CLIENTE_NOME"),
                                 QStringLiteral("VENDEDOR_NOME"), QStringLiteral("TOTAL_NF")};
const QStringList kColunasItens{QStringLiteral("ID_PRODUTO"), QStringLiteral("DESCRICAO"), QStringLiteral("QUANTIDADE"),
                                QStringLiteral("VLR_BRUTO"), QStringLiteral("VLR_DESCONTO"), QStringLiteral("VLR_TOTAL")};

} // namespace

// FLogica is built in the initialiser list on the program's connection, before any widget exists.
// The callbacks are set only after CriarInterface because they use LbCaixa, LbEmpresa and the
// pages.
TFrmCaixa::TFrmCaixa(QWidget* AOwner) : TfrmUniversal(AOwner), FLogica(ConexaoDoPrograma())
{
    setObjectName(QStringLiteral("FrmCaixa"));
    setWindowTitle(QStringLiteral("Caixa"));
    CriarInterface();
    // Any field other than LbCaixa sends the focus to the company chooser.
    FLogica.AoFocar = [this](TFrmCaixaLogica::TCampo ACampo) {
        (ACampo == TFrmCaixaLogica::TCampo::LbCaixa ? LbCaixa : LbEmpresa)->setFocus();
    };
    // Any page other than Valores shows the sales page.
    FLogica.AoMudarPagina = [this](TFrmCaixaLogica::TPagina APagina) {
        PageControl->setCurrentWidget(APagina == TFrmCaixaLogica::TPagina::Valores ? tsValoresCaixa : tsVendasRealizadas);
    };
}

// When a functionality code was already configured, the window's setup is left as it is.
void TFrmCaixa::AposConfigurar()
{
    // Rights are kept under the component name.
    if (CodigoFuncionalidade().isEmpty())
        Inicializar(TTipoFormulario::tfConsulta, objectName());
}

void TFrmCaixa::FormCreate()
{
    // The base creation runs first. The logic's FormCreate then sets its company list, the
    // session's company and the user's register, which the chooser and Mostrar read.
    TfrmUniversal::FormCreate();
    FLogica.FormCreate();
    // Cleared before filling so a repeated FormCreate does not duplicate entries; each item keeps
    // the company ID as its data.
    LbEmpresa->clear();
    for (const TFilial& f : FLogica.Filiais())
        LbEmpresa->addItem(f.DADOS, f.ID);
    // findData gives -1 when the logic's company is not listed, which leaves the chooser blank.
    LbEmpresa->setCurrentIndex(FLogica.Empresa ? LbEmpresa->findData(*FLogica.Empresa) : -1);
    Mostrar();
}

void TFrmCaixa::showEvent(QShowEvent* AEvento)
{
    TfrmUniversal::showEvent(AEvento);
    // FMostrada lets the logic's FormShow run on the first show only; later shows keep the current
    // state without requerying.
    if (FMostrada)
        return;
    FMostrada = true;
    FLogica.FormShow();
    Mostrar();
}

void TFrmCaixa::CriarInterface()
{
    auto* principal = new QHBoxLayout(this);

    // The left bar.
    QVBoxLayout* menu = nullptr;
    // BarraLateral returns the bar and fills menu with the layout the buttons are added to.
    auto* barra = BarraLateral(this, menu);
    BtnValorCaixa = BotaoFinanceiro(barra, QStringLiteral("BtnValorCaixa"), QStringLiteral("Valores \nCaixa"));
    BtnVendasRealiza = BotaoFinanceiro(barra, QStringLiteral("BtnVendasRealiza"), QStringLiteral("Vendas \nRealizadas"));
    BtnSair = BotaoFinanceiro(barra, QStringLiteral("BtnSair"), QStringLiteral("Sair | Esc."));
    menu->addWidget(BtnValorCaixa);
    menu->addWidget(BtnVendasRealiza);
    // The stretch pushes BtnSair to the bottom of the bar.
    menu->addStretch();
    menu->addWidget(BtnSair);
    principal->addWidget(barra);

    auto* direita = new QVBoxLayout;
    // A stretch factor of 1 gives all spare width to the right-hand side.
    principal->addLayout(direita, 1);

    // The top bar.
    auto* topo = new QHBoxLayout;
    LbEmpresa = Nomear(new QComboBox(this), QStringLiteral("LbEmpresa"));
    LbEmpresa->setMinimumWidth(200);
    LbCaixa = Nomear(new QComboBox(this), QStringLiteral("LbCaixa"));
    LbCaixa->setMinimumWidth(300);
    const auto rotulo = [this](const QString& ATexto, QWidget* ACampo) {
        auto* l = new QLabel(ATexto, this);
        l->setBuddy(ACampo);
        return l;
    };
    // Each open or close button sits alone in its own margin-less frame, so Mostrar can show one
    // frame and hide the other. ABotao is filled through the reference.
    const auto painel = [this](const QString& ANome, QPushButton*& ABotao, const QString& ANomeBotao, const QString& ATexto) {
        auto* p = Nomear(new QFrame(this), ANome);
        auto* l = new QHBoxLayout(p);
        l->setContentsMargins(0, 0, 0, 0);
        ABotao = BotaoFinanceiro(p, ANomeBotao, ATexto);
        l->addWidget(ABotao);
        return p;
    };
    topo->addWidget(rotulo(QStringLiteral("EMPRESA:"), LbEmpresa));
    topo->addWidget(LbEmpresa);
    topo->addWidget(rotulo(QStringLiteral("CAIXA:"), LbCaixa));
    topo->addWidget(LbCaixa);
    pnlAbreCaixa = painel(QStringLiteral("pnlAbreCaixa"), btnAbreCaixa, QStringLiteral("btnAbreCaixa"),
                          QStringLiteral("Abre Caixa"));
    pnlFechaCaixa = painel(QStringLiteral("pnlFechaCaixa"), btnFecharCaixa, QStringLiteral("btnFecharCaixa"),
                           QStringLiteral("Fecha Caixa"));
    // The first caption follows the logic's current TipoCaixa; Mostrar rewrites it after every
    // action.
    btnCaixaAbreFecha = BotaoFinanceiro(this, QStringLiteral("btnCaixaAbreFecha"), FLogica.LegendaTipoCaixa());
    btnSangria = BotaoFinanceiro(this, QStringLiteral("btnSangria"), QStringLiteral("Sangria"));
    btnSuprimento = BotaoFinanceiro(this, QStringLiteral("btnSuprimento"), QStringLiteral("Suprimento"));
    topo->addWidget(pnlAbreCaixa);
    topo->addWidget(pnlFechaCaixa);
    topo->addWidget(btnCaixaAbreFecha);
    topo->addWidget(btnSangria);
    topo->addWidget(btnSuprimento);
    topo->addStretch();
    direita->addLayout(topo);

    PageControl = Nomear(new QStackedWidget(this), QStringLiteral("PageControl"));
    direita->addWidget(PageControl, 1);

    // The values page.
    tsValoresCaixa = Nomear(new QWidget(PageControl), QStringLiteral("tsValoresCaixa"));
    auto* valores = new QVBoxLayout(tsValoresCaixa);
    GridValoresCaixa = Grade(tsValoresCaixa, QStringLiteral("GridValoresCaixa"));
    valores->addWidget(GridValoresCaixa, 1);
    auto* caixas = new QGridLayout;
    // Each tuple holds the member to fill, its object name and its label, laid out left to right.
    const std::tuple<QLineEdit**, const char*, const char*> boxes[] = {
        {&EdtCartao, "EdtCartao", "Cartão"},    {&EdtCheque, "EdtCheque", "Cheque"}, {&EdtDinheiro, "EdtDinheiro", "Dinheiro"},
        {&EdtCredito, "EdtCredito", "Crédito"}, {&EdtDebito, "EdtDebito", "Débito"}, {&EdtSaldo, "EdtSaldo", "Saldo"}};
    int coluna = 0;
    // The boxes start at "0,00", are read-only and take focus only by click, so Tab skips them;
    // that is why they are left out of the tab order below.
    for (const auto& [campo, nome, legenda] : boxes) {
        *campo = Nomear(new QLineEdit(QStringLiteral("0,00"), tsValoresCaixa), QString::fromLatin1(nome));
        (*campo)->setReadOnly(true);
        (*campo)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        (*campo)->setFont(FonteSegoeUI(11, true));
        (*campo)->setFocusPolicy(Qt::ClickFocus);
        auto* l = new QLabel(QString::fromUtf8(legenda), tsValoresCaixa);
        l->setBuddy(*campo);
        // Row 0 holds the labels and row 1 the boxes, one column each.
        caixas->addWidget(l, 0, coluna);
        caixas->addWidget(*campo, 1, coluna);
        ++coluna;
    }
    valores->addLayout(caixas);
    auto* botoesValores = new QHBoxLayout;
    BtnImprimirCaixa = BotaoFinanceiro(tsValoresCaixa, QStringLiteral("BtnImprimirCaixa"), QStringLiteral("Imprimir"));
    BtnAtualizarValoresCaixa = BotaoFinanceiro(tsValoresCaixa, QStringLiteral("BtnAtualizarValoresCaixa"), QStringLiteral("Atualizar"));
    botoesValores->addStretch();
    botoesValores->addWidget(BtnImprimirCaixa);
    botoesValores->addWidget(BtnAtualizarValoresCaixa);
    valores->addLayout(botoesValores);
    PageControl->addWidget(tsValoresCaixa);

    // The sales page.
    tsVendasRealizadas = Nomear(new QWidget(PageControl), QStringLiteral("tsVendasRealizadas"));
    auto* vendas = new QVBoxLayout(tsVendasRealizadas);
    GridVendas = Grade(tsVendasRealizadas, QStringLiteral("GridVendas"));
    GridItensVendas = Grade(tsVendasRealizadas, QStringLiteral("GridItensVendas"));
    // The sales grid gets two thirds of the page's height and the items grid one third.
    vendas->addWidget(GridVendas, 2);
    vendas->addWidget(GridItensVendas, 1);
    auto* botoesVendas = new QHBoxLayout;
    CheckBox1 = Nomear(new QCheckBox(QStringLiteral("Visualizar Produtos"), tsVendasRealizadas), QStringLiteral("CheckBox1"));
    // Starts checked to match the visible items grid; CheckBox1Click then follows the box's state.
    CheckBox1->setChecked(true);
    BtnAtualizarVendas = BotaoFinanceiro(tsVendasRealizadas, QStringLiteral("BtnAtualizarVendas"), QStringLiteral("Atualizar"));
    botoesVendas->addWidget(CheckBox1);
    botoesVendas->addStretch();
    botoesVendas->addWidget(BtnAtualizarVendas);
    vendas->addLayout(botoesVendas);
    PageControl->addWidget(tsVendasRealizadas);

    // The keyboard's way: the choosers and the top buttons, the page, then the left bar.
    setTabOrder(LbEmpresa, LbCaixa);
    setTabOrder(LbCaixa, btnAbreCaixa);
    setTabOrder(btnAbreCaixa, btnFecharCaixa);
    setTabOrder(btnFecharCaixa, btnCaixaAbreFecha);
    setTabOrder(btnCaixaAbreFecha, btnSangria);
    setTabOrder(btnSangria, btnSuprimento);
    setTabOrder(btnSuprimento, GridValoresCaixa);
    setTabOrder(GridValoresCaixa, BtnImprimirCaixa);
    setTabOrder(BtnImprimirCaixa, BtnAtualizarValoresCaixa);
    // Both pages' widgets sit in one chain, and Qt skips widgets on the hidden page, so Tab passes
    // from the visible page on to the left bar.
    setTabOrder(BtnAtualizarValoresCaixa, GridVendas);
    setTabOrder(GridVendas, GridItensVendas);
    setTabOrder(GridItensVendas, CheckBox1);
    setTabOrder(CheckBox1, BtnAtualizarVendas);
    setTabOrder(BtnAtualizarVendas, BtnValorCaixa);
    setTabOrder(BtnValorCaixa, BtnVendasRealiza);
    setTabOrder(BtnVendasRealiza, BtnSair);

    // activated fires only on a user's choice, not on the clear and setCurrentIndex calls in
    // FormCreate and MostrarCaixas. Refilling the choosers therefore does not re-enter these
    // handlers.
    connect(LbEmpresa, &QComboBox::activated, this, &TFrmCaixa::LbEmpresaChange);
    connect(LbCaixa, &QComboBox::activated, this, &TFrmCaixa::LbCaixaClick);
    connect(btnAbreCaixa, &QPushButton::clicked, this, &TFrmCaixa::btnAbreCaixaClick);
    connect(btnFecharCaixa, &QPushButton::clicked, this, &TFrmCaixa::btnFecharCaixaClick);
    connect(btnSangria, &QPushButton::clicked, this, &TFrmCaixa::btnSangriaClick);
    connect(btnSuprimento, &QPushButton::clicked, this, &TFrmCaixa::btnSuprimentoClick);
    connect(btnCaixaAbreFecha, &QPushButton::clicked, this, &TFrmCaixa::btnCaixaAbreFechaClick);
    connect(BtnValorCaixa, &QPushButton::clicked, this, &TFrmCaixa::BtnValorCaixaClick);
    connect(BtnVendasRealiza, &QPushButton::clicked, this, &TFrmCaixa::BtnVendasRealizaClick);
    connect(BtnAtualizarValoresCaixa, &QPushButton::clicked, this, &TFrmCaixa::BtnAtualizarValoresCaixaClick);
    connect(BtnAtualizarVendas, &QPushButton::clicked, this, &TFrmCaixa::BtnAtualizarVendasClick);
    connect(BtnImprimirCaixa, &QPushButton::clicked, this, &TFrmCaixa::BtnImprimirCaixaClick);
    connect(CheckBox1, &QCheckBox::clicked, this, &TFrmCaixa::CheckBox1Click);
    // Sair goes straight to the base window's exit action without passing through the logic.
    connect(BtnSair, &QPushButton::clicked, this, &TfrmUniversal::actSairExecute);
    resize(1200, 760);
}

void TFrmCaixa::MostrarCaixas()
{
    // Rebuilt on every Mostrar from the logic's chooser query, which holds open or closed
    // registers depending on the toggle.
    LbCaixa->clear();
    const QueryModel& m = FLogica.QryCaixa();
    const int id = m.columnIndex(QStringLiteral("ID"));
    const int dados = m.columnIndex(QStringLiteral("DADOS"));
    // If the query lacks either ID or DADOS, the chooser stays empty instead of reading missing
    // fields.
    if (id >= 0 && dados >= 0)
        for (int i = 0; i < m.rowCount(); ++i)
            LbCaixa->addItem(m.field(i, QStringLiteral("DADOS")).asString(), m.field(i, QStringLiteral("ID")).asInteger());
    // When the logic's register is unset or not among the listed IDs, findData gives -1 and
    // nothing is selected.
    LbCaixa->setCurrentIndex(FLogica.Caixa ? LbCaixa->findData(*FLogica.Caixa) : -1);
}

void TFrmCaixa::MostrarGrades()
{
    Colunas(GridValoresCaixa, FLogica.QryValoresCaixa(), kColunasValores);
    // Read before Colunas installs the model. Only a call that meets a new model connects to the
    // new selection model, so the handler is not connected twice.
    const bool novo = GridVendas->model() != &FLogica.QryVendasRealizadas();
    Colunas(GridVendas, FLogica.QryVendasRealizadas(), kColunasVendas);
    Colunas(GridItensVendas, FLogica.QryItensVendasRealizadas(), kColunasItens);
    if (novo)
        connect(GridVendas->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex& AAtual) {
                    // An invalid current index becomes -1, which SelecionarVenda rejects after
                    // closing the items query.
                    FLogica.SelecionarVenda(AAtual.isValid() ? AAtual.row() : -1);
                    // Reapplies the items grid's visible columns and order after the reload.
                    Colunas(GridItensVendas, FLogica.QryItensVendasRealizadas(), kColunasItens);
                });
}

void TFrmCaixa::Mostrar()
{
    MostrarCaixas();
    // Exactly one of the two panels is visible at a time.
    pnlAbreCaixa->setVisible(FLogica.MostrarAbreCaixa());
    pnlFechaCaixa->setVisible(!FLogica.MostrarAbreCaixa());
    btnCaixaAbreFecha->setText(FLogica.LegendaTipoCaixa());
    // The boxes take the logic's ready-made texts; nothing is formatted here.
    const TTextosTotaisCaixa& t = FLogica.TextosTotais();
    EdtCartao->setText(t.Cartao);
    EdtCheque->setText(t.Cheque);
    EdtDinheiro->setText(t.Dinheiro);
    EdtCredito->setText(t.Credito);
    EdtDebito->setText(t.Debito);
    EdtSaldo->setText(t.Saldo);
    MostrarGrades();
}

void TFrmCaixa::LbEmpresaChange(int AIndice)
{
    // The item data is the company ID; index -1 clears the company.
    FLogica.Empresa = AIndice >= 0 ? std::optional<int>(LbEmpresa->itemData(AIndice).toInt()) : std::nullopt;
    // The chooser and the panels belong to the company: both follow it.
    FLogica.FormShow();
    // FormShow refreshes the values only when the user has an open register in the new company,
    // and this line covers the other case. Either way the previous company's movements and totals
    // are not left on screen.
    if (!FLogica.PossuiCaixaAberto())
        FLogica.AtualizarValoresCaixa();
    Mostrar();
}

void TFrmCaixa::LbCaixaClick(int AIndice)
{
    // Changing the register refreshes only the values page. The sales grid keeps the earlier
    // register's sales until its Atualizar or the left-bar button is used.
    FLogica.Caixa = AIndice >= 0 ? std::optional<int>(LbCaixa->itemData(AIndice).toInt()) : std::nullopt;
    FLogica.AtualizarValoresCaixa();
    Mostrar();
}

void TFrmCaixa::btnAbreCaixaClick()
{
    // Opening, closing, Sangria and Suprimento pass the window's include right, and the logic
    // refuses with a message when it is false.
    FLogica.btnAbreCaixaClick(PodeIncluir());
    Mostrar();
}

void TFrmCaixa::btnFecharCaixaClick()
{
    FLogica.btnFecharCaixaClick(PodeIncluir());
    Mostrar();
}

void TFrmCaixa::btnSangriaClick()
{
    FLogica.btnSangriaClick(PodeIncluir());
    Mostrar();
}

void TFrmCaixa::btnSuprimentoClick()
{
    FLogica.btnSuprimentoClick(PodeIncluir());
    Mostrar();
}

void TFrmCaixa::btnCaixaAbreFechaClick()
{
    // The toggle needs no right.
    FLogica.btnCaixaAbreFechaClick();
    Mostrar();
}

void TFrmCaixa::BtnValorCaixaClick()
{
    // Switches the page here and refreshes, so a values query left closed is reopened.
    PageControl->setCurrentWidget(tsValoresCaixa);
    FLogica.AtualizarValoresCaixa();
    Mostrar();
}

void TFrmCaixa::BtnVendasRealizaClick()
{
    PageControl->setCurrentWidget(tsVendasRealizadas);
    // Reuses the sales refresh after switching to the sales page.
    BtnAtualizarVendasClick();
}

void TFrmCaixa::BtnAtualizarValoresCaixaClick()
{
    FLogica.AtualizarValoresCaixa();
    Mostrar();
}

void TFrmCaixa::BtnAtualizarVendasClick()
{
    FLogica.AtualizarVendasRealizada();
    Mostrar();
    // Skipped when there are no sales, which leaves the grid without a selection.
    if (FLogica.QryVendasRealizadas().rowCount() > 0) {
        // The logic's refresh has already loaded the items. Blocking the selection model's signals
        // keeps selectRow from firing currentRowChanged and loading them again.
        const QSignalBlocker bloqueio(GridVendas->selectionModel());
        GridVendas->selectRow(0);
    }
}

void TFrmCaixa::BtnImprimirCaixaClick()
{
    // Printing checks the print right and uses the totals of the last values refresh.
    FLogica.BtnImprimirCaixaClick(PodeImprimir());
}

void TFrmCaixa::CheckBox1Click()
{
    // Only shows or hides the grid; the items query is still reloaded on every change of sale.
    GridItensVendas->setVisible(CheckBox1->isChecked());
}
