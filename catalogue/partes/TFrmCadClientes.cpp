/*
 * Builds the client register window on the shared register base. The constructor sets the search
 * SQL and grid, the top fields, and two tab sets, one for a person (PF) and one for a company
 * (PJ). These sit in a stacked widget that shows one set at a time according to TIPO. Both sets
 * bind many of the same columns of QryCadastro, so either one shows the current record.
 * TSaidaCampos calls the CPF, CNPJ and CEP exit handlers, while button clicks and the history tab
 * go through Executar, which routes any std::exception to TSistemaMensagens. btnSalvarClick checks
 * the document and the state registration before handing the save to the base.
 */
#include "catalogue/partes/TFrmCadClientes.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QValidator>

#include "catalogue/cadastro/TCampoData.h"
#include "catalogue/cadastro/TCampoNumero.h"
#include "catalogue/cadastro/TCampoOpcoes.h"
#include "catalogue/cadastro/TCampoTexto.h"
#include "catalogue/cadastro/TGradeBuffer.h"
#include "catalogue/partes/TFrmCadClientesLogica.h"
#include "catalogue/partes/TRegrasParte.h"
#include "catalogue/partes/TSaidaCampos.h"
#include "catalogue/pesquisa/TEditCodigoPesquisa.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSistemaMensagens.h"
#include "core/TdmConexao.h"
#include "platform/db/BuscaTexto.h"
#include "platform/db/EditBuffer.h"
#include "platform/money/Clock.h"

// This holds the most recently constructed window. The destructor clears it only if it still
// points at that instance.
TFrmCadClientes* FrmCadClientes = nullptr;

namespace {

// These are the stored values of TIPO. CPF and CNPJ share the single column CPF_CNPJ, read as one
// or the other by TIPO.
const QString kJuridica = QStringLiteral("JURIDICA");
const QString kFisica = QStringLiteral("FISICA");
const QString kDocumento = QStringLiteral("CPF_CNPJ");

// Limits what is typed to a number of characters other than ".", "/" and "-", so that the
// formatted text written back (longer) is not cut.
class TLimiteDigitos : public QValidator
{
public:
    // The limit counts characters left after TRegrasParte::SemPontuacao; the validator takes
    // ownership through its QObject parent.
    TLimiteDigitos(int ALimite, QObject* APai) : QValidator(APai), FLimite(ALimite) {}
    State validate(QString& AEntrada, int&) const override
    {
        // Anything longer than the limit is Invalid, so Qt refuses the keystroke. Intermediate is
        // never returned, so every shorter text is accepted as it stands.
        return TRegrasParte::SemPontuacao(AEntrada).size() > FLimite ? Invalid : Acceptable;
    }

private:
    int FLimite;
};

TCampoOpcoes* Opcoes(QWidget* APai, const QString& ANome, const QString& ATitulo,
                     const QList<std::pair<QString, QString>>& AItens, EditBuffer* ABuffer, const QString& ACampo)
{
    auto* r = new TCampoOpcoes(ATitulo, APai);
    r->setObjectName(ANome);
    // There is one column per option, so each group is laid out in a single row.
    r->DefinirColunas(static_cast<int>(AItens.size()));
    for (const auto& [texto, valor] : AItens)
        r->AdicionarItem(texto, valor);
    r->Ligar(ABuffer, ACampo);
    return r;
}

} // namespace

