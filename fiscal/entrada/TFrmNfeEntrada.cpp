/*
 * A window for purchase invoices received as XML. Its first page lists the company's entries of a
 * period and runs the national distribution queries (by last NSU or by key). Its second page edits
 * one purchase: the header, the items with their product links and prices, and then the payables
 * for instalments and freight. CarregarCompra sets FCompra and FFornecedor, opens the COMPRAS row
 * in the FEntrada buffer and reloads the items; the purchase handlers act on FCompra and do
 * nothing while it is 0 or less. Links, prices and payables are written at once through FItens,
 * which FormCreate creates, so FormCreate must run before any handler. FCarregando is raised while
 * the models are filled, so that the itemChanged handlers do not write loaded values back.
 */
#include "fiscal/entrada/TFrmNfeEntrada.h"

#include <exception>

#include <QDateEdit>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "catalogue/pesquisa/TEditCodigoPesquisa.h"
#include "catalogue/pesquisa/TFrmPesquisa.h"
#include "catalogue/pesquisa/TFrmPesquisaProduto.h"
#include "catalogue/produtos/TFrmCadProdutos.h"
#include "core/TClassificacaoErro.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSessaoUsuario.h"
#include "core/TSistemaMensagens.h"
#include "core/TUtilitarios.h"
#include "core/TdmConexao.h"
#include "core/compras/TTotalNotaCompras.h"
#include "finance/pagar/TFrmIncluirCtaPagar.h"
#include "fiscal/TdmNFe.h"
#include "fiscal/entrada/TDistribuicaoEntradaNFe.h"
#include "fiscal/entrada/TImportacaoNFeEntrada.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/servicos/TWebServices.h"
#include "nfe/transmission/servicos/distribuicao/TDistribuicaoDFe.h"
#include "platform/db/EditBuffer.h"
#include "platform/db/Query.h"
#include "platform/money/Clock.h"
#include "platform/money/Errors.h"
#include "platform/ui/DesenharCelulaGrid.h"
#include "platform/ui/MessagePresenter.h"
#include "platform/ui/TFrmStatus.h"

namespace {

// A column of a grid: the query field it shows and its header title. A column's position in its
// list is its grid column index, and the handlers look fields up by that index.
struct TColuna
{
    const char* campo;
    const char* titulo;
};

// The order is relied on: SpeedButton6Click reads the purchase code from column 1 (CODIGO), and
// the constructor widens columns 5 and 6 (supplier and access key).
const QList<TColuna> kColunasLista{{"BAIXADO", "Baixado"},          {"CODIGO", "Código"},
                                   {"DATA", "Data Lanç."},          {"NOTAFISCAL", "Nº NFe"},
                                   {"DATA_ENTRADA", "Data Nota"},   {"FORNECEDOR_NOME", "Fornecedor"},
                                   {"CHAVE_NFE", "Chave de Acesso"}, {"VLR_TOTAL", "Vl. Compra"},
                                   {"CANCELADA", "Cancelada pelo Fornecedor"}};

// Column 0 (ASSOCIAR_AUTO) does two jobs: ItemVinculado reads its "SIM", and its item carries the
// entrada item's ID in Qt::UserRole. ItemEditado maps an edited column index back to its field
// through this list.
const QList<TColuna> kColunasItens{
    {"ASSOCIAR_AUTO", "Aut."},       {"PRODUTO", "Produto"},        {"DESCRICAO", "Descrição"},
    {"UND", "Und"},                  {"QUANTIDADE", "Qtde"},        {"QTDE_FRACIONADO", "Frac. Qtde"},
    {"VLR_FRACIONADO", "Valor Frac."}, {"VL_UNITARIO", "Val. Unit."}, {"DESCONTO_VLR", "Val. Desc."},
    {"ICMS_BASECALCULO", "Base ICMS"}, {"ICMS", "ICMS %"},          {"ICMS_VALOR", "ICMS/Valor"},
    {"IPI_BASECALCULO", "Base IPI"}, {"IPI", "IPI %"},              {"IPI_VALOR", "IPI/Valor"},
    {"VL_TOTAL", "Val. Total"},      {"MG_LUCRO", "Lucro %"},       {"PRC_VENDA", "Pre. Venda"}};

// The names here are the columns the payables handler passes to GravarParcela when a cell is
// edited, and column 0 holds the payable's CODIGO in Qt::UserRole.
const QList<TColuna> kColunasFaturas{{"DOCUMENTO", "Documento/Parcela"}, {"VENCIMENTO", "Vencimento"}, {"VALOR", "Valor"}};
const QList<TColuna> kColunasFrete{{"DOCUMENTO", "Nota Fiscal"}, {"VENCIMENTO", "Vencimento"}, {"VALOR", "Valor"}};

// Only these three item columns stay editable. CarregarItens clears the editable flag of every
// other cell, and ItemEditado ignores changes in any other column.
bool editavel(const QString& campo)
{
    return campo == u"QTDE_FRACIONADO" || campo == u"MG_LUCRO" || campo == u"PRC_VENDA";
}

// Builds a table with single-row selection over a model that starts with only its header labels,
// taken from the titles in list order. The rows are appended later by the loaders.
QTableView* grade(QWidget* APai, const char* ANome, QStandardItemModel* AModelo, const QList<TColuna>& AColunas)
{
    auto* g = new QTableView(APai);
    g->setObjectName(QString::fromLatin1(ANome));
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    QStringList titulos;
    for (const TColuna& c : AColunas)
        titulos.append(QString::fromUtf8(c.titulo));
    AModelo->setHorizontalHeaderLabels(titulos);
    g->setModel(AModelo);
    DesenharCelulaGrid(g);
    return g;
}

// Gives a null field as empty text, prints a numeric field through Currency with four decimals,
// and shows any other field as its string.
QString texto(const Field& f)
{
    if (f.isNull())
        return {};
    if (f.type() == FieldType::Numeric)
        return f.asCurrency().toText(4, false);
    return f.asString();
}

// Blank or all-space text gives nullopt, so clearing a price cell sends "no value". Any other text
// is trimmed and parsed by Currency::tryFromText, and its result is returned as it stands.
std::optional<Currency> numero(const QString& t)
{
    if (t.trimmed().isEmpty())
        return std::nullopt;
    return Currency::tryFromText(t.trimmed());
}

// The default product search. It is seeded with the item's search text and set to idx 1 (barcode).
// On acceptance, the chosen product's code, reference, margin, price and fraction quantity are
// read from the search's current row. It uses company 0 when no company session exists.
std::optional<TProdutoVinculo> pesquisarPadrao(QWidget* APai, const QString& ATexto)
{
    // The purchases listed are the active company's: so are the products offered.
    TFrmPesquisaProduto pesquisa(ConexaoDoPrograma(), SessaoEmpresa ? SessaoEmpresa->DadosEmpresa().EMPRESA : 0, APai);
    // Without a confirmed dialog the caller gets nullopt and links nothing.
    pesquisa.idx = 1; // barcode
    pesquisa.edtLoc->setText(ATexto);
    if (pesquisa.exec() != QDialog::Accepted)
        return std::nullopt;
    TProdutoVinculo p;
    p.CODIGO = pesquisa.QryProduto->field(QStringLiteral("CODIGO")).asInteger();
    p.REFERENCIA = pesquisa.QryProduto->field(QStringLiteral("REFERENCIA")).asString();
    p.MG_LUCRO = pesquisa.QryProduto->field(QStringLiteral("MG_LUCRO")).asCurrency();
    p.PRC_VENDA = pesquisa.QryProduto->field(QStringLiteral("PRC_VENDA")).asCurrency();
    p.QTD_FRACAO = pesquisa.QryProduto->field(QStringLiteral("QTD_FRACAO")).asCurrency();
    return p;
}

// The default product registration. The form is prefilled with the column/value pairs the item
// supplies, and the new product is returned with a default (empty) fraction quantity. Cancelling
// registration gives nullopt.
std::optional<TProdutoVinculo> cadastrarPadrao(const QList<QPair<QString, QVariant>>& ACampos)
{
    const auto r = TFrmCadProdutos::Importar([&ACampos](EditBuffer& b) {
        for (const auto& [coluna, valor] : ACampos)
            b.setValue(coluna, valor);
    });
    if (!r)
        return std::nullopt;
    return TProdutoVinculo{r->CODIGO, r->REFERENCIA, r->MG_LUCRO, r->PRC_VENDA, Currency()};
}

} // namespace

