/*
 * Runs the NF-e list window: a filter bar, tabs, a document grid over FDocumentos, an item grid
 * over FItens, and a row of function-key panels. AplicarFiltro rebuilds the document model from
 * NotaFiscalLista's query and stores each row's sale code, situation and accepted panel bits in
 * hidden roles of column 0. Changing the current row reloads the items and lets AtualizarBotoes
 * turn those bits into enabled panels. Alter, cancel, correction letter, print and e-mail re-read
 * the selected sale from the database instead of trusting the grid, and most actions end by
 * reloading the list. FMostrado keeps live filtering off until the first show.
 */
#include "fiscal/notafiscal/TFrmNotaFiscal.h"

#include <exception>

#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

#include "core/caixa/TCancelamentoFinanceiroVenda.h"
#include "core/TClassificacaoErro.h"
#include "core/TConfiguracaoFiscal.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSituacaoVenda.h"
#include "core/TSessaoUsuario.h"
#include "core/TSistemaMensagens.h"
#include "core/TUtilitarios.h"
#include "core/TdmConexao.h"
#include "fiscal/TdmNFe.h"
#include "fiscal/emissao/TEstadoNFe.h"
#include "fiscal/emissao/TTransmissaoNFe.h"
#include "fiscal/danfe/TFisNFeDANFeRelatorio.h"
#include "fiscal/notafiscal/EmailDocumentoFiscal.h"
#include "fiscal/notafiscal/RegrasEventosNFe.h"
#include "fiscal/notafiscal/TEventosNotaFiscal.h"
#include "fiscal/notafiscal/TFrmNFeCC.h"
#include "fiscal/notafiscal/TFrmNFeCancelar.h"
#include "fiscal/notafiscal/TFrmNFeInutilizar.h"
#include "core/TVezVenda.h"
#include "fiscal/notafiscal/TFrmNotaFiscalSituacaoSEFAZ.h"
#include "nfe/model/TNFe.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/colecao/NotaFiscal.h"
#include "nfe/transmission/colecao/TNotasFiscais.h"
#include "nfe/transmission/servicos/TWebServices.h"
#include "nfe/transmission/servicos/autorizacao/TNFeRetRecepcao.h"
#include "platform/db/Query.h"
#include "platform/money/Clock.h"
#include "platform/money/Currency.h"
#include "platform/money/Errors.h"
#include "platform/money/FailureLog.h"
#include "platform/money/Format.h"
#include "platform/ui/DesenharCelulaGrid.h"
#include "pos/caixa/TVendasAguardandoCaixa.h"
#include "pos/venda/TCancelamentoRegistrado.h"

namespace {

// Columns of the document model besides the seven shown: the sale, its state and the keys that
// accept it (NotaFiscalLista::PaineisDaLinha).
constexpr int kRoleCodigo = Qt::UserRole + 1;
constexpr int kRoleSituacao = Qt::UserRole + 2;
constexpr int kRoleTeclas = Qt::UserRole + 3;

// Every query here uses the global dmConexao's connection, which is dereferenced unchecked, so it
// must exist before any list operation.
Connection& conexao()
{
    return dmConexao->DBConexao;
}

int empresaAtiva()
{
    // Without a company session the filter and the voiding dialog use company 0.
    return SessaoEmpresa ? SessaoEmpresa->DadosEmpresa().EMPRESA : 0;
}

// Null gives an empty cell. Money is shown with two decimals through Currency::toText. Date and
// date-time fields show dd/MM/yyyy with the time dropped. Anything else is shown as its string.
QString textoCampo(const Field& f, bool dinheiro = false)
{
    if (f.isNull())
        return {};
    if (dinheiro)
        return f.asCurrency().toText(2, true);
    if (f.type() == FieldType::Date || f.type() == FieldType::DateTime) {
        const TDateTime d = f.asDateTime();
        return d.isNull() ? QString() : d.date().toString(QStringLiteral("dd/MM/yyyy"));
    }
    return f.asString();
}

// What is left of the row's sale, and the key that does it: a closing never finished (or a send
// never answered), money that waits for a register (VIEW_VENDAS_AGUARDANDO_CAIXA), or the refund
// of a denied or cancelled NF-e's money that waits for one (ESTORNOS_AGUARDANDO_CAIXA).
QString SituacaoDoPagamento(const Query& q)
{
    // The NF-e closing states are tested first, so a row that is both unfinished and waiting for a
    // register shows only the F6 text.
    const TEstadoNFe::TLeitura estado = TEstadoNFe::DaLinha(q);
    if (TEstadoNFe::ConclusaoPendente(estado))
        return QStringLiteral("NÃO CONCLUÍDA: Concluir | F6");
    if (TEstadoNFe::ChavePendente(estado))
        return QStringLiteral("SEM RESPOSTA DA SEFAZ: Concluir | F6");
    // Compared with exactly "SIM"; any other text counts as not waiting.
    if (q.field(QStringLiteral("AGUARDANDO_CAIXA")).asString() == u"SIM")
        return QStringLiteral("AGUARDANDO CAIXA: Lançar no Caixa | F10");
    if (q.field(QStringLiteral("ESTORNO_AGUARDANDO_CAIXA")).asString() == u"SIM")
        return QStringLiteral("ESTORNO AGUARDANDO CAIXA: Lançar no Caixa | F10");
    return {};
}

// Closes the wait box whatever happens in between.
struct Espera
{
    Espera(const QString& titulo, const QString& texto) { TSistemaMensagens::MsgEsperar(titulo, texto, true); }
    ~Espera() { fechar(); }
    void fechar()
    {
        if (aberta)
            TSistemaMensagens::MsgEsperar(QString(), QString(), false);
        // aberta makes fechar safe to call twice: an early fechar() followed by the destructor
        // sends only one close.
        aberta = false;
    }
    bool aberta = true;
};

} // namespace

// Empty until set from outside; AbrirAssistente checks it and warns when it is not set.
std::function<void(QWidget*, const TAberturaCadNFe&)> TFrmNotaFiscal::AbrirCadNFe;

THabilitacaoCadNFe TFrmNotaFiscal::HabilitacaoCadNFe(const QString& ASituacao)
{
    // The stored situation is compared as text. Any value other than "4" or "7", empty included,
    // gets the last set of six flags.
    if (ASituacao == u"4")
        return {true, false, true, false, true, false};
    if (ASituacao == u"7")
        return {false, true, false, false, true, true};
    return {true, false, true, true, true, true};
}

