/*
 * The office's NFC-e maintenance form lists a company's sales of a period, split into tabs by
 * situation, narrowed by customer and search text, and shows the chosen sale's items and access
 * key. The constructor builds the widgets and wires the keys and signals. FormCreate then makes
 * the two query models and, only when the NF-e data module exists, the operations object and its
 * dialogs. The first show fills the customer list and picks the opening tab. FiltrarVendas copies
 * the widgets into FFiltro, reloads FVendas, adds up the total and reloads the items; most actions
 * finish by calling it again.
 */
#include "fiscal/manutencao/TFrmManutencaoNFCe.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>

#include "core/TClassificacaoErro.h"
#include "core/TLembreteNFCeOffline.h"
#include "core/TSerieFiscal.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSistemaMensagens.h"
#include "core/TUtilitarios.h"
#include "core/TdmConexao.h"
#include "fiscal/TdmNFe.h"
#include "fiscal/manutencao/TDialogosNFCe.h"
#include "fiscal/manutencao/TOperacoesNFCe.h"
#include "fiscal/manutencao/TReciboTextoNFCe.h"
#include "pos/venda/TNumerosAbandonados.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/money/Clock.h"
#include "platform/money/Format.h"
#include "platform/money/TDateTime.h"
#include "platform/ui/DesenharCelulaGrid.h"

namespace {

// Makes one of the form's two grids: read-only, selecting whole rows one at a time, and with no
// row header.
QTableView* grade(QWidget* APai, const char* ANome)
{
    auto* g = new QTableView(APai);
    g->setObjectName(QString::fromLatin1(ANome));
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    return g;
}

// Shows only the columns named, in order, under their titles.
void colunas(QTableView* AGrade, QueryModel& AModelo, const QStringList& ACampos, const QStringList& ATitulos)
{
    // Titles are set before the activity check, so a model with no query open yet already has them
    // for its first load.
    for (int i = 0; i < ACampos.size(); ++i)
        AModelo.setColumnTitle(ACampos.at(i), ATitulos.value(i));
    // An inactive model has no columns to hide or move, so the grid is left as it is.
    if (!AModelo.isActive())
        return;
    QHeaderView* h = AGrade->horizontalHeader();
    // Every column of the query outside the list is hidden; names compare ignoring case, so "ITEM"
    // matches the items query's "vd.item".
    for (int c = 0; c < AModelo.columnCount(); ++c)
        AGrade->setColumnHidden(c, !ACampos.contains(AModelo.columnName(c), Qt::CaseInsensitive));
    // Each field in turn is moved to visual place i; a move only shifts places from i onward, so
    // the fields already placed keep theirs. For example, ITEM is query column 1, after codigo,
    // and lands on visual place 0.
    for (int i = 0; i < ACampos.size(); ++i) {
        const int c = AModelo.columnIndex(ACampos.at(i));
        // A listed field that the query does not return is skipped.
        if (c >= 0)
            h->moveSection(h->visualIndex(c), i);
    }
}

// The item grid's fields in display order; the items query also returns codigo, id_produto and
// balanca, which colunas hides.
const QStringList CamposItens{QStringLiteral("ITEM"),       QStringLiteral("CODIGOBARRA"), QStringLiteral("DESCRICAO"),
                              QStringLiteral("QUANTIDADE"), QStringLiteral("UND"),         QStringLiteral("VLR_UNIT"),
                              QStringLiteral("VLR_TOTAL")};
// Paired with CamposItens by position.
const QStringList TitulosItens{QStringLiteral("Item"), QStringLiteral("Código de Barras"), QStringLiteral("Descrição"),
                               QStringLiteral("Qtd"),  QStringLiteral("Und"),             QStringLiteral("Preço"),
                               QStringLiteral("Valor Total")};

} // namespace