TFrmCadClientes::TFrmCadClientes(QWidget* AOwner)
    : TfrmBaseCadastro(AOwner), FLogica(std::make_unique<TFrmCadClientesLogica>(ConexaoDoPrograma()))
{
    // The global is set before anything else in the body.
    FrmCadClientes = this;
    setObjectName(QStringLiteral("FrmCadClientes"));
    setWindowTitle(QStringLiteral("Clientes"));
    // Names and e-mail as typed; phones and the CPF or CNPJ by their digits, however either side
    // is written.
    QryCadastro->setSql(QStringLiteral("SELECT * FROM CAD_CLIENTES\n"
                                       "WHERE\n"
                                       "(%1 OR\n"
                                       " %2 OR\n"
                                       " %3 LIKE :PROCURAR_DOCUMENTO OR\n"
                                       " %4 LIKE :PROCURAR_DOCUMENTO OR\n"
                                       " %5 LIKE :PROCURAR_DOCUMENTO OR\n"
                                       " %6)\n"
                                       "/*where*/")
                            .arg(CondicaoBuscaTexto(QStringLiteral("NOME"), QStringLiteral("PROCURAR")),
                                 CondicaoBuscaTexto(QStringLiteral("COALESCE(NOME_FANTASIA, '')"), QStringLiteral("PROCURAR")),
                                 TfrmBaseCadastroLogica::DocumentoSemPontuacao(QStringLiteral("FONE")),
                                 TfrmBaseCadastroLogica::DocumentoSemPontuacao(QStringLiteral("CELULAR")),
                                 TfrmBaseCadastroLogica::DocumentoSemPontuacao(QStringLiteral("CPF_CNPJ")),
                                 CondicaoBuscaTexto(QStringLiteral("COALESCE(EMAIL, '')"), QStringLiteral("PROCURAR"))));
    DefinirColunasGrade({{QStringLiteral("CODIGO"), QStringLiteral("Código"), 70},
                         {QStringLiteral("NOME"), QStringLiteral("Nome | Razão Social"), 280},
                         {kDocumento, QStringLiteral("CPF | CNPJ"), 140},
                         {QStringLiteral("CELULAR"), QStringLiteral("Celular"), 110},
                         {QStringLiteral("END_ENDERECO"), QStringLiteral("Endereço"), 220},
                         {QStringLiteral("END_CIDADE"), QStringLiteral("Município"), 160},
                         {QStringLiteral("END_UF"), QStringLiteral("UF"), 40}});

    // AreaCadastro holds the base's editing area; the top group, the stacked pages and a stretch
    // are placed there in that order.
    auto* raiz = new QVBoxLayout(AreaCadastro());
    auto* topo = new QGroupBox(AreaCadastro());
    auto* formTopo = new QFormLayout(topo);
    // The code is bound to CODIGO but disabled, so it is shown and never typed.
    EditCodigo = Texto(topo, QStringLiteral("EditCodigo"), QStringLiteral("CODIGO"));
    EditCodigo->setEnabled(false);
    formTopo->addRow(QStringLiteral("Código"), EditCodigo);
    EditNome = Texto(topo, QStringLiteral("EditNome"), QStringLiteral("NOME"));
    formTopo->addRow(QStringLiteral("Nome | Razão Social"), EditNome);
    auto* linhaOpcoes = new QHBoxLayout;
    RadioTipoCliente = Opcoes(topo, QStringLiteral("RadioTipoCliente"), QStringLiteral("Tipo de Cadastro"),
                              {{QStringLiteral("Juridica"), kJuridica}, {QStringLiteral("Física"), kFisica}},
                              QryCadastro, QStringLiteral("TIPO"));
    RadioAtivo = Opcoes(topo, QStringLiteral("RadioAtivo"), QStringLiteral("Cadastro Ativo"),
                        {{QStringLiteral("Sim"), QStringLiteral("SIM")}, {QStringLiteral("Não"), QStringLiteral("NAO")}},
                        QryCadastro, QStringLiteral("ATIVO"));
    linhaOpcoes->addWidget(RadioTipoCliente);
    linhaOpcoes->addWidget(RadioAtivo);
    formTopo->addRow(linhaOpcoes);
    raiz->addWidget(topo);

    // The PF set is added first and the PJ set second. MostrarPagina selects by widget, not by
    // index, so this order is not relied on.
    PageTipo = new QStackedWidget(AreaCadastro());
    PageTipo->setObjectName(QStringLiteral("PageTipo"));
    CriarPagina(PaginaPF, false);
    CriarPagina(PaginaPJ, true);
    raiz->addWidget(PageTipo);
    raiz->addStretch();

    // TSaidaCampos watches the fields of QryCadastro and is given the Cancel and Save buttons.
    FSaidas = new TSaidaCampos(QryCadastro, this);
    FSaidas->DefinirBotoes(btnCancelar, btnSalvar);
    // The CPF and CNPJ fields are watched with the third argument set to true; the CEP fields
    // leave it out.
    FSaidas->Vigiar(EditCPF, [this] { EditCPFExit(); }, true);
    FSaidas->Vigiar(EditCNPJ, [this] { EditCNPJExit(); }, true);
    FSaidas->Vigiar(PaginaPF.edtCEP, [this] { edtCEPExit(); });
    FSaidas->Vigiar(PaginaPJ.edtCEP, [this] { edtCEPExit(); });

    // Choosing a type by hand also resets the shown page to its first tabs.
    connect(RadioTipoCliente, &TCampoOpcoes::ItemEscolhido, this, [this] { ExibirPaginaTipo(); });
    // Moving to another record or changing TIPO in code only switches page and keeps the tabs as
    // they were.
    connect(QryCadastro, &EditBuffer::currentChanged, this, [this] { MostrarPagina(false); });
    // The changed field's name is compared without case, so "tipo" and "TIPO" both switch the
    // page.
    connect(QryCadastro, &EditBuffer::fieldChanged, this, [this](const QString& ACampo) {
        if (ACampo.compare(QLatin1String("TIPO"), Qt::CaseInsensitive) == 0)
            MostrarPagina(false);
    });
    // Each click runs through Executar, so an exception from the CNPJ lookup becomes a message
    // instead of leaving the slot.
    connect(btnCNPJ, &QPushButton::clicked, this, [this] { Executar(&TFrmCadClientes::btnCNPJClick, "btnCNPJClick"); });
    for (TPaginaTipo* p : {&PaginaPF, &PaginaPJ}) {
        connect(p->btnBuscaCep, &QPushButton::clicked, this,
                [this] { Executar(&TFrmCadClientes::btnBuscaCepClick, "btnBuscaCepClick"); });
        // The pointers are copied into the lambdas, so each one keeps its own page's widgets after
        // the loop ends.
        TEditCodigoPesquisa* cidade = p->Cidade;
        connect(cidade, &TEditCodigoPesquisa::Pesquisado, this,
                [this, cidade] { TRegrasParte::PreencherMunicipio(*QryCadastro, *cidade); });
        QWidget* historico = p->Historico;
        // The history is loaded lazily, only when its tab becomes the current one on either page.
        connect(p->Paginas, &QTabWidget::currentChanged, this, [this, p, historico] {
            if (p->Paginas->currentWidget() == historico)
                Executar(&TFrmCadClientes::AtualizarHistorico, "AtualizarHistorico");
        });
    }
    // Before the first search QryCadastro has no TIPO column, so Juridica() is false and the PF
    // page opens on its first tabs.
    MostrarPagina(true);
}