TFrmNotaFiscal::TFrmNotaFiscal(QWidget* AOwner) : TfrmUniversal(AOwner)
{
    setObjectName(QStringLiteral("FrmNotaFiscal"));
    setWindowTitle(QStringLiteral("Nota Fiscal Eletrônica - NFe"));
    resize(1180, 680);
    auto* layout = new QVBoxLayout(this);

    auto* topo = new QHBoxLayout();
    topo->addWidget(new QLabel(QStringLiteral("Empresa:"), this));
    EditNomeEmpresa = new QLineEdit(this);
    EditNomeEmpresa->setObjectName(QStringLiteral("EditNomeEmpresa"));
    EditNomeEmpresa->setReadOnly(true);
    EditNomeEmpresa->setFocusPolicy(Qt::NoFocus);
    topo->addWidget(EditNomeEmpresa, 1);
    layout->addLayout(topo);

    auto* filtro = new QHBoxLayout();
    filtro->addWidget(new QLabel(QStringLiteral("Cliente:"), this));
    cbCliente = new QComboBox(this);
    cbCliente->setObjectName(QStringLiteral("cbCliente"));
    cbCliente->setMinimumWidth(300);
    filtro->addWidget(cbCliente);
    filtro->addWidget(new QLabel(QStringLiteral("Período:"), this));
    for (QLineEdit** e : {&maskInicio, &maskFim}) {
        *e = new QLineEdit(this);
        (*e)->setInputMask(QStringLiteral("99/99/0000;_"));
        (*e)->setMaximumWidth(100);
        filtro->addWidget(*e);
    }
    maskInicio->setObjectName(QStringLiteral("maskInicio"));
    maskFim->setObjectName(QStringLiteral("maskFim"));
    btnFiltrar = new QPushButton(QStringLiteral("Filtrar"), this);
    btnFiltrar->setObjectName(QStringLiteral("btnFiltrar"));
    // With autoDefault off, the button is never made the default one that Enter presses.
    btnFiltrar->setAutoDefault(false);
    filtro->addWidget(btnFiltrar);
    // The title names the column being searched. It starts with column 0's caption, and
    // DBGrid2TitleClick changes it.
    gbLocalizar = new QGroupBox(NotaFiscalLista::CaptionLocalizar(0), this);
    gbLocalizar->setObjectName(QStringLiteral("gbLocalizar"));
    auto* loc = new QHBoxLayout(gbLocalizar);
    edtLoc = new QLineEdit(gbLocalizar);
    edtLoc->setObjectName(QStringLiteral("edtLoc"));
    edtLoc->setMaxLength(35);
    // The filter lets Up and Down in the search box move the grid's selection without leaving the
    // box (see eventFilter).
    edtLoc->installEventFilter(this);
    loc->addWidget(edtLoc);
    filtro->addWidget(gbLocalizar, 1);
    layout->addLayout(filtro);

    TabSet1 = new QTabBar(this);
    TabSet1->setObjectName(QStringLiteral("TabSet1"));
    TabSet1->setFocusPolicy(Qt::NoFocus);
    // One tab per Abas() entry, in order. The tab index is later used as FFiltro.Aba and to look
    // up the tab's panel bits.
    for (const TAbaNotaFiscal& a : NotaFiscalLista::Abas())
        TabSet1->addTab(QString::fromUtf8(a.Caption));
    layout->addWidget(TabSet1);

    FDocumentos = new QStandardItemModel(this);
    QStringList titulos;
    for (const TColunaNotaFiscal& c : NotaFiscalLista::Colunas())
        titulos << QString::fromUtf8(c.Titulo);
    // Marks the first column's title; DBGrid2TitleClick rewrites every title from EscolherColuna
    // when a header is clicked.
    titulos[0] = QStringLiteral(">> ") + titulos[0];
    // Besides the searchable columns: an authorised NF-e whose payment waits for a register.
    titulos << QStringLiteral("Pagamento");
    FDocumentos->setHorizontalHeaderLabels(titulos);
    DBGrid2 = new QTableView(this);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setModel(FDocumentos);
    DBGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid2->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid2->verticalHeader()->hide();
    // Widths are set by index. Column 4 is the one LinhaMudou copies into edtChave, and 7 is the
    // Pagamento column appended after the seven list columns.
    DBGrid2->setColumnWidth(3, 220);
    DBGrid2->setColumnWidth(4, 300);
    DBGrid2->setColumnWidth(5, 130);
    DBGrid2->setColumnWidth(7, 270);
    DesenharCelulaGrid(DBGrid2);
    layout->addWidget(DBGrid2, 3);

    auto* rodape = new QHBoxLayout();
    rodape->addWidget(new QLabel(QStringLiteral("CHAVE NF-e:"), this));
    edtChave = new QLineEdit(this);
    edtChave->setObjectName(QStringLiteral("edtChave"));
    edtChave->setReadOnly(true);
    edtChave->setFocusPolicy(Qt::NoFocus);
    rodape->addWidget(edtChave, 1);
    lblTotal = new QLabel(this);
    lblTotal->setObjectName(QStringLiteral("lblTotal"));
    rodape->addWidget(lblTotal);
    layout->addLayout(rodape);

    FItens = new QStandardItemModel(this);
    QStringList titulosItens;
    for (const TColunaNotaFiscal& c : NotaFiscalLista::ColunasItens())
        titulosItens << QString::fromUtf8(c.Titulo);
    FItens->setHorizontalHeaderLabels(titulosItens);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(FItens);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The item grid takes no focus, so the keyboard stays with the list and the search box, where
    // the function keys are handled.
    DBGrid1->setFocusPolicy(Qt::NoFocus);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->setColumnWidth(2, 360);
    DesenharCelulaGrid(DBGrid1);
    layout->addWidget(DBGrid1, 2);

    auto* botoes = new QHBoxLayout();
    // Wraps each button in its own panel widget. AtualizarBotoes hides and disables the panel, and
    // the key handlers test the panel, not the button.
    auto painel = [this, botoes](QWidget*& APainel, const char* ANomePainel, QPushButton*& ABotao, const char* ANome,
                                 const QString& ATexto, void (TFrmNotaFiscal::*AAcao)()) {
        APainel = new QWidget(this);
        APainel->setObjectName(QString::fromLatin1(ANomePainel));
        auto* l = new QHBoxLayout(APainel);
        l->setContentsMargins(0, 0, 0, 0);
        ABotao = new QPushButton(ATexto, APainel);
        ABotao->setObjectName(QString::fromLatin1(ANome));
        ABotao->setAutoDefault(false);
        // Buttons take no focus, so clicking one leaves the focus, and with it the function keys,
        // on the list or the search box.
        ABotao->setFocusPolicy(Qt::NoFocus);
        l->addWidget(ABotao);
        connect(ABotao, &QPushButton::clicked, this, AAcao);
        botoes->addWidget(APainel);
    };
    painel(pnNovo, "pnNovo", BtnNovo, "BtnNovo", QStringLiteral("Novo | F2"), &TFrmNotaFiscal::BtnNovoClick);
    painel(pnAlterar, "pnAlterar", BtnAlterar, "BtnAlterar", QStringLiteral("Alterar | F3"), &TFrmNotaFiscal::BtnAlterarClick);
    painel(pnCancelar, "pnCancelar", BtnCancelar, "BtnCancelar", QStringLiteral("Cancelar | F4"), &TFrmNotaFiscal::BtnCancelarClick);
    painel(pnInutilizar, "pnInutilizar", BtnInutilizar, "BtnInutilizar", QStringLiteral("Inutilizar | F5"),
           &TFrmNotaFiscal::BtnInutilizarClick);
    painel(pnImprimir, "pnImprimir", BtnImprimir, "BtnImprimir", QStringLiteral("Imprimir | F7"), &TFrmNotaFiscal::BtnImprimirClick);
    painel(pnCCe, "pnCCe", BtnCCe, "BtnCCe", QStringLiteral("CCe | F8"), &TFrmNotaFiscal::BtnCCeClick);
    painel(pnEmail, "pnEmail", BtnEmail, "BtnEmail", QStringLiteral("Email | F9"), &TFrmNotaFiscal::BtnEmailClick);
    painel(pnConcluir, "pnConcluir", BtnConcluir, "BtnConcluir", QStringLiteral("Concluir | F6"),
           &TFrmNotaFiscal::BtnConcluirClick);
    painel(pnLancarCaixa, "pnLancarCaixa", BtnLancarCaixa, "BtnLancarCaixa", QStringLiteral("Lançar no Caixa | F10"),
           &TFrmNotaFiscal::BtnLancarCaixaClick);
    botoes->addStretch(1);
    // Sair sits after the stretch, at the right, and has no F-key entry. Esc goes to
    // TfrmUniversal::keyPressEvent unless pnSair is disabled.
    painel(pnSair, "pnSair", BtnSair, "BtnSair", QStringLiteral("Sair | Esc"), &TFrmNotaFiscal::BtnSairClick);
    layout->addLayout(botoes);

    // Each button's key is this window's own action: while the list has the focus the key
    // reaches it (keyPressEvent, the panel's test) and never a shortcut of the main window
    // (F5 is the sale screen there, F7 the NFC-e list).
    const struct
    {
        const char* Nome;
        Qt::Key Tecla;
        QWidget* Painel;
        void (TFrmNotaFiscal::*Acao)();
    } teclas[] = {{"acNovo", Qt::Key_F2, pnNovo, &TFrmNotaFiscal::BtnNovoClick},
                  {"acAlterar", Qt::Key_F3, pnAlterar, &TFrmNotaFiscal::BtnAlterarClick},
                  {"acCancelar", Qt::Key_F4, pnCancelar, &TFrmNotaFiscal::BtnCancelarClick},
                  {"acInutilizar", Qt::Key_F5, pnInutilizar, &TFrmNotaFiscal::BtnInutilizarClick},
                  {"acImprimir", Qt::Key_F7, pnImprimir, &TFrmNotaFiscal::BtnImprimirClick},
                  {"acCCe", Qt::Key_F8, pnCCe, &TFrmNotaFiscal::BtnCCeClick},
                  {"acEmail", Qt::Key_F9, pnEmail, &TFrmNotaFiscal::BtnEmailClick},
                  {"acConcluir", Qt::Key_F6, pnConcluir, &TFrmNotaFiscal::BtnConcluirClick},
                  {"acLancarCaixa", Qt::Key_F10, pnLancarCaixa, &TFrmNotaFiscal::BtnLancarCaixaClick}};
    for (const auto& t : teclas) {
        auto* acao = new QAction(this);
        acao->setObjectName(QString::fromLatin1(t.Nome));
        acao->setShortcut(QKeySequence(t.Tecla));
        acao->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // The panel and member pointer are copied into the lambda because the teclas array goes
        // out of scope when the constructor ends.
        QWidget* painelDaTecla = t.Painel;
        const auto metodo = t.Acao;
        connect(acao, &QAction::triggered, this, [this, painelDaTecla, metodo] {
            if (painelDaTecla->isEnabled())
                (this->*metodo)();
        });
        addAction(acao);
    }

    connect(TabSet1, &QTabBar::currentChanged, this, [this] { TabSet1Click(); });
    connect(btnFiltrar, &QPushButton::clicked, this, &TFrmNotaFiscal::btnFiltrarClick);
    // textEdited fires only for user typing, so the setText below does not re-enter. The cursor is
    // put back because setText moves it to the end.
    connect(edtLoc, &QLineEdit::textEdited, this, [this](const QString& t) {
        // Typed in capitals.
        if (t != t.toUpper()) {
            const int pos = edtLoc->cursorPosition();
            edtLoc->setText(t.toUpper());
            edtLoc->setCursorPosition(pos);
        }
        // Before the first show no query runs, so typing during construction or FormCreate only
        // changes the text.
        if (FMostrado)
            AplicarFiltro();
    });
    connect(DBGrid2->horizontalHeader(), &QHeaderView::sectionClicked, this, &TFrmNotaFiscal::DBGrid2TitleClick);
    // Every change of current row, whether by mouse, key or AplicarFiltro, refreshes the key
    // field, the items and the panels.
    connect(DBGrid2->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { LinhaMudou(); });
    setTabOrder(edtLoc, DBGrid2);
}