// The file dialog is a replaceable hook. An empty path (the dialog cancelled) makes BtnNovoClick
// stop before importing.
std::function<QString(QWidget*)> TFrmNfeEntrada::EscolherArquivoXml = [](QWidget* APai) {
    return QFileDialog::getOpenFileName(APai, QStringLiteral("Importa XML"), QString(),
                                        QStringLiteral("XML (*.xml);;Todos (*.*)"));
};
std::function<std::optional<TProdutoVinculo>(QWidget*, const QString&)> TFrmNfeEntrada::PesquisarProduto =
    pesquisarPadrao;
std::function<std::optional<TProdutoVinculo>(const QList<QPair<QString, QVariant>>&)>
    TFrmNfeEntrada::CadastrarProduto = cadastrarPadrao;
// Returns nullopt only when the dialog is cancelled, so an accepted empty text is still passed on
// to the distribution by key, which checks it.
std::function<std::optional<QString>(QWidget*, const QString&, const QString&)> TFrmNfeEntrada::PerguntarTexto =
    [](QWidget* APai, const QString& ATitulo, const QString& APergunta) -> std::optional<QString> {
    bool ok = false;
    const QString texto = QInputDialog::getText(APai, ATitulo, APergunta, QLineEdit::Normal, QString(), &ok);
    return ok ? std::optional<QString>(texto) : std::nullopt;
};
// Offers the company's purchases for search. It returns the chosen row's CODIGO, or nullopt when
// nothing was chosen.
std::function<std::optional<int>(QWidget*, int)> TFrmNfeEntrada::ProcurarCompra = [](QWidget* APai, int AEmpresa) {
    const std::optional<TLinhaPesquisa> linha =
        TFrmPesquisa::Executar(ConexaoDoPrograma(), TItensEntradaNFe::PesquisaCompra(AEmpresa), APai);
    return linha ? std::optional<int>(linha->Campo(QStringLiteral("CODIGO")).asInteger()) : std::nullopt;
};

// Opens the payable window for the purchase only when NovoDaCompra accepts it; AFrete selects a
// freight payable. The window is deleted afterwards either way.
std::function<void(QWidget*, int, bool)> TFrmNfeEntrada::IncluirParcelaCompra = [](QWidget* APai, int ACompra,
                                                                                     bool AFrete) {
    auto* janela = new TFrmIncluirCtaPagar(SessaoEmpresa ? SessaoEmpresa->DadosEmpresa().EMPRESA : 0, APai);
    if (janela->NovoDaCompra(ACompra, AFrete))
        janela->exec();
    delete janela;
};