TFrmManutencaoNFCe::TFrmManutencaoNFCe(QWidget* AOwner) : TfrmUniversal(AOwner)
{
    setObjectName(QStringLiteral("FrmManutencaoNFCe"));
    setWindowTitle(QStringLiteral("Manutenção NFC-e"));
    auto* layout = new QVBoxLayout(this);

    auto* topo = new QHBoxLayout;
    lblEmpresa = new QLabel(this);
    lblEmpresa->setObjectName(QStringLiteral("lblEmpresa"));
    topo->addWidget(lblEmpresa, 1);
    topo->addWidget(new QLabel(QStringLiteral("Selecione Cliente:"), this));
    cbCliente = new QComboBox(this);
    cbCliente->setObjectName(QStringLiteral("cbCliente"));
    cbCliente->setMinimumWidth(280);
    topo->addWidget(cbCliente);
    auto* legenda = new QLabel(QStringLiteral("NFC-e"), this);
    legenda->setObjectName(QStringLiteral("lblNFCe"));
    topo->addWidget(legenda);
    layout->addLayout(topo);

    auto* filtros = new QHBoxLayout;
    auto* periodo = new QGroupBox(QStringLiteral("Informe o Período"), this);
    periodo->setObjectName(QStringLiteral("gbPeriodo"));
    auto* lp = new QHBoxLayout(periodo);
    edtDataInicial = new QDateEdit(periodo);
    edtDataInicial->setObjectName(QStringLiteral("edtDataInicial"));
    edtDataFinal = new QDateEdit(periodo);
    edtDataFinal->setObjectName(QStringLiteral("edtDataFinal"));
    for (QDateEdit* d : {edtDataInicial, edtDataFinal})
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    btnFiltrar = new QPushButton(QStringLiteral("Filtrar"), periodo);
    btnFiltrar->setObjectName(QStringLiteral("btnFiltrar"));
    btnFiltrar->setAutoDefault(false);
    lp->addWidget(edtDataInicial);
    lp->addWidget(edtDataFinal);
    lp->addWidget(btnFiltrar);
    filtros->addWidget(periodo);
    gbLocalizar = new QGroupBox(QStringLiteral("F8 | Localizar "), this);
    gbLocalizar->setObjectName(QStringLiteral("gbLocalizar"));
    auto* ll = new QHBoxLayout(gbLocalizar);
    edtLocalizar = new QLineEdit(gbLocalizar);
    edtLocalizar->setObjectName(QStringLiteral("edtLocalizar"));
    edtLocalizar->setMaxLength(35);
    ll->addWidget(edtLocalizar);
    filtros->addWidget(gbLocalizar, 1);
    layout->addLayout(filtros);

    // The tab bar's index is FFiltro.Aba, so its tabs come from Abas in the same order that
    // AbasPorSituacao follows.
    TabSet1 = new QTabBar(this);
    TabSet1->setObjectName(QStringLiteral("TabSet1"));
    for (const QString& aba : TFiltroVendasNFCe::Abas())
        TabSet1->addTab(aba);
    layout->addWidget(TabSet1);
    // Two pages hold the sales grid and the chosen sale's items grid.
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    DBGridVendas = grade(PageControl1, "DBGridVendas");
    DBGridItens = grade(PageControl1, "DBGridItens");
    PageControl1->addTab(DBGridVendas, QStringLiteral("Vendas"));
    PageControl1->addTab(DBGridItens, QStringLiteral("Itens"));
    layout->addWidget(PageControl1, 1);

    auto* rodape = new QHBoxLayout;
    rodape->addWidget(new QLabel(QStringLiteral("CHAVE NF-e:"), this));
    lblChave = new QLabel(this);
    lblChave->setObjectName(QStringLiteral("lblChave"));
    // The access key can be selected with the mouse and copied.
    lblChave->setTextInteractionFlags(Qt::TextSelectableByMouse);
    rodape->addWidget(lblChave, 1);
    rodape->addWidget(new QLabel(QStringLiteral("TOTAL DE NF-E  |"), this));
    lblTotal = new QLabel(this);
    lblTotal->setObjectName(QStringLiteral("lblTotal"));
    rodape->addWidget(lblTotal);
    layout->addLayout(rodape);

    auto* botoes = new QHBoxLayout;
    // Each button comes with an action that carries its function key. The button only triggers the
    // action, so a click and a key press reach the same slot once.
    auto botao = [this, botoes](QPushButton*& ACampo, const char* ANome, const QString& ATexto, QKeySequence ATecla,
                                void (TFrmManutencaoNFCe::*AAcao)()) {
        ACampo = new QPushButton(ATexto, this);
        ACampo->setObjectName(QString::fromLatin1(ANome));
        ACampo->setAutoDefault(false);
        botoes->addWidget(ACampo);
        auto* acao = new QAction(ATexto, this);
        // The action's name swaps the "btn" prefix for "ac": "btnCancelar" gives "acCancelar".
        acao->setObjectName(QStringLiteral("ac") + QString::fromLatin1(ANome).mid(3));
        acao->setShortcut(ATecla);
        // The key works only while focus is inside this form.
        acao->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(acao);
        connect(acao, &QAction::triggered, this, AAcao);
        connect(ACampo, &QPushButton::clicked, acao, &QAction::trigger);
    };
    botao(btnCancelar, "btnCancelar", QStringLiteral("F2 | Cancelar"), Qt::Key_F2, &TFrmManutencaoNFCe::btnCancelarClick);
    botao(btnInutilizar, "btnInutilizar", QStringLiteral("F3 | Inutilizar"), Qt::Key_F3,
          &TFrmManutencaoNFCe::btnInutilizarClick);
    botao(btnRecuperar, "btnRecuperar", QStringLiteral("F4 | Recuperar"), Qt::Key_F4,
          &TFrmManutencaoNFCe::btnRecuperarClick);
    botao(btnTransmitir, "btnTransmitir", QStringLiteral("F5 | Transmitir"), Qt::Key_F5,
          &TFrmManutencaoNFCe::btnTransmitirClick);
    botao(btnImprimir, "btnImprimir", QStringLiteral("F6 | Imprimir"), Qt::Key_F6, &TFrmManutencaoNFCe::btnImprimirClick);
    botao(btnEmail, "btnEmail", QStringLiteral("F7 | Email"), Qt::Key_F7, &TFrmManutencaoNFCe::btnEmailClick);
    botao(btnLancarCaixa, "btnLancarCaixa", QStringLiteral("F9 | Lançar no Caixa"), Qt::Key_F9,
          &TFrmManutencaoNFCe::btnLancarCaixaClick);
    botoes->addStretch(1);
    btnSair = new QPushButton(QStringLiteral("Sair | Esc."), this);
    btnSair->setObjectName(QStringLiteral("btnSair"));
    btnSair->setAutoDefault(false);
    botoes->addWidget(btnSair);
    // Sair goes straight to the base form's exit, with no action or key of its own here.
    connect(btnSair, &QPushButton::clicked, this, &TfrmUniversal::actSairExecute);
    layout->addLayout(botoes);
    // F8 has no button; it only moves focus to the search box, whose frame title shows the key.
    auto* localizar = new QAction(QStringLiteral("F8 | Localizar "), this);
    localizar->setObjectName(QStringLiteral("acLocalizar"));
    localizar->setShortcut(Qt::Key_F8);
    localizar->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(localizar);
    connect(localizar, &QAction::triggered, this, [this] { edtLocalizar->setFocus(); });

    connect(btnFiltrar, &QPushButton::clicked, this, &TFrmManutencaoNFCe::FiltrarVendas);
    // Every edit refilters as the user types. textEdited fires only on user edits, so the setText
    // below does not fire it again. Upper-casing resets the cursor, which is why its position is
    // saved and restored.
    connect(edtLocalizar, &QLineEdit::textEdited, this, [this](const QString& t) {
        // The search field takes upper case, as the names and keys are stored.
        const int cursor = edtLocalizar->cursorPosition();
        edtLocalizar->setText(t.toUpper());
        edtLocalizar->setCursorPosition(cursor);
        FiltrarVendas();
    });
    // activated fires only on a user's choice, so filling the combo in showEvent does not filter.
    connect(cbCliente, &QComboBox::activated, this, [this](int) { FiltrarVendas(); });
    // Connected after the tabs are added, so adding them triggers no filter. setCurrentIndex from
    // code does fire it, and showEvent relies on that.
    connect(TabSet1, &QTabBar::currentChanged, this, [this](int) { FiltrarVendas(); });
    // The clicked section is the model's logical column. Its name is looked up in Campos, and a
    // column outside Campos gives -1, which ClicarTitulo ignores.
    connect(DBGridVendas->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int ASecao) {
        if (FVendas && FVendas->isActive())
            ClicarTitulo(TFiltroVendasNFCe::Campos().indexOf(FVendas->columnName(ASecao)));
    });
    DBGridVendas->horizontalHeader()->setSectionsClickable(true);
}