TFrmNotaFiscal::~TFrmNotaFiscal() = default;

void TFrmNotaFiscal::FormCreate()
{
    TfrmUniversal::FormCreate();
    Inicializar(TTipoFormulario::tfCadastro, objectName());
    // The filter is reset before the dates are set; FormShow writes the same dates again on the
    // first show.
    FFiltro = TFiltroNotaFiscal();
    const QDate hoje = Clock::today();
    maskInicio->setText(QDate(hoje.year(), hoje.month(), 1).toString(QStringLiteral("dd/MM/yyyy")));
    maskFim->setText(hoje.toString(QStringLiteral("dd/MM/yyyy")));
    // Signals are blocked so that selecting tab 0 does not run TabSet1Click and query before
    // FormShow.
    TabSet1->blockSignals(true);
    TabSet1->setCurrentIndex(0);
    TabSet1->blockSignals(false);
    try {
        // Certificates are loaded only when both the NF-e module and a company session exist.
        if (dmNFe && SessaoEmpresa)
            dmNFe->SetCertificados();
    } catch (const std::exception& e) {
        // The list still opens: the actions that need the engine tell the failure.
        RegistrarErro(QStringLiteral("ERRO_CONFIGURAR_NFE"), TClassificacaoErro::Mensagem(e));
    }
    if (SessaoEmpresa)
        EditNomeEmpresa->setText(SessaoEmpresa->DadosEmpresa().RAZAO_SOCIAL);
}

void TFrmNotaFiscal::showEvent(QShowEvent* AEvento)
{
    TfrmUniversal::showEvent(AEvento);
    // FMostrado is set inside FormShow, so it runs once. Later shows keep the user's filter and
    // selection.
    if (!FMostrado)
        FormShow();
}

void TFrmNotaFiscal::FormShow()
{
    // Clients are loaded first so cbCliente has a current entry, whose data AplicarFiltro reads as
    // FFiltro.Cliente.
    CarregarClientes();
    const QDate hoje = Clock::today();
    maskInicio->setText(QDate(hoje.year(), hoje.month(), 1).toString(QStringLiteral("dd/MM/yyyy")));
    maskFim->setText(hoje.toString(QStringLiteral("dd/MM/yyyy")));
    // Set before AplicarFiltro so that from here on, edits in edtLoc filter live.
    FMostrado = true;
    AplicarFiltro();
    // After AplicarFiltro selected the first row, the selection moves to the last one, e.g. with
    // 12 rows, row 11 becomes current and its items load.
    if (FDocumentos->rowCount() > 0)
        DBGrid2->setCurrentIndex(FDocumentos->index(FDocumentos->rowCount() - 1, 0));
    edtLoc->setFocus();
    AtualizarBotoes();
    gbLocalizar->setEnabled(true);
}

void TFrmNotaFiscal::Erro(const QString& AContexto, const std::exception& AErro)
{
    // Logs under a "TFrmNotaFiscal." context and shows the classified message; the caller decides
    // whether to go on.
    FailureLog::reportCurrent(QStringLiteral("TFrmNotaFiscal.") + AContexto);
    TSistemaMensagens::Erro(TClassificacaoErro::Mensagem(AErro));
}

void TFrmNotaFiscal::CarregarClientes()
{
    // Cleared before the query, so a failed load leaves the combo empty and currentData().toInt()
    // gives client 0.
    cbCliente->clear();
    try {
        Query q(conexao(), QString::fromLatin1(NotaFiscalLista::SqlClientes));
        for (q.open(); !q.eof(); q.next())
            cbCliente->addItem(q.field(QStringLiteral("NOME")).asString(), q.field(QStringLiteral("CODIGO")).asInteger());
    } catch (const std::exception& e) {
        Erro(QStringLiteral("CarregarClientes"), e);
    }
    if (cbCliente->count() > 0)
        cbCliente->setCurrentIndex(0);
}

QDate TFrmNotaFiscal::Data(const QLineEdit* AEdit) const
{
    // Text that does not parse as dd/MM/yyyy gives an invalid QDate, which is passed to the filter
    // as it is.
    return QDate::fromString(AEdit->text(), QStringLiteral("dd/MM/yyyy"));
}

void TFrmNotaFiscal::AplicarFiltro()
{
    // These fields are rebuilt from the widgets on every call; the other members of FFiltro keep
    // their earlier values.
    FFiltro.Aba = TabSet1->currentIndex();
    FFiltro.Cliente = cbCliente->currentData().toInt();
    FFiltro.Empresa = empresaAtiva();
    FFiltro.Inicio = Data(maskInicio);
    FFiltro.Fim = Data(maskFim);
    FFiltro.Texto = edtLoc->text();
    // Rows are removed before the query. If it fails midway, the rows already appended stay and
    // the total counts just those.
    FDocumentos->removeRows(0, FDocumentos->rowCount());
    Currency total;
    try {
        Query q(conexao());
        NotaFiscalLista::Aplicar(q, NotaFiscalLista::Montar(FFiltro));
        const QList<TColunaNotaFiscal>& colunas = NotaFiscalLista::Colunas();
        for (q.open(); !q.eof(); q.next()) {
            QList<QStandardItem*> linha;
            for (int i = 0; i < colunas.size(); ++i) {
                // Column 6 is formatted as money and right-aligned.
                auto* item = new QStandardItem(textoCampo(q.field(QString::fromLatin1(colunas[i].Campo)), i == 6));
                if (i == 6)
                    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                linha << item;
            }
            // The Pagamento cell follows the list columns and is computed per row from the same
            // query.
            linha << new QStandardItem(SituacaoDoPagamento(q));
            // The hidden data lives on column 0 only; CodigoSelecionado and AtualizarBotoes read
            // it from the current row there.
            linha[0]->setData(q.field(QStringLiteral("CODIGO")).asInteger(), kRoleCodigo);
            linha[0]->setData(q.field(QStringLiteral("NFE_SITUACAOCODIGO")).asString(), kRoleSituacao);
            linha[0]->setData(NotaFiscalLista::PaineisDaLinha(NotaFiscalLista::LerLinha(q)), kRoleTeclas);
            // The footer total sums TOTAL_NF over the rows read.
            total += q.field(QStringLiteral("TOTAL_NF")).asCurrency();
            FDocumentos->appendRow(linha);
        }
    } catch (const std::exception& e) {
        Erro(QStringLiteral("AplicarFiltro"), e);
    }
    lblTotal->setText(QStringLiteral("TOTAL DE NF-E  | ") + total.toText(2, true));
    if (FDocumentos->rowCount() > 0)
        DBGrid2->setCurrentIndex(FDocumentos->index(0, 0));
    LinhaMudou();
}