// Builds every widget and connection. Nothing is read from the database here; FormCreate sets the
// permissions and creates FItens.
TFrmNfeEntrada::TFrmNfeEntrada(QWidget* AOwner) : TfrmUniversal(AOwner)
{
    setObjectName(QStringLiteral("FrmNfeEntrada"));
    setWindowTitle(QStringLiteral("Compra - Nota de Entrada [XML]"));
    resize(1150, 640);
    auto* layout = new QVBoxLayout(this);
    // Creates a button, stores it in the member passed by reference and connects its click to the
    // handler. autoDefault is off so that focusing it does not make it the button Enter presses.
    auto botao = [this](QPushButton*& ACampo, const char* ANome, const QString& ATexto, auto AAcao) {
        ACampo = new QPushButton(ATexto, this);
        ACampo->setObjectName(QString::fromLatin1(ANome));
        ACampo->setAutoDefault(false);
        connect(ACampo, &QPushButton::clicked, this, AAcao);
        return ACampo;
    };

    auto* topo = new QHBoxLayout();
    topo->addWidget(botao(BtnConsultarCompra, "BtnConsultarCompra", QStringLiteral("Consulta\nENTRADAS"),
                          &TFrmNfeEntrada::BtnConsultarCompraClick));
    topo->addWidget(botao(BtnLancaCompra, "BtnLancaCompra", QStringLiteral("Lançar\nENTRADAS"),
                          &TFrmNfeEntrada::BtnLancaCompraClick));
    topo->addStretch(1);
    // Esc is the base window's way out, as in the NF-e list.
    topo->addWidget(botao(BtnSair, "BtnSair", QStringLiteral("Sair | Esc."), &TFrmNfeEntrada::actSairExecute));
    layout->addLayout(topo);

    // A stack of two pages: TabConsulta (the list) and TabCadastro (the purchase). The top buttons
    // switch between them.
    PaginaPrincipal = new QStackedWidget(this);
    PaginaPrincipal->setObjectName(QStringLiteral("PaginaPrincipal"));
    layout->addWidget(PaginaPrincipal, 1);

    TabConsulta = new QWidget(PaginaPrincipal);
    TabConsulta->setObjectName(QStringLiteral("TabConsulta"));
    auto* consulta = new QVBoxLayout(TabConsulta);
    auto* filtro = new QHBoxLayout();
    filtro->addWidget(new QLabel(QStringLiteral("Período:"), TabConsulta));
    edDataInicio = new QDateEdit(TabConsulta);
    edDataInicio->setObjectName(QStringLiteral("edDataInicio"));
    edDataInicio->setCalendarPopup(true);
    edDataInicio->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edDataFim = new QDateEdit(TabConsulta);
    edDataFim->setObjectName(QStringLiteral("edDataFim"));
    edDataFim->setCalendarPopup(true);
    edDataFim->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    filtro->addWidget(edDataInicio);
    filtro->addWidget(new QLabel(QStringLiteral("a"), TabConsulta));
    filtro->addWidget(edDataFim);
    filtro->addWidget(botao(btnFiltrar, "btnFiltrar", QStringLiteral("Filtrar"), &TFrmNfeEntrada::btnFiltrarClick));
    filtro->addWidget(botao(SpeedButton6, "SpeedButton6", QStringLiteral("Visualizar"), &TFrmNfeEntrada::SpeedButton6Click));
    filtro->addStretch(1);
    consulta->addLayout(filtro);
    FLista = new QStandardItemModel(this);
    JvDBGrid1 = grade(TabConsulta, "JvDBGrid1", FLista, kColunasLista);
    JvDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    JvDBGrid1->setColumnWidth(5, 280);
    JvDBGrid1->setColumnWidth(6, 340);
    consulta->addWidget(JvDBGrid1, 1);
    auto* distribuicao = new QHBoxLayout();
    distribuicao->addWidget(botao(btnDistrDFePorUltNSU, "btnDistrDFePorUltNSU", QStringLiteral("Consulta último NSU"),
                                  &TFrmNfeEntrada::btnDistrDFePorUltNSUClick));
    distribuicao->addWidget(botao(btnDistrDFePorChave, "btnDistrDFePorChave", QStringLiteral("Baixar Nota pela Chave"),
                                  &TFrmNfeEntrada::btnDistrDFePorChaveClick));
    distribuicao->addWidget(botao(btnAtlUltNSU, "btnAtlUltNSU", QStringLiteral("Atualizar Último NSU"),
                                  &TFrmNfeEntrada::btnAtlUltNSUClick));
    distribuicao->addStretch(1);
    consulta->addLayout(distribuicao);
    // Two read-only panes. MemoDados receives the raw reply of the last distribution query, and
    // memoLog receives the distribution's log lines. FormCreate hides both from
    // non-administrators.
    pgRespostas = new QTabWidget(TabConsulta);
    pgRespostas->setObjectName(QStringLiteral("pgRespostas"));
    MemoDados = new QPlainTextEdit(pgRespostas);
    MemoDados->setObjectName(QStringLiteral("MemoDados"));
    memoLog = new QPlainTextEdit(pgRespostas);
    memoLog->setObjectName(QStringLiteral("memoLog"));
    for (QPlainTextEdit* m : {MemoDados, memoLog})
        m->setReadOnly(true);
    pgRespostas->addTab(MemoDados, QStringLiteral("Dados"));
    pgRespostas->addTab(memoLog, QStringLiteral("Log"));
    pgRespostas->setMaximumHeight(180);
    consulta->addWidget(pgRespostas);
    PaginaPrincipal->addWidget(TabConsulta);

    TabCadastro = new QWidget(PaginaPrincipal);
    TabCadastro->setObjectName(QStringLiteral("TabCadastro"));
    auto* paginas = new QVBoxLayout(TabCadastro);
    paginas->setContentsMargins(0, 0, 0, 0);
    // A second stack inside the purchase page: TabGravarEntrada (header and items) and
    // TabFaturaEntrada (payables). "Gravar" moves to the payables, and FecharCompra and
    // CarregarCompra move back.
    PaginaEntrada = new QStackedWidget(TabCadastro);
    PaginaEntrada->setObjectName(QStringLiteral("PaginaEntrada"));
    paginas->addWidget(PaginaEntrada);
    TabGravarEntrada = new QWidget(PaginaEntrada);
    TabGravarEntrada->setObjectName(QStringLiteral("TabGravarEntrada"));
    PaginaEntrada->addWidget(TabGravarEntrada);
    auto* cadastro = new QVBoxLayout(TabGravarEntrada);
    auto* cabecalho = new QGroupBox(QStringLiteral("Nota Fiscal de Entrada"), TabCadastro);
    cabecalho->setObjectName(QStringLiteral("gbCabecalho"));
    auto* campos = new QGridLayout(cabecalho);
    // Header fields that are only displayed; ClickFocus means they take focus by a click but not
    // by Tab.
    auto leitura = [cabecalho](QLineEdit*& ACampo, const char* ANome) {
        ACampo = new QLineEdit(cabecalho);
        ACampo->setObjectName(QString::fromLatin1(ANome));
        ACampo->setReadOnly(true);
        ACampo->setFocusPolicy(Qt::ClickFocus);
        return ACampo;
    };
    // A search edit bound to a column of the purchase (the supplier's is only shown).
    auto codigo = [this, cabecalho](TEditCodigoPesquisa*& ACampo, const char* ANome, const char* ASql,
                                    const char* ANomeCampo, const char* AColuna, const TConfigPesquisa& APesquisa) {
        ACampo = new TEditCodigoPesquisa(ConexaoDoPrograma(), cabecalho);
        ACampo->setObjectName(QString::fromLatin1(ANome));
        ACampo->DefinirBusca(QString::fromLatin1(ASql), QString::fromLatin1(ANomeCampo));
        ACampo->DefinirPesquisa(APesquisa);
        if (AColuna) {
            ACampo->Ligar(FEntrada, QString::fromLatin1(AColuna));
            TEditCodigoPesquisa* edit = ACampo;
            connect(edit, &TEditCodigoPesquisa::Pesquisado, this, [this, edit] { CabecalhoPesquisado(edit); });
        } else {
            ACampo->CaixaCodigo()->setReadOnly(true);
            ACampo->BotaoPesquisa()->setEnabled(false);
        }
        return ACampo;
    };
    // Must be created before the first codigo(...) call below, since Ligar binds the edits to this
    // buffer. It holds the purchase's COMPRAS row, keyed by CODIGO, through the IDCOMPRA parameter
    // of QryEntrada.
    FEntrada = new EditBuffer(ConexaoDoPrograma(), this);
    FEntrada->setSql(QString::fromLatin1(TItensEntradaNFe::QryEntrada));
    FEntrada->setTable(QStringLiteral("COMPRAS"), QStringLiteral("CODIGO"));
    cadastro->addWidget(cabecalho);
    campos->addWidget(new QLabel(QStringLiteral("Nota Fiscal:"), cabecalho), 0, 0);
    campos->addWidget(leitura(edNotaFiscal, "edNotaFiscal"), 0, 1);
    campos->addWidget(new QLabel(QStringLiteral("Série"), cabecalho), 0, 2);
    campos->addWidget(leitura(edSerie, "edSerie"), 0, 3);
    campos->addWidget(new QLabel(QStringLiteral("Modelo"), cabecalho), 0, 4);
    campos->addWidget(leitura(edModelo, "edModelo"), 0, 5);
    campos->addWidget(new QLabel(QStringLiteral("Data NF:"), cabecalho), 0, 6);
    campos->addWidget(leitura(edDataNF, "edDataNF"), 0, 7);
    campos->addWidget(new QLabel(QStringLiteral("Data Entrada"), cabecalho), 0, 8);
    campos->addWidget(leitura(edDataEntrada, "edDataEntrada"), 0, 9);
    campos->addWidget(new QLabel(QStringLiteral("Fornecedor:"), cabecalho), 1, 0);
    campos->addWidget(codigo(edFornecedor, "edFornecedor", TItensEntradaNFe::SqlFornecedor, "NOME", nullptr,
                                 TConfigPesquisa()), 1, 1, 1, 5);
    campos->addWidget(new QLabel(QStringLiteral("CFOP"), cabecalho), 1, 6);
    campos->addWidget(codigo(edCFOP, "edCFOP", TItensEntradaNFe::SqlCFOP, "DESCRICAO", "CFOP",
                                 TItensEntradaNFe::PesquisaCFOP()), 1, 7, 1, 3);
    campos->addWidget(new QLabel(QStringLiteral("Plano de Contas"), cabecalho), 2, 0);
    campos->addWidget(codigo(edPlanoContas, "edPlanoContas", TItensEntradaNFe::SqlPlanoContas, "NOME",
                             "ID_PLANO_CONTAS", TItensEntradaNFe::PesquisaPlanoContas()),
                      2, 1, 1, 5);
    campos->addWidget(new QLabel(QStringLiteral("Transportadora:"), cabecalho), 2, 6);
    campos->addWidget(codigo(edTransportadora, "edTransportadora", TItensEntradaNFe::SqlTransportadora, "NOME",
                             "TRANSPORTADORA", TItensEntradaNFe::PesquisaTransportadora()),
                      2, 7, 1, 3);
    auto* itens = new QHBoxLayout();
    auto* lado = new QVBoxLayout();
    lado->addWidget(new QLabel(QStringLiteral("[Produtos]"), TabCadastro));
    lado->addWidget(botao(btnLoc, "btnLoc", QStringLiteral("Pesquisar"), &TFrmNfeEntrada::btnLocClick));
    lado->addWidget(botao(btnCadastrar, "btnCadastrar", QStringLiteral("Cadastrar"), &TFrmNfeEntrada::btnCadastrarClick));
    lado->addWidget(botao(btnDesvincularTodos, "btnDesvincularTodos", QStringLiteral("Desv.Todos"),
                          &TFrmNfeEntrada::btnDesvincularTodosClick));
    lado->addWidget(botao(btnDesvincular, "btnDesvincular", QStringLiteral("Desvincular"),
                          &TFrmNfeEntrada::btnDesvincularClick));
    lado->addStretch(1);
    itens->addLayout(lado);
    // The items grid. An edit in one of the three editable columns is handled by ItemEditado
    // through the itemChanged connection at the end of the constructor.
    FItensModelo = new QStandardItemModel(this);
    GridProduto = grade(TabCadastro, "GridProduto", FItensModelo, kColunasItens);
    GridProduto->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                 | QAbstractItemView::AnyKeyPressed);
    GridProduto->setColumnWidth(2, 260);
    itens->addWidget(GridProduto, 1);
    cadastro->addLayout(itens, 1);
    auto* baixo = new QHBoxLayout();
    baixo->addWidget(botao(BtnNovo, "BtnNovo", QStringLiteral("Importa XML"), &TFrmNfeEntrada::BtnNovoClick));
    baixo->addWidget(botao(SpeedButton2, "SpeedButton2", QStringLiteral("Procurar"), &TFrmNfeEntrada::SpeedButton2Click));
    baixo->addStretch(1);
    baixo->addWidget(botao(btnManterParcelas, "btnManterParcelas", QString::fromUtf8(TBaixaEntradaNFe::TeclaManterParcelas),
                           &TFrmNfeEntrada::btnManterParcelasClick));
    baixo->addWidget(botao(SpeedButton3, "SpeedButton3", QStringLiteral("Excluir"), &TFrmNfeEntrada::SpeedButton3Click));
    baixo->addWidget(botao(SpeedButton4, "SpeedButton4", QStringLiteral("Estornar"), &TFrmNfeEntrada::SpeedButton4Click));
    baixo->addWidget(botao(SpeedButton5, "SpeedButton5", QStringLiteral("Gravar"), &TFrmNfeEntrada::SpeedButton5Click));
    cadastro->addLayout(baixo);

    TabFaturaEntrada = new QWidget(PaginaEntrada);
    TabFaturaEntrada->setObjectName(QStringLiteral("TabFaturaEntrada"));
    PaginaEntrada->addWidget(TabFaturaEntrada);
    auto* fatura = new QVBoxLayout(TabFaturaEntrada);
    auto* tituloFatura = new QLabel(QStringLiteral("Contas a Pagar"), TabFaturaEntrada);
    QFont fonte = tituloFatura->font();
    fonte.setBold(true);
    fonte.setPointSize(fonte.pointSize() + 3);
    tituloFatura->setFont(fonte);
    fatura->addWidget(tituloFatura);
    auto* grades = new QHBoxLayout();
    // Builds one payables box (invoices or freight) inside the payables page, creates its model
    // and returns its grid.
    auto quadro = [this, grades](const QString& ATitulo, const char* ANome, QStandardItemModel*& AModelo,
                                 const QList<TColuna>& AColunas) {
        auto* caixa = new QGroupBox(ATitulo, TabFaturaEntrada);
        auto* l = new QVBoxLayout(caixa);
        AModelo = new QStandardItemModel(this);
        QTableView* g = grade(caixa, ANome, AModelo, AColunas);
        g->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                           | QAbstractItemView::AnyKeyPressed);
        // A payable edited in place is written at once (or put back with the reason).
        QStandardItemModel* modelo = AModelo;
        // A change made while CarregParcelas fills the model is skipped; FCarregando is raised
        // there. Otherwise the payable's code from column 0, the field of the edited column and
        // the new text go to GravarParcela. A non-empty result is an error text, and the reload
        // then puts back the stored values in place of the rejected one.
        connect(modelo, &QStandardItemModel::itemChanged, this, [this, modelo, AColunas](QStandardItem* AItem) {
            if (FCarregando)
                return;
            const QString erro = FItens->GravarParcela(modelo->item(AItem->row(), 0)->data(Qt::UserRole).toInt(),
                                                       QString::fromLatin1(AColunas.at(AItem->column()).campo),
                                                       AItem->text());
            if (!erro.isEmpty()) {
                ExibirMensagem(erro, QStringLiteral("ERRO"));
                CarregarParcelas();
            }
        });
        l->addWidget(g);
        grades->addWidget(caixa, 1);
        return g;
    };
    GridFaturas = quadro(QStringLiteral("Faturas a Pagar"), "GridFaturas", FFaturas, kColunasFaturas);
    GridFrete = quadro(QStringLiteral("Frete a Pagar"), "GridFrete", FFrete, kColunasFrete);
    fatura->addLayout(grades, 1);
    auto* confirmar = new QHBoxLayout();
    // What the invoice left to enter by hand (no instalments, a freight whose carrier is not
    // registered) is entered here, tied to the purchase.
    confirmar->addWidget(botao(btnIncluirParcela, "btnIncluirParcela", QStringLiteral("Incluir Parcela"),
                               &TFrmNfeEntrada::btnIncluirParcelaClick));
    confirmar->addWidget(botao(btnIncluirFrete, "btnIncluirFrete", QStringLiteral("Incluir Frete"),
                               &TFrmNfeEntrada::btnIncluirFreteClick));
    // A freight payable an older import doubled beside instalments that carry it is deleted here.
    confirmar->addWidget(botao(btnExcluirFreteDobrado, "btnExcluirFreteDobrado",
                               QString::fromUtf8(TTotalNotaCompras::TeclaExcluirFreteDobrado),
                               &TFrmNfeEntrada::btnExcluirFreteDobradoClick));
    confirmar->addStretch(1);
    confirmar->addWidget(botao(SpeedButton8, "SpeedButton8", QStringLiteral("Confirmar Comprar"),
                               &TFrmNfeEntrada::SpeedButton8Click));
    fatura->addLayout(confirmar);
    PaginaPrincipal->addWidget(TabCadastro);

    // Leaving an edited cell of the three editable columns recomputes the prices and writes them.
    connect(FItensModelo, &QStandardItemModel::itemChanged, this, [this](QStandardItem* AItem) {
        if (!FCarregando)
            ItemEditado(AItem->row(), AItem->column());
    });
}