TFrmManutencaoNFCe::~TFrmManutencaoNFCe() = default;

void TFrmManutencaoNFCe::FormCreate()
{
    TfrmUniversal::FormCreate();
    // The form is set up as a consultation form under its object name.
    Inicializar(TTipoFormulario::tfConsulta, objectName());
    // Sales rows are keyed by CODIGO, and TOTAL_NF is read as money.
    FVendas = std::make_unique<QueryModel>(ConexaoDoPrograma());
    FVendas->setKeyColumn(QStringLiteral("CODIGO"));
    FVendas->setMoneyColumns({QStringLiteral("TOTAL_NF")});
    FItens = std::make_unique<QueryModel>(ConexaoDoPrograma());
    // The items query is set once with a :codigo parameter, which LinhaMudou binds. LEFT JOIN
    // keeps items whose product is not found, and their stored description is used instead.
    FItens->setQuery(QStringLiteral(
        "select VD.codigo, vd.item, vd.id_produto, vd.codigobarra, vd.und, vd.vlr_unit, vd.quantidade, vd.vlr_total, "
        "vd.balanca, COALESCE(PRO.descricao, VD.descricao) AS DESCRICAO FROM vendas_itens VD LEFT JOIN CAD_PRODUTOS "
        "PRO ON PRO.CODIGO = VD.ID_PRODUTO WHERE VD.codigo = :codigo ORDER BY VD.ITEM"));
    // The models must be attached before the selection model below exists to connect to.
    DBGridVendas->setModel(FVendas.get());
    DBGridItens->setModel(FItens.get());
    DesenharCelulaGrid(DBGridVendas);
    DesenharCelulaGrid(DBGridItens);
    connect(DBGridVendas->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { LinhaMudou(); });
    // The period defaults to the current month so far: on the 15th it runs from the 1st to the
    // 15th.
    const QDate hoje = Clock::today();
    FFiltro.Inicio = QDate(hoje.year(), hoje.month(), 1);
    FFiltro.Fim = hoje;
    edtDataInicial->setDate(FFiltro.Inicio);
    edtDataFinal->setDate(FFiltro.Fim);
    // The actions need the program's NF-e data module; without it the list only shows.
    if (!dmNFe)
        return;
    // The operations run in office mode. The dialogs get the company's SATNFCE value, or an empty
    // one when there is no session. Without dmNFe, FOperacoes stays null, and the actions that
    // need it return at once.
    FOperacoes = std::make_unique<TOperacoesNFCe>(*dmNFe, TListaNFCe::Escritorio);
    InstalarDialogosNFCe(*FOperacoes, this, SessaoEmpresa ? SessaoEmpresa->DadosEmpresa().SATNFCE : QString());
}

