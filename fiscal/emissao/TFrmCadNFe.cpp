/*
 * Drives the NF-e wizard: three stacked pages (header, items with their payment tab, closing)
 * whose widgets are bound to the logic object's sale and item buffers. TFrmCadNFeLogica holds
 * every rule and write; the form only builds the widgets, turns clicks and keys into calls on it,
 * and then moves between pages, resizes the window and refreshes grids according to the answers.
 * The logic's EstadoAlterado signal and the sale buffer's currentChanged keep the buttons and the
 * totals current. The logic must exist before any page is built, because each page binds its
 * fields to that object's buffers. The list opens the wizard with AbrirCadNFeDaLista; the menu
 * opens it with CriarFrmCadNFe.
 */
#include "fiscal/emissao/TFrmCadNFe.h"

#include <exception>

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "catalogue/cadastro/TCampoLista.h"
#include "catalogue/cadastro/TCampoNumero.h"
#include "catalogue/cadastro/TCampoTexto.h"
#include "catalogue/cadastro/TGradeBuffer.h"
#include "catalogue/pesquisa/TEditCodigoPesquisa.h"
#include "catalogue/pesquisa/TFrmPesquisa.h"
#include "core/TSistemaMensagens.h"
#include "core/TUtilitarios.h"
#include "core/TdmConexao.h"
#include "core/TSessaoEmpresa.h"
#include "pos/pedidos/PedidosDaEmpresa.h"
#include "fiscal/emissao/ParcelasNFe.h"
#include "fiscal/emissao/TCalculoImpostosNFe.h"
#include "fiscal/emissao/TFrmCadNFeLogica.h"
#include "fiscal/TdmNFe.h"
#include "fiscal/emissao/TParcelasNFe.h"
#include "fiscal/emissao/TTransmissaoNFe.h"
#include "fiscal/notafiscal/TFrmNotaFiscal.h"
#include "platform/db/EditBuffer.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/money/Format.h"
#include "platform/ui/DesenharCelulaGrid.h"

namespace {

// Parameter names shared by the receivables, card-invoice and card-instalment queries. Each query
// takes the company code and the sale code.
const QString EMPRESA = QStringLiteral("EMPRESA");
const QString IDVENDA = QStringLiteral("IDVENDA");

// The item grid: only CFOP, QUANTIDADE and DESCONTO take typing; a typed value goes to the
// logic, which posts the item at once.
class TModeloItens : public QIdentityProxyModel
{
public:
    // Wraps the item buffer's model one-to-one. A proxy column therefore has the same index as the
    // source column, and coluna() can read the field name straight from the source model.
    TModeloItens(TFrmCadNFeLogica& ALogica, QObject* APai) : QIdentityProxyModel(APai), FLogica(ALogica) {}

    // Marks only the three typed columns as editable. The grid's edit triggers then open an editor
    // on those cells and on no other.
    Qt::ItemFlags flags(const QModelIndex& AIndice) const override
    {
        Qt::ItemFlags f = QIdentityProxyModel::flags(AIndice);
        if (editavel(AIndice))
            f |= Qt::ItemIsEditable;
        return f;
    }
    // Refuses any role but EditRole and any column that is not editable, so nothing reaches the
    // logic from other cells.
    bool setData(const QModelIndex& AIndice, const QVariant& AValor, int APapel) override
    {
        if (APapel != Qt::EditRole || !editavel(AIndice))
            return false;
        QVariant valor = AValor;
        // The editor hands over text. Currency::tryFromText must accept it, after trimming, or the
        // edit is refused and the cell keeps its old value. Values that are not strings are passed
        // on unchanged.
        if (AValor.typeId() == QMetaType::QString) {
            const auto numero = Currency::tryFromText(AValor.toString().trimmed());
            if (!numero)
                return false;
            valor = QVariant::fromValue(*numero);
        }
        // Whether the edit sticks depends on the logic's answer. The row and the field name are
        // enough for it to find the item and post it.
        return FLogica.AlterarItem(AIndice.row(), coluna(AIndice), valor);
    }

private:
    // The source column's field name, such as "CFOP". The editable test compares against it.
    [[nodiscard]] QString coluna(const QModelIndex& AIndice) const
    {
        return FLogica.QryVendaItem().model().columnName(AIndice.column());
    }
    [[nodiscard]] bool editavel(const QModelIndex& AIndice) const
    {
        const QString c = coluna(AIndice);
        return c == u"CFOP" || c == u"QUANTIDADE" || c == u"DESCONTO";
    }
    // A reference, not an owner. The logic is created in the constructor before the item grid that
    // owns this model.
    TFrmCadNFeLogica& FLogica;
};

// Builds a read-only, single-row-select grid with the shared cell painting. Only GridItens later
// gets edit triggers.
QTableView* novaGrade(QWidget* APai, const char* ANome)
{
    auto* g = new QTableView(APai);
    g->setObjectName(QString::fromLatin1(ANome));
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DesenharCelulaGrid(g);
    return g;
}

QPushButton* novoBotao(QWidget* APai, const char* ANome, const QString& ATexto)
{
    auto* b = new QPushButton(ATexto, APai);
    b->setObjectName(QString::fromLatin1(ANome));
    // With autoDefault off, a focused button does not become the dialog's default, so Enter in a
    // field does not press it. The search box relies on this to handle Return itself.
    b->setAutoDefault(false);
    return b;
}

// A text field bound to one sale column and named "edt" plus that column. It can be edited unless
// asked otherwise.
TCampoTexto* campoTexto(QWidget* APai, EditBuffer& ABuffer, const char* ACampo, bool ASomenteLeitura = false)
{
    auto* c = new TCampoTexto(APai);
    c->setObjectName(QStringLiteral("edt") + QString::fromLatin1(ACampo));
    c->Ligar(&ABuffer, QString::fromLatin1(ACampo));
    c->setReadOnly(ASomenteLeitura);
    return c;
}

// Numeric fields default to read-only with two decimals. The closing's tax totals are shown this
// way, and only the freight weights and the quantity pass false.
TCampoNumero* campoNumero(QWidget* APai, EditBuffer& ABuffer, const char* ACampo, bool ASomenteLeitura = true)
{
    auto* c = new TCampoNumero(APai);
    c->setObjectName(QStringLiteral("edt") + QString::fromLatin1(ACampo));
    c->DefinirFormato(QStringLiteral("#,##0.00"));
    c->Ligar(&ABuffer, QString::fromLatin1(ACampo));
    c->setReadOnly(ASomenteLeitura);
    return c;
}

// The edit mask "digits;keep literals;blank" in an input mask's words: a required digit is "9"
// there ("0" only allows one), the literals are always kept, the blank follows the ";".
QString mascaraQt(const QString& AMascara)
{
    // Example: "0000;1;_" splits into three parts and becomes "9999;_". "00-00;1" has no third
    // part and becomes "99-99;_", using the default blank.
    const QStringList partes = AMascara.split(u';');
    QString mascara = partes.value(0);
    // Only the digit positions are rewritten. Any other mask character passes through as it is.
    mascara.replace(u'0', u'9');
    return mascara + u';' + (partes.size() > 2 ? partes.value(2) : QStringLiteral("_"));
}

// The default order picker, limited to the company's open orders by
// PedidosDaEmpresa::FiltroAbertos. It returns the chosen CODIGO, or 0 when the search is closed
// without a choice.
int pedidoPadrao(QWidget* APai)
{
    TConfigPesquisa c;
    c.Sql = QStringLiteral("SELECT * FROM VIEW_PEDIDOSVENDAS");
    c.Filtro = PedidosDaEmpresa::FiltroAbertos();
    c.Campos = {{QStringLiteral("CODIGO"), QStringLiteral("Código")},
                {QStringLiteral("DATA_PEDIDO"), QStringLiteral("Data"), TTipoBusca::tbSomenteExibir},
                {QStringLiteral("DATA_ENTREGA"), QStringLiteral("Entrega"), TTipoBusca::tbSomenteExibir},
                {QStringLiteral("CLIENTE_NOME"), QStringLiteral("Cliente"), TTipoBusca::tbContem, true},
                {QStringLiteral("VENDEDOR_NOME"), QStringLiteral("Vendedor"), TTipoBusca::tbContem, true},
                {QStringLiteral("QTDE_TOTAL"), QStringLiteral("Qtde"), TTipoBusca::tbSomenteExibir},
                {QStringLiteral("VLR_TOTAL"), QStringLiteral("Total"), TTipoBusca::tbSomenteExibir},
                {QStringLiteral("APROVADO"), QStringLiteral("Aprovado"), TTipoBusca::tbSomenteExibir},
                {QStringLiteral("STATUS"), QStringLiteral("Status"), TTipoBusca::tbSomenteExibir},
                {QStringLiteral("PRODUZINDO"), QStringLiteral("Produzindo"), TTipoBusca::tbSomenteExibir}};
    c.CampoRetorno = QStringLiteral("CODIGO");
    const auto escolhido = TFrmPesquisa::Executar(ConexaoDoPrograma(), c, APai);
    // 0 means nothing was chosen. btnImportarClick stops on it.
    return escolhido ? escolhido->Campo(QStringLiteral("CODIGO")).asInteger() : 0;
}

} // namespace