TFrmNfeEntrada::~TFrmNfeEntrada() = default;

// FItens is created here, after the base window's setup; the item, price and payable handlers
// depend on it. The period starts on the first day of the current month and ends today, so the
// 15th of a month gives the 1st to the 15th.
void TFrmNfeEntrada::FormCreate()
{
    TfrmUniversal::FormCreate();
    Inicializar(TTipoFormulario::tfCadastro, objectName());
    FItens = std::make_unique<TItensEntradaNFe>(ConexaoDoPrograma());
    const QDate hoje = Clock::today();
    edDataInicio->setDate(QDate(hoje.year(), hoje.month(), 1));
    edDataFim->setDate(hoje);
    PaginaPrincipal->setCurrentWidget(TabCadastro);
    // Import and linking need PodeMexer; saving, confirming, reversing and the freight clean-up
    // need PodeAlterar; deletion needs PodeExcluir. The distribution queries need PodeIncluir.
    const bool pode = PodeMexer();
    for (QPushButton* b : {BtnNovo, btnLoc, btnCadastrar, btnDesvincular, btnDesvincularTodos})
        b->setEnabled(pode);
    for (QPushButton* b : {SpeedButton4, SpeedButton5, SpeedButton8, btnExcluirFreteDobrado})
        b->setEnabled(PodeAlterar());
    // Only a purchase its supplier cancelled has payables to keep.
    btnManterParcelas->setEnabled(false);
    SpeedButton3->setEnabled(PodeExcluir());
    // Without alteration rights the payables can be viewed but not edited in place.
    if (!PodeAlterar())
        for (QTableView* g : {GridFaturas, GridFrete})
            g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (QPushButton* b : {btnDistrDFePorUltNSU, btnDistrDFePorChave})
        b->setEnabled(PodeIncluir());
    // The replies, the log and the NSU by hand are an administrator's.
    const bool administrador = (SessaoUsuario && SessaoUsuario->EhAdministrador());
    pgRespostas->setVisible(administrador);
    btnAtlUltNSU->setVisible(administrador);
}

void TFrmNfeEntrada::Informar(const QString& ATexto, const QString& ATitulo)
{
    MessagePresenter::current().showStandardBox(StandardBox::Information, ATitulo, ATexto, StandardButtons::Ok);
}