void TFrmManutencaoNFCe::showEvent(QShowEvent* AEvento)
{
    TfrmUniversal::showEvent(AEvento);
    // The set-up runs only on the first show; later shows of the same form skip it.
    if (FMostrado)
        return;
    FMostrado = true;
    try {
        if (SessaoEmpresa) {
            // With no session the company stays 0 and the terminal counts as non-fiscal.
            FFiltro.Empresa = SessaoEmpresa->DadosEmpresa().EMPRESA;
            lblEmpresa->setText(SessaoEmpresa->DadosEmpresa().RAZAO_SOCIAL);
            // A fiscal terminal reprints and resends through the operations; a non-fiscal one
            // shows a text receipt and only checks the XML.
            FTipoVendaFiscal = SessaoEmpresa->TerminalAtual().PDVTIPOFISCAL.trimmed() == u"FISCAL";
        }
        cbCliente->clear();
        // Data 0 becomes FFiltro.Cliente 0, which lists every customer.
        cbCliente->addItem(QStringLiteral("<TODOS OS CLIENTES>"), 0);
        // Only active customers are offered, each shown as "<name> | <CPF/CNPJ>", or "<name> | SEM
        // CPF/CNPJ" when the field is blank or null.
        Query clientes(ConexaoDoPrograma(),
                       QStringLiteral("SELECT CODIGO, NOME || ' | ' || COALESCE(NULLIF(TRIM(CPF_CNPJ), ''), "
                                      "'SEM CPF/CNPJ') AS NOME FROM CAD_CLIENTES WHERE ATIVO = 'SIM' ORDER BY CODIGO"));
        for (clientes.open(); !clientes.eof(); clientes.next())
            cbCliente->addItem(clientes.field(QStringLiteral("NOME")).asString(),
                               clientes.field(QStringLiteral("CODIGO")).asInteger());
        cbCliente->setCurrentIndex(0);
        if (dmNFe)
            dmNFe->SetCertificados();
        TOperacoesNFCe::AvisarNumerosAbandonados();
        // Documents issued off-line must reach the authority within 24 hours: every one of the
        // company not yet sent is listed, whatever its age.
        const QList<TNFCeOffline> pendentes = TLembreteNFCeOffline::Pendentes(ConexaoDoPrograma(), FFiltro.Empresa);
        const bool offline = !pendentes.isEmpty();
        if (offline)
            TSistemaMensagens::Avisar(TLembreteNFCeOffline::Texto(pendentes), QStringLiteral("NFC-e OFFline"));
        // The form opens on the OFF Line tab when off-line documents are pending, and otherwise on
        // the first tab.
        const int aba = offline ? TFiltroVendasNFCe::AbaOffLine : 0;
        // A tab change already refilters through currentChanged, so FiltrarVendas is called
        // directly only when the tab stays the same; otherwise the list would load twice.
        if (TabSet1->currentIndex() != aba)
            TabSet1->setCurrentIndex(aba);  // refilters
        else
            FiltrarVendas();
    } catch (const std::exception& e) {
        RegistrarErro(QStringLiteral("ERRO_ABRIR_NFCE"), TClassificacaoErro::Mensagem(e));
        TSistemaMensagens::Erro(TClassificacaoErro::Mensagem(e));
    }
    // The last row is selected, which fires currentRowChanged and so loads its items and key.
    if (FVendas->rowCount() > 0)
        DBGridVendas->selectRow(FVendas->rowCount() - 1);
    edtLocalizar->setFocus();
}