// A replaceable hook: code may swap in another picker. btnImportarClick checks it for null and
// treats a 0 result as a cancel.
std::function<int(QWidget*)> TFrmCadNFe::EscolherPedido = pedidoPadrao;

TFrmCadNFe::TFrmCadNFe(QWidget* AOwner) : TfrmUniversal(AOwner)
{
    setObjectName(QStringLiteral("FrmCadNFe"));
    setWindowTitle(QStringLiteral("Emissao de NFe"));
    // Created first: CriarCabecalho, CriarItens and CriarFechamento bind their fields to this
    // object's buffers, and TModeloItens keeps a reference to it.
    FLogica = std::make_unique<TFrmCadNFeLogica>(ConexaoDoPrograma());

    auto* layout = new QVBoxLayout(this);
    auto* barra = new QHBoxLayout();
    btnGravar = novoBotao(this, "btnGravar", QStringLiteral("F5 | Gravar"));
    btnImportar = novoBotao(this, "btnImportar", QStringLiteral("F6 | Importar"));
    btnTransmitir = novoBotao(this, "btnTransmitir", QStringLiteral("F3 | Transmitir"));
    btnSair = novoBotao(this, "btnSair", QStringLiteral("Esc | Sair"));
    connect(btnGravar, &QPushButton::clicked, this, &TFrmCadNFe::btnGravarClick);
    connect(btnImportar, &QPushButton::clicked, this, &TFrmCadNFe::btnImportarClick);
    connect(btnTransmitir, &QPushButton::clicked, this, &TFrmCadNFe::btnTransmitirClick);
    connect(btnSair, &QPushButton::clicked, this, &TFrmCadNFe::actSairExecute);
    for (QPushButton* b : {btnGravar, btnImportar, btnTransmitir})
        barra->addWidget(b);
    barra->addStretch(1);
    barra->addWidget(btnSair);
    layout->addLayout(barra);

    // The stack must exist before the pages are built, since each page takes it as parent. Pages
    // are added in wizard order: header 0, items 1, closing 2.
    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addWidget(CriarCabecalho());
    PageControl1->addWidget(CriarItens());
    PageControl1->addWidget(CriarFechamento());
    layout->addWidget(PageControl1, 1);

    // The logic announces every change of state that can change what may be saved, sent or
    // imported. AtualizarBotoes recomputes all three buttons from it.
    connect(FLogica.get(), &TFrmCadNFeLogica::EstadoAlterado, this, &TFrmCadNFe::AtualizarBotoes);
    // Any move or change in the sale buffer re-reads the three totals shown under the item grid.
    connect(&FLogica->QryVenda(), &EditBuffer::currentChanged, this, &TFrmCadNFe::AtualizarTotais);
    // Each page has its own fixed height: 410 for the header, 600 for the items, 510 for the
    // closing. Every page switch below sets the matching size.
    setFixedSize(900, 410);
}

TFrmCadNFe::~TFrmCadNFe() = default;