// The box's answer is taken as the result: yes gives true, which the callers need before any
// destructive step.
bool TFrmNfeEntrada::Confirmar(const QString& ATexto)
{
    return MessagePresenter::current().showStandardBox(StandardBox::Confirmation, QStringLiteral("Confirmação"), ATexto,
                                                       StandardButtons::YesNo);
}

void TFrmNfeEntrada::BtnConsultarCompraClick()
{
    PaginaPrincipal->setCurrentWidget(TabConsulta);
    ConsultarEntradas();
}

void TFrmNfeEntrada::BtnLancaCompraClick()
{
    PaginaPrincipal->setCurrentWidget(TabCadastro);
}

void TFrmNfeEntrada::btnFiltrarClick()
{
    ConsultarEntradas();
}

// The list is emptied first, so after a failure it stays empty and the error is logged and shown.
// Company 0 is used when no company session exists, and each row's cells follow kColunasLista's
// order.
void TFrmNfeEntrada::ConsultarEntradas()
{
    FLista->removeRows(0, FLista->rowCount());
    try {
        Query q(ConexaoDoPrograma(), QString::fromLatin1(TItensEntradaNFe::QryConsultaEntrada));
        q.param(QStringLiteral("EMPRESA")).setInteger(SessaoEmpresa ? SessaoEmpresa->DadosEmpresa().EMPRESA : 0);
        q.param(QStringLiteral("DataInicio")).setDate(TDateTime::fromDate(edDataInicio->date()));
        q.param(QStringLiteral("DataFim")).setDate(TDateTime::fromDate(edDataFim->date()));
        q.open();
        for (; !q.eof(); q.next()) {
            QList<QStandardItem*> linha;
            for (const TColuna& c : kColunasLista)
                linha.append(new QStandardItem(texto(q.field(QString::fromLatin1(c.campo)))));
            FLista->appendRow(linha);
        }
    } catch (const std::exception& e) {
        RegistrarErro(QStringLiteral("ERRO_CONSULTAR_ENTRADAS"), TClassificacaoErro::Mensagem(e));
        ExibirMensagem(TClassificacaoErro::Mensagem(e), QStringLiteral("ERRO"));
    }
}

// Opens the selected entry by its code in column 1. With no row selected nothing happens.
void TFrmNfeEntrada::SpeedButton6Click()
{
    const QModelIndex i = JvDBGrid1->currentIndex();
    if (!i.isValid())
        return;
    CarregarCompra(FLista->item(i.row(), 1)->text().toInt());
}

// FCompra is set before loading, so the other handlers act on this code even if the load fails.
// FFornecedor stays 0 unless the row is found, and the invoices list depends on it.
void TFrmNfeEntrada::CarregarCompra(int ACodigo)
{
    FCompra = ACodigo;
    FFornecedor = 0;
    bool baixada = false;
    bool cancelada = false;
    try {
        FEntrada->param(QStringLiteral("IDCOMPRA")).setInteger(ACodigo);
        FEntrada->open();
        // When the row is not found, the header edits keep their previous texts; only the supplier
        // edit, the items and the button states change.
        if (FEntrada->hasCurrent()) {
            FFornecedor = FEntrada->field(QStringLiteral("FORNECEDOR")).asInteger();
            cancelada = FEntrada->field(QStringLiteral("CANCELADA_FORNECEDOR")).asString() == u"SIM";
            edNotaFiscal->setText(texto(FEntrada->field(QStringLiteral("NOTAFISCAL"))));
            edSerie->setText(texto(FEntrada->field(QStringLiteral("SERIE"))));
            edModelo->setText(texto(FEntrada->field(QStringLiteral("MODELO"))));
            edDataNF->setText(texto(FEntrada->field(QStringLiteral("DATA"))));
            edDataEntrada->setText(texto(FEntrada->field(QStringLiteral("DATAENTRADA"))));
            // The purchase's own mark, as posting and reversal read it under the lock.
            baixada = FEntrada->field(QStringLiteral("ATUALIZADO")).asString() == u"SIM";
            // An open purchase keeps its header in edit: the bound edits write into it.
            if (!baixada && PodeMexer())
                FEntrada->edit();
        }
    } catch (const std::exception& e) {
        RegistrarErro(QStringLiteral("ERRO_CARREGAR_ENTRADA"), TClassificacaoErro::Mensagem(e));
        ExibirMensagem(TClassificacaoErro::Mensagem(e), QStringLiteral("ERRO"));
    }
    // The supplier edit only displays; an empty code clears it.
    edFornecedor->DefinirCodigo(FFornecedor > 0 ? QString::number(FFornecedor) : QString());
    // Keeping payables applies only to a purchase its supplier cancelled, and only for a user who
    // may alter.
    btnManterParcelas->setEnabled(cancelada && PodeAlterar());
    CarregarItens();
    // A posted purchase is only looked at.
    GridProduto->setEditTriggers(baixada || !PodeMexer() ? QAbstractItemView::NoEditTriggers
                                                         : QAbstractItemView::DoubleClicked
                                                               | QAbstractItemView::EditKeyPressed
                                                               | QAbstractItemView::AnyKeyPressed);
    PaginaEntrada->setCurrentWidget(TabGravarEntrada);
    PaginaPrincipal->setCurrentWidget(TabCadastro);
}

// Runs after a bound header edit's search. It acts only when the buffer is in edit and the bound
// edit has modified it. The new value is read, the buffer's edit is cancelled (so the row is never
// written through the buffer) and only that column is written through GravarCabecalho.
void TFrmNfeEntrada::CabecalhoPesquisado(TEditCodigoPesquisa* AEdit)
{
    if (FCarregando || !FEntrada->isEditing() || !FEntrada->isModified())
        return;
    // The supplier edit is not bound, so any edit not listed here gives an empty column, and
    // nothing is written.
    const QString coluna = AEdit == edCFOP            ? QStringLiteral("CFOP")
                           : AEdit == edPlanoContas    ? QStringLiteral("ID_PLANO_CONTAS")
                           : AEdit == edTransportadora ? QStringLiteral("TRANSPORTADORA")
                                                       : QString();
    // A code that names nothing is not kept.
    const bool gravar = !coluna.isEmpty() && (AEdit->Encontrado() || AEdit->Codigo().trimmed().isEmpty());
    // A null value becomes an empty QVariant, so clearing a code clears the column; any other
    // value is passed as an integer. For an unknown edit, CODIGO is read only to have a field.
    const Field campo = FEntrada->field(coluna.isEmpty() ? QStringLiteral("CODIGO") : coluna);
    const QVariant valor = campo.isNull() ? QVariant() : QVariant(campo.asInteger());
    FEntrada->cancel();
    try {
        // Written under the purchase's lock, refused once it is posted (on any terminal).
        if (gravar)
            FItens->GravarCabecalho(FCompra, coluna, valor);
    } catch (const std::exception& e) {
        RegistrarErro(QStringLiteral("ERRO_GRAVAR_ENTRADA"), TClassificacaoErro::Mensagem(e));
        ExibirMensagem(QStringLiteral("Erro ao gravar a compra: ") + TClassificacaoErro::Mensagem(e), QStringLiteral("ERRO"));
    }
    // The header as stored now (another terminal's change included).
    CarregarCompra(FCompra);
}

// A chosen code of 0 or less is ignored like a cancelled search.
void TFrmNfeEntrada::SpeedButton2Click()
{
    const std::optional<int> escolhida = ProcurarCompra(this, SessaoEmpresa ? SessaoEmpresa->DadosEmpresa().EMPRESA : 0);
    if (escolhida && *escolhida > 0)
        CarregarCompra(*escolhida);
}