void TFrmManutencaoNFCe::FiltrarVendas()
{
    // Nothing is done before FormCreate has made the models.
    if (!FVendas)
        return;
    FFiltro.Cliente = cbCliente->currentData().toInt();
    FFiltro.Inicio = edtDataInicial->date();
    FFiltro.Fim = edtDataFinal->date();
    FFiltro.Busca = edtLocalizar->text();
    // currentIndex is -1 on a bar with no tabs; it is clamped to the first tab.
    FFiltro.Aba = std::max(0, TabSet1->currentIndex());
    try {
        // When Preparar returns false (a "Total" search that is no amount), the refresh and column
        // setup are skipped.
        if (TFiltroVendasNFCe::Preparar(*FVendas, FFiltro)) {
            FVendas->refresh();
            TUtilitarios::FormataCampo(FVendas.get());
            colunas(DBGridVendas, *FVendas, TFiltroVendasNFCe::Campos(), TFiltroVendasNFCe::Titulos());
            // Once a title has been clicked, the sort column's title gets a ">> " prefix, as in
            // ">> Total". colunas has just reset the titles, so the prefix is set again after
            // every load.
            if (FTituloClicado) {
                const int c = FVendas->columnIndex(TFiltroVendasNFCe::Campos().at(FFiltro.Idx));
                FVendas->setColumnTitle(TFiltroVendasNFCe::Campos().at(FFiltro.Idx),
                                        QStringLiteral(">> ") + TFiltroVendasNFCe::Titulos().at(FFiltro.Idx));
                if (c >= 0)
                    FVendas->headerDataChanged(Qt::Horizontal, c, c);
            }
        }
    } catch (const std::exception& e) {
        RegistrarErro(QStringLiteral("ERRO_FILTRAR_NFCE"), TClassificacaoErro::Mensagem(e));
        TSistemaMensagens::Erro(TClassificacaoErro::Mensagem(e));
    }
    // The total adds TOTAL_NF over the rows the model holds, so it follows the tab and the search.
    // Rows of 10.00 and 2.50 show as 12.50 under the "#,##0.00" mask.
    Currency total;
    for (int l = 0; l < FVendas->rowCount(); ++l)
        total += FVendas->field(l, QStringLiteral("TOTAL_NF")).asCurrency();
    lblTotal->setText(FormatFloat(u"#,##0.00", total));
    // The key and items are reloaded even when no row is current.
    LinhaMudou();
}