// The header page. Every field is bound to the logic's sale buffer, and the number, customer
// document, order and dates are shown read-only.
QWidget* TFrmCadNFe::CriarCabecalho()
{
    EditBuffer& venda = FLogica->QryVenda();
    TabCabecalho = new QWidget(PageControl1);
    TabCabecalho->setObjectName(QStringLiteral("TabCabecalho"));
    auto* layout = new QVBoxLayout(TabCabecalho);
    Panel2 = new QWidget(TabCabecalho);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* f = new QFormLayout(Panel2);

    DBEdit1 = campoTexto(Panel2, venda, "NUMERO_NOTAFISCAL", true);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    f->addRow(QStringLiteral("Nº Nota"), DBEdit1);
    // The company name comes from the session and is not stored in the sale. With no session the
    // field stays empty.
    auto* empresa = new QLineEdit(SessaoEmpresa ? SessaoEmpresa->DadosEmpresa().RAZAO_SOCIAL : QString(), Panel2);
    empresa->setObjectName(QStringLiteral("edtEmpresa"));
    empresa->setReadOnly(true);
    f->addRow(QStringLiteral("Empresa"), empresa);

    // Builds a code-plus-search field bound to a sale column. It also stores the widget in the
    // member passed by reference, which is why edtCliente can be connected right after this call.
    const auto codigo = [this, &venda](TEditCodigoPesquisa*& AEdit, const char* ANome, const char* ACampo,
                                       const QString& ABusca, const QString& ANomeCampo, TConfigPesquisa APesquisa) {
        AEdit = new TEditCodigoPesquisa(ConexaoDoPrograma(), Panel2);
        AEdit->setObjectName(QString::fromLatin1(ANome));
        AEdit->DefinirBusca(ABusca, ANomeCampo);
        AEdit->DefinirPesquisa(APesquisa);
        AEdit->Ligar(&venda, QString::fromLatin1(ACampo));
        return AEdit;
    };
    TConfigPesquisa clientes;
    clientes.Sql = QStringLiteral("SELECT * FROM CAD_CLIENTES");
    clientes.Filtro = QStringLiteral("COALESCE(ATIVO,'SIM')<>'NAO'");
    clientes.Campos = {{QStringLiteral("CODIGO"), QStringLiteral("Código")},
                       {QStringLiteral("CPF_CNPJ"), QStringLiteral("CPF | CNPJ"), TTipoBusca::tbComecaCom},
                       {QStringLiteral("NOME"), QStringLiteral("Nome"), TTipoBusca::tbContem, true}};
    f->addRow(QStringLiteral("Cliente | Fornecedor"),
              codigo(edtCliente, "edtCliente", "ID_CLIENTE", QStringLiteral("SELECT * FROM CAD_CLIENTES WHERE CODIGO=:CODIGO"),
                     QStringLiteral("NOME"), clientes));
    // Picking a customer lets the logic re-read what depends on that customer. Typing a code
    // without a search does not pass through this signal.
    connect(edtCliente, &TEditCodigoPesquisa::Pesquisado, this, [this] { FLogica->ClienteAlterado(); });
    f->addRow(QStringLiteral("CPF | CNPJ"), campoTexto(Panel2, venda, "CLIENTE_CPFCNPJ", true));
    f->addRow(QStringLiteral("Nº Pedido"), campoTexto(Panel2, venda, "ID_PEDIDO", true));
    auto* datas = new QHBoxLayout();
    datas->addWidget(campoTexto(Panel2, venda, "EMISSAO", true));
    datas->addWidget(new QLabel(QStringLiteral("Data Saída"), Panel2));
    datas->addWidget(campoTexto(Panel2, venda, "DATA_ENTRADASAIDA", true));
    f->addRow(QStringLiteral("Data Emissão"), datas);

    // The chosen label is stored as its value, from "0" to "3", in FINALIDADE.
    auto* finalidade = new TCampoLista(Panel2);
    finalidade->setObjectName(QStringLiteral("cbFinalidade"));
    finalidade->AdicionarItem(QStringLiteral("NORMAL"), QStringLiteral("0"));
    finalidade->AdicionarItem(QStringLiteral("COMPLEMENTAR"), QStringLiteral("1"));
    finalidade->AdicionarItem(QStringLiteral("AJUSTE"), QStringLiteral("2"));
    finalidade->AdicionarItem(QStringLiteral("DEVOLUÇÃO"), QStringLiteral("3"));
    finalidade->Ligar(&venda, QStringLiteral("FINALIDADE"));
    cbFinalidade = finalidade;
    f->addRow(QStringLiteral("Finalidade"), finalidade);
    auto* movimento = new TCampoLista(Panel2);
    movimento->setObjectName(QStringLiteral("cbMovimento"));
    movimento->AdicionarItem(QStringLiteral("ENTRADA"), QStringLiteral("ENTRADA"));
    movimento->AdicionarItem(QStringLiteral("SAIDA"), QStringLiteral("SAIDA"));
    movimento->Ligar(&venda, QStringLiteral("OPERACAO"));
    f->addRow(QStringLiteral("Movimento"), movimento);

    TConfigPesquisa formas;
    formas.Sql = QStringLiteral("SELECT CODIGO, NOME FROM CAD_FORMAPAGTO");
    formas.Campos = {{QStringLiteral("CODIGO"), QStringLiteral("Código")},
                     {QStringLiteral("NOME"), QStringLiteral("Nome"), TTipoBusca::tbContem, true}};
    f->addRow(QStringLiteral("Forma de Pagamento"),
              codigo(edtFormaPagto, "edtFormaPagto", "ID_FORMAPAGTO",
                     QStringLiteral("SELECT CODIGO, NOME FROM CAD_FORMAPAGTO WHERE CODIGO=:CODIGO"), QStringLiteral("NOME"),
                     formas));
    TConfigPesquisa vendedores;
    vendedores.Sql = QStringLiteral("SELECT CODIGO, NOME FROM CAD_COLABORADOR");
    // Vendors use the same two columns as payment methods, CODIGO and NOME, so the column list is
    // reused.
    vendedores.Campos = formas.Campos;
    f->addRow(QStringLiteral("Vendedor"),
              codigo(edtVendedor, "edtVendedor", "ID_VENDEDOR",
                     QStringLiteral("SELECT CODIGO, NOME FROM CAD_COLABORADOR WHERE CODIGO=:CODIGO"),
                     QStringLiteral("NOME"), vendedores));
    TConfigPesquisa cfops;
    cfops.Sql = QStringLiteral("SELECT CODIGO, DESCRICAO FROM CAD_CFOP");
    cfops.Ordem = QStringLiteral("CODIGO");
    cfops.Campos = {{QStringLiteral("CODIGO"), QStringLiteral("Código")},
                    {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), TTipoBusca::tbContem, true}};
    f->addRow(QStringLiteral("CFOP (Natureza da Operação)"),
              codigo(edtCFOP, "edtCFOP", "CFOP", QStringLiteral("SELECT CODIGO, DESCRICAO FROM CAD_CFOP WHERE CODIGO=:CODIGO"),
                     QStringLiteral("DESCRICAO"), cfops));
    layout->addWidget(Panel2, 1);

    // The header only moves forward. btnProximoCabecalhoClick validates before leaving.
    auto* rodape = new QHBoxLayout();
    rodape->addStretch(1);
    btnProximoCabecalho = novoBotao(TabCabecalho, "btnProximoCabecalho", QStringLiteral("Proximo"));
    connect(btnProximoCabecalho, &QPushButton::clicked, this, &TFrmCadNFe::btnProximoCabecalhoClick);
    rodape->addWidget(btnProximoCabecalho);
    layout->addLayout(rodape);
    return TabCabecalho;
}

// The items page: a product search above the item grid, the totals, and a second tab for payment.
// Its own footer holds Back and Next.
QWidget* TFrmCadNFe::CriarItens()
{
    TabItens = new QWidget(PageControl1);
    TabItens->setObjectName(QStringLiteral("TabItens"));
    auto* layout = new QVBoxLayout(TabItens);
    PageProdutos = new QTabWidget(TabItens);
    PageProdutos->setObjectName(QStringLiteral("PageProdutos"));

    TabProdutos = new QWidget(PageProdutos);
    TabProdutos->setObjectName(QStringLiteral("TabProdutos"));
    auto* itens = new QVBoxLayout(TabProdutos);
    auto* busca = new QHBoxLayout();
    busca->addWidget(new QLabel(QStringLiteral("Pesquisar Produto"), TabProdutos));
    edtPesquisa = new QLineEdit(TabProdutos);
    edtPesquisa->setObjectName(QStringLiteral("edtPesquisa"));
    edtPesquisa->setMaxLength(1000);
    // The form filters this box's keys. Up, Down and Enter steer the result grid without taking
    // focus away from the typing (see eventFilter).
    edtPesquisa->installEventFilter(this);
    connect(edtPesquisa, &QLineEdit::textChanged, this, &TFrmCadNFe::PesquisaAlterada);
    busca->addWidget(edtPesquisa, 1);
    itens->addLayout(busca);

    GridPesquisa = novaGrade(TabProdutos, "GridPesquisa");
    PrepararGradeConsulta(GridPesquisa, &FLogica->QryPesqProdutos(),
                          {{QStringLiteral("REFERENCIA"), QStringLiteral("Código Produto"), 120},
                           {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 360},
                           {QStringLiteral("UNIDADE"), QStringLiteral("Und."), 50},
                           {QStringLiteral("ESTOQUESALDO"), QStringLiteral("Estoque"), 80},
                           {QStringLiteral("PRC_VENDA"), QStringLiteral("Preço Venda"), 90}});
    // Hidden until a search returns rows. PesquisaAlterada shows or hides it, and eventFilter
    // decides which grid the arrows move by whether this one is visible.
    GridPesquisa->hide();
    connect(GridPesquisa, &QTableView::doubleClicked, this, &TFrmCadNFe::AdicionarPesquisa);
    itens->addWidget(GridPesquisa, 1);

    GridItens = novaGrade(TabProdutos, "GridItens");
    // The proxy is parented to the grid and reads the item buffer's model directly, so the grid
    // always shows the buffer's current rows.
    auto* modelo = new TModeloItens(*FLogica, GridItens);
    modelo->setSourceModel(&FLogica->QryVendaItem().model());
    GridItens->setModel(modelo);
    // Editing opens on a double click, F2 or any key, but TModeloItens::flags still limits it to
    // CFOP, QUANTIDADE and DESCONTO.
    GridItens->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed);
    GridItens->installEventFilter(this);
    const QList<TColunaGrade> colunas = {{QStringLiteral("ITEM"), QStringLiteral("Item"), 40},
                                         {QStringLiteral("REFERENCIA_PRODUTO"), QStringLiteral("Referencia"), 100},
                                         {QStringLiteral("DESCRICAO"), QStringLiteral("Produto"), 200},
                                         {QStringLiteral("CFOP"), QStringLiteral("CFOP"), 50},
                                         {QStringLiteral("UND"), QStringLiteral("Und"), 40},
                                         {QStringLiteral("QUANTIDADE"), QStringLiteral("Qtd"), 80},
                                         {QStringLiteral("VLR_UNIT"), QStringLiteral("Vl Unit."), 80},
                                         {QStringLiteral("DESCONTO"), QStringLiteral("Desc. %"), 60},
                                         {QStringLiteral("VLR_DESCONTO"), QStringLiteral("Desconto"), 70},
                                         {QStringLiteral("VLR_TOTAL"), QStringLiteral("Valor Total"), 90}};
    // Formats and titles are set on the shared model itself. Every view of the item buffer shows
    // four decimals for unit price and quantity.
    QueryModel& m = FLogica->QryVendaItem().model();
    QueryModel::ColumnFormat quatro;
    quatro.displayFormat = QStringLiteral("#,####0.0000");
    m.setColumnFormat(QStringLiteral("VLR_UNIT"), quatro);
    m.setColumnFormat(QStringLiteral("QUANTIDADE"), quatro);
    for (const TColunaGrade& c : colunas)
        m.setColumnTitle(c.Campo, c.Titulo);
    // The column list is captured by value. Each time the item buffer opens, only these columns
    // are shown again, in this order and with these widths.
    const auto mostrar = [this, colunas] { MostrarColunasGrade(GridItens, FLogica->QryVendaItem().model(), colunas); };
    connect(&FLogica->QryVendaItem(), &EditBuffer::opened, this, mostrar);
    itens->addWidget(GridItens, 2);

    auto* totais = new QGroupBox(QStringLiteral("Totais da Nota Fiscal"), TabProdutos);
    totais->setObjectName(QStringLiteral("GroupTotais"));
    auto* t = new QHBoxLayout(totais);
    // Adds a caption and an empty value label for one total, and stores the value label in the
    // member passed by reference. AtualizarTotais fills it in.
    const auto total = [totais, t](QLabel*& ARotulo, const char* ANome, const QString& ATitulo) {
        t->addWidget(new QLabel(ATitulo, totais));
        ARotulo = new QLabel(totais);
        ARotulo->setObjectName(QString::fromLatin1(ANome));
        t->addWidget(ARotulo);
    };
    total(lblTotalNota, "lblTotalNota", QStringLiteral("Total da Nota"));
    total(lblTotalProdutos, "lblTotalProdutos", QStringLiteral("Total dos Produtos"));
    total(lblTotalDesconto, "lblTotalDesconto", QStringLiteral("Total Desconto"));
    itens->addWidget(totais);
    PageProdutos->addTab(TabProdutos, QStringLiteral("Itens"));
    PageProdutos->addTab(CriarPagamento(), QStringLiteral("Pagamento"));
    layout->addWidget(PageProdutos, 1);

    auto* rodape = new QHBoxLayout();
    btnVoltarItens = novoBotao(TabItens, "btnVoltarItens", QStringLiteral("Voltar"));
    btnProximoItens = novoBotao(TabItens, "btnProximoItens", QStringLiteral("Proximo"));
    connect(btnVoltarItens, &QPushButton::clicked, this, &TFrmCadNFe::btnVoltarItensClick);
    connect(btnProximoItens, &QPushButton::clicked, this, &TFrmCadNFe::btnProximoItensClick);
    rodape->addWidget(btnVoltarItens);
    rodape->addStretch(1);
    rodape->addWidget(btnProximoItens);
    layout->addLayout(rodape);
    return TabItens;
}