// Reloads the purchase's items in ID order and restores the selected row, clamped to the new
// count: row 5 with three items left selects row 2. FCarregando is raised during the load so the
// item handler does not treat it as edits, and is lowered even after a failure.
void TFrmNfeEntrada::CarregarItens()
{
    FCarregando = true;
    const int atual = GridProduto->currentIndex().isValid() ? GridProduto->currentIndex().row() : 0;
    FItensModelo->removeRows(0, FItensModelo->rowCount());
    try {
        Query q(ConexaoDoPrograma(), QString::fromLatin1(TItensEntradaNFe::QryEntradaItem) + QStringLiteral(" ORDER BY ID"));
        q.param(QStringLiteral("IDCOMPRA")).setInteger(FCompra);
        q.open();
        for (; !q.eof(); q.next()) {
            QList<QStandardItem*> linha;
            for (const TColuna& c : kColunasItens) {
                auto* item = new QStandardItem(texto(q.field(QString::fromLatin1(c.campo))));
                if (!editavel(QString::fromLatin1(c.campo)))
                    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
                linha.append(item);
            }
            // The item's ID rides on the first cell, read by ItemAtual and ItemEditado.
            linha.first()->setData(q.field(QStringLiteral("ID")).asInteger(), Qt::UserRole);
            FItensModelo->appendRow(linha);
        }
    } catch (const std::exception& e) {
        RegistrarErro(QStringLiteral("ERRO_CARREGAR_ITENS"), TClassificacaoErro::Mensagem(e));
        ExibirMensagem(TClassificacaoErro::Mensagem(e), QStringLiteral("ERRO"));
    }
    FCarregando = false;
    if (FItensModelo->rowCount() > 0)
        GridProduto->setCurrentIndex(FItensModelo->index(qMin(atual, FItensModelo->rowCount() - 1), 0));
}

// The selected item's ID, or 0 with no selection. The handlers treat 0 or less as "no item".
int TFrmNfeEntrada::ItemAtual() const
{
    const QModelIndex i = GridProduto->currentIndex();
    if (!i.isValid())
        return 0;
    return FItensModelo->item(i.row(), 0)->data(Qt::UserRole).toInt();
}

// An item counts as linked when its ASSOCIAR_AUTO cell reads "SIM".
bool TFrmNfeEntrada::ItemVinculado() const
{
    const QModelIndex i = GridProduto->currentIndex();
    return i.isValid() && FItensModelo->item(i.row(), 0)->text() == u"SIM";
}

// Used after a link: reloads the items and moves down one row. On the last row the selection stays
// where CarregarItens restored it, and with no selection (row -1) the first row is chosen.
void TFrmNfeEntrada::ProximoItem()
{
    const int linha = GridProduto->currentIndex().row();
    CarregarItens();
    if (linha + 1 < FItensModelo->rowCount())
        GridProduto->setCurrentIndex(FItensModelo->index(linha + 1, 0));
}

// Imports the chosen XML as a new purchase. A refusal is shown with its message and nothing is
// loaded; a success opens the purchase and then shows any payables notice.
void TFrmNfeEntrada::BtnNovoClick()
{
    if (!PodeMexer())
        return;
    const QString arquivo = EscolherArquivoXml(this);
    if (arquivo.isEmpty())
        return;
    TImportacaoNFeEntrada importacao(ConexaoDoPrograma());
    const TResultadoImportacao r = importacao.Importar(arquivo);
    if (!r.Importou) {
        Informar(r.Mensagem);
        return;
    }
    CarregarCompra(r.CODIGO);
    if (!r.Aviso.isEmpty())
        Informar(r.Aviso, QStringLiteral("Contas a Pagar"));
}

// TextoPesquisa gives nullopt for an item that is already linked. The button is disabled while the
// search dialog is open and re-enabled even when something fails.
void TFrmNfeEntrada::btnLocClick()
{
    if (FCompra <= 0 || ItemAtual() <= 0 || !PodeMexer())
        return;
    try {
        const std::optional<QString> textoPesquisa = FItens->TextoPesquisa(ItemAtual());
        if (!textoPesquisa) {
            Informar(QString::fromUtf8(TItensEntradaNFe::MsgJaVinculado), QStringLiteral("Pesquisa de Produto"));
            return;
        }
        btnLoc->setEnabled(false);
        const std::optional<TProdutoVinculo> escolhido = PesquisarProduto(this, *textoPesquisa);
        btnLoc->setEnabled(true);
        if (!escolhido)
            return;
        FItens->Vincular(ItemAtual(), *escolhido);
        ProximoItem();
    } catch (const std::exception& e) {
        btnLoc->setEnabled(true);
        ExibirMensagem(TClassificacaoErro::Mensagem(e), QStringLiteral("ERRO"));
    }
}

// An already linked item is refused. Otherwise the supplier's existing product with the same data
// is offered first; a "yes" links it with no margin or price and an empty fraction quantity. A
// "no" goes on to register a new product. Any failure is reported with the product form's error
// text.
void TFrmNfeEntrada::btnCadastrarClick()
{
    if (FCompra <= 0 || ItemAtual() <= 0 || !PodeMexer())
        return;
    if (ItemVinculado()) {
        Informar(QString::fromUtf8(TItensEntradaNFe::MsgJaCadastrado));
        return;
    }
    try {
        if (const auto existente = FItens->ProdutoDoFornecedor(ItemAtual())) {
            if (MessagePresenter::current().showStandardBox(
                    StandardBox::Confirmation, QStringLiteral("Entrada NFe"),
                    QStringLiteral("Já existe produtos com estas informações. Deseja vinculá-lo?"), StandardButtons::YesNo)) {
                FItens->Vincular(ItemAtual(), {existente->CODIGO, existente->REFERENCIA, std::nullopt, std::nullopt,
                                               Currency()});
                ProximoItem();
                return;
            }
        }
        const int empresa = SessaoEmpresa ? SessaoEmpresa->DadosEmpresa().EMPRESA : 0;
        const std::optional<TProdutoVinculo> novo = CadastrarProduto(FItens->CamposNovoProduto(ItemAtual(), empresa));
        if (!novo)
            return;
        FItens->Vincular(ItemAtual(), *novo);
        ProximoItem();
    } catch (const std::exception& e) {
        ExibirMensagem(QStringLiteral("Erro ao criar formulário de produtos: ") + TClassificacaoErro::Mensagem(e),
                       QStringLiteral("ERRO"));
    }
}

// Asks first. The items are reloaded even after a failed unlink, so the grid shows what is stored.
void TFrmNfeEntrada::btnDesvincularClick()
{
    if (FCompra <= 0 || ItemAtual() <= 0 || !PodeMexer())
        return;
    if (!Confirmar(QStringLiteral("Entrada NFe - Cadastro de Prduto\rTem certeza de que deseja desvincular.\rO produto "
                                  "desta nota")))
        return;
    btnDesvincular->setEnabled(false);
    try {
        FItens->Desvincular(ItemAtual());
    } catch (const std::exception& e) {
        ExibirMensagem(TClassificacaoErro::Mensagem(e), QStringLiteral("ERRO"));
    }
    btnDesvincular->setEnabled(true);
    CarregarItens();
}

// Unlinks every item of the purchase after confirmation, then reloads, whether or not the call
// failed.
void TFrmNfeEntrada::btnDesvincularTodosClick()
{
    if (FCompra <= 0 || !PodeMexer())
        return;
    if (!Confirmar(QStringLiteral("Tem certeza de que deseja desvincular os produtos desta nota")))
        return;
    try {
        FItens->DesvincularTodos(FCompra);
    } catch (const std::exception& e) {
        ExibirMensagem(TClassificacaoErro::Mensagem(e), QStringLiteral("ERRO"));
    }
    CarregarItens();
}