void TFrmManutencaoNFCe::ClicarTitulo(int AColuna)
{
    // -1 comes from a column that is not among the grid's fields.
    if (AColuna < 0)
        return;
    TFiltroVendasNFCe::ClicarTitulo(AColuna, FFiltro);
    FTituloClicado = true;
    gbLocalizar->setTitle(TFiltroVendasNFCe::CaptionBusca(AColuna));
    FiltrarVendas();
    // Columns 1 and 2 send focus to the period's first date; the other columns send it to the
    // search box.
    if (AColuna == 1 || AColuna == 2)
        edtDataInicial->setFocus();
    else
        edtLocalizar->setFocus();
}

// The current row's sale code, or 0 when no row is current; the actions read 0 as no sale chosen.
int TFrmManutencaoNFCe::VendaAtual() const
{
    const QModelIndex i = DBGridVendas->currentIndex();
    return i.isValid() ? FVendas->field(i.row(), QStringLiteral("CODIGO")).asInteger() : 0;
}

// Keeps the key label and the items grid in step with the current sales row.
void TFrmManutencaoNFCe::LinhaMudou()
{
    const QModelIndex i = DBGridVendas->currentIndex();
    lblChave->setText(i.isValid() ? FVendas->field(i.row(), QStringLiteral("NFE_CHAVE_ACESSO")).asString() : QString());
    try {
        // With no row current, the items query is bound to code 0.
        FItens->param(QStringLiteral("CODIGO")).setInteger(VendaAtual());
        FItens->refresh();
        colunas(DBGridItens, *FItens, CamposItens, TitulosItens);
    } catch (const std::exception& e) {
        // Errors here are logged only, not shown, because this runs on every row move.
        RegistrarErro(QStringLiteral("ERRO_ITENS_NFCE"), TClassificacaoErro::Mensagem(e));
    }
}

// Returns the permission unchanged, warning the user under the form's title when it is false.
bool TFrmManutencaoNFCe::Permitido(bool APermitido) const
{
    if (!APermitido)
        TSistemaMensagens::Avisar(QStringLiteral("Você não tem permissão para executar esta operação."),
                                  windowTitle());
    return APermitido;
}