// The payment tab has two panels, receivables and card. ConfigurarAbaPagamento later shows one,
// both or neither, and it also decides whether the tab itself is visible.
QWidget* TFrmCadNFe::CriarPagamento()
{
    TabPagamento = new QWidget(PageProdutos);
    TabPagamento->setObjectName(QStringLiteral("TabPagamento"));
    auto* layout = new QHBoxLayout(TabPagamento);

    PanelContasReceber = new QGroupBox(QStringLiteral("Contas a Receber"), TabPagamento);
    PanelContasReceber->setObjectName(QStringLiteral("PanelContasReceber"));
    auto* receber = new QVBoxLayout(PanelContasReceber);
    auto* botoes = new QHBoxLayout();
    btnGerar = novoBotao(PanelContasReceber, "btnGerar", QStringLiteral("Gerar"));
    btnExcluir = novoBotao(PanelContasReceber, "btnExcluir", QStringLiteral("Excluir"));
    connect(btnGerar, &QPushButton::clicked, this, &TFrmCadNFe::GerarClick);
    connect(btnExcluir, &QPushButton::clicked, this, &TFrmCadNFe::ExcluirClick);
    botoes->addWidget(btnGerar);
    botoes->addWidget(btnExcluir);
    botoes->addStretch(1);
    receber->addLayout(botoes);
    // The queries are set here but not run. EMPRESA and IDVENDA are filled and the models
    // refreshed only when the payment tab is configured.
    FContasReceber = new QueryModel(ConexaoDoPrograma(), this);
    FContasReceber->setQuery(QString::fromUtf8(TParcelasNFe::QryCtaReceber));
    GridContasReceber = novaGrade(PanelContasReceber, "GridContasReceber");
    PrepararGradeConsulta(GridContasReceber, FContasReceber,
                          {{QStringLiteral("DOCUMENTO"), QStringLiteral("Doc | Parcela"), 100},
                           {QStringLiteral("VENCIMENTO"), QStringLiteral("*Vencimento"), 90},
                           {QStringLiteral("VALOR"), QStringLiteral("Valor"), 90}});
    receber->addWidget(GridContasReceber, 1);
    layout->addWidget(PanelContasReceber, 1);

    GroupCartao = new QGroupBox(QStringLiteral("Cartão de Débito | Crédito "), TabPagamento);
    GroupCartao->setObjectName(QStringLiteral("GroupCartao"));
    auto* cartao = new QVBoxLayout(GroupCartao);
    auto* f = new QFormLayout();
    cbFormaCartao = new QComboBox(GroupCartao);
    cbFormaCartao->setObjectName(QStringLiteral("cbFormaCartao"));
    f->addRow(QStringLiteral("Tipo de Pagamento"), cbFormaCartao);
    cbBandeira = new QComboBox(GroupCartao);
    cbBandeira->setObjectName(QStringLiteral("cbBandeira"));
    f->addRow(QStringLiteral("Selecione a Bandeira do Cartão"), cbBandeira);
    // The NSU is bound to the sale column. ParcelarClick reads it from the widget's text.
    edtNSU = campoTexto(GroupCartao, FLogica->QryVenda(), "CARTAO_NUMERO_AUTORIZACAO");
    edtNSU->setObjectName(QStringLiteral("edtNSU"));
    f->addRow(QStringLiteral("NSU"), edtNSU);
    cartao->addLayout(f);
    auto* botoesCartao = new QHBoxLayout();
    btnParcelar = novoBotao(GroupCartao, "btnParcelar", QStringLiteral("Parcelar (F3)"));
    btnExcluirParcelas = novoBotao(GroupCartao, "btnExcluirParcelas", QStringLiteral("Excluir Parcelas (F11)"));
    connect(btnParcelar, &QPushButton::clicked, this, &TFrmCadNFe::ParcelarClick);
    connect(btnExcluirParcelas, &QPushButton::clicked, this, &TFrmCadNFe::ExcluirParcelasClick);
    botoesCartao->addWidget(btnParcelar);
    botoesCartao->addWidget(btnExcluirParcelas);
    cartao->addLayout(botoesCartao);
    auto* abas = new QTabWidget(GroupCartao);
    abas->setObjectName(QStringLiteral("PageCartao"));
    // The card invoice grid is filled before the instalment grid. AbrirPagamento takes the NSU of
    // its first row to filter FCartao.
    FFaturaCartao = new QueryModel(ConexaoDoPrograma(), this);
    FFaturaCartao->setQuery(QString::fromUtf8(TParcelasNFe::QryFaturaCartao));
    GridFaturaCartao = novaGrade(abas, "GridFaturaCartao");
    PrepararGradeConsulta(GridFaturaCartao, FFaturaCartao,
                          {{QStringLiteral("QTD_TRANSACOES"), QStringLiteral("Qtd Par."), 60},
                           {QStringLiteral("NOME_FORMA_PAGTO"), QStringLiteral("Tipo"), 120},
                           {QStringLiteral("NOME_BANDEIRA"), QStringLiteral("Bandeira"), 100},
                           {QStringLiteral("CARTAO_NSU"), QStringLiteral("NSU"), 90},
                           {QStringLiteral("VALOR_TOTAL"), QStringLiteral("Valor"), 80}});
    abas->addTab(GridFaturaCartao, QStringLiteral("Fatura"));
    FCartao = new QueryModel(ConexaoDoPrograma(), this);
    FCartao->setQuery(QString::fromUtf8(TParcelasNFe::QryCartao));
    GridCartao = novaGrade(abas, "GridCartao");
    PrepararGradeConsulta(GridCartao, FCartao,
                          {{QStringLiteral("DOCUMENTO"), QStringLiteral("Parcela"), 90},
                           {QStringLiteral("VENCIMENTO"), QStringLiteral("Data do Crédito"), 90},
                           {QStringLiteral("VALOR"), QStringLiteral("Valor Parcela"), 90}});
    abas->addTab(GridCartao, QStringLiteral("Parcelas"));
    cartao->addWidget(abas, 1);
    layout->addWidget(GroupCartao, 1);
    return TabPagamento;
}