// Reads the item's stored prices and overlays all three editable cells as typed (a blank cell
// gives nullopt). GravarPrecos then receives the edited column's name along with them. The values
// p holds afterwards are written back into the four price cells, with FCarregando raised so these
// setText calls do not start ItemEditado again.
void TFrmNfeEntrada::ItemEditado(int ALinha, int AColuna)
{
    const QString campo = QString::fromLatin1(kColunasItens.at(AColuna).campo);
    if (!editavel(campo))
        return;
    const int id = FItensModelo->item(ALinha, 0)->data(Qt::UserRole).toInt();
    // The grid index of a field in kColunasItens; every name looked up below is in that list.
    auto coluna = [](const char* c) {
        for (int i = 0; i < kColunasItens.size(); ++i)
            if (QLatin1StringView(kColunasItens.at(i).campo) == QLatin1StringView(c))
                return i;
        return -1;
    };
    try {
        RegrasEntradaNFe::TPrecoItem p = FItens->LerPrecos(id);
        p.QTDE_FRACIONADO = numero(FItensModelo->item(ALinha, coluna("QTDE_FRACIONADO"))->text());
        p.MG_LUCRO = numero(FItensModelo->item(ALinha, coluna("MG_LUCRO"))->text());
        p.PRC_VENDA = numero(FItensModelo->item(ALinha, coluna("PRC_VENDA"))->text());
        const QString erro = FItens->GravarPrecos(id, p, campo);
        FCarregando = true;
        auto mostrar = [&](const char* c, const std::optional<Currency>& v) {
            FItensModelo->item(ALinha, coluna(c))->setText(v ? v->toText(4, false) : QString());
        };
        mostrar("QTDE_FRACIONADO", p.QTDE_FRACIONADO);
        mostrar("VLR_FRACIONADO", p.VLR_FRACIONADO);
        mostrar("MG_LUCRO", p.MG_LUCRO);
        mostrar("PRC_VENDA", p.PRC_VENDA);
        FCarregando = false;
        // A write that failed is shown: the user's price is not silently dropped.
        if (!erro.isEmpty())
            ExibirMensagem(erro, QStringLiteral("ERRO"));
    } catch (const std::exception& e) {
        FCarregando = false;
        ExibirMensagem(TClassificacaoErro::Mensagem(e), QStringLiteral("ERRO"));
    }
}

// One information box per notice, in the order given.
void TFrmNfeEntrada::MostrarAvisos(const QList<TAvisoEntrada>& AAvisos)
{
    for (const TAvisoEntrada& a : AAvisos)
        Informar(a.Texto, a.Titulo);
}

// Fills both payables grids, ordered by due date and code. Invoices are filtered by purchase and
// supplier (FFornecedor), freight by purchase only. With no purchase, both grids are just emptied.
// A failure in one list is shown and does not stop the other.
void TFrmNfeEntrada::CarregarParcelas()
{
    const struct
    {
        QStandardItemModel* modelo;
        const char* sql;
        const QList<TColuna>& colunas;
        bool frete;
    } listas[] = {{FFaturas, TItensEntradaNFe::QryCtaPagar, kColunasFaturas, false},
                  {FFrete, TItensEntradaNFe::QryFretePagar, kColunasFrete, true}};
    FCarregando = true;
    for (const auto& l : listas) {
        l.modelo->removeRows(0, l.modelo->rowCount());
        if (FCompra <= 0)
            continue;
        try {
            Query q(ConexaoDoPrograma(), QString::fromLatin1(l.sql) + QStringLiteral(" ORDER BY VENCIMENTO, CODIGO"));
            q.param(QStringLiteral("IDCOMPRA")).setInteger(FCompra);
            if (!l.frete)
                q.param(QStringLiteral("IDFORNECEDOR")).setInteger(FFornecedor);
            for (q.open(); !q.eof(); q.next()) {
                QList<QStandardItem*> linha;
                for (const TColuna& c : l.colunas)
                    linha.append(new QStandardItem(texto(q.field(QString::fromLatin1(c.campo)))));
                // The payable's CODIGO rides on the first cell; the in-place edit handler sends it
                // to GravarParcela.
                linha.first()->setData(q.field(QStringLiteral("CODIGO")).asInteger(), Qt::UserRole);
                l.modelo->appendRow(linha);
            }
        } catch (const std::exception& e) {
            RegistrarErro(QStringLiteral("ERRO_CARREGAR_PARCELAS"), TClassificacaoErro::Mensagem(e));
            ExibirMensagem(TClassificacaoErro::Mensagem(e), QStringLiteral("ERRO"));
        }
    }
    FCarregando = false;
}

// Forgets the purchase and clears the header, the items and (through CarregarParcelas with FCompra
// 0) both payables grids. It then returns to the items page, with the buttons acting on nothing
// until another purchase is opened.
void TFrmNfeEntrada::FecharCompra()
{
    FCompra = 0;
    FFornecedor = 0;
    btnManterParcelas->setEnabled(false);
    FEntrada->close();
    for (QLineEdit* e : {edNotaFiscal, edSerie, edModelo, edDataNF, edDataEntrada})
        e->clear();
    edFornecedor->DefinirCodigo(QString());
    FItensModelo->removeRows(0, FItensModelo->rowCount());
    CarregarParcelas();
    PaginaEntrada->setCurrentWidget(TabGravarEntrada);
}

namespace {

// A posting service for the session's user, using ID 0 and an empty name when no user session
// exists.
TBaixaEntradaNFe baixaDaSessao()
{
    return TBaixaEntradaNFe(ConexaoDoPrograma(), SessaoUsuario ? SessaoUsuario->UsuarioID() : 0,
                            SessaoUsuario ? SessaoUsuario->NomeUsuario() : QString());
}

} // namespace

// Saves the purchase and shows its notices whatever the result. Only a successful save reloads the
// items and payables and moves to the payables page.
void TFrmNfeEntrada::SpeedButton5Click()
{
    if (FCompra <= 0 || !PodeAlterar())
        return;
    const TResultadoBaixa r = baixaDaSessao().Gravar(FCompra);
    MostrarAvisos(r.Avisos);
    if (!r.Ok)
        return;
    CarregarItens();
    CarregarParcelas();
    PaginaEntrada->setCurrentWidget(TabFaturaEntrada);
}

// Opens the payable window for an instalment of this purchase. The grids are reloaded afterwards,
// whether or not anything was entered.
void TFrmNfeEntrada::btnIncluirParcelaClick()
{
    if (FCompra <= 0)
        return;
    IncluirParcelaCompra(this, FCompra, false);
    CarregarParcelas();
}

void TFrmNfeEntrada::btnIncluirFreteClick()
{
    if (FCompra <= 0)
        return;
    IncluirParcelaCompra(this, FCompra, true);
    CarregarParcelas();
}

// Deletes the purchase's doubled freight payables after confirmation. The operation is recorded
// only on success, and the grids are reloaded either way.
void TFrmNfeEntrada::btnExcluirFreteDobradoClick()
{
    if (FCompra <= 0 || !PodeAlterar())
        return;
    if (!Confirmar(QStringLiteral("Excluir as contas a pagar de frete lançadas em dobro desta compra?")))
        return;
    const TResultadoBaixa r = baixaDaSessao().ExcluirFretesDobrados(FCompra);
    if (r.Ok)
        RegistrarOperacao(QStringLiteral("FIN_CTAPAGAR"), QStringLiteral("EXCLUIR_FRETE_DOBRADO"), FCompra, QString(),
                          QString());
    MostrarAvisos(r.Avisos);
    CarregarParcelas();
}