void TFrmNotaFiscal::AtualizarBotoes()
{
    // The tab shows the keys its rows may accept; the selected row enables those that accept it
    // (a key of a panel disabled does nothing, shown or not). "Inutilizar" takes a range, not the
    // row.
    const unsigned p = NotaFiscalLista::Abas().value(TabSet1->currentIndex()).Paineis;
    const QModelIndex i = DBGrid2->currentIndex();
    // With no current row the accepted mask is 0, so every panel whose bit is in PaineisDeLinha is
    // disabled.
    const unsigned aceitas = i.isValid() ? FDocumentos->item(i.row(), 0)->data(kRoleTeclas).toUInt() : 0u;
    const struct
    {
        QWidget* Painel;
        unsigned Bit;
    } paineis[] = {{pnAlterar, painelAlterar}, {pnCancelar, painelCancelar}, {pnInutilizar, painelInutilizar},
                   {pnImprimir, painelImprimir}, {pnCCe, painelCCe},           {pnEmail, painelEmail},
                   {pnConcluir, painelConcluir}, {pnLancarCaixa, painelLancarCaixa}};
    for (const auto& c : paineis) {
        c.Painel->setVisible((p & c.Bit) != 0);
        // A panel whose bit is not in PaineisDeLinha stays enabled; one whose bit is needs the
        // row's bit. E.g. with painelCancelar in the tab's mask but not the row's, the panel is
        // shown but disabled, and F4 does nothing.
        c.Painel->setEnabled((c.Bit & PaineisDeLinha) == 0 || (aceitas & c.Bit) != 0);
    }
    // Novo is not in the table above, so neither tab nor row hides or disables it.
    pnNovo->setEnabled(true);
}

void TFrmNotaFiscal::TabSet1Click()
{
    AtualizarBotoes();
    // Panels follow the new tab first; the reload's LinhaMudou then applies the new rows' bits.
    AplicarFiltro();
}

void TFrmNotaFiscal::btnFiltrarClick()
{
    AplicarFiltro();
}

void TFrmNotaFiscal::DBGrid2TitleClick(int AColuna)
{
    // Clicks on the Pagamento column, or on any index past the list columns, are ignored.
    if (AColuna < 0 || AColuna >= NotaFiscalLista::Colunas().size())
        return;
    // EscolherColuna returns the full set of header titles for the chosen column, and they replace
    // the labels by position.
    const QStringList titulos = NotaFiscalLista::EscolherColuna(FFiltro, AColuna);
    for (int i = 0; i < titulos.size(); ++i)
        FDocumentos->setHeaderData(i, Qt::Horizontal, titulos[i]);
    gbLocalizar->setTitle(NotaFiscalLista::CaptionLocalizar(AColuna));
    // The search box widens to the column's width plus 50, e.g. column 4 at 300 gives at least
    // 350.
    edtLoc->setMinimumWidth(DBGrid2->columnWidth(AColuna) + 50);
    AplicarFiltro();
    // Columns 1 and 2 send focus to the start date; the others send it to the search box.
    if (AColuna == 1 || AColuna == 2)
        maskInicio->setFocus();
    else
        edtLoc->setFocus();
}

int TFrmNotaFiscal::CodigoSelecionado() const
{
    const QModelIndex i = DBGrid2->currentIndex();
    if (!i.isValid())
        return 0;
    // The sale code comes from the hidden role, not from any visible cell.
    return FDocumentos->item(i.row(), 0)->data(kRoleCodigo).toInt();
}

int TFrmNotaFiscal::Linhas() const
{
    return FDocumentos->rowCount();
}

void TFrmNotaFiscal::LinhaMudou()
{
    const QModelIndex i = DBGrid2->currentIndex();
    // The key field shows column 4's text of the current row and is cleared when there is none.
    edtChave->setText(i.isValid() ? FDocumentos->item(i.row(), 4)->text() : QString());
    CarregarItens();
    AtualizarBotoes();
}

void TFrmNotaFiscal::CarregarItens()
{
    FItens->removeRows(0, FItens->rowCount());
    // Code 0 means no row, so the item grid stays empty.
    const int codigo = CodigoSelecionado();
    if (codigo == 0)
        return;
    try {
        Query q(conexao(), QString::fromLatin1(NotaFiscalLista::SqlItens));
        q.param(QStringLiteral("codigo")).setInteger(codigo);
        const QList<TColunaNotaFiscal>& colunas = NotaFiscalLista::ColunasItens();
        for (q.open(); !q.eof(); q.next()) {
            QList<QStandardItem*> linha;
            for (const TColunaNotaFiscal& c : colunas) {
                const QString campo = QString::fromLatin1(c.Campo);
                // Only VLR_UNIT and VLR_TOTAL are shown as money; other item fields use the
                // generic formatting.
                const bool valor = campo == u"VLR_UNIT" || campo == u"VLR_TOTAL";
                linha << new QStandardItem(textoCampo(q.field(campo), valor));
            }
            FItens->appendRow(linha);
        }
    } catch (const std::exception& e) {
        Erro(QStringLiteral("CarregarItens"), e);
    }
}

bool TFrmNotaFiscal::DocumentoFiscal(TDocumentoFiscal::TEstado* AEstado)
{
    // As stored now: F7 and F9 reach a row of any tab, and the list's view may be old.
    QString motivo;
    try {
        const TDocumentoFiscal::TLeitura venda = TDocumentoFiscal::Ler(conexao(), CodigoSelecionado());
        motivo = TDocumentoFiscal::MotivoSemDocumento(venda);
        // The state is written only after a successful read, so callers pass an initialised value
        // to cover the other paths.
        if (AEstado)
            *AEstado = TDocumentoFiscal::Estado(venda);
    } catch (const std::exception& e) {
        // A read failure is reported and counts as no document.
        Erro(QStringLiteral("DocumentoFiscal"), e);
        return false;
    }
    // An empty reason means the sale has a fiscal document; otherwise the reason is shown as a
    // warning and false returned.
    if (motivo.isEmpty())
        return true;
    TSistemaMensagens::Avisar(motivo);
    return false;
}

bool TFrmNotaFiscal::ValidarArquivoXML()
{
    const QModelIndex i = DBGrid2->currentIndex();
    // inNotaFiscal is column 0's text parsed as a number, which BtnCancelarClick hands to its
    // dialog. Text that is not a number gives 0.
    inNotaFiscal = i.isValid() ? FDocumentos->item(i.row(), 0)->text().toInt() : 0;
    QString arquivo;
    try {
        // The file path comes from the stored document, not from the grid.
        arquivo = TEventosNotaFiscal::LerDocumento(conexao(), CodigoSelecionado()).NFE_ARQUIVO;
    } catch (const std::exception& e) {
        Erro(QStringLiteral("ValidarArquivoXML"), e);
        return false;
    }
    // An empty path is replaced by a readable placeholder so the error below names something
    // instead of a blank.
    if (arquivo.isEmpty())
        arquivo = QStringLiteral("<não encontrado>");
    arquivo = arquivo.trimmed();
    // Only existence is checked here; whether the file parses is tested by the code that loads it.
    if (!QFileInfo::exists(arquivo)) {
        TSistemaMensagens::Erro(QStringLiteral("Arquivo XML não foi encontrado.\r\nArquivo: ") + arquivo);
        return false;
    }
    return true;
}