// The closing page: the tax totals, the two free-text observation tabs, the referenced-key tab,
// then the freight and volume fields.
QWidget* TFrmCadNFe::CriarFechamento()
{
    EditBuffer& venda = FLogica->QryVenda();
    TabFechamento = new QWidget(PageControl1);
    TabFechamento->setObjectName(QStringLiteral("TabFechamento"));
    auto* layout = new QVBoxLayout(TabFechamento);
    PageFechamento = new QTabWidget(TabFechamento);
    PageFechamento->setObjectName(QStringLiteral("PageFechamento"));

    auto* impostos = new QWidget(PageFechamento);
    impostos->setObjectName(QStringLiteral("TabCalculoImposto"));
    auto* g = new QGridLayout(impostos);
    // Eleven title/column pairs laid out four per row, each title directly above its field.
    const struct
    {
        const char* titulo;
        const char* campo;
    } valores[] = {{"Base de Cálculo ICMS", "ICMS_BASECALCULO"},
                   {"Valor do ICMS", "VLR_ICMS"},
                   {"Base Cálculo ST", "ICMS_BASECALCULO_SUBSTITUICAO"},
                   {"Valor do ICMS ST.", "ICMS_BASECALCULO_SUBSTITUICAO_V"},
                   {"Valor Total dos Produtos", "VALOR_PRODUTOS"},
                   {"Frete", "VLR_FRETE"},
                   {"Seguro", "VLR_SEGURO"},
                   {"Desconto", "VLR_DESCONTO"},
                   {"Outras Desp. ", "VLR_DESPESAS_ASSESSORIAS"},
                   {"Valor Total do IPI", "IPI_VALOR"},
                   {"Valor Total da Nota", "TOTAL_NF"}};
    int i = 0;
    for (const auto& v : valores) {
        // Row (i / 4) * 2 holds titles and the row below holds fields. Example: i = 5 puts its
        // title at row 2, column 1 and its field at row 3, column 1. The eleventh pair, i = 10,
        // ends on rows 4 and 5 at column 2.
        g->addWidget(new QLabel(QString::fromUtf8(v.titulo), impostos), (i / 4) * 2, i % 4);
        g->addWidget(campoNumero(impostos, venda, v.campo), (i / 4) * 2 + 1, i % 4);
        ++i;
    }
    PageFechamento->addTab(impostos, QStringLiteral("Calculo do Imposto"));
    // OBS2 is captioned "Informações do Fisco" and OBS1 "Informações do Contribuinte"; the two are
    // bound in that order.
    auto* fisco = campoTexto(PageFechamento, venda, "OBS2");
    PageFechamento->addTab(fisco, QStringLiteral("Informações do Fisco"));
    auto* contribuinte = campoTexto(PageFechamento, venda, "OBS1");
    PageFechamento->addTab(contribuinte, QStringLiteral("Informações do Contribuinte"));
    TabNotaReferencia = new QWidget(PageFechamento);
    TabNotaReferencia->setObjectName(QStringLiteral("TabNotaReferencia"));
    auto* referencia = new QFormLayout(TabNotaReferencia);
    edtChaveReferencia = campoTexto(TabNotaReferencia, venda, "CHAVE_NFE_REFERENCIADA");
    edtChaveReferencia->setObjectName(QStringLiteral("edtChaveReferencia"));
    referencia->addRow(QStringLiteral("Chave Nota de Referencia"), edtChaveReferencia);
    PageFechamento->addTab(TabNotaReferencia, QStringLiteral("Chave Nota de Referencia"));
    layout->addWidget(PageFechamento, 1);

    auto* transporte = new QGroupBox(QStringLiteral("Transportadora | Volumes"), TabFechamento);
    transporte->setObjectName(QStringLiteral("GroupTransporte"));
    auto* t = new QFormLayout(transporte);
    auto* frete = new TCampoLista(transporte);
    frete->setObjectName(QStringLiteral("cbFrete"));
    const char* fretes[] = {"Contratação do Frete por conta do Remetente (CIF);",
                            "Contratação do Frete por conta do destinatário/remetente (FOB);",
                            "Contratação do Frete por conta de terceiros;",
                            "Transporte próprio por conta do remetente;",
                            "Transporte próprio por conta do destinatário;"};
    // The five listed choices are stored as 0 to 4, their position in the array.
    for (int n = 0; n < 5; ++n)
        frete->AdicionarItem(QString::fromUtf8(fretes[n]), n);
    // "Sem Transportadora." is stored as 9. It is not a position in the array.
    frete->AdicionarItem(QStringLiteral("Sem Transportadora."), 9);
    frete->Ligar(&venda, QStringLiteral("FRETE"));
    t->addRow(QStringLiteral("Frete por Conta"), frete);
    auto* pesos = new QHBoxLayout();
    // The weights and the volume quantity are the only editable numeric fields on the page, which
    // is why they pass false.
    pesos->addWidget(campoNumero(transporte, venda, "FRETE_PBRUTO", false));
    pesos->addWidget(new QLabel(QStringLiteral("Peso Liquido"), transporte));
    pesos->addWidget(campoNumero(transporte, venda, "FRETE_PLIQUIDO", false));
    t->addRow(QStringLiteral("Peso Bruto"), pesos);
    TConfigPesquisa transportadoras;
    transportadoras.Sql = QStringLiteral("SELECT * FROM CAD_TRANSPORTADORA");
    transportadoras.Campos = {{QStringLiteral("CODIGO"), QStringLiteral("Código")},
                              {QStringLiteral("NOME"), QStringLiteral("Nome | Razão Social"), TTipoBusca::tbContem, true}};
    edtTransportadora = new TEditCodigoPesquisa(ConexaoDoPrograma(), transporte);
    edtTransportadora->setObjectName(QStringLiteral("edtTransportadora"));
    edtTransportadora->DefinirBusca(QStringLiteral("SELECT * FROM CAD_TRANSPORTADORA WHERE CODIGO=:CODIGO"),
                                    QStringLiteral("NOME"));
    edtTransportadora->DefinirPesquisa(transportadoras);
    edtTransportadora->Ligar(&venda, QStringLiteral("ID_TRANSPORTADORA"));
    t->addRow(QStringLiteral("Nome | Razão Social"), edtTransportadora);
    auto* volumes = new QHBoxLayout();
    const struct
    {
        const char* titulo;
        const char* campo;
    } campos[] = {{"Espécie", "FRETE_ESPECIE"}, {"Marca", "FRETE_MARCA"}, {"Numero", "FRETE_NUMERO"}};
    for (const auto& c : campos) {
        volumes->addWidget(new QLabel(QString::fromUtf8(c.titulo), transporte));
        volumes->addWidget(campoTexto(transporte, venda, c.campo));
    }
    volumes->addWidget(new QLabel(QStringLiteral("Qtde"), transporte));
    volumes->addWidget(campoNumero(transporte, venda, "FRETE_QUANTIDADE", false));
    t->addRow(volumes);
    layout->addWidget(transporte);

    auto* rodape = new QHBoxLayout();
    btnVoltarFechamento = novoBotao(TabFechamento, "btnVoltarFechamento", QStringLiteral("Voltar"));
    connect(btnVoltarFechamento, &QPushButton::clicked, this, &TFrmCadNFe::btnVoltarFechamentoClick);
    rodape->addWidget(btnVoltarFechamento);
    rodape->addStretch(1);
    layout->addLayout(rodape);
    return TabFechamento;
}