// Cancellation needs the delete permission.
void TFrmManutencaoNFCe::btnCancelarClick()
{
    if (!FOperacoes)
        return;
    if (!Permitido(PodeExcluir()))
        return;
    // With no row chosen the cancellation says so itself ("Selecione uma venda válida").
    const std::optional<TVendaNFCe> venda = TVendaNFCe::Ler(VendaAtual());
    try {
        (void)FOperacoes->Cancelar(venda ? *venda : TVendaNFCe{});
    } catch (const std::exception& e) {
        TSistemaMensagens::Erro(TClassificacaoErro::Mensagem(e), QStringLiteral("Cancelamento"));
    }
    // The list is refiltered whatever the outcome, so a sale whose situation changed moves to its
    // new tab.
    FiltrarVendas();
}

void TFrmManutencaoNFCe::btnInutilizarClick()
{
    if (!FOperacoes)
        return;
    // Voiding needs the delete permission and an environment the operations accept.
    if (!Permitido(PodeExcluir()) || FOperacoes->RecusarSemAmbiente())
        return;
    const std::optional<TVendaNFCe> venda = TVendaNFCe::Ler(VendaAtual());
    TFrmInutilizarNFCe dialogo(*FOperacoes, this);
    // Model 65 and the chosen sale's normalised series fill the dialog first; a pending abandoned
    // number below replaces the series and sets both the first and last number to that one number.
    dialogo.edtModelo->setText(QStringLiteral("65"));
    dialogo.edtSerie->setText(venda ? TSerieFiscal::Normalizar(venda->SERIE) : QString());
    // The first number left behind without a document is offered first.
    const QList<TNumerosAbandonados::TNumero> pendentes =
        TNumerosAbandonados::Pendentes(ConexaoDoPrograma(), SessaoEmpresa ? SessaoEmpresa->DadosEmpresa().EMPRESA : 0);
    if (!pendentes.isEmpty()) {
        dialogo.edtSerie->setText(pendentes.first().Serie);
        dialogo.edtInicial->setText(QString::number(pendentes.first().Numero));
        dialogo.edtFinal->setText(QString::number(pendentes.first().Numero));
    }
    // The year is filled with two digits, and a default reason is given.
    dialogo.edtAno->setText(Clock::today().toString(QStringLiteral("yy")));
    dialogo.edtJustificativa->setText(QStringLiteral("QUEBRA DE SEQUÊNCIA DE NUMERAÇÃO"));
    dialogo.exec();
    FiltrarVendas();
}

void TFrmManutencaoNFCe::btnImprimirClick()
{
    if (!Permitido(PodeImprimir()))
        return;
    // Printing stops unless the code names a valid sale; LerEscolhida is given the form's title.
    const int codigo = VendaAtual();
    if (!TVendaNFCe::LerEscolhida(codigo, windowTitle()))
        return;
    try {
        if (!FTipoVendaFiscal) {
            // The text receipt path does not use FOperacoes, so it works even without the NF-e
            // module.
            TUtilitarios::PDVVisualizar(TReciboTextoNFCe::Montar(TReciboTextoNFCe::Ler(codigo)));
        } else if (FOperacoes) {
            const std::optional<TVendaNFCe> venda = TVendaNFCe::Ler(codigo);
            if (venda) {
                // On the Cancelados tab the reprint is asked for as a cancelled document, and the
                // reprint is logged against the sale with its note number.
                FOperacoes->ReimprimirNFCe(*venda, TabSet1->currentIndex() == TFiltroVendasNFCe::AbaCancelados);
                RegistrarOperacao(QStringLiteral("VENDAS"), QStringLiteral("IMPRIMIR"), codigo, QString(),
                                  QStringLiteral("Imprimiu DANFE da Nota Fiscal Eletrônica ") +
                                      QString::number(venda->NUMERO_NOTAFISCAL));
            }
        }
    } catch (const std::exception& e) {
        TSistemaMensagens::Erro(TClassificacaoErro::Mensagem(e));
    }
}