void TFrmNotaFiscal::AbrirAssistente(const TAberturaCadNFe& AAbertura, QWidget* APainel)
{
    // The panel stays disabled while the wizard runs, so its key cannot reopen it; AtualizarBotoes
    // recomputes it afterwards.
    APainel->setEnabled(false);
    try {
        if (AbrirCadNFe)
            AbrirCadNFe(this, AAbertura);
        else
            TSistemaMensagens::Avisar(QStringLiteral("O assistente de NF-e não está disponível."));
    } catch (const std::exception& e) {
        Erro(QStringLiteral("AbrirCadNFe"), e);
    } catch (...) {
        FailureLog::reportCurrent(QStringLiteral("TFrmNotaFiscal.AbrirCadNFe"));
    }
    // Reloaded whatever the wizard did, so added or changed sales appear.
    btnFiltrarClick();
    // Back as the row read again allows.
    AtualizarBotoes();
}

void TFrmNotaFiscal::BtnNovoClick()
{
    if (!PodeIncluir()) {
        ExibirMensagem(QStringLiteral("Você não tem permissão para incluir NF-e."), QStringLiteral("AVISO"));
        return;
    }
    // Opens the wizard with code -1, no situation and series 0, unlike BtnAlterarClick, which
    // passes stored values.
    AbrirAssistente({-1, QString(), 0}, pnNovo);
}

int TFrmNotaFiscal::SelecionadaParaAlterar(const QString& ASemPermissao)
{
    // With no row selected it returns 0 silently, before any permission message.
    const int codigo = CodigoSelecionado();
    if (codigo == 0)
        return 0;
    // 0 stands for both no row and no permission, and callers stop on it.
    if (!PodeAlterar()) {
        ExibirMensagem(ASemPermissao, QStringLiteral("AVISO"));
        return 0;
    }
    return codigo;
}

void TFrmNotaFiscal::BtnAlterarClick()
{
    const int codigo = SelecionadaParaAlterar(QStringLiteral("Você não tem permissão para alterar NF-e."));
    if (codigo == 0)
        return;
    // The refusal check re-reads the sale; the grid's panel bits only decided whether F3 could be
    // reached.
    if (const QString recusa = RecusaAlterar(conexao(), codigo); !recusa.isEmpty()) {
        TSistemaMensagens::Avisar(recusa);
        return;
    }
    // Situation and series are read when the wizard opens; without a company session the series is
    // 0.
    AbrirAssistente({codigo, TEstadoNFe::Ler(conexao(), codigo).NFE_SITUACAOCODIGO,
                     SessaoEmpresa ? SessaoEmpresa->DadosEmpresa().NFE_SERIE : 0},
                    pnAlterar);
}

QString TFrmNotaFiscal::RecusaAlterar(Connection& AConexao, int ACodigo)
{
    // The situation stored now decides, never the one the list loaded: another terminal may have
    // transmitted the NF-e meanwhile. The wizard opens a draft, a document that may still be sent
    // (a contingency one), and an issued one whose closing was left undone, to be finished by its
    // "F3 | Transmitir"; nothing else. The key's own rule, the one that enables it.
    const TLinhaNotaFiscal linha = NotaFiscalLista::LerVenda(AConexao, ACodigo);
    if ((NotaFiscalLista::PaineisDaLinha(linha) & painelAlterar) != 0)
        return {};
    // Refusals are tried in order: a closed document first, then an authorised one, then the
    // situation's own description. E.g. a denied NF-e gets the cancelled-or-denied text.
    const TSituacaoVenda::TRespostas& situacao = TSituacaoVenda::Respostas(linha.Situacao);
    if (situacao.Encerrada)
        return QStringLiteral("Não é possível alterar uma NF-e cancelada ou denegada.");
    if (situacao.Documento == TSituacaoVenda::TDocumento::Autorizado)
        return QStringLiteral("Não é possivel alterar NFe Transmitida!");
    // Never sent, or not an NF-e the authority holds: said as what it is.
    return QStringLiteral("Não é possível alterar esta NF-e: %1.").arg(QString::fromUtf8(situacao.Descricao));
}

std::optional<TDocumentoNFe> TFrmNotaFiscal::DocumentoParaEvento(bool APermitido, const QString& ASemPermissao,
                                                                 const QString& ANaoEnviada, const QString& ATituloNaoEnviada,
                                                                 const QString& ATituloCancelada)
{
    // Checks run in order: permission, fiscal environment, a selected row with its XML file on
    // disk, and then the stored situation.
    if (!APermitido) {
        ExibirMensagem(ASemPermissao, QStringLiteral("AVISO"));
        return std::nullopt;
    }
    if (SemAmbiente())
        return std::nullopt;
    const int codigo = CodigoSelecionado();
    // ValidarArquivoXML also sets inNotaFiscal, which BtnCancelarClick passes to its dialog.
    if (codigo == 0 || !ValidarArquivoXML())
        return std::nullopt;
    // Read before the situation check; exceptions from either read reach the caller's catch.
    TDocumentoNFe d = TEventosNotaFiscal::LerDocumento(conexao(), codigo);
    // The events' own rule, the one that enables their keys: an authorised document in force, as
    // stored now.
    const TLinhaNotaFiscal linha = NotaFiscalLista::LerVenda(conexao(), codigo);
    if ((NotaFiscalLista::PaineisDaLinha(linha) & (painelCancelar | painelCCe)) == 0) {
        const TSituacaoVenda::TRespostas& r = TSituacaoVenda::Respostas(linha.Situacao);
        // Only a closed document that is not denied counts as cancelled; a denied one gets the
        // not-sent message.
        const bool cancelada = r.Encerrada && r.Documento != TSituacaoVenda::TDocumento::Denegado;
        if (!cancelada) {
            TSistemaMensagens::Informar(ANaoEnviada, ATituloNaoEnviada);
            return std::nullopt;
        }
        // The cancellation warns, naming the keys that finish what of it still waits; the
        // correction letter informs under its own title.
        if (ATituloCancelada.isEmpty()) {
            // TextoRestante's text is appended after a line break only when it is not empty.
            const QString restante = TCancelamentoRegistrado::TextoRestante(codigo, true);
            TSistemaMensagens::Avisar(QStringLiteral("Essa Nota Fiscal já foi cancelada.") +
                                      (restante.isEmpty() ? QString() : QStringLiteral("\r") + restante));
        } else {
            TSistemaMensagens::Informar(QStringLiteral("Essa Nota Fiscal já foi cancelada."), ATituloCancelada);
        }
        return std::nullopt;
    }
    return d;
}