// Runs the base set-up first, then loads the list's rights. The header page and the buttons are
// set after that, so PodeIncluir and PodeAlterar already answer for "FrmNotaFiscal".
void TFrmCadNFe::FormCreate()
{
    TfrmUniversal::FormCreate();
    // The wizard is the NF-e list's: its rights are the list's.
    Inicializar(TTipoFormulario::tfCadastro, QStringLiteral("FrmNotaFiscal"));
    PageControl1->setCurrentWidget(TabCabecalho);
    AtualizarBotoes();
}

// Resets the wizard for a new NF-e: the logic starts a new sale, the window returns to the header
// at its size, and the referenced-key tab and mask follow the new sale.
void TFrmCadNFe::NovaNFe()
{
    FLogica->NovaNFe();
    PageControl1->setCurrentWidget(TabCabecalho);
    setFixedSize(900, 410);
    MostrarNotaReferencia();
    AtualizarBotoes();
}

// Same reset as NovaNFe, for an existing sale read by its code. What may be changed is left to the
// logic and to AbrirCadNFeDaLista.
void TFrmCadNFe::AbrirNFe(int ACodigo)
{
    FLogica->AbrirNFe(ACodigo);
    PageControl1->setCurrentWidget(TabCabecalho);
    setFixedSize(900, 410);
    MostrarNotaReferencia();
    AtualizarBotoes();
}

// Each button needs both the logic's consent and the user's right. Saving a sale being inserted
// needs the include right, saving an existing one needs the alter right, sending needs the alter
// right and importing needs the include right.
void TFrmCadNFe::AtualizarBotoes()
{
    const bool novo = FLogica->QryVenda().state() == EditBuffer::State::Insert;
    btnGravar->setEnabled(FLogica->PodeGravar() && (novo ? PodeIncluir() : PodeAlterar()));
    btnTransmitir->setEnabled(FLogica->PodeTransmitir() && PodeAlterar());
    btnImportar->setEnabled(FLogica->PodeImportar() && PodeIncluir());
}

void TFrmCadNFe::AtualizarTotais()
{
    EditBuffer& v = FLogica->QryVenda();
    // Called from currentChanged, which can fire while the buffer is closed. Fields are read only
    // when the buffer is open.
    if (!v.isOpen())
        return;
    // Reads each column as currency and shows it with two decimals and thousands separators.
    const auto texto = [&v](const char* c) { return FormatFloat(u"#,##0.00", v.field(QString::fromLatin1(c)).asCurrency()); };
    lblTotalNota->setText(texto("TOTAL_NF"));
    lblTotalProdutos->setText(texto("VALOR_PRODUTOS"));
    lblTotalDesconto->setText(texto("VLR_DESCONTO"));
}

// Shows the referenced-key tab only when the logic asks for it. While shown, the key column and
// its editor use the logic's mask.
void TFrmCadNFe::MostrarNotaReferencia()
{
    const bool mostrar = FLogica->MostrarNotaReferencia();
    PageFechamento->setTabVisible(PageFechamento->indexOf(TabNotaReferencia), mostrar);
    // The key keeps the mask's literals when written back (the mask's ";1").
    QueryModel::ColumnFormat formato;
    // The stored mask is converted to Qt's input-mask form by mascaraQt. When the tab is hidden
    // the mask is cleared to an empty string, which removes the input mask from the editor.
    formato.editMask = mostrar ? mascaraQt(QString::fromLatin1(TFrmCadNFeLogica::MascaraChaveReferencia)) : QString();
    formato.editMaskKeepsLiterals = mostrar;
    FLogica->QryVenda().model().setColumnFormat(QStringLiteral("CHAVE_NFE_REFERENCIADA"), formato);
    edtChaveReferencia->setInputMask(formato.editMask);
}

// Moves focus to the code box of the field the logic names. A name other than these three leaves
// the focus where it is.
void TFrmCadNFe::Focar(const QString& ACampo)
{
    TEditCodigoPesquisa* e = ACampo == u"ID_CLIENTE"      ? edtCliente
                             : ACampo == u"ID_FORMAPAGTO" ? edtFormaPagto
                             : ACampo == u"CFOP"          ? edtCFOP
                                                          : nullptr;
    if (e)
        e->CaixaCodigo()->setFocus();
}

// --- Pages ------------------------------------------------------------------------------------

void TFrmCadNFe::btnProximoCabecalhoClick()
{
    // The logic validates the header. On refusal it names the field to fix, and the page does not
    // change.
    if (!FLogica->ProximoCabecalho()) {
        Focar(FLogica->CampoFoco());
        return;
    }
    // Always opens on the products tab, resized for the items page. The payment tab is
    // reconfigured because the header's payment method may have changed.
    PageControl1->setCurrentWidget(TabItens);
    PageProdutos->setCurrentWidget(TabProdutos);
    setFixedSize(900, 600);
    MostrarNotaReferencia();
    ConfigurarAbaPagamento();
    edtPesquisa->setFocus();
}

// Back to the header. The sale buffer is put back into edit mode if it left it, so the header can
// be typed again.
void TFrmCadNFe::btnVoltarItensClick()
{
    PageControl1->setCurrentWidget(TabCabecalho);
    setFixedSize(900, 410);
    // A failure to enter edit mode is reported to the user. The header page is already shown by
    // then.
    try {
        if (!FLogica->QryVenda().isEditing())
            FLogica->QryVenda().edit();
    } catch (const std::exception& e) {
        TSistemaMensagens::TratarErro(e);
    }
}

void TFrmCadNFe::btnProximoItensClick()
{
    // The logic chooses among staying on the items, opening the payment tab, or going on to the
    // closing. Only the last one falls through to the page switch below.
    switch (FLogica->ProximoItens()) {
    case TFrmCadNFeLogica::TProximoItens::Ficar:
        return;
    case TFrmCadNFeLogica::TProximoItens::Pagamento:
        PageProdutos->setCurrentWidget(TabPagamento);
        return;
    case TFrmCadNFeLogica::TProximoItens::Fechamento:
        break;
    }
    // The closing always opens on its first tab, the tax totals.
    PageControl1->setCurrentWidget(TabFechamento);
    PageFechamento->setCurrentIndex(0);
    setFixedSize(900, 510);
}

// Back to the items, on the products tab. Payment is reconfigured because a change made on the
// closing page may change which panels apply.
void TFrmCadNFe::btnVoltarFechamentoClick()
{
    PageControl1->setCurrentWidget(TabItens);
    PageProdutos->setCurrentWidget(TabProdutos);
    setFixedSize(900, 600);
    ConfigurarAbaPagamento();
}

// --- Payment tab ------------------------------------------------------------------------------