void TFrmManutencaoNFCe::btnEmailClick()
{
    // Email needs the operations, the print permission, a valid chosen sale and the NF-e module.
    if (!FOperacoes)
        return;
    if (!Permitido(PodeImprimir()))
        return;
    const std::optional<TVendaNFCe> venda = TVendaNFCe::LerEscolhida(VendaAtual(), windowTitle());
    if (!venda || !dmNFe)
        return;
    try {
        // The certificates are loaded again before sending.
        dmNFe->SetCertificados();
        // Its DANFCe, as F7 prints it.
        FOperacoes->EnviarEmailNFCe(*venda);
    } catch (const std::exception& e) {
        TSistemaMensagens::Erro(TClassificacaoErro::Mensagem(e));
    }
}

// The shared check before changing a sale: the operations exist, the user may alter, and a valid
// sale is chosen. A value returned therefore means FOperacoes is not null, which lets callers use
// it directly.
std::optional<TVendaNFCe> TFrmManutencaoNFCe::EscolhidaParaAlterar()
{
    if (!FOperacoes || !Permitido(PodeAlterar()))
        return std::nullopt;
    return TVendaNFCe::LerEscolhida(VendaAtual(), windowTitle());
}

void TFrmManutencaoNFCe::btnLancarCaixaClick()
{
    // Posts the chosen sale's money to a register and then refilters, so the row can leave the
    // Aguardando Caixa tab.
    const std::optional<TVendaNFCe> venda = EscolhidaParaAlterar();
    if (!venda)
        return;
    try {
        (void)FOperacoes->LancarNoCaixa(*venda);
    } catch (const std::exception& e) {
        TSistemaMensagens::Erro(TClassificacaoErro::Mensagem(e), QStringLiteral("Lançar no Caixa"));
    }
    FiltrarVendas();
}

void TFrmManutencaoNFCe::btnTransmitirClick()
{
    const std::optional<TVendaNFCe> venda = EscolhidaParaAlterar();
    if (!venda)
        return;
    try {
        // A non-fiscal terminal passes the checks and sends nothing.
        if (FTipoVendaFiscal)
            (void)FOperacoes->Reenviar(*venda);
        else
            (void)(FOperacoes->VerificarArquivoXML(*venda));
    } catch (const std::exception& e) {
        TSistemaMensagens::Erro(TClassificacaoErro::Mensagem(e), QStringLiteral("Documento Fiscal"));
    }
    FiltrarVendas();
}

void TFrmManutencaoNFCe::btnRecuperarClick()
{
    // Recovery needs the operations, the alter permission, at least one listed row and an accepted
    // environment.
    if (!FOperacoes || !Permitido(PodeAlterar()) || FVendas->rowCount() == 0 || FOperacoes->RecusarSemAmbiente())
        return;
    // The button is disabled during the run so it cannot start a second one, and it is enabled
    // again at the end.
    btnRecuperar->setEnabled(false);
    QList<int> vendas;
    // Yes takes every row listed on the current tab; no takes only the current row, which is 0
    // when none is current.
    if (TSistemaMensagens::Perguntar(QStringLiteral("Deseja recuperar todas?"), QStringLiteral("Confirmação"))) {
        for (int l = 0; l < FVendas->rowCount(); ++l)
            vendas << FVendas->field(l, QStringLiteral("CODIGO")).asInteger();
    } else {
        vendas << VendaAtual();
    }
    // Each sale is handled on its own: one that cannot be read is skipped, and an error is shown
    // without stopping the rest.
    for (const int codigo : vendas) {
        const std::optional<TVendaNFCe> venda = TVendaNFCe::Ler(codigo);
        if (!venda)
            continue;
        try {
            (void)FOperacoes->RecuperarNFCe(*venda);
        } catch (const std::exception& e) {
            TSistemaMensagens::Erro(TClassificacaoErro::Mensagem(e));
        }
    }
    FiltrarVendas();
    btnRecuperar->setEnabled(true);
}