TFrmCadClientes::~TFrmCadClientes()
{
    if (FrmCadClientes == this)
        FrmCadClientes = nullptr;
}

// Each text field is created under APai and bound to ACampo of QryCadastro; AMaiusculas is passed
// on to DefinirMaiusculas.
TCampoTexto* TFrmCadClientes::Texto(QWidget* APai, const QString& ANome, const QString& ACampo, bool AMaiusculas)
{
    auto* edit = new TCampoTexto(APai);
    edit->setObjectName(ANome);
    edit->DefinirMaiusculas(AMaiusculas);
    edit->Ligar(QryCadastro, ACampo);
    return edit;
}

void TFrmCadClientes::CriarPagina(TPaginaTipo& APagina, bool AJuridica)
{
    // The suffix names every widget of the set, for example "PagePF" or "edtCEPPJ".
    const QString sufixo = AJuridica ? QStringLiteral("PJ") : QStringLiteral("PF");
    APagina.Paginas = new QTabWidget(PageTipo);
    APagina.Paginas->setObjectName(QStringLiteral("Page") + sufixo);
    auto* dados = new QWidget(APagina.Paginas);
    auto* layoutDados = new QVBoxLayout(dados);
    auto* form = new QFormLayout;
    if (AJuridica) {
        auto* linha = new QHBoxLayout;
        EditCNPJ = Texto(dados, QStringLiteral("EditCNPJ"), kDocumento);
        // The CNPJ is limited to 14 counted characters and the CPF to 11. Only the PF page's CEP
        // gets a limit, of 8.
        EditCNPJ->setValidator(new TLimiteDigitos(14, EditCNPJ));
        btnCNPJ = new QPushButton(QStringLiteral("Consultar CNPJ"), dados);
        btnCNPJ->setObjectName(QStringLiteral("btnCNPJ"));
        btnCNPJ->setFocusPolicy(Qt::NoFocus);
        linha->addWidget(EditCNPJ);
        linha->addWidget(btnCNPJ);
        form->addRow(QStringLiteral("CNPJ"), linha);
        EditNomeFantasia = Texto(dados, QStringLiteral("EditNomeFantasia"), QStringLiteral("NOME_FANTASIA"));
        form->addRow(QStringLiteral("Nome Fantasia"), EditNomeFantasia);
        EditInscEstadual = Texto(dados, QStringLiteral("EditInscEstadual"), QStringLiteral("INSC_ESTADUAL"));
        form->addRow(QStringLiteral("Incrição Estadual"), EditInscEstadual);
    } else {
        // EditCPF and EditCNPJ both bind CPF_CNPJ, so a value typed in either field is the same
        // column of the record.
        EditCPF = Texto(dados, QStringLiteral("EditCPF"), kDocumento);
        EditCPF->setValidator(new TLimiteDigitos(11, EditCPF));
        form->addRow(QStringLiteral("CPF"), EditCPF);
        form->addRow(QStringLiteral("R.G."), Texto(dados, QStringLiteral("EditRG"), QStringLiteral("RG_IE")));
        form->addRow(QStringLiteral("Orgão Emissor"), Texto(dados, QStringLiteral("EditOrgaoEmissor"), QStringLiteral("RG_SSP")));
        form->addRow(QStringLiteral("Incrição Estadual"),
                     Texto(dados, QStringLiteral("EditInscEstadualPF"), QStringLiteral("INSC_ESTADUAL")));
    }
    // The ICMS option is stored as "1", "2" or "9"; new records start with "9".
    form->addRow(Opcoes(dados, QStringLiteral("RadioContribuinte") + sufixo, QStringLiteral("Contribuinte ICMS"),
                        {{QStringLiteral("Contribuinte ICMS"), QStringLiteral("1")},
                         {QStringLiteral("Contribuinte isento de Inscrição"), QStringLiteral("2")},
                         {QStringLiteral("Não Contribuinte (Com ou Sem Inscrição)"), QStringLiteral("9")}},
                        QryCadastro, QStringLiteral("CONTRIBUINTE_ICMS")));
    layoutDados->addLayout(form);
    layoutDados->addWidget(CriarEndereco(APagina, sufixo));
    layoutDados->addStretch();
    APagina.Paginas->addTab(dados, QStringLiteral("Dados Cadastrais"));
    APagina.Paginas->addTab(CriarCobranca(sufixo), QStringLiteral("Dados de Cobrança"));
    APagina.Paginas->addTab(CriarHistorico(APagina, sufixo), QStringLiteral("Históricos"));
    // Only the company set gets the "Observações" tab, added as an empty widget.
    if (AJuridica)
        APagina.Paginas->addTab(new QWidget(APagina.Paginas), QStringLiteral("Observações"));
    PageTipo->addWidget(APagina.Paginas);
}