void TFrmNotaFiscal::BtnCancelarClick()
{
    // The code is read once, and every later step uses it even if the grid's selection changes
    // meanwhile.
    const int codigo = CodigoSelecionado();
    try {
        const std::optional<TDocumentoNFe> doc = DocumentoParaEvento(
            PodeExcluir(), QStringLiteral("Você não tem permissão para cancelar NF-e."),
            QStringLiteral("Essa Nota Fiscal não foi enviada para a SEFAZ. \rNão há necessidade de cancelar na SEFAZ."),
            QStringLiteral("Nota Fiscal"), QString());
        if (!doc)
            return;
        // Another terminal asking the authority about this sale is told at once, before any question.
        if (const QString ocupada = TVezVenda::Ocupada(conexao(), codigo); !ocupada.isEmpty()) {
            TSistemaMensagens::Avisar(ocupada, QStringLiteral("Nota Fiscal"));
            return;
        }
        // Cash a closed register counted is handed back from the user's open one: with none, the
        // refund waits for a register (the cancellation never does). Asked before anything is sent.
        if (!TCancelamentoFinanceiroVenda::RecusaSemCaixa(codigo).isEmpty()
            && !TSistemaMensagens::Confirmar(
                QStringLiteral("A venda %1 recebeu R$ %2 em dinheiro num caixa já fechado e você não tem caixa aberto: "
                               "cancelada a NF-e, o estorno fica aguardando caixa e é lançado %3.\rCancelar a NF-e "
                               "mesmo assim?")
                    .arg(codigo)
                    .arg(FormatFloat(u"#,##0.00", TCancelamentoFinanceiroVenda::EstornoEmDinheiro(codigo)),
                         TCancelamentoRegistrado::TeclasParaConcluir(true)),
                QStringLiteral("Nota Fiscal")))
            return;
        // doc is the document DocumentoParaEvento read before the questions.
        const TDocumentoNFe& d = *doc;
        QString justificativa;
        {
            // The dialog lives in its own block, so it is destroyed before anything is sent. Its
            // OK has already stored the reason in VENDAS.
            TFrmNFeCancelar dialogo(conexao(), this);
            dialogo.SetDadosNFe(codigo, inNotaFiscal);
            // A rejected dialog leaves justificativa empty, which leads to the gave-up message
            // below.
            if (dialogo.exec() == QDialog::Accepted)
                justificativa = dialogo.Justificativa().toUpper().trimmed();
        }
        const QString numero = QString::number(d.NUMERO_NOTAFISCAL);
        if (justificativa.isEmpty()) {
            TSistemaMensagens::Informar(QStringLiteral("Nota Fiscal | Cancelar\rDesistiu de cancelar a NF-e numero: ") + numero +
                                        QStringLiteral("\rApós abrir tela que solicita justificativa."));
            return;
        }
        if (!TSistemaMensagens::Confirmar(QStringLiteral("CANCELAR NOTA FISCAL\rTem certeza que deseja CANCELAR esta NF-e?"),
                                          QStringLiteral("Confirmação"))) {
            TSistemaMensagens::Informar(QStringLiteral("Nota Fiscal | Cancelar\rDesistiu de cancelar a NF-e numero: ") + numero);
            return;
        }
        const TDadosEmpresa& empresa = SessaoEmpresa->DadosEmpresa();
        // The sale's turn with the authority, from the event to its record: a terminal sending or
        // finishing this NF-e meanwhile is told at once, and so is this one while another holds it.
        std::optional<TVezVenda> vez;
        try {
            // The turn is held in an optional so that reset() can release it right after the
            // record, before the e-mail and the status query. EVendaEmConversa means another
            // terminal holds it.
            vez.emplace(conexao(), codigo, TVezVenda::TerminalAtual(), TVezVenda::TAcao::Cancelamento);
        } catch (const EVendaEmConversa& e) {
            TSistemaMensagens::Avisar(e.mensagem(), QStringLiteral("Nota Fiscal"));
            return;
        }
        TRegistroCancelamento r;
        {
            // The wait box closes when this block ends, before any message below, even when
            // EnviarCancelamento throws.
            Espera espera(QStringLiteral("Cancelar NF-e: ") + TEventosNotaFiscal::Seis(d.NUMERO_NOTAFISCAL),
                          QStringLiteral("Aguarde... cancelando NF-e."));
            TEventosNotaFiscal eventos(dmNFe->FisNFe1(), conexao());
            // r carries the authority's answer out of the block, for the record and for the
            // file-failure text.
            r = eventos.EnviarCancelamento(d, empresa.CNPJ, justificativa);
        }
        // The authority registered it: recorded here alone, whatever follows.
        TCancelamentoRegistrado::TFinal final;
        try {
            // AplicarCancelamento fills final, which is read afterwards for the closing message on
            // both the success and the already-cancelled path.
            if (!TEventosNotaFiscal::AplicarCancelamento(
                    codigo, r,
                    {empresa.EMPRESA, empresa.PLA_CONTAS_VENDACANCELADA, SessaoUsuario ? SessaoUsuario->NomeUsuario() : QString()},
                    &final)) {
                // Another terminal recorded it first.
                TSistemaMensagens::Avisar(QStringLiteral("Essa Nota Fiscal já foi cancelada.") +
                                          (final.Texto.isEmpty() ? QString() : QStringLiteral("\r\n\r\n") + final.Texto));
                AplicarFiltro();
                return;
            }
        } catch (const std::exception& e) {
            // The cancellation is registered with the authority but not recorded here. The message
            // built from r and the stored sale says so, and the turn is released when vez leaves
            // scope.
            FailureLog::reportCurrent(QStringLiteral("TFrmNotaFiscal.BtnCancelarClick"));
            TSistemaMensagens::Erro(TEventosNotaFiscal::TextoCancelamentoNaoGravado(
                conexao(), codigo, d.NUMERO_NOTAFISCAL, r, TClassificacaoErro::Mensagem(e)));
            AplicarFiltro();
            return;
        }
        // Released before the accountant's e-mail and the status window, which do not need the
        // sale's turn.
        vez.reset();
        try {
            TUtilitarios::EnviarEmailNFContador(codigo, dmNFe->FisNFe1(), true);
        } catch (const std::exception& e) {
            // The cancellation stands; the accountant's copy can be sent again.
            Erro(QStringLiteral("EnviarEmailNFContador"), e);
        }
        // Told with what followed: the cash handed back, or what waits and the keys that finish it.
        QString cancelada = QStringLiteral("Nota Fiscal ") + TEventosNotaFiscal::Seis(d.NUMERO_NOTAFISCAL) +
                            QStringLiteral(" cancelada com sucesso.");
        // A non-empty FalhaArquivo adds TextoEventoNaoGravado's explanation to the success text.
        if (!r.FalhaArquivo.isEmpty())
            cancelada += QStringLiteral("\r\n\r\n") + TEventosNotaFiscal::TextoEventoNaoGravado(d.NUMERO_NOTAFISCAL, r);
        // Three outcomes: anything still waiting shows with Atencao after a blank line, other
        // follow-up text with Avisar after one line break, and none shows just the success line.
        if (final.Aguardando)
            TSistemaMensagens::Atencao(cancelada + QStringLiteral("\r\n\r\n") + final.Texto);
        else if (!final.Texto.isEmpty())
            TSistemaMensagens::Avisar(cancelada + QStringLiteral("\r\n") + final.Texto);
        else
            TSistemaMensagens::Avisar(cancelada);
        // Shows the authority's current status of the selected row right away; this reruns the
        // environment and XML checks.
        ConsultarSituacaoSEFAZ();
    } catch (const std::exception& e) {
        // Errors raised before the record land here, and the list reloads after.
        Erro(QStringLiteral("BtnCancelarClick"), e);
    }
    AplicarFiltro();
}

bool TFrmNotaFiscal::SemAmbiente()
{
    // Without a session an empty TDadosEmpresa is checked. A true result stops the caller without
    // any further message from this method.
    return TConfiguracaoFiscal::RecusarSemAmbiente(SessaoEmpresa ? SessaoEmpresa->DadosEmpresa() : TDadosEmpresa(),
                                                   QStringLiteral("Nota Fiscal"));
}

void TFrmNotaFiscal::ConsultarSituacaoSEFAZ()
{
    // ValidarArquivoXML reports its own failure before this returns.
    if (SemAmbiente() || !ValidarArquivoXML())
        return;
    try {
        TEventosNotaFiscal eventos(dmNFe->FisNFe1(), conexao());
        const QStringList linhas = eventos.ConsultarSituacao(TEventosNotaFiscal::LerDocumento(conexao(), CodigoSelecionado()));
        // Parented to this window, so Qt deletes it together with the window.
        FrmNotaFiscalSituacaoSEFAZ = new TFrmNotaFiscalSituacaoSEFAZ(this);
        FrmNotaFiscalSituacaoSEFAZ->MemoDados->clear();
        FrmNotaFiscalSituacaoSEFAZ->MemoDados->setPlainText(linhas.join(u'\n'));
        FrmNotaFiscalSituacaoSEFAZ->exec();
    } catch (const std::exception& e) {
        Erro(QStringLiteral("ConsultarSituacaoSEFAZ"), e);
    }
}