void TFrmCadNFe::ConfigurarAbaPagamento()
{
    // The logic decides which panels show, whether the tab shows at all, and whether the card is
    // debit or credit. The form then fills only the visible panels.
    const ParcelasNFe::TAbaPagamento aba = FLogica->ConfigurarAbaPagamento();
    const int venda = FLogica->Venda();
    const int empresa = SessaoEmpresa->DadosEmpresa().EMPRESA;
    PanelContasReceber->setVisible(aba.PainelContasReceber);
    GroupCartao->setVisible(aba.CaixaCartao);
    // Kept for ParcelarClick, which passes it with the instalment request.
    FDebito = aba.Debito;
    // The receivables grid is re-queried for this company and sale every time the tab is
    // configured.
    if (aba.PainelContasReceber) {
        FContasReceber->param(EMPRESA).setInteger(empresa);
        FContasReceber->param(IDVENDA).setInteger(venda);
        FContasReceber->refresh();
    }
    // The card panel's combos are rebuilt from the database each time: payment methods of the
    // debit or credit type, sorted by name, with their CODIGO as data; card brands ordered by
    // IDFIS, with IDFIS as data.
    if (aba.CaixaCartao) {
        cbFormaCartao->clear();
        Query formas(ConexaoDoPrograma(), QStringLiteral("SELECT CODIGO, NOME FROM CAD_FORMAPAGTO WHERE TIPO_PAGAMENTO = :T "
                                                         "order by nome asc "));
        formas.param(QStringLiteral("T")).setString(aba.Debito ? QStringLiteral("FPCARTAODEBITO")
                                                               : QStringLiteral("FPCARTAOCREDITO"));
        formas.open();
        for (; !formas.eof(); formas.next())
            cbFormaCartao->addItem(formas.field(QStringLiteral("NOME")).asString(),
                                   formas.field(QStringLiteral("CODIGO")).asInteger());
        // Preselects the sale's own payment method. findData returns -1 when that method is not
        // one of the listed card types, which leaves the combo with no selection.
        cbFormaCartao->setCurrentIndex(cbFormaCartao->findData(FLogica->QryVenda().field(QStringLiteral("ID_FORMAPAGTO")).asInteger()));
        cbBandeira->clear();
        Query bandeiras(ConexaoDoPrograma(), QStringLiteral("SELECT * FROM CAD_BANDEIRACARTAO order by idfis"));
        bandeiras.open();
        for (; !bandeiras.eof(); bandeiras.next())
            cbBandeira->addItem(bandeiras.field(QStringLiteral("BANDEIRA")).asString(),
                                bandeiras.field(QStringLiteral("IDFIS")).asInteger());
        AbrirPagamento();
    }
    // Hiding the tab while it is the current one would leave an invisible page active, so the view
    // falls back to the products tab.
    PageProdutos->setTabVisible(PageProdutos->indexOf(TabPagamento), aba.AbaVisivel);
    if (!aba.AbaVisivel && PageProdutos->currentWidget() == TabPagamento)
        PageProdutos->setCurrentWidget(TabProdutos);
}

// Re-queries both card grids for this company and sale. The invoice grid must refresh first,
// because the instalment grid is filtered by the NSU of its first row.
void TFrmCadNFe::AbrirPagamento()
{
    const int empresa = SessaoEmpresa->DadosEmpresa().EMPRESA;
    FFaturaCartao->param(EMPRESA).setInteger(empresa);
    FFaturaCartao->param(IDVENDA).setInteger(FLogica->Venda());
    FFaturaCartao->refresh();
    FCartao->param(EMPRESA).setInteger(empresa);
    FCartao->param(IDVENDA).setInteger(FLogica->Venda());
    // With no invoice row the NSU parameter is an empty string.
    FCartao->param(QStringLiteral("CARTAO_NSU"))
        .setString(FFaturaCartao->rowCount() > 0 ? FFaturaCartao->field(0, QStringLiteral("CARTAO_NSU")).asString() : QString());
    FCartao->refresh();
}

// The logic's result is ignored. The grid is re-read either way, showing whatever was written.
void TFrmCadNFe::GerarClick()
{
    (void)FLogica->GerarContasReceber();
    FContasReceber->refresh();
}

// The logic asks the user through the callback before deleting and returns a message when it has
// something to say. The grid is re-read whatever the outcome.
void TFrmCadNFe::ExcluirClick()
{
    const QString m = FLogica->Parcelas().ExcluirContasReceber(FLogica->Venda(), [](const QString& t, const QString& titulo) {
        return TSistemaMensagens::Confirmar(t, titulo);
    });
    if (!m.isEmpty())
        TSistemaMensagens::Avisar(m);
    FContasReceber->refresh();
}

// Gathers the card data from the widgets and asks the logic to split it into instalments. The card
// grids are re-read afterwards whatever the outcome.
void TFrmCadNFe::ParcelarClick()
{
    TCartaoParcelas cartao;
    // An empty combo has no current data, and toInt() then yields 0.
    cartao.FORMA_PAGTO = cbFormaCartao->currentData().toInt();
    cartao.IDFIS_BANDEIRA = cbBandeira->currentData().toInt();
    cartao.NSU = edtNSU->text().trimmed();
    cartao.Debito = FDebito;
    (void)FLogica->ParcelarCartao(cartao);
    AbrirPagamento();
}

// The instalments are deleted by the NSU shown in the first invoice row. With no invoice row an
// empty NSU is passed.
void TFrmCadNFe::ExcluirParcelasClick()
{
    const QString nsu = FFaturaCartao->rowCount() > 0 ? FFaturaCartao->field(0, QStringLiteral("CARTAO_NSU")).asString() : QString();
    const QString m = FLogica->Parcelas().ExcluirParcelasCartao(FLogica->Venda(), nsu, [](const QString& t, const QString& titulo) {
        return TSistemaMensagens::Confirmar(t, titulo);
    });
    if (!m.isEmpty())
        TSistemaMensagens::Avisar(m);
    AbrirPagamento();
}

// --- Items ------------------------------------------------------------------------------------

void TFrmCadNFe::PesquisaAlterada(const QString& ATexto)
{
    // A read-only box produces no search, so text put there while it is locked runs no query.
    if (edtPesquisa->isReadOnly())
        return;
    try {
        // The logic runs the search and says whether there is anything to show. The result grid's
        // visibility follows its answer.
        GridPesquisa->setVisible(FLogica->Pesquisar(ATexto));
        // The first row is preselected, so Enter adds it without the arrows being used.
        if (FLogica->QryPesqProdutos().rowCount() > 0)
            GridPesquisa->selectRow(0);
    } catch (const std::exception& e) {
        TSistemaMensagens::TratarErro(e);
    }
}

// Adds the product on the search grid's current row to the sale. Row 0 is used when the grid has
// no current index.
void TFrmCadNFe::AdicionarPesquisa()
{
    const int linha = GridPesquisa->currentIndex().isValid() ? GridPesquisa->currentIndex().row() : 0;
    try {
        FLogica->AdicionarDaPesquisa(linha);
    } catch (const std::exception& e) {
        TSistemaMensagens::TratarErro(e);
    }
    // The box is cleared even after a failure. Clearing fires textChanged, so PesquisaAlterada
    // runs the search again with empty text.
    edtPesquisa->clear();
    edtPesquisa->setFocus();
}

// Removes the item on the grid's current row. With no current row, nothing happens.
void TFrmCadNFe::ExcluirItemAtual()
{
    if (!GridItens->currentIndex().isValid())
        return;
    try {
        FLogica->ExcluirItem(GridItens->currentIndex().row());
    } catch (const std::exception& e) {
        TSistemaMensagens::TratarErro(e);
    }
}