// Confirms (posts) the purchase. The refusal check runs before the question, so the user is not
// asked about a purchase that would be refused. The wait box shows the service's progress and is
// closed before the notices. A success closes the purchase in the form.
void TFrmNfeEntrada::SpeedButton8Click()
{
    if (FCompra <= 0 || !PodeAlterar())
        return;
    TBaixaEntradaNFe baixa = baixaDaSessao();
    try {
        if (const auto recusa = baixa.Recusa(FCompra, TAcaoEntrada::Baixar)) {
            MostrarAvisos({*recusa});
            return;
        }
    } catch (const std::exception& e) {
        Informar(QStringLiteral("Erro ao processar compra: ") + TClassificacaoErro::Mensagem(e), QStringLiteral("ERRO"));
        return;
    }
    if (!Confirmar(QString::fromUtf8(TBaixaEntradaNFe::MsgConfirmarBaixa)))
        return;
    TSistemaMensagens::MsgEsperar(QStringLiteral("Processo em andamento..."),
                                  QStringLiteral("Atualizando Estoque no casdatro so produtos"), true);
    baixa.Progresso = [](int AFeitos, int ATotal) { TFrmStatus::Instancia().DefinirProgresso(AFeitos, ATotal); };
    const TResultadoBaixa r = baixa.Confirmar(FCompra);
    TSistemaMensagens::MsgEsperar(QString(), QString(), false);
    MostrarAvisos(r.Avisos);
    if (r.Ok)
        FecharCompra();
}

// Reverses a posted purchase, in the same order as confirming. On success the purchase is
// reloaded, and being no longer posted it becomes editable again.
void TFrmNfeEntrada::SpeedButton4Click()
{
    if (FCompra <= 0 || !PodeAlterar())
        return;
    TBaixaEntradaNFe baixa = baixaDaSessao();
    try {
        if (const auto recusa = baixa.Recusa(FCompra, TAcaoEntrada::Estornar)) {
            MostrarAvisos({*recusa});
            return;
        }
    } catch (const std::exception& e) {
        Informar(QStringLiteral("Erro ao estornada compra: ") + TClassificacaoErro::Mensagem(e), QStringLiteral("ERRO"));
        return;
    }
    if (!Confirmar(QString::fromUtf8(TBaixaEntradaNFe::MsgConfirmarEstorno)))
        return;
    TSistemaMensagens::MsgEsperar(QStringLiteral("Processo em andamento..."),
                                  QStringLiteral("Atualizando Estoque no casdatro so produtos"), true);
    baixa.Progresso = [](int AFeitos, int ATotal) { TFrmStatus::Instancia().DefinirProgresso(AFeitos, ATotal); };
    const TResultadoBaixa r = baixa.Estornar(FCompra);
    TSistemaMensagens::MsgEsperar(QString(), QString(), false);
    MostrarAvisos(r.Avisos);
    if (r.Ok)
        CarregarCompra(FCompra);
}

// Deletes the purchase after the refusal check and confirmation. The form is cleared after the
// attempt whatever its result.
void TFrmNfeEntrada::SpeedButton3Click()
{
    if (FCompra <= 0 || !PodeExcluir())
        return;
    TBaixaEntradaNFe baixa = baixaDaSessao();
    try {
        if (const auto recusa = baixa.Recusa(FCompra, TAcaoEntrada::Excluir)) {
            MostrarAvisos({*recusa});
            return;
        }
    } catch (const std::exception& e) {
        Informar(QStringLiteral("Erro ao excluir: ") + TClassificacaoErro::Mensagem(e));
        return;
    }
    if (!Confirmar(QString::fromUtf8(TBaixaEntradaNFe::MsgConfirmarExclusao)))
        return;
    const TResultadoBaixa r = baixa.Excluir(FCompra, SessaoEmpresa ? SessaoEmpresa->DadosEmpresa().EMPRESA : 0);
    MostrarAvisos(r.Avisos);
    FecharCompra();
}

// The button's enabled state is checked too, because CarregarCompra enables it only for a purchase
// its supplier cancelled. On success the operation is recorded with the mark's before and after
// values, and the payables are reloaded either way.
void TFrmNfeEntrada::btnManterParcelasClick()
{
    if (FCompra <= 0 || !PodeAlterar() || !btnManterParcelas->isEnabled())
        return;
    if (!Confirmar(QString::fromUtf8(TBaixaEntradaNFe::MsgConfirmarManter)))
        return;
    const TResultadoBaixa r = baixaDaSessao().ManterParcelas(FCompra);
    if (r.Ok)
        RegistrarOperacao(QStringLiteral("FIN_CTAPAGAR"), QStringLiteral("MANTER_PARCELAS_COMPRA_CANCELADA"), FCompra,
                          QStringLiteral("CANCELADA_FORNECEDOR=SIM"), QStringLiteral("CANCELADA_FORNECEDOR=NAO"));
    MostrarAvisos(r.Avisos);
    CarregarParcelas();
}

// Throws when the NF-e module was not started. Otherwise it loads the certificates and points the
// engine's downloads to "ENTRADA" before each query. The returned object belongs to the caller and
// uses dmNFe's engine; its hooks write to memoLog and use this window's message and confirmation
// boxes.
std::unique_ptr<TDistribuicaoEntradaNFe> TFrmNfeEntrada::Distribuicao()
{
    if (!dmNFe)
        throw InvalidOperationError(QStringLiteral("Módulo de NF-e não iniciado."));
    dmNFe->SetCertificados();
    TDistribuicaoEntradaNFe::ConfigurarDownload(dmNFe->FisNFe1());
    auto d = std::make_unique<TDistribuicaoEntradaNFe>(ConexaoDoPrograma(), dmNFe->FisNFe1());
    d->Log = [this](const QString& ALinha) { memoLog->appendPlainText(ALinha); };
    d->Mensagem = [this](const QString& ATexto, const QString& ATitulo) { Informar(ATexto, ATitulo); };
    d->Confirmar = [this](const QString& ATexto) { return Confirmar(ATexto); };
    return d;
}

// A failure is written to the log pane, registered and shown. Afterwards, whatever the outcome,
// MemoDados shows the last reply the engine holds, and the list is refreshed so imported purchases
// appear.
void TFrmNfeEntrada::btnDistrDFePorUltNSUClick()
{
    if (!PodeIncluir())
        return;
    try {
        const std::unique_ptr<TDistribuicaoEntradaNFe> d = Distribuicao();
        d->DistrDFePorUltNSU();
    } catch (const std::exception& e) {
        memoLog->appendPlainText(QStringLiteral("ERRO: ") + TClassificacaoErro::Mensagem(e));
        RegistrarErro(QStringLiteral("ERRO_DISTRIBUICAO_DFE"), TClassificacaoErro::Mensagem(e));
        ExibirMensagem(TClassificacaoErro::Mensagem(e), QStringLiteral("ERRO"));
    }
    if (dmNFe)
        MemoDados->setPlainText(QString::fromUtf8(dmNFe->FisNFe1().WebServices().DistribuicaoDFe().retDistDFeInt().XML));
    pgRespostas->setCurrentWidget(MemoDados);
    btnFiltrarClick();
}

// A cancelled question does nothing. The key is checked by the distribution itself, its failures
// are shown as one message, and the list is refreshed afterwards.
void TFrmNfeEntrada::btnDistrDFePorChaveClick()
{
    if (!PodeIncluir())
        return;
    const std::optional<QString> chave =
        PerguntarTexto(this, QStringLiteral("Download XML Completo"), QStringLiteral("Chave da NF-e"));
    if (!chave)
        return;
    try {
        const std::unique_ptr<TDistribuicaoEntradaNFe> d = Distribuicao();
        d->DistrDFePorChave(*chave);
    } catch (const std::exception& e) {
        Informar(QStringLiteral("Erro: ") + TClassificacaoErro::Mensagem(e));
    }
    btnFiltrarClick();
}

// The administrator check is repeated here, not left to the hidden button. A cancelled question
// passes nothing on.
void TFrmNfeEntrada::btnAtlUltNSUClick()
{
    if (!(SessaoUsuario && SessaoUsuario->EhAdministrador()))
        return;
    const std::optional<QString> nsu = PerguntarTexto(this, QStringLiteral("Atualizar último NSU"), QStringLiteral("Último NSU"));
    if (nsu)
        TUtilitarios::GetNumeroultNSU(*nsu);
}