QWidget* TFrmCadClientes::CriarEndereco(TPaginaTipo& APagina, const QString& ASufixo)
{
    // The address tabs are created without a parent; adding them to layoutDados in CriarPagina
    // gives them one.
    APagina.Endereco = new QTabWidget;
    APagina.Endereco->setObjectName(QStringLiteral("PageEndereco") + ASufixo);
    auto* endereco = new QWidget(APagina.Endereco);
    auto* form = new QFormLayout(endereco);
    auto* linhaCEP = new QHBoxLayout;
    APagina.edtCEP = Texto(endereco, QStringLiteral("edtCEP") + ASufixo, QStringLiteral("END_CEP"));
    if (ASufixo == QLatin1String("PF"))
        APagina.edtCEP->setValidator(new TLimiteDigitos(8, APagina.edtCEP));
    APagina.btnBuscaCep = new QPushButton(QStringLiteral("Buscar CEP"), endereco);
    APagina.btnBuscaCep->setObjectName(QStringLiteral("btnBuscaCep") + ASufixo);
    APagina.btnBuscaCep->setFocusPolicy(Qt::NoFocus);
    linhaCEP->addWidget(APagina.edtCEP);
    linhaCEP->addWidget(APagina.btnBuscaCep);
    form->addRow(QStringLiteral("CEP"), linhaCEP);
    form->addRow(QStringLiteral("Endereço"), Texto(endereco, QStringLiteral("EditEndereco") + ASufixo, QStringLiteral("END_ENDERECO")));
    form->addRow(QStringLiteral("Número"), Texto(endereco, QStringLiteral("EditNumero") + ASufixo, QStringLiteral("END_NUMERO")));
    form->addRow(QStringLiteral("Complemento"),
                 Texto(endereco, QStringLiteral("EditComplemento") + ASufixo, QStringLiteral("END_COMPLEMENTO")));
    form->addRow(QStringLiteral("Bairro"), Texto(endereco, QStringLiteral("EditBairro") + ASufixo, QStringLiteral("END_BAIRRO")));
    // Each page's city field gets its own object name, and the same pointer is kept in the
    // matching member, IDBEditDialog1 for PF and IDBEditDialog2 for PJ.
    APagina.Cidade = new TEditCodigoPesquisa(ConexaoDoPrograma(), endereco);
    APagina.Cidade->setObjectName(ASufixo == QLatin1String("PF") ? QStringLiteral("IDBEditDialog1")
                                                                 : QStringLiteral("IDBEditDialog2"));
    TRegrasParte::ConfigurarCidade(*APagina.Cidade);
    APagina.Cidade->Ligar(QryCadastro, QStringLiteral("END_IDCIDADE"));
    (ASufixo == QLatin1String("PF") ? IDBEditDialog1 : IDBEditDialog2) = APagina.Cidade;
    form->addRow(QStringLiteral("Cód. Cidade [IBGE] | Cidade"), APagina.Cidade);
    form->addRow(QStringLiteral("Ponto de Referência:"),
                 Texto(endereco, QStringLiteral("EditReferencia") + ASufixo, QStringLiteral("END_REFERENCIA")));
    // UF is bound but disabled, so it is shown and never typed here.
    auto* uf = Texto(endereco, QStringLiteral("EditUF") + ASufixo, QStringLiteral("END_UF"));
    uf->setEnabled(false);
    form->addRow(QStringLiteral("UF"), uf);
    APagina.Endereco->addTab(endereco, QStringLiteral("Endereço"));

    auto* contatos = new QWidget(APagina.Endereco);
    auto* formCont = new QFormLayout(contatos);
    formCont->addRow(QStringLiteral("Fone"), Texto(contatos, QStringLiteral("EditFone") + ASufixo, QStringLiteral("FONE")));
    formCont->addRow(QStringLiteral("Celular"), Texto(contatos, QStringLiteral("EditCelular") + ASufixo, QStringLiteral("CELULAR")));
    formCont->addRow(QStringLiteral("E-mail"), Texto(contatos, QStringLiteral("EditEmail") + ASufixo, QStringLiteral("EMAIL"), false));
    formCont->addRow(QStringLiteral("Contato"), Texto(contatos, QStringLiteral("EditContato") + ASufixo, QStringLiteral("CONTATO")));
    APagina.Endereco->addTab(contatos, QStringLiteral("Contatos"));
    return APagina.Endereco;
}