// Two key sets are handled. In the search box, Up, Down and Enter steer the grids; in the item
// grid, Delete removes the current item. A handled key returns true so the widget never receives
// it.
bool TFrmCadNFe::eventFilter(QObject* AObjeto, QEvent* AEvento)
{
    if (AEvento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(AEvento);
        if (AObjeto == edtPesquisa) {
            // Up moves on the search results while they are visible, and on the item list
            // otherwise.
            QTableView* alvo = GridPesquisa->isVisible() ? GridPesquisa : GridItens;
            const int linhas = alvo->model() ? alvo->model()->rowCount() : 0;
            const int atual = alvo->currentIndex().isValid() ? alvo->currentIndex().row() : 0;
            // Clamped at the top: from row 0 it stays at row 0. Example: with 3 rows and row 2
            // current, Up selects row 1.
            if (tecla->key() == Qt::Key_Up && linhas > 0) {
                alvo->selectRow(std::max(0, atual - 1));
                return true;
            }
            // Down only moves through search results and stops at the last row. Example: with 3
            // rows and row 2 current, min(2, 3) keeps row 2.
            if (tecla->key() == Qt::Key_Down && GridPesquisa->isVisible() && linhas > 0) {
                GridPesquisa->selectRow(std::min(linhas - 1, atual + 1));
                return true;
            }
            // Enter adds the highlighted result only while results are shown. Otherwise the key
            // goes on to the base handler.
            if ((tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) && GridPesquisa->isVisible()) {
                AdicionarPesquisa();
                return true;
            }
        } else if (AObjeto == GridItens && tecla->key() == Qt::Key_Delete) {
            ExcluirItemAtual();
            return true;
        }
    }
    // Every other key and event goes to the base form's filter.
    return TfrmUniversal::eventFilter(AObjeto, AEvento);
}

// F5, F6 and F3 act only when their button is enabled, so each shortcut obeys the same rights and
// logic checks as its button. Any other key goes to the base form.
void TFrmCadNFe::keyPressEvent(QKeyEvent* AEvento)
{
    switch (AEvento->key()) {
    case Qt::Key_F5:
        if (btnGravar->isEnabled())
            btnGravarClick();
        return;
    case Qt::Key_F6:
        if (btnImportar->isEnabled())
            btnImportarClick();
        return;
    case Qt::Key_F3:
        if (btnTransmitir->isEnabled())
            btnTransmitirClick();
        return;
    default:
        TfrmUniversal::keyPressEvent(AEvento);
    }
}

// --- Actions ----------------------------------------------------------------------------------

void TFrmCadNFe::btnGravarClick()
{
    // The right is checked again on the click itself. An insert needs the include right and an
    // existing sale the alter right.
    const bool novo = FLogica->QryVenda().state() == EditBuffer::State::Insert;
    if (!(novo ? PodeIncluir() : PodeAlterar()))
        return;
    // The closing is put back on its first tab before the logic saves.
    PageFechamento->setCurrentIndex(0);
    // The logic does all the writing. The buttons are refreshed afterwards because saving can
    // change what may be sent or imported.
    FLogica->Salvar();
    AtualizarBotoes();
}

void TFrmCadNFe::btnImportarClick()
{
    // Without a picker, or when the user chooses nothing, nothing is imported.
    const int pedido = EscolherPedido ? EscolherPedido(this) : 0;
    if (pedido == 0)
        return;
    const QString resumo = FLogica->ResumoPedido(pedido);
    // The logic returns an empty summary when the order cannot be shown. The import also stops
    // when the user declines the summary.
    if (resumo.isEmpty() || !TSistemaMensagens::Confirmar(resumo, QStringLiteral("Confirmação")))
        return;
    // After a successful import the header is shown and the field the logic names gets focus. The
    // buttons are refreshed in every case past the confirmation.
    if (FLogica->ImportarPedido(pedido)) {
        PageControl1->setCurrentWidget(TabCabecalho);
        Focar(FLogica->CampoFoco());
    }
    AtualizarBotoes();
}

// Sends the NF-e through the logic. A completed send closes the window; any other outcome leaves
// it open on the page where the cause can be fixed.
void TFrmCadNFe::btnTransmitirClick()
{
    if (!PodeAlterar())
        return;
    // The send needs the alter right, checked again here because keyPressEvent can reach this
    // method too.
    const TFimTransmissao fim = FLogica->Transmitir();
    if (fim == TFimTransmissao::Concluida) {
        close();
        return;
    }
    // The buttons are refreshed first, since a send that did not complete can still change the
    // sale's state.
    AtualizarBotoes();
    switch (fim) {
    // A missing or rejected referenced key opens the closing on that tab, forced visible even if
    // MostrarNotaReferencia had hidden it, with the cursor in the key field.
    case TFimTransmissao::ChaveReferenciada:
        PageControl1->setCurrentWidget(TabFechamento);
        setFixedSize(900, 510);
        PageFechamento->setTabVisible(PageFechamento->indexOf(TabNotaReferencia), true);
        PageFechamento->setCurrentWidget(TabNotaReferencia);
        edtChaveReferencia->setFocus();
        break;
    // Instalment or card problems open the items page on its payment tab, after the panels are set
    // up again.
    case TFimTransmissao::Parcelas:
    case TFimTransmissao::DadosCartao:
        PageControl1->setCurrentWidget(TabItens);
        setFixedSize(900, 600);
        ConfigurarAbaPagamento();
        PageProdutos->setCurrentWidget(TabPagamento);
        break;
    default:
        break;
    }
}

// Used when the wizard is opened without a sale. A new NF-e is started only when a company is
// selected; otherwise the window opens as it was built.
TfrmUniversal* CriarFrmCadNFe(QWidget* AOwner)
{
    auto* janela = CriarFormulario<TFrmCadNFe>(AOwner);
    // Without a session or a selected company, NovaNFe is not called and the sale buffer is left
    // as the constructor left it.
    if (SessaoEmpresa && SessaoEmpresa->EmpresaSelecionada())
        janela->NovaNFe();
    return janela;
}

// Opens the wizard modally from the NF-e list. A negative code starts a new NF-e; any other code
// opens that sale and enables the widgets from its stored situation. The window is deleted when
// this returns.
void AbrirCadNFeDaLista(QWidget* AOwner, const TAberturaCadNFe& AAbertura)
{
    // The caller frees the window, so it must not free itself on closing.
    std::unique_ptr<TFrmCadNFe> janela(CriarFormulario<TFrmCadNFe>(AOwner));
    janela->setAttribute(Qt::WA_DeleteOnClose, false);
    // A negative code means a new NF-e, which gets no list-based enabling and keeps whatever
    // NovaNFe and AtualizarBotoes set.
    if (AAbertura.Codigo < 0) {
        janela->NovaNFe();
    } else {
        janela->AbrirNFe(AAbertura.Codigo);
        // The situation the wizard has just read, never the one the list loaded earlier; an issued
        // NF-e (a contingency one included) opens with nothing to change, and "F3 | Transmitir"
        // only where it sends a contingency document or finishes a closing left undone.
        TFrmCadNFeLogica& logica = janela->Logica();
        const QString situacao =
            logica.QryVenda().field(QStringLiteral("NFE_SITUACAOCODIGO")).asString().trimmed();
        // The list's enabling rules for this situation code come first. Where the logic says the
        // NF-e is read-only, those rules are overridden.
        THabilitacaoCadNFe h = TFrmNotaFiscal::HabilitacaoCadNFe(situacao);
        // Read-only locks saving, the header panel, the number field and the items and payment
        // tabs. Sending stays enabled only where the logic still allows a send.
        if (!logica.SomenteLeitura().isEmpty()) {
            h.btnGravar = false;
            h.btnTransmitir = logica.PodeTransmitir();
            h.Panel2 = false;
            h.DBEdit1 = false;
            h.PageProdutos = false;
        }
        // Set after AbrirNFe, so these values replace those AtualizarBotoes gave the buttons while
        // opening.
        janela->btnGravar->setEnabled(h.btnGravar);
        janela->btnTransmitir->setEnabled(h.btnTransmitir);
        janela->btnSair->setEnabled(h.btnSair);
        janela->Panel2->setEnabled(h.Panel2);
        janela->DBEdit1->setEnabled(h.DBEdit1);
        janela->PageProdutos->setEnabled(h.PageProdutos);
    }
    // Runs modally. When it returns, the unique_ptr deletes the window, which is why
    // WA_DeleteOnClose was turned off.
    janela->exec();
}