void TFrmNotaFiscal::BtnCCeClick()
{
    try {
        // The non-empty last title makes an already cancelled NF-e answer with Informar under that
        // title instead of the cancellation warning.
        const std::optional<TDocumentoNFe> doc = DocumentoParaEvento(
            PodeAlterar(), QStringLiteral("Você não tem permissão para enviar Carta de Correção."),
            QStringLiteral("Essa Nota Fiscal não foi enviada para a SEFAZ. \rNão há necessidade de emitir Carta de Correção."),
            QStringLiteral("Carta de Correção"), QStringLiteral("Cancelar NF-e"));
        if (!doc)
            return;
        const TDocumentoNFe& d = *doc;
        // Another terminal asking the authority about this sale is told at once, before any question.
        if (const QString ocupada = TVezVenda::Ocupada(conexao(), d.CODIGO); !ocupada.isEmpty()) {
            TSistemaMensagens::Avisar(ocupada, QStringLiteral("Carta de Correção"));
            return;
        }
        QString texto;
        {
            // Event time and user are only displayed; the dialog returns just the text.
            TFrmNFeCC dialogo(this);
            dialogo.setDataHoraEvento(Clock::now().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
            dialogo.setNomeUsuario(SessaoUsuario ? SessaoUsuario->NomeUsuario() : QString());
            // A rejected dialog means nothing is asked or sent.
            if (dialogo.exec() != QDialog::Accepted)
                return;
            texto = dialogo.TextoCorrecao();
        }
        if (!TSistemaMensagens::Confirmar(QStringLiteral("Tem certeza que deseja enviar a Carta de Correção?\r\nNF-e: ") +
                                              TEventosNotaFiscal::Seis(d.NUMERO_NOTAFISCAL),
                                          QStringLiteral("Confirmação")))
            return;
        const TDadosEmpresa& empresa = SessaoEmpresa->DadosEmpresa();
        {
            // The sale's turn with the authority, from the sequence asked to the letter's mark: two
            // terminals never send letters of one NF-e at once, and a terminal sending or
            // cancelling it meanwhile is told at once.
            std::optional<TVezVenda> vez;
            try {
                vez.emplace(conexao(), d.CODIGO, TVezVenda::TerminalAtual(), TVezVenda::TAcao::CartaCorrecao);
            } catch (const EVendaEmConversa& e) {
                TSistemaMensagens::Avisar(e.mensagem(), QStringLiteral("Carta de Correção"));
                return;
            }
            // The wait box opens only after the turn is taken, so a busy sale is told without a
            // wait box behind the warning.
            Espera espera(QStringLiteral("Carta de Correção NF-e: ") + TEventosNotaFiscal::Seis(d.NUMERO_NOTAFISCAL),
                          QStringLiteral("Aguarde... Enviando Carta de Correção NF-e."));
            TEventosNotaFiscal eventos(dmNFe->FisNFe1(), conexao());
            // The sequence is looked up by the access key trimmed of spaces. For example, if
            // LimiteCartasCCe were 20, a next sequence of 20 is sent and 21 is refused.
            const int sequencia = eventos.ProximaSequenciaCCe(d.NFE_CHAVEACESSO.trimmed());
            if (sequencia > RegrasEventosNFe::LimiteCartasCCe) {
                // Closed by hand so the warning does not sit behind the wait box; the destructor
                // then does nothing.
                espera.fechar();
                TSistemaMensagens::Avisar(QStringLiteral("Limite de 20 Cartas de Correção atingido para esta NF-e."));
                return;
            }
            // Sent while the turn is still held; the turn and the wait box are released when the
            // block ends.
            eventos.EnviarCCe(d, empresa.CNPJ, texto, sequencia);
        }
        TSistemaMensagens::Avisar(QStringLiteral("Nota Fiscal ") + TEventosNotaFiscal::Seis(d.NUMERO_NOTAFISCAL) +
                                  QStringLiteral(" Carta de Correção enviada com sucesso."));
    } catch (const std::exception& e) {
        Erro(QStringLiteral("BtnCCeClick"), e);
    }
    AplicarFiltro();
}

void TFrmNotaFiscal::BtnInutilizarClick()
{
    // Voiding uses the delete permission, the same one cancelling uses.
    if (!PodeExcluir()) {
        ExibirMensagem(QStringLiteral("Você não tem permissão para inutilizar numeração."), QStringLiteral("AVISO"));
        return;
    }
    if (SemAmbiente())
        return;
    QString justificativa;
    // The values are copied inside the block because the getters read the dialog's widgets, which
    // are destroyed when the block ends.
    int ano = 0, serie = 0, inicial = 0, final = 0;
    {
        TFrmNFeInutilizar dialogo(conexao(), empresaAtiva(), this);
        if (dialogo.exec() != QDialog::Accepted)
            return;
        justificativa = dialogo.GetJustificativa();
        ano = dialogo.GetAno();
        serie = dialogo.GetSerie();
        inicial = dialogo.GetNumeroInicial();
        final = dialogo.GetNumeroFinal();
    }
    // The same range text is used in the confirmation, the wait box and the success message.
    const QString faixa = TEventosNotaFiscal::Seis(inicial) + QStringLiteral(" a ") + TEventosNotaFiscal::Seis(final);
    if (!TSistemaMensagens::Confirmar(QStringLiteral("INUTILIZAR NUMERAÇÃO DE NFe\r\n\r\nTem certeza que deseja inutilizar?\r\n\r\nAno: ") +
                                          QString::number(ano) + QStringLiteral("\r\nSérie: ") + QString::number(serie) +
                                          QStringLiteral("\r\nNumeração: ") + faixa + QStringLiteral("\r\n\r\nJustificativa: ") +
                                          justificativa + QStringLiteral("\r\n\r\n⚠️ Esta ação NÃO pode ser desfeita!"),
                                      QStringLiteral("Confirmação")))
        return;
    try {
        TConversaSefaz::TInutilizacao feita;
        {
            Espera espera(QStringLiteral("Inutilizar NF-e de ") + faixa, QStringLiteral("Aguarde... Enviando inutilização para SEFAZ."));
            TEventosNotaFiscal eventos(dmNFe->FisNFe1(), conexao());
            feita = eventos.InutilizarFaixa(SessaoEmpresa->DadosEmpresa().EMPRESA, SessaoEmpresa->DadosEmpresa().CNPJ,
                                            justificativa, ano, serie, inicial, final);
        }
        // A non-empty Aviso is a refusal that was not thrown: it is shown, the list reloads, and
        // the success text is skipped.
        if (!feita.Aviso.isEmpty()) {
            TSistemaMensagens::Avisar(feita.Aviso);
            AplicarFiltro();
            return;
        }
        TSistemaMensagens::Avisar(QStringLiteral("INUTILIZAÇÃO REALIZADA COM SUCESSO!\r\n\r\nProtocolo: ") + feita.Protocolo +
                                  QStringLiteral("\r\n\r\nAno: ") + QString::number(ano) + QStringLiteral("\r\nSérie: ") +
                                  QString::number(serie) + QStringLiteral("\r\nNumeração: ") + faixa);
    } catch (const std::exception& e) {
        const QString texto = TClassificacaoErro::Mensagem(e);
        FailureLog::reportCurrent(QStringLiteral("TFrmNotaFiscal.BtnInutilizarClick"));
        // Messages that already start with the heading are kept as they are; others get it
        // prepended, so it appears once.
        TSistemaMensagens::Erro(texto.startsWith(QStringLiteral("ERRO AO INUTILIZAR")) ? texto
                                                                                     : QStringLiteral("ERRO AO INUTILIZAR\r\n\r\n") + texto);
    }
}

void TFrmNotaFiscal::BtnImprimirClick()
{
    if (!PodeImprimir()) {
        ExibirMensagem(QStringLiteral("Você não tem permissão para imprimir NF-e."), QStringLiteral("AVISO"));
        return;
    }
    // SemDocumento is the value kept if DocumentoFiscal fails before it sets the state.
    TDocumentoFiscal::TEstado estado = TDocumentoFiscal::TEstado::SemDocumento;
    // DocumentoFiscal fills estado, and ValidarArquivoXML sets inNotaFiscal and checks that the
    // file exists.
    if (CodigoSelecionado() == 0 || !DocumentoFiscal(&estado) || !ValidarArquivoXML())
        return;
    // Declared outside the try so the error text can name its number, as far as it was read.
    TDocumentoNFe d;
    try {
        d = TEventosNotaFiscal::LerDocumento(conexao(), CodigoSelecionado());
        if (d.NFE_CHAVEACESSO.trimmed().isEmpty()) {
            TSistemaMensagens::Erro(QStringLiteral("Chave de acesso da NFe não informada!"));
            return;
        }
        TFisNFe& nfe = dmNFe->FisNFe1();
        // The engine's DANFE and note collection are reset before loading, so the note at index 0
        // below comes from this file.
        nfe.setDANFE(nullptr);
        nfe.NotasFiscais().Clear();
        dmNFe->ConfigurarDANFEParaImpressao();
        const QString arquivo = d.NFE_ARQUIVO.trimmed();
        // The path is checked again because it is read anew from d, after ValidarArquivoXML's own
        // read.
        if (!QFileInfo::exists(arquivo))
            throw PlatformError(QStringLiteral("Arquivo XML não encontrado: ") + arquivo);
        (void)nfe.NotasFiscais().LoadFromFile(arquivo);
        if (nfe.NotasFiscais().Count() == 0)
            throw PlatformError(QStringLiteral("Erro ao carregar o arquivo XML da NFe!"));
        // The stored protocol and receipt, when not blank, are put on the loaded note and on the
        // web services before printing.
        if (!d.NFE_PROTOCOLOUSO.trimmed().isEmpty())
            nfe.NotasFiscais()[0].NFe().procNFe.nProt = d.NFE_PROTOCOLOUSO.trimmed();
        if (!d.NFE_RECIBO.trimmed().isEmpty())
            nfe.WebServices().Recibo().Recibo = d.NFE_RECIBO.trimmed();
        // The document's state decides the layout, whichever tab F7 was pressed on.
        if (estado == TDocumentoFiscal::TEstado::Cancelado)
            nfe.NotasFiscais().ImprimirCancelado();
        else
            nfe.NotasFiscais().Imprimir();
    } catch (const std::exception& e) {
        FailureLog::reportCurrent(QStringLiteral("TFrmNotaFiscal.BtnImprimirClick"));
        TSistemaMensagens::Erro(QStringLiteral("Erro ao gerar PDF do DANFE\r\nDetalhes: ") + TClassificacaoErro::Mensagem(e) +
                                QStringLiteral("\r\nClasse: ") + TClassificacaoErro::NomeClasse(e) + QStringLiteral("\r\n\r\nNFe: ") +
                                QString::number(d.NUMERO_NOTAFISCAL));
    }
}

void TFrmNotaFiscal::BtnEmailClick()
{
    if (!PodeImprimir()) {
        ExibirMensagem(QStringLiteral("Você não tem permissão para enviar NF-e por e-mail."), QStringLiteral("AVISO"));
        return;
    }
    if (CodigoSelecionado() == 0)
        return;
    try {
        // Unlike F7, no state is needed here, so DocumentoFiscal gets no out-parameter.
        if (!DocumentoFiscal())
            return;
        // Certificates are set before the file check; any failure lands in the catch.
        dmNFe->SetCertificados();
        if (!ValidarArquivoXML())
            return;
        // What F7 prints: its printer, and a cancelled document's layout and event.
        TFisNFe& nfe = dmNFe->FisNFe1();
        nfe.setDANFE(nullptr);
        dmNFe->ConfigurarDANFEParaImpressao();
        // When the configured DANFE is a TFisNFeDANFeRelatorio, the e-mail goes through
        // EmailDocumentoFiscal; any other DANFE, or none, falls back to EnviarEmailNF.
        if (auto* danfe = dynamic_cast<TFisNFeDANFeRelatorio*>(nfe.DANFE()))
            EmailDocumentoFiscal::Enviar(conexao(), CodigoSelecionado(), nfe, *danfe, QStringLiteral("Email | F9"));
        else
            TUtilitarios::EnviarEmailNF(CodigoSelecionado(), nfe, true);
    } catch (const std::exception& e) {
        Erro(QStringLiteral("BtnEmailClick"), e);
    }
}

void TFrmNotaFiscal::BtnConcluirClick()
{
    const int codigo = SelecionadaParaAlterar(QStringLiteral("Você não tem permissão para concluir NF-e."));
    // Both data modules are required; without either the method returns silently.
    if (codigo == 0 || !dmConexao || !dmNFe)
        return;
    // The result of Concluir is discarded, and the list reloads either way.
    TTransmissaoNFe conclusao(*dmConexao, *dmNFe, codigo);
    (void)conclusao.Concluir();
    AplicarFiltro();
}

void TFrmNotaFiscal::BtnLancarCaixaClick()
{
    const int codigo = SelecionadaParaAlterar(QStringLiteral("Você não tem permissão para lançar no caixa."));
    if (codigo == 0)
        return;
    // Uses the alter permission and the active company; the list reloads after success or failure.
    try {
        (void)TVendasAguardandoCaixa(*dmConexao).LancarPeloEscritorio(empresaAtiva(), codigo,
                                                                       QStringLiteral("Lançar no Caixa"));
    } catch (const std::exception& e) {
        Erro(QStringLiteral("BtnLancarCaixaClick"), e);
    }
    AplicarFiltro();
}

void TFrmNotaFiscal::BtnSairClick()
{
    actSairExecute();
}

void TFrmNotaFiscal::keyPressEvent(QKeyEvent* AEvento)
{
    // A key clicks its button while the button's panel is enabled: a row key only while the
    // selected row is one it accepts (AtualizarBotoes); the action reads the row again as stored
    // now and refuses, with its reason, one that changed since the list was read.
    struct Tecla
    {
        int key;
        QWidget* painel;
        void (TFrmNotaFiscal::*acao)();
    };
    const Tecla teclas[] = {{Qt::Key_F2, pnNovo, &TFrmNotaFiscal::BtnNovoClick},
                            {Qt::Key_F3, pnAlterar, &TFrmNotaFiscal::BtnAlterarClick},
                            {Qt::Key_F4, pnCancelar, &TFrmNotaFiscal::BtnCancelarClick},
                            {Qt::Key_F5, pnInutilizar, &TFrmNotaFiscal::BtnInutilizarClick},
                            {Qt::Key_F7, pnImprimir, &TFrmNotaFiscal::BtnImprimirClick},
                            {Qt::Key_F8, pnCCe, &TFrmNotaFiscal::BtnCCeClick},
                            {Qt::Key_F9, pnEmail, &TFrmNotaFiscal::BtnEmailClick},
                            {Qt::Key_F6, pnConcluir, &TFrmNotaFiscal::BtnConcluirClick},
                            {Qt::Key_F10, pnLancarCaixa, &TFrmNotaFiscal::BtnLancarCaixaClick}};
    // Only bare keys are handled here, e.g. Shift+F4 falls through to TfrmUniversal.
    if (AEvento->modifiers() == Qt::NoModifier) {
        for (const Tecla& t : teclas) {
            if (AEvento->key() == t.key) {
                if (t.painel->isEnabled())
                    (this->*t.acao)();
                // The key is accepted even when its panel is disabled, so it never reaches the
                // base class.
                AEvento->accept();
                return;
            }
        }
        // Esc is swallowed while pnSair is disabled; otherwise it goes to TfrmUniversal.
        if (AEvento->key() == Qt::Key_Escape && !pnSair->isEnabled()) {
            AEvento->accept();
            return;
        }
    }
    TfrmUniversal::keyPressEvent(AEvento);
}

bool TFrmNotaFiscal::eventFilter(QObject* AObjeto, QEvent* AEvento)
{
    if (AObjeto == edtLoc && AEvento->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(AEvento);
        if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) {
            // With no current row the start is -1, so Down selects row 0, and Up is clamped to row
            // 0 as well.
            const int atual = DBGrid2->currentIndex().isValid() ? DBGrid2->currentIndex().row() : -1;
            const int nova = qBound(0, atual + (k->key() == Qt::Key_Down ? 1 : -1), FDocumentos->rowCount() - 1);
            if (FDocumentos->rowCount() > 0 && nova != atual)
                DBGrid2->setCurrentIndex(FDocumentos->index(nova, 0));
            // Up and Down are consumed even when the row does not change, e.g. Down on the last
            // row.
            return true;
        }
    }
    return TfrmUniversal::eventFilter(AObjeto, AEvento);
}