QWidget* TFrmCadClientes::CriarCobranca(const QString& ASufixo)
{
    // The page is created without a parent, and addTab in CriarPagina gives it one.
    auto* pagina = new QWidget;
    auto* form = new QFormLayout(pagina);
    auto* protesto = new TCampoData(pagina);
    protesto->setObjectName(QStringLiteral("EditProtestoData") + ASufixo);
    protesto->Ligar(QryCadastro, QStringLiteral("PROTESTO_DATA"));
    form->addRow(QStringLiteral("Data da Inclusão"), protesto);
    const std::pair<const char*, const char*> valores[] = {{"Limite de Crédito", "CREDITO_LIMITE"},
                                                           {"Crédito Utilizado", "CREDITO_UTILIZADO"},
                                                           {"Crédito Disponível", "CREDITO_DISPONIVEL"}};
    // Each pair gives a label, a column and an object name; for example "CREDITO_LIMITE" on the PF
    // page becomes "EditCREDITO_LIMITEPF". All three are formatted as "0.00".
    for (const auto& [rotulo, coluna] : valores) {
        auto* n = new TCampoNumero(pagina);
        n->setObjectName(QStringLiteral("Edit") + QString::fromLatin1(coluna) + ASufixo);
        n->DefinirFormato(QStringLiteral("0.00"));
        n->Ligar(QryCadastro, QString::fromLatin1(coluna));
        form->addRow(QString::fromUtf8(rotulo), n);
    }
    // The two groups titled "Bloquear crédito" bind different columns: this one PROTESTO, the next
    // one BLOQUEADO.
    form->addRow(Opcoes(pagina, QStringLiteral("RadioProtesto") + ASufixo, QStringLiteral("Bloquear crédito"),
                        {{QStringLiteral("NÃO"), QStringLiteral("NAO")},
                         {QStringLiteral("SERASA"), QStringLiteral("SERASA")},
                         {QStringLiteral("SPC"), QStringLiteral("SPC")},
                         {QStringLiteral("CARTÓRIO"), QStringLiteral("CARTORIO")},
                         {QStringLiteral("OUTROS"), QStringLiteral("OUTROS")}},
                        QryCadastro, QStringLiteral("PROTESTO")));
    form->addRow(Opcoes(pagina, QStringLiteral("RadioBloqueado") + ASufixo, QStringLiteral("Bloquear crédito"),
                        {{QStringLiteral("Sim"), QStringLiteral("SIM")}, {QStringLiteral("Não"), QStringLiteral("NAO")}},
                        QryCadastro, QStringLiteral("BLOQUEADO")));
    return pagina;
}

QWidget* TFrmCadClientes::CriarHistorico(TPaginaTipo& APagina, const QString& ASufixo)
{
    auto* pagina = new QWidget;
    // The page is stored so the tab slot in the constructor can tell when the history tab becomes
    // current.
    APagina.Historico = pagina;
    auto* layout = new QVBoxLayout(pagina);
    auto* financeiro = new QGroupBox(QStringLiteral("Histórico Financeiro"), pagina);
    auto* gradeReceber = new QTableView(financeiro);
    gradeReceber->setObjectName(QStringLiteral("GridCtaReceber") + ASufixo);
    // Both pages' grids show the same queries of FLogica, so loading the history once fills the
    // grids of both sets.
    PrepararGradeConsulta(gradeReceber, &FLogica->QryCtaReceber(),
                          {{QStringLiteral("DATA"), QStringLiteral("DATA DO DOCUMENTO:")},
                           {QStringLiteral("DOCUMENTO"), QStringLiteral("DOCUMENTO:")},
                           {QStringLiteral("NOTAFISCAL"), QStringLiteral("NOTA FISCAL:")},
                           {QStringLiteral("VENCIMENTO"), QStringLiteral("VENCIMENTO:")},
                           {QStringLiteral("DATA_PAGTO"), QStringLiteral("DATA PAGAMENTO:")},
                           {QStringLiteral("FORMAPAGAMENTO"), QStringLiteral("FORMA DE PAGAMENTO:")},
                           {QStringLiteral("VALOR"), QStringLiteral("VALOR DO TITULO:")},
                           {QStringLiteral("VALOR_PAGO"), QStringLiteral("VALOR PAGO:")},
                           {QStringLiteral("QUITADO"), QStringLiteral("QUITADO:")}});
    (new QVBoxLayout(financeiro))->addWidget(gradeReceber);
    layout->addWidget(financeiro);
    // The orders of every state are listed; the totals below count the sales in force only, so
    // the caption says what the list holds.
    auto* pedidos = new QGroupBox(QStringLiteral("Histórico de Pedidos (todas as situações)"), pagina);
    auto* gradePedido = new QTableView(pedidos);
    gradePedido->setObjectName(QStringLiteral("GridPedido") + ASufixo);
    // The caption above says all order states are listed; the totals labels are filled separately
    // from FLogica->Totais().
    PrepararGradeConsulta(gradePedido, &FLogica->QryPedido(),
                          {{QStringLiteral("CODIGO"), QStringLiteral("PEDIDO:")},
                           {QStringLiteral("DATA_PEDIDO"), QStringLiteral("DATA DO PEDIDO:")},
                           {QStringLiteral("DATA_ENTREGA"), QStringLiteral("DATA ENTREGA:")},
                           {QStringLiteral("QTDE_TOTAL"), QStringLiteral("QTDE TOTAL:")},
                           {QStringLiteral("VLR_TOTAL"), QStringLiteral("VALOR VENDA:")},
                           {QStringLiteral("FORMA_PAGTO_NOME"), QStringLiteral("FORMA PAGAMENTO:")},
                           {QStringLiteral("STATUS"), QStringLiteral("FATURADO:")},
                           {QStringLiteral("VENDEDOR_NOME"), QStringLiteral("REPRESENTANTE:")}});
    (new QVBoxLayout(pedidos))->addWidget(gradePedido);
    layout->addWidget(pedidos);
    auto* barra = new QHBoxLayout;
    const std::pair<QLabel** , const char*> rotulos[] = {
        {&APagina.LblQuantidade, "LblQuantidade"}, {&APagina.LblVendas, "LblVendas"}, {&APagina.LblReceber, "LblReceber"},
        {&APagina.LblPago, "LblPago"},             {&APagina.LblSaldoReceber, "LblSaldoReceber"}};
    // The labels start with the texts Rotulos gives for empty totals, the same format
    // AtualizarHistorico writes later.
    const TRotulosHistorico zero = TFrmCadClientesLogica::Rotulos({});
    const QString textos[] = {zero.Quantidade, zero.Vendas, zero.Receber, zero.Pago, zero.Saldo};
    int i = 0;
    // textos is indexed in step with rotulos, so the two arrays must keep the same order:
    // quantity, sales, receivable, paid, balance.
    for (const auto& [rotulo, nome] : rotulos) {
        *rotulo = new QLabel(textos[i++], pagina);
        // The person page's labels carry the names alone.
        (*rotulo)->setObjectName(QString::fromLatin1(nome) + (ASufixo == QLatin1String("PF") ? QString() : ASufixo));
        barra->addWidget(*rotulo);
    }
    layout->addLayout(barra);
    return pagina;
}

void TFrmCadClientes::ConfigurarCamposTabela()
{
    FTabelaPrincipal = QStringLiteral("CAD_CLIENTES");
    FCampoCodigo = QStringLiteral("CODIGO");
    FCampoDescricao = QStringLiteral("NOME");
    FCampoStatus = QStringLiteral("ATIVO");
}

// The base's handling runs first. Spontaneous show events come from the window system, such as
// restoring a minimized window, so the check below runs only when the program itself shows the
// window.
void TFrmCadClientes::showEvent(QShowEvent* AEvento)
{
    TfrmBaseCadastro::showEvent(AEvento);
    // The list is searched again only when both CriarConsumidorFinal and
    // FLogica->CriouConsumidorFinal() return true.
    if (!AEvento->spontaneous() && CriarConsumidorFinal() && FLogica->CriouConsumidorFinal())
        Localizar();
}

bool TFrmCadClientes::CriarConsumidorFinal()
{
    // Without a session, an empty static TDadosEmpresa is passed, so the call always gets a valid
    // reference.
    static const TDadosEmpresa semEmpresa;
    return FLogica->CriarConsumidorFinal(SessaoEmpresa ? SessaoEmpresa->DadosEmpresa() : semEmpresa);
}

bool TFrmCadClientes::Juridica() const
{
    // Before the first search the buffer has no columns.
    if (QryCadastro->model().columnIndex(QStringLiteral("TIPO")) < 0)
        return false;
    // Any TIPO other than "JURIDICA", an empty one included, counts as a person.
    return QryCadastro->field(QStringLiteral("TIPO")).asString() == kJuridica;
}

void TFrmCadClientes::MostrarPagina(bool AInicio)
{
    // The page is chosen from the current record's TIPO each time, never remembered.
    TPaginaTipo& pagina = Juridica() ? PaginaPJ : PaginaPF;
    PageTipo->setCurrentWidget(pagina.Paginas);
    // Only calls with AInicio true, from the constructor and a hand-chosen type, reset the inner
    // and address tabs to their first page.
    if (AInicio) {
        pagina.Paginas->setCurrentIndex(0);
        pagina.Endereco->setCurrentIndex(0);
    }
}

void TFrmCadClientes::ExibirPaginaTipo()
{
    MostrarPagina(true);
}

void TFrmCadClientes::QryCadastroNewRecord()
{
    // New clients start active, unblocked, not protested, as ICMS option "9", with today's date
    // and zero credit amounts.
    QryCadastro->setValue(QStringLiteral("DATACADASTRO"), Clock::today());
    QryCadastro->setValue(QStringLiteral("ATIVO"), QStringLiteral("SIM"));
    QryCadastro->setValue(QStringLiteral("BLOQUEADO"), QStringLiteral("NAO"));
    QryCadastro->setValue(QStringLiteral("CONTRIBUINTE_ICMS"), QStringLiteral("9"));
    QryCadastro->setValue(QStringLiteral("PROTESTO"), QStringLiteral("NAO"));
    // The three credit columns are set to a zero Currency, not left null.
    for (const char* coluna : {"CREDITO_LIMITE", "CREDITO_DISPONIVEL", "CREDITO_UTILIZADO"})
        QryCadastro->setValue(QString::fromLatin1(coluna), QVariant::fromValue(Currency()));
}

bool TFrmCadClientes::ValidarCampos()
{
    // CampoFaltando returns an empty optional when name, type and document are all present.
    const auto faltando = TFrmCadClientesLogica::CampoFaltando(QryCadastro->field(QStringLiteral("NOME")).asString(),
                                                               QryCadastro->field(QStringLiteral("TIPO")).asString(),
                                                               QryCadastro->field(kDocumento).asString());
    // With nothing missing, the e-mail check decides the result. Its field is found by the object
    // name of the page in use.
    if (!faltando)
        return TRegrasParte::VerificarEmail(*QryCadastro, QStringLiteral("EMAIL"), ObterNomeFormulario(),
                                            findChild<QWidget*>(Juridica() ? QStringLiteral("EditEmailPJ")
                                                                                : QStringLiteral("EditEmailPF")));
    ExibirMensagem(faltando->Mensagem, QStringLiteral("AVISO"));
    // A missing CPF points to the PF page's field and any other document to the PJ page's field.
    QWidget* campo = faltando->Campo == TCampoCliente::Nome ? static_cast<QWidget*>(EditNome)
        : faltando->Campo == TCampoCliente::CPF             ? static_cast<QWidget*>(EditCPF)
                                                            : static_cast<QWidget*>(EditCNPJ);
    // The focus moves only if the field is visible; the CPF field is hidden while the PJ page is
    // shown.
    if (campo->isVisible())
        campo->setFocus();
    return false;
}

void TFrmCadClientes::DepoisDeIniciarEdicao()
{
    // On insert, the original is empty, so any document typed is checked on save. On edit, it
    // holds the stored value, so an unchanged document skips the check in btnSalvarClick.
    FDocumentoOriginal = QryCadastro->state() == EditBuffer::State::Insert ? QString()
                                                                           : QryCadastro->field(kDocumento).asString();
}

void TFrmCadClientes::btnNovoClick()
{
    // The base may refuse to start an insert; the steps below run only once the state really is
    // Insert.
    TfrmBaseCadastro::btnNovoClick();
    if (QryCadastro->state() != EditBuffer::State::Insert)
        return;
    // Type and documents are unlocked for a new record, and the type defaults to FISICA, which
    // shows the PF page.
    RadioTipoCliente->setEnabled(true);
    EditCPF->setReadOnly(false);
    EditCNPJ->setReadOnly(false);
    QryCadastro->setValue(QStringLiteral("TIPO"), kFisica);
    ExibirPaginaTipo();
}

void TFrmCadClientes::btnEditarClick()
{
    TfrmBaseCadastro::btnEditarClick();
    if (QryCadastro->state() != EditBuffer::State::Edit)
        return;
    // Editing an existing client locks the type and both document fields. Only a new record can
    // set them.
    RadioTipoCliente->setEnabled(false);
    EditCPF->setReadOnly(true);
    EditCNPJ->setReadOnly(true);
    ExibirPaginaTipo();
}

void TFrmCadClientes::btnSalvarClick()
{
    // The checks run only while the record is being edited. A failed check returns before the base
    // save, so the record stays in edit.
    if (QryCadastro->isEditing()) {
        const QString documento = QryCadastro->field(kDocumento).asString();
        // A blank document, or one equal to the value held when editing began, is not checked
        // again.
        if (!documento.trimmed().isEmpty() && documento != FDocumentoOriginal && !VerificarDocumento(Juridica()))
            return;
        // The state registration is checked for every company save, even when it did not change.
        if (Juridica() && !ValidarInscricaoEstadual())
            return;
    }
    // The base save follows, and its ValidarCampos still checks name, type, document presence and
    // e-mail.
    TfrmBaseCadastro::btnSalvarClick();
}

bool TFrmCadClientes::VerificarDocumento(bool AJuridica)
{
    const TTipoDocumento tipo = AJuridica ? TTipoDocumento::CNPJ : TTipoDocumento::CPF;
    TCampoTexto* edit = AJuridica ? EditCNPJ : EditCPF;
    const QString documento = QryCadastro->field(kDocumento).asString();
    // An empty document counts as valid here; whether one is required is left to ValidarCampos.
    if (documento.isEmpty())
        return true;
    // The formatted text is written back before the validity test, which runs on the value as it
    // was read.
    const QString formatado = TRegrasParte::FormatarDocumento(documento, tipo);
    if (formatado != documento)
        QryCadastro->setValue(kDocumento, formatado);
    // An invalid document shows the type's label with " inválido ou não informado!" and moves the
    // focus to the field.
    if (!TRegrasParte::DocumentoValido(documento, tipo)) {
        TSistemaMensagens::Avisar(TRegrasParte::Rotulo(tipo) + QStringLiteral(" inválido ou não informado!"));
        edit->setFocus();
        return false;
    }
    // The duplicate check runs only for a valid document, so it is the last step.
    return VerificarDocumentoDuplicado(AJuridica);
}

bool TFrmCadClientes::VerificarDocumentoDuplicado(bool AJuridica)
{
    // A blank document never counts as a duplicate.
    if (QryCadastro->field(kDocumento).asString().trimmed().isEmpty())
        return true;
    return TRegrasParte::RecusarDuplicado(ConexaoDoPrograma(), *QryCadastro, QStringLiteral("CAD_CLIENTES"),
                                          AJuridica ? TTipoDocumento::CNPJ : TTipoDocumento::CPF,
                                          QStringLiteral("Cadastro de Cliente"), AJuridica ? EditCNPJ : EditCPF);
}

bool TFrmCadClientes::EditCPFExit()
{
    // There is nothing to check when not editing or when the record is a company; in both cases
    // the handler returns true to TSaidaCampos.
    return !QryCadastro->isEditing() || Juridica() || VerificarDocumento(false);
}

bool TFrmCadClientes::EditCNPJExit()
{
    // This mirrors EditCPFExit: only a company record being edited is checked as a CNPJ.
    return !QryCadastro->isEditing() || !Juridica() || VerificarDocumento(true);
}

bool TFrmCadClientes::ValidarInscricaoEstadual()
{
    // The registration is read from INSC_ESTADUAL; on failure the message and focus go to
    // EditInscEstadual on the company page.
    return TRegrasParte::VerificarInscricao(*QryCadastro, QStringLiteral("INSC_ESTADUAL"),
                                            QStringLiteral("Inscrição Estadual Inválida!"), EditInscEstadual);
}

void TFrmCadClientes::edtCEPExit()
{
    // Leaving either CEP field formats the record's CEP, whichever page it belongs to.
    TRegrasParte::FormatarCEPDoRegistro(*QryCadastro);
}

void TFrmCadClientes::btnBuscaCepClick()
{
    TRegrasParte::ConsultarCEP(ConexaoDoPrograma(), *QryCadastro, TAvisosConsulta {});
}

void TFrmCadClientes::btnCNPJClick()
{
    TRegrasParte::ConsultarCNPJ(ConexaoDoPrograma(), *QryCadastro, EditCNPJ->text(), TColunasParte {}, TAvisosConsulta {},
                                EditCNPJ, btnCNPJ);
}

void TFrmCadClientes::AtualizarHistorico()
{
    // Without a session the company is 0, and without a current record the client is 0.
    const int empresa = SessaoEmpresa ? SessaoEmpresa->DadosEmpresa().EMPRESA : 0;
    const int cliente = QryCadastro->hasCurrent() ? QryCadastro->field(QStringLiteral("CODIGO")).asInteger() : 0;
    FLogica->AtualizarHistorico(empresa, cliente);
    const TRotulosHistorico r = TFrmCadClientesLogica::Rotulos(FLogica->Totais());
    // Both pages' labels get the same totals, so switching the type shows matching figures.
    for (TPaginaTipo* p : {&PaginaPF, &PaginaPJ}) {
        p->LblQuantidade->setText(r.Quantidade);
        p->LblVendas->setText(r.Vendas);
        p->LblReceber->setText(r.Receber);
        p->LblPago->setText(r.Pago);
        p->LblSaldoReceber->setText(r.Saldo);
    }
}

void TFrmCadClientes::Executar(void (TFrmCadClientes::*APasso)(), const char* AContexto)
{
    // Only std::exception is caught; AContexto names the step for TSistemaMensagens::TratarErro.
    try {
        (this->*APasso)();
    } catch (const std::exception& e) {
        TSistemaMensagens::TratarErro(e, QString::fromLatin1(AContexto));
    }
}
