/*
 * Builds a modal settings window whose tabbed pages edit two buffers held by FLogica: the company
 * parameters and the current terminal's row. CriarPaginas runs from the constructor and lays out
 * the editors through the Pagina helper. Company editors bind to their buffer at once. Terminal
 * editors store their bindings in FLigarTerminal and are bound again by TerminalMudou whenever the
 * terminal grid's current row changes. The first non-spontaneous show runs FormShow, which checks
 * for an administrator, opens the data for the session's company and fills the placeholders, logo
 * and notices; if it fails, the window is rejected. The footer buttons hand off to FLogica, and a
 * refused save brings the refused field's page forward.
 */
#include "admin/configuracao/TFrmConfigEmpresa.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableView>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include "catalogue/cadastro/TCampoLista.h"
#include "catalogue/cadastro/TCampoMarcador.h"
#include "catalogue/cadastro/TCampoNumero.h"
#include "catalogue/cadastro/TCampoOpcoes.h"
#include "catalogue/cadastro/TCampoTexto.h"
#include "catalogue/cadastro/TGradeBuffer.h"
#include "catalogue/partes/TRegrasParte.h"
#include "catalogue/pesquisa/TEditCodigoPesquisa.h"
#include "core/TClassificacaoErro.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSistemaMensagens.h"
#include "core/TdmConexao.h"
#include "platform/db/EditBuffer.h"
#include "platform/ui/WindowFocus.h"

namespace {

// Returns the process-wide certificate picker, shared by every window instance;
// DefinirSeletorCertificado replaces it for all later clicks.
std::function<QString(QWidget*)>& SeletorCertificado()
{
    // The default asks for a .pfx file in a file dialog parented to APai and returns an empty
    // string when the dialog is cancelled.
    static std::function<QString(QWidget*)> seletor = [](QWidget* APai) {
        return QFileDialog::getOpenFileName(APai, QStringLiteral("Selecione o Certificado"), QString(),
                                            QStringLiteral("Arquivos PFX (*.pfx *.PFX);;Todos os Arquivos (*)"));
    };
    return seletor;
}

// Returns the port providers shared by every window. The first call fills them from
// TListasImpressora::ProvedoresDoSistema, and DefinirProvedoresPortas assigns over that.
TProvedoresPortas& ProvedoresPortas()
{
    static TProvedoresPortas provedores = TListasImpressora::ProvedoresDoSistema();
    return provedores;
}

// Tooltip for every code-search editor on these pages.
const char* const kDicaCodigo = "Clique no botão ou  tecle F8 para localizar";

// Builds the editors of one page, each named after its column and bound to a buffer.
class Pagina
{
public:
    // With ALigacoes null, each editor binds to ABuffer at once. Otherwise the binding is stored
    // in ALigacoes and applied later to whatever buffer is passed, and ABuffer may be null.
    // Several Pagina objects may share one page; each adds its own form below the earlier ones.
    Pagina(QWidget* APagina, EditBuffer* ABuffer, QList<std::function<void(EditBuffer*)>>* ALigacoes = nullptr)
        : FPagina(APagina), FBuffer(ABuffer), FLigacoes(ALigacoes), FForm(new QFormLayout)
    {
        // The page must have either no layout or a QVBoxLayout, because the cast below assumes a
        // QVBoxLayout; a page without a layout gets one here.
        if (!APagina->layout())
            new QVBoxLayout(APagina);
        static_cast<QVBoxLayout*>(APagina->layout())->addLayout(FForm);
    }

    QFormLayout* Form() const { return FForm; }

    // The editor's object name is the column name, so findChild with a column name (as
    // btnGravarClick does) finds the editor.
    TCampoTexto* Texto(const QString& ARotulo, const char* AColuna, bool AMaiusculas = false)
    {
        auto* campo = new TCampoTexto(FPagina);
        campo->setObjectName(QLatin1String(AColuna));
        campo->DefinirMaiusculas(AMaiusculas);
        Ligar(campo, AColuna);
        FForm->addRow(ARotulo, campo);
        return campo;
    }

    // Shown, not editable: its panel is disabled.
    TCampoTexto* SomenteLeitura(const QString& ARotulo, const char* AColuna)
    {
        // The panel is named "Painel" + column, for example "PainelCNPJ", which FormShow looks up
        // to enable the document field.
        auto* painel = new QWidget(FPagina);
        painel->setObjectName(QStringLiteral("Painel") + QLatin1String(AColuna));
        auto* layout = new QHBoxLayout(painel);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* campo = new TCampoTexto(painel);
        campo->setObjectName(QLatin1String(AColuna));
        layout->addWidget(campo);
        // Disabling the panel also disables the editor inside it, while the editor stays bound and
        // shows the buffer's value.
        painel->setEnabled(false);
        Ligar(campo, AColuna);
        FForm->addRow(ARotulo, painel);
        return campo;
    }

    // Each item pairs a UTF-8 caption with the value stored in the column. AColunas sets how many
    // columns the choices are laid out in, for example 2 for a Sim/Não pair.
    TCampoOpcoes* Opcoes(const QString& ATitulo, const char* AColuna,
                         std::initializer_list<std::pair<const char*, QVariant>> AItens, int AColunas = 1)
    {
        auto* campo = new TCampoOpcoes(ATitulo, FPagina);
        campo->setObjectName(QLatin1String(AColuna));
        campo->DefinirColunas(AColunas);
        // Items are added in list order, so an item's index matches its position in AItens, which
        // DefinirItemPadrao relies on.
        for (const auto& [texto, valor] : AItens)
            campo->AdicionarItem(QString::fromUtf8(texto), valor);
        Ligar(campo, AColuna);
        FForm->addRow(campo);
        return campo;
    }

    // A check box bound to the column. An empty ADica leaves it without a tooltip.
    TCampoMarcador* Marcador(const QString& ATexto, const char* AColuna, const QString& ADica = QString())
    {
        auto* campo = new TCampoMarcador(ATexto, FPagina);
        campo->setObjectName(QLatin1String(AColuna));
        campo->setToolTip(ADica);
        Ligar(campo, AColuna);
        FForm->addRow(campo);
        return campo;
    }

    TCampoNumero* Numero(const QString& ARotulo, const char* AColuna, const QString& AFormato)
    {
        auto* campo = new TCampoNumero(FPagina);
        campo->setObjectName(QLatin1String(AColuna));
        campo->DefinirFormato(AFormato);
        Ligar(campo, AColuna);
        FForm->addRow(ARotulo, campo);
        return campo;
    }

    TCampoLista* Lista(const QString& ARotulo, const char* AColuna)
    {
        auto* campo = new TCampoLista(FPagina);
        campo->setObjectName(QLatin1String(AColuna));
        // Editable, so a value not among the loaded items (such as a port typed by hand) can still
        // be entered.
        campo->DefinirEditavel(true);
        Ligar(campo, AColuna);
        FForm->addRow(ARotulo, campo);
        return campo;
    }

    // ASql looks up the name for a typed code through its :CODIGO parameter and fills ACampoNome,
    // while APesquisa configures the search dialog. Both use the program's connection.
    TEditCodigoPesquisa* Codigo(const QString& ARotulo, const char* AColuna, const QString& ASql,
                                const QString& ACampoNome, const TConfigPesquisa& APesquisa)
    {
        auto* campo = new TEditCodigoPesquisa(ConexaoDoPrograma(), FPagina);
        campo->setObjectName(QLatin1String(AColuna));
        campo->DefinirBusca(ASql, ACampoNome);
        campo->DefinirPesquisa(APesquisa);
        campo->setToolTip(QString::fromUtf8(kDicaCodigo));
        Ligar(campo, AColuna);
        FForm->addRow(ARotulo, campo);
        return campo;
    }

private:
    // Binds now, or defers the binding when FLigacoes is set. The deferred lambda keeps the raw
    // editor pointer, so it must only run while the editor exists; the window owns both the
    // editors and FLigarTerminal.
    template <class T>
    void Ligar(T* ACampo, const char* AColuna)
    {
        const QString coluna = QLatin1String(AColuna);
        if (FLigacoes)
            FLigacoes->append([ACampo, coluna](EditBuffer* ABuffer) { ACampo->Ligar(ABuffer, coluna); });
        else
            ACampo->Ligar(FBuffer, coluna);
    }

    QWidget* FPagina;
    EditBuffer* FBuffer;
    QList<std::function<void(EditBuffer*)>>* FLigacoes;
    QFormLayout* FForm;
};

// Search over ASql with an optional WHERE filter and two columns: CODIGO, and ANome searched with
// "contains". The chosen row returns its CODIGO.
TConfigPesquisa PesquisaSimples(const QString& ASql, const QString& AFiltro, const QString& ANome)
{
    TConfigPesquisa p;
    p.Sql = ASql;
    p.Filtro = AFiltro;
    p.Campos = {{QStringLiteral("CODIGO"), QStringLiteral("Código")},
                {ANome, QStringLiteral("Descrição"), TTipoBusca::tbContem, true}};
    p.CampoRetorno = QStringLiteral("CODIGO");
    return p;
}

// Only CFOPs whose OPERACAO is 'S', the same condition kSqlCFOP applies when a code is typed, so
// searching and typing accept the same codes.
TConfigPesquisa PesquisaCFOP()
{
    return PesquisaSimples(QStringLiteral("SELECT CODIGO, DESCRICAO FROM CAD_CFOP"), QStringLiteral("OPERACAO = 'S'"),
                           QStringLiteral("DESCRICAO"));
}

// Chart-of-accounts search ordered by CODIGO_PLANO; the classification column matches on its start
// and the name on any part.
TConfigPesquisa PesquisaPlano()
{
    TConfigPesquisa p;
    p.Sql = QStringLiteral("SELECT CODIGO, CODIGO_PLANO, NOME FROM PLANO_CONTAS_DETALHES");
    p.Ordem = QStringLiteral("CODIGO_PLANO");
    p.Campos = {{QStringLiteral("CODIGO"), QStringLiteral("Código:")},
                {QStringLiteral("CODIGO_PLANO"), QStringLiteral("Classificação:"), TTipoBusca::tbComecaCom},
                {QStringLiteral("NOME"), QStringLiteral("Plano de Conta:"), TTipoBusca::tbContem, true}};
    p.CampoRetorno = QStringLiteral("CODIGO");
    return p;
}

// Name lookup for a typed CFOP code; a code without OPERACAO = 'S' finds no row.
const char* const kSqlCFOP = "SELECT CODIGO, DESCRICAO FROM CAD_CFOP WHERE OPERACAO = 'S' AND CODIGO = :CODIGO";
const char* const kSqlPlano = "SELECT CODIGO, NOME FROM PLANO_CONTAS_DETALHES WHERE CODIGO = :CODIGO";

// Secret editors are not bound to any buffer. Their text reaches FLogica only through
// DefinirSegredoDigitado on user edits, and FormShow clears them on every opening.
QLineEdit* EditSegredo(QWidget* APai, const char* ANome)
{
    auto* edit = new QLineEdit(APai);
    edit->setObjectName(QLatin1String(ANome));
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

} // namespace

void TFrmConfigEmpresa::DefinirSeletorCertificado(std::function<QString(QWidget*)> ASeletor)
{
    SeletorCertificado() = std::move(ASeletor);
}

void TFrmConfigEmpresa::DefinirProvedoresPortas(const TProvedoresPortas& AProvedores)
{
    ProvedoresPortas() = AProvedores;
}

// FLogica is built on the program's connection before CriarPaginas, which binds editors to its
// buffers.
TFrmConfigEmpresa::TFrmConfigEmpresa(QWidget* AOwner) : TfrmUniversal(AOwner), FLogica(ConexaoDoPrograma())
{
    setObjectName(QStringLiteral("FrmConfigEmpresa"));
    setWindowTitle(QStringLiteral("Configuração e padronização do sistema"));
    setModal(true);
    CriarPaginas();
}

TFrmConfigEmpresa::~TFrmConfigEmpresa() = default;

void TFrmConfigEmpresa::CriarPaginas()
{
    // Points into FLogica's parameters buffer and stays valid as long as the window, since FLogica
    // is a member.
    EditBuffer* empresa = &FLogica.QryParametros();
    auto* principal = new QVBoxLayout(this);
    // The pages scroll inside the window, so it fits a small screen (1366x768) with its footer
    // buttons always in view.
    auto* rolagem = new QScrollArea(this);
    // setWidgetResizable lets the tab widget grow to the viewport when the window is bigger than
    // the pages.
    rolagem->setObjectName(QStringLiteral("ScrollPaginas"));
    rolagem->setWidgetResizable(true);
    rolagem->setFrameShape(QFrame::NoFrame);
    // The keyboard goes to the pages, never to the scroller: Ctrl+Tab turns them from the start.
    rolagem->setFocusPolicy(Qt::NoFocus);
    // Stretch 1 gives the scroller all spare height, leaving the footer at its natural size.
    principal->addWidget(rolagem, 1);
    // The tab widget becomes the scroller's content, so scrolling moves every page and the footer
    // stays fixed.
    PgParametros = new QTabWidget(rolagem);
    PgParametros->setObjectName(QStringLiteral("PgParametros"));
    rolagem->setWidget(PgParametros);

    // 1. Dados da Empresa
    auto* tabEmpresa = new QWidget;
    tabEmpresa->setObjectName(QStringLiteral("TabDadosEmpresa"));
    PgParametros->addTab(tabEmpresa, QStringLiteral("Dados da Empresa"));
    {
        // Every editor on this page binds at once to the company buffer.
        Pagina p(tabEmpresa, empresa);
        p.SomenteLeitura(QStringLiteral("ID Empresa"), "EMPRESA")
            ->setToolTip(QStringLiteral("Código da empresa ou filial (código 1 sempre será empresa matriz)"));
        p.Texto(QStringLiteral("Razão Social"), "RAZAO_SOCIAL");
        p.Texto(QStringLiteral("Nome fantasia:"), "NOME_FANTASIA");
        p.SomenteLeitura(QStringLiteral("CNPJ"), "CNPJ");
        // Kept so btnGravarClick can put the focus here when the state registration is refused.
        edtIE = p.Texto(QStringLiteral("I.E."), "INSC_ESTADUAL");
        p.Texto(QStringLiteral("I.M."), "INSC_MUNICIPAL");
        p.Texto(QStringLiteral("CNAE"), "ATIVIDADE_CNAE");
        p.Texto(QStringLiteral("Fone"), "TELEFONE");
        p.Texto(QStringLiteral("Site da Empresa"), "SITE");
        p.Texto(QStringLiteral("E - mail da Empresa"), "EMAIL");
        edtCEP = p.Texto(QStringLiteral("CEP"), "END_CEP");
        // When the CEP editor loses focus or Enter is pressed, edtCEPExit normalises the typed
        // CEP.
        connect(edtCEP, &QLineEdit::editingFinished, this, [this] { edtCEPExit(); });
        SpeedButton2 = new QPushButton(QStringLiteral("Buscar CEP"), tabEmpresa);
        SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
        // Not auto-default, so Enter in a field never presses this button; the same holds for
        // every button below.
        SpeedButton2->setAutoDefault(false);
        connect(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
        p.Form()->addRow(QString(), SpeedButton2);
        p.Texto(QStringLiteral("Endereço"), "END_ENDERECO");
        p.Texto(QStringLiteral("Número"), "END_NUMERO");
        p.Texto(QStringLiteral("Complemento"), "END_COMPLEMENTO");
        p.Texto(QStringLiteral("Bairro"), "END_BAIRRO");
        // The city editor is built by hand, not through Pagina, because its search comes from
        // TRegrasParte::ConfigurarCidade and it needs its own signals.
        IDBEditDialog1 = new TEditCodigoPesquisa(ConexaoDoPrograma(), tabEmpresa);
        IDBEditDialog1->setObjectName(QStringLiteral("IDBEditDialog1"));
        IDBEditDialog1->setToolTip(QString::fromUtf8(kDicaCodigo));
        TRegrasParte::ConfigurarCidade(*IDBEditDialog1);
        IDBEditDialog1->Ligar(empresa, QStringLiteral("END_IDCIDADE"));
        // textEdited fires only on the user's typing, not on values the binding loads, so only a
        // typed code later triggers PreencherMunicipio.
        connect(IDBEditDialog1->CaixaCodigo(), &QLineEdit::textEdited, this, [this] { FCidadeDigitada = true; });
        // After a search finishes, IDBEditDialog1Exit fills in the municipality data if a code was
        // typed.
        connect(IDBEditDialog1, &TEditCodigoPesquisa::Pesquisado, this, [this] { IDBEditDialog1Exit(); });
        p.Form()->addRow(QStringLiteral("Cidade"), IDBEditDialog1);
        p.SomenteLeitura(QStringLiteral("&UF"), "END_UF");
        // Fixed 160x90 frame; MostrarLogo scales the stored image into it.
        IMG_LOGO = new QLabel(tabEmpresa);
        IMG_LOGO->setObjectName(QStringLiteral("IMG_LOGO"));
        IMG_LOGO->setFixedSize(160, 90);
        IMG_LOGO->setFrameShape(QFrame::Box);
        btnLogo = new QPushButton(QStringLiteral("Logotipo NF-e\r\n(Nota Fiscal Eletrônica)"), tabEmpresa);
        btnLogo->setObjectName(QStringLiteral("btnLogo"));
        btnLogo->setAutoDefault(false);
        auto* logo = new QHBoxLayout;
        logo->addWidget(IMG_LOGO);
        logo->addWidget(btnLogo);
        logo->addStretch(1);
        p.Form()->addRow(QString(), logo);
        // The integers 1 to 3 are the values stored in REGIME_TRIB.
        p.Opcoes(QStringLiteral("Regime Tributário"), "REGIME_TRIB",
                 {{"1 - Simples Nacional", 1},
                  {"2 - Simples Nacional - excesso de sublimite da receita bruta", 2},
                  {"3 - Regime Normal", 3}});
        p.Opcoes(QStringLiteral("Tipo de Cadastro"), "TIPO",
                 {{"Juridica", QStringLiteral("JURIDICA")}, {"Física", QStringLiteral("FISICA")}}, 2);
    }

    // 2. Certificado | Email
    TabCertificado = new QWidget;
    TabCertificado->setObjectName(QStringLiteral("TabCertificado"));
    PgParametros->addTab(TabCertificado, QStringLiteral("Certificado | Email"));
    {
        // This Pagina creates the tab's QVBoxLayout; the group boxes below are added with
        // TabCertificado->layout() and rely on it already existing.
        Pagina p(TabCertificado, empresa);
        p.Opcoes(QStringLiteral("TSL - Tipo"), "NFE_TSL_TIPO",
                 {{"LT_ALL", QStringLiteral("LT_ALL")}, {"LT_TLSV1_2", QStringLiteral("LT_TLSV1_2")}}, 2);
        p.Opcoes(QStringLiteral("SSL - Tipo"), "NFE_SSL_TIPO",
                 {{"OpenSSL", QStringLiteral("OPENSSL")},
                  {"WinCrypt", QStringLiteral("WINCRYPT")},
                  {"Capicom", QStringLiteral("CAPICOM")}},
                 3);
        auto* grupo = new QGroupBox(QStringLiteral("Certificado Digital"), TabCertificado);
        grupo->setObjectName(QStringLiteral("GroupBoxCertificado"));
        TabCertificado->layout()->addWidget(grupo);
        // Gives the group the QVBoxLayout that Pagina c's cast expects.
        new QVBoxLayout(grupo);
        Pagina c(grupo, empresa);
        c.SomenteLeitura(QStringLiteral("Local do Certificado (A1)"), "NFE_CERTIFICADO_LOCAL");
        btnCertificado = new QPushButton(QStringLiteral("..."), grupo);
        btnCertificado->setObjectName(QStringLiteral("btnCertificado"));
        btnCertificado->setAutoDefault(false);
        connect(btnCertificado, &QPushButton::clicked, this, [this] { btnCertificadoClick(); });
        c.Form()->addRow(QString(), btnCertificado);
        // The certificate password goes through FLogica under the column name
        // NFE_CERTIFICADO_SENHA and is never shown from the buffer.
        EditSenhaA1 = EditSegredo(grupo, "EditSenhaA1");
        connect(EditSenhaA1, &QLineEdit::textEdited, this,
                [this](const QString& t) { FLogica.DefinirSegredoDigitado(QStringLiteral("NFE_CERTIFICADO_SENHA"), t); });
        c.Form()->addRow(QStringLiteral("Senha do Certificado"), EditSenhaA1);
        // Filled by Button3Click through FLogica.LerNumeroSerie, not by typing.
        c.SomenteLeitura(QStringLiteral("Série do Certificado (A3)"), "NFE_CERTIFICADO_NUMSERIE");
        Button3 = new QPushButton(QStringLiteral("..."), grupo);
        Button3->setObjectName(QStringLiteral("Button3"));
        Button3->setAutoDefault(false);
        connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
        c.Form()->addRow(QString(), Button3);
        c.SomenteLeitura(QStringLiteral("CNPJ do Contador (somente se seu estado exigir na NF-e/NFC-e)"),
                         "NFE_CONTAB_CNPJ");
        btnValidarCertificado = new QPushButton(QStringLiteral("Verificar Data de Validade"), grupo);
        btnValidarCertificado->setObjectName(QStringLiteral("btnValidarCertificado"));
        btnValidarCertificado->setAutoDefault(false);
        connect(btnValidarCertificado, &QPushButton::clicked, this, [this] { btnValidarCertificadoClick(); });
        c.Form()->addRow(QString(), btnValidarCertificado);

        auto* email = new QGroupBox(QStringLiteral("Email - Configurações"), TabCertificado);
        email->setObjectName(QStringLiteral("GroupBoxEmail"));
        TabCertificado->layout()->addWidget(email);
        // Same pattern as the certificate group: a layout first, then a Pagina over it.
        new QVBoxLayout(email);
        Pagina e(email, empresa);
        e.Texto(QStringLiteral("Servidor de Entrada (POP)"), "EMAIL_POP3HOST");
        e.Texto(QStringLiteral("Porta"), "EMAIL_POP3PORTA");
        e.Texto(QStringLiteral("Usuário"), "EMAIL_USUARIO");
        e.Texto(QStringLiteral("Servidor de Saída (SMTP)"), "EMAIL_SMTPHOST");
        e.Texto(QStringLiteral("Porta"), "EMAIL_SMTPPORTA");
        EditSenhaEmail = EditSegredo(email, "EMAIL_SENHA");
        connect(EditSenhaEmail, &QLineEdit::textEdited, this,
                [this](const QString& t) { FLogica.DefinirSegredoDigitado(QStringLiteral("EMAIL_SENHA"), t); });
        e.Form()->addRow(QStringLiteral("Senha"), EditSenhaEmail);
        e.Texto(QStringLiteral("De/From (nome abreviado da empresa)"), "EMAIL_NOME");
        e.Marcador(QStringLiteral("Usar segurança SSL/TSL"), "EMAIL_SSLTSL");
        e.Marcador(QStringLiteral("Enviar e-mail do XML/PDF da NF-e para o cliente"), "EMAIL_NFE_ENVIA",
                   QStringLiteral("Para cada NF-e emitida, envia e-mail com anexo do XML/PDF, automaticamente ao cliente."));
        e.Marcador(QStringLiteral("Enviar e-mail do XML/PDF da NF-e para o Contador"), "EMAIL_ENVIA_XML",
                   QStringLiteral("Para cada NF-e emitida, envia e-mail com anexo do XML/PDF, automaticamente ao contador"));
        // Kept so PaginaMudou can show it only while EMAIL_ENVIA_XML is "SIM".
        EMAIL_ENVIA_XML_EMAIL = e.Texto(QStringLiteral("E-mail do Contador"), "EMAIL_ENVIA_XML_EMAIL");
    }

    // 3. Configurarções NFe
    auto* tabNFe = new QWidget;
    tabNFe->setObjectName(QStringLiteral("TabNFe"));
    PgParametros->addTab(tabNFe, QStringLiteral("Configurarções NFe"));
    {
        // Creates tabNFe's layout, which the CFOP and numbering groups below are added to.
        Pagina p(tabNFe, empresa);
        p.Opcoes(QStringLiteral("Modelo de DANFE"), "NFE_TIPODANFE",
                 {{"Retrato", QStringLiteral("1")}, {"Paisagem", QStringLiteral("2")}}, 2);
        p.Opcoes(QStringLiteral("Tipo de Ambiente (para NF-e)"), "NFE_AMBIENTE",
                 {{"Produção (Real)", QStringLiteral("0")}, {"Homologação (Teste)", QStringLiteral("1")}}, 2);
        // The stored values jump from 4 to 9 for the last option.
        p.Opcoes(QStringLiteral("Frete por conta do"), "NFE_FRETEPADRAO",
                 {{"Contratação do Frete por conta do Remetente (CIF);", 0},
                  {"Contratação do Frete por conta do destinatário/remetente (FOB);", 1},
                  {"Contratação do Frete por conta de terceiros;", 2},
                  {"Transporte próprio por conta do remetente;", 3},
                  {"Transporte próprio por conta do destinatário;", 4},
                  {"Sem Transportadora.", 9}});
        // Five choices laid out in five columns, one row.
        p.Opcoes(QStringLiteral("Tipo de emissão"), "NFE_FORMAEMISSAO",
                 {{"Normal", QStringLiteral("1")},
                  {"Contingência (offline)", QStringLiteral("2")},
                  {"SCAN", QStringLiteral("3")},
                  {"EPEC", QStringLiteral("4")},
                  {"FSDA", QStringLiteral("5")}},
                 5);
        auto* cfop = new QGroupBox(QStringLiteral("CFOP padrão para Venda"), tabNFe);
        tabNFe->layout()->addWidget(cfop);
        new QVBoxLayout(cfop);
        Pagina c(cfop, empresa);
        // Both CFOP editors use the same lookup and search, so only CFOPs with OPERACAO = 'S' are
        // accepted.
        c.Codigo(QStringLiteral("CFOP (dentro do estado)"), "NFE_CFOP_DENTRO_ET", QString::fromLatin1(kSqlCFOP),
                 QStringLiteral("DESCRICAO"), PesquisaCFOP());
        c.Codigo(QStringLiteral("CFOP (fora do estado)"), "NFE_CFOP_FORA_ET", QString::fromLatin1(kSqlCFOP),
                 QStringLiteral("DESCRICAO"), PesquisaCFOP());
        auto* numero = new QGroupBox(QStringLiteral("Configuração Documento/Número Fiscal/Optante do Simples Nacional:"),
                                     tabNFe);
        tabNFe->layout()->addWidget(numero);
        new QVBoxLayout(numero);
        Pagina n(numero, empresa);
        n.Texto(QStringLiteral("Modelo:"), "NFE_MODELO");
        n.Texto(QStringLiteral("Série:"), "NFE_SERIE");
        n.Texto(QStringLiteral("Ultima Sequência NF-e:"), "NFE_SEQUENCIA");
        n.Texto(QStringLiteral("Lote de Envio:"), "NFE_LOTE");
        n.Numero(QStringLiteral("Alíquota do crédito de ICMS (Simples Nacional, CSOSN 101 e 201) %:"),
                 "ALIQ_CREDITO_SN", QStringLiteral("0.00##"))
            ->setToolTip(QStringLiteral("O percentual de crédito de ICMS que o comprador pode aproveitar (LC 123/2006, "
                                        "art. 23). Vazio: itens com CSOSN 101 ou 201 são recusados."));
    }

    // 4. Configurações NFC-e
    auto* tabNFCe = new QWidget;
    tabNFCe->setObjectName(QStringLiteral("TabNFCe"));
    PgParametros->addTab(tabNFCe, QStringLiteral("Configurações NFC-e"));
    {
        // This tab has no Pagina of its own, so it needs its layout made here before the groups
        // are added.
        new QVBoxLayout(tabNFCe);
        auto* token = new QGroupBox(QStringLiteral("Ultima Sequência NFC-e: | Token (IDCSC/CSC)"), tabNFCe);
        tabNFCe->layout()->addWidget(token);
        new QVBoxLayout(token);
        Pagina t(token, empresa);
        t.Texto(QStringLiteral("Nº da Ultima NFC-e"), "NFCE_SEQUENCIA");
        t.Texto(QStringLiteral("ID Token (IDCSC)"), "NFCE_IDCSC");
        EditTokenCSC = EditSegredo(token, "NFCE_CSC");
        connect(EditTokenCSC, &QLineEdit::textEdited, this,
                [this](const QString& s) { FLogica.DefinirSegredoDigitado(QStringLiteral("NFCE_CSC"), s); });
        t.Form()->addRow(QStringLiteral("Token CSC"), EditTokenCSC);
        t.Texto(QStringLiteral("Série:"), "NFCE_SERIE");

        auto* terminal = new QWidget(tabNFCe);
        terminal->setObjectName(QStringLiteral("TabTerminal"));
        tabNFCe->layout()->addWidget(terminal);
        // Horizontal: the terminal grid on the left, the terminal's settings tabs taking the rest.
        auto* layoutTerminal = new QHBoxLayout(terminal);
        GridTerminais = new QTableView(terminal);
        GridTerminais->setObjectName(QStringLiteral("GridTerminais"));
        GridTerminais->setMaximumWidth(320);
        // The grid shows the terminal buffer's rows with two columns of 180 and 70 pixels, inside
        // a grid at most 320 wide.
        auto* grade = new TGradeBuffer(GridTerminais, &FLogica.QryTerminal());
        grade->DefinirColunas({{QStringLiteral("NOME"), QStringLiteral("Nome"), 180},
                               {QStringLiteral("EMPRESA"), QStringLiteral("Empresa"), 70}});
        // Moving to another terminal row rebinds every terminal editor through TerminalMudou.
        connect(&FLogica.QryTerminal(), &EditBuffer::currentChanged, this, [this] { TerminalMudou(); });
        layoutTerminal->addWidget(GridTerminais);
        PgTerminal = new QTabWidget(terminal);
        PgTerminal->setObjectName(QStringLiteral("PgTerminal"));
        layoutTerminal->addWidget(PgTerminal, 1);

        auto* tabNFCeTerminal = new QWidget;
        tabNFCeTerminal->setObjectName(QStringLiteral("TabNFCeTerminal"));
        PgTerminal->addTab(tabNFCeTerminal, QStringLiteral("NFC-e"));
        // No buffer here: these editors' bindings go into FLigarTerminal and are applied to
        // FLogica.TerminalAtual() by TerminalMudou.
        Pagina n(tabNFCeTerminal, nullptr, &FLigarTerminal);
        n.Opcoes(QStringLiteral("QRCode - Versão"), "NFCE_QRCODE", {{"1.00", 1}, {"2.00", 2}}, 2);
        n.Opcoes(QStringLiteral("Qual tipo de emissão?"), "PDVTIPOFISCAL",
                 {{"Fiscal", QStringLiteral("FISCAL")}, {"Não Fiscal", QStringLiteral("NAOFISCAL")}}, 2);
        // A new terminal's 'ESCPOS', and any value that is neither choice, prints on the receipt
        // printer, and shows so.
        n.Opcoes(QStringLiteral("Formato de impressão"), "NFCE_DANFE",
                 {{"Tela (Formato A4)", QStringLiteral("TELA")}, {"Bobina (40 Colunas)", QStringLiteral("PDV")}}, 2)
            ->DefinirItemPadrao(1);
        n.Codigo(QStringLiteral("CFOP padrão para NFC-e"), "NFCE_CFOP", QString::fromLatin1(kSqlCFOP),
                 QStringLiteral("DESCRICAO"), PesquisaCFOP());
        n.Opcoes(QStringLiteral("Abre a gaveta automaticamente ao concluir venda?"), "ABRIRGAVETA",
                 {{"Sim", QStringLiteral("SIM")}, {"Não", QStringLiteral("NAO")}}, 2);

        TabSheet3 = new QWidget;
        TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
        PgTerminal->addTab(TabSheet3, QStringLiteral("Impresora"));
        new QVBoxLayout(TabSheet3);
        auto* impressora =
            new QGroupBox(QStringLiteral("Impressora ESC/POS | Impressora PDV ( bobina de papel 40 colunas )"), TabSheet3);
        TabSheet3->layout()->addWidget(impressora);
        new QVBoxLayout(impressora);
        // Also deferred to FLigarTerminal, so the printer lists follow the selected terminal too.
        Pagina i(impressora, nullptr, &FLigarTerminal);
        MODELOESCPOS = i.Lista(QStringLiteral("Modelo EscPos Printer"), "MODELOESCPOS");
        PORTAESCPOS = i.Lista(QStringLiteral("Porta Impressora (EscPos Printer)"), "PORTAESCPOS");
        // The printer lists are filled only when their tab becomes current, not while the window
        // is built.
        connect(PgTerminal, &QTabWidget::currentChanged, this, [this] {
            if (PgTerminal->currentWidget() == TabSheet3)
                CarregarListasImpressora();
        });
    }

    // 5. Configurações Sistema
    TabConfigSistema = new QWidget;
    TabConfigSistema->setObjectName(QStringLiteral("TabConfigSistema"));
    PgParametros->addTab(TabConfigSistema, QStringLiteral("Configurações Sistema"));
    {
        // The system page holds a nested tab widget; the loop after the pages finds this
        // QVBoxLayout and adds a stretch to it.
        auto* layout = new QVBoxLayout(TabConfigSistema);
        PgConfigSistema = new QTabWidget(TabConfigSistema);
        PgConfigSistema->setObjectName(QStringLiteral("PgConfigSistema"));
        layout->addWidget(PgConfigSistema);

        auto* geral = new QWidget;
        geral->setObjectName(QStringLiteral("TabGeral"));
        PgConfigSistema->addTab(geral, QStringLiteral("Geral"));
        // Nested pages bind to the company buffer at once, like the top-level ones.
        Pagina g(geral, empresa);
        g.Codigo(QStringLiteral("Contador"), "FK_CONTADOR",
                 QStringLiteral("SELECT CODIGO, NOME FROM CONTADOR WHERE ATIVO = 'SIM' AND CODIGO = :CODIGO"),
                 QStringLiteral("NOME"),
                 PesquisaSimples(QStringLiteral("SELECT CODIGO, NOME FROM CONTADOR"), QStringLiteral("ATIVO = 'SIM'"),
                                 QStringLiteral("NOME")));
        g.Codigo(QStringLiteral("Administrador"), "FK_ADMINISTRADOR",
                 QStringLiteral("SELECT CODIGO, NOME FROM ADMINISTRADOR WHERE ATIVO = 'SIM' AND CODIGO = :CODIGO"),
                 QStringLiteral("NOME"),
                 PesquisaSimples(QStringLiteral("SELECT CODIGO, NOME FROM ADMINISTRADOR"),
                                 QStringLiteral("ATIVO = 'SIM'"), QStringLiteral("NOME")));

        auto* produtos = new QWidget;
        produtos->setObjectName(QStringLiteral("TabProdutos"));
        PgConfigSistema->addTab(produtos, QStringLiteral("Produtos"));
        Pagina pr(produtos, empresa);
        pr.Marcador(QStringLiteral("Permite venda com estoque megativo"), "CONF_ESTOQUENEGATIVO");

        TabConfPlanoContas = new QWidget;
        TabConfPlanoContas->setObjectName(QStringLiteral("TabConfPlanoContas"));
        PgConfigSistema->addTab(TabConfPlanoContas, QStringLiteral("Plano de Contas Padrão"));
        auto* layoutPlano = new QVBoxLayout(TabConfPlanoContas);
        PgPlanoContas = new QTabWidget(TabConfPlanoContas);
        PgPlanoContas->setObjectName(QStringLiteral("PgPlanoContas"));
        layoutPlano->addWidget(PgPlanoContas);
        auto* vendas = new QWidget;
        vendas->setObjectName(QStringLiteral("TabPlanoVendas"));
        PgPlanoContas->addTab(vendas, QStringLiteral("Vendas"));
        Pagina pv(vendas, empresa);
        // One chart-of-accounts editor: the same name lookup and search for every account column.
        const auto plano = [](Pagina& APagina, const char* ARotulo, const char* AColuna) {
            APagina.Codigo(QString::fromUtf8(ARotulo), AColuna, QString::fromLatin1(kSqlPlano), QStringLiteral("NOME"),
                           PesquisaPlano());
        };
        plano(pv, "Vendas Canceladas", "PLA_CONTAS_VENDACANCELADA");
        plano(pv, "Fornecedor | Compras", "PLA_CONTAS_FORNECEDOR");
        plano(pv, "Pagamento de Comissão", "PLA_CONTAS_COMISSAO");
        plano(pv, "Venda Padrão", "PLA_CONTAS_VENDASPADRAO");
        auto* planoProdutos = new QWidget;
        planoProdutos->setObjectName(QStringLiteral("TabPlanoProdutos"));
        PgPlanoContas->addTab(planoProdutos, QStringLiteral("Produtos"));
        Pagina pp(planoProdutos, empresa);
        plano(pp, "Pagamento de Multa", "PLA_CONTAS_PGTOMULTA");
        plano(pp, "Pagamento de Juros", "PLA_CONTAS_PGTOJUROS");
        plano(pp, "Descontos Consedidos", "PLA_CONTAS_DESC_CONCEDIDO");
        plano(pp, "Recebimento de Juros", "PLA_CONTAS_RECEBJUROS");
        plano(pp, "Recebimento de Multa", "PLA_CONTAS_RECEBEMULTA");
        plano(pp, "Descontos Recebidos", "PLA_CONTAS_DESC_RECEBIDO");
        plano(pp, "Tarifa de Cartão", "PLA_CONTAS_TARIFA_CARTAO");

        auto* venda = new QWidget;
        venda->setObjectName(QStringLiteral("TabVenda"));
        PgConfigSistema->addTab(venda, QStringLiteral("Venda"));
        new QVBoxLayout(venda);
        auto* padrao = new QGroupBox(QStringLiteral("Cliente e Vendedor Padrão"), venda);
        venda->layout()->addWidget(padrao);
        new QVBoxLayout(padrao);
        Pagina pc(padrao, empresa);
        pc.Codigo(QStringLiteral("Cliente padrão do sistema:"), "FK_CLIENTEPADRAO",
                  QStringLiteral("SELECT CODIGO, NOME FROM CAD_CLIENTES WHERE CODIGO = :CODIGO"), QStringLiteral("NOME"),
                  PesquisaSimples(QStringLiteral("SELECT CODIGO, NOME FROM CAD_CLIENTES"), QString(),
                                  QStringLiteral("NOME")));
        pc.Codigo(QStringLiteral("Vendedor padrão do sistema:"), "FK_VENDPADRAO",
                  QStringLiteral("SELECT CODIGO, NOME FROM CAD_COLABORADOR WHERE CODIGO = :CODIGO"),
                  QStringLiteral("NOME"),
                  PesquisaSimples(QStringLiteral("SELECT CODIGO, NOME FROM CAD_COLABORADOR"), QString(),
                                  QStringLiteral("NOME")));
        // A second Pagina on the same page puts its form below the group box added above.
        Pagina pv2(venda, empresa);
        pv2.Opcoes(QStringLiteral("Pagar Comissão"), "FIN_PAG_COMISSAO",
                   {{"Venda", QStringLiteral("VENDA")},
                    {"Recebimento", QStringLiteral("RECEBIMENTO")},
                    {"Não Pagar", QStringLiteral("NAO")}},
                   3);

        auto* pix = new QWidget;
        pix->setObjectName(QStringLiteral("TabPix"));
        PgConfigSistema->addTab(pix, QStringLiteral("Chave | PIX"));
        Pagina px(pix, empresa);
        // The company's own accounts only: its PIX money never lands in another company's bank.
        // The company's number is the session's, never typed text.
        const QString daEmpresa =
            QStringLiteral("EMPRESA = %1").arg(SessaoEmpresa ? SessaoEmpresa->DadosEmpresa().EMPRESA : 0);
        // COALESCE(CODIGO, 1) means a row with a null CODIGO is treated as code 1 in both the
        // selected column and the match.
        px.Codigo(QStringLiteral("Banco Padrão para receber PIX"), "PIX_IDBANCO",
                  QStringLiteral("SELECT COALESCE(CODIGO, 1) AS CODIGO, 'BANCO: ' || TRIM(COALESCE(CODIGO_BANCO, '')) || "
                                 "' - ' || TRIM(COALESCE(NOME_BANCO, '')) || ' / AGENCIA: ' || "
                                 "TRIM(COALESCE(AGENCIA, '')) || ' / CONTA CORRENTE: ' || "
                                 "TRIM(COALESCE(CTA_CORRENTE, '')) || '-' || TRIM(COALESCE(CTA_CORRENTE_DIG, '')) || "
                                 "' / CORRENTISTA: ' || TRIM(COALESCE(NOME_CORRENTISTA, '')) AS DESCRICAO "
                                 "FROM VIEW_CONTA_CORRENTE_DADOS WHERE COALESCE(CODIGO, 1) = :CODIGO AND ") + daEmpresa,
                  QStringLiteral("DESCRICAO"),
                  PesquisaSimples(QStringLiteral("SELECT CODIGO, DADOS_CONTA FROM VIEW_CONTA_CORRENTE_DADOS"), daEmpresa,
                                  QStringLiteral("DADOS_CONTA")));
        // The label goes under the bank editor in the page's QVBoxLayout, which Pagina px created.
        auto* avisoPix = new QLabel(pix);
        avisoPix->setObjectName(QStringLiteral("lblAvisoContaPix"));
        avisoPix->setWordWrap(true);
        pix->layout()->addWidget(avisoPix);
        // FormShow fills the label from FLogica.AvisoContaPix each time the window opens.
        FAvisoContaPix = avisoPix;
        px.Opcoes(QStringLiteral("Tipo Chave Pix"), "API_PIX_TIPO_CHAVE_PIX",
                  {{"CPF/CNPJ", 0}, {"Telefone", 1}, {"Email", 2}, {"Chave Aleatoria", 3}}, 4);
        px.Texto(QStringLiteral("Chave PIX"), "PIX_CHAVE");
    }

    // 6. Reforma Tributária
    auto* tabReforma = new QWidget;
    tabReforma->setObjectName(QStringLiteral("TabReforma"));
    PgParametros->addTab(tabReforma, QStringLiteral("Reforma Tributária"));
    {
        Pagina p(tabReforma, empresa);
        p.Opcoes(QStringLiteral("Gera os campos da ReformaTributaria"), "GERA_REFORMA_TRIBUTARIA",
                 {{"Sim", QStringLiteral("SIM")}, {"Não", QStringLiteral("NAO")}}, 2);
    }
    // Adds a closing stretch to every top-level page with a QVBoxLayout, so the forms sit at the
    // top. The cast gives null for any other layout, and that page is skipped.
    for (int i = 0; i < PgParametros->count(); ++i)
        if (auto* layout = qobject_cast<QVBoxLayout*>(PgParametros->widget(i)->layout()))
            layout->addStretch(1);
    // Each page switch runs PaginaMudou for the newly current page.
    connect(PgParametros, &QTabWidget::currentChanged, this, [this] { PaginaMudou(PgParametros->currentWidget()); });
    // Entering the chart-of-accounts tab always starts on its first inner tab.
    connect(PgConfigSistema, &QTabWidget::currentChanged, this, [this] {
        if (PgConfigSistema->currentWidget() == TabConfPlanoContas)
            PgPlanoContas->setCurrentIndex(0);
    });

    auto* rodape = new QHBoxLayout;
    btnGravar = new QPushButton(QStringLiteral("&Gravar e Sair"), this);
    btnGravar->setObjectName(QStringLiteral("btnGravar"));
    btnCadastrar = new QPushButton(QStringLiteral("Cadastrar Empresa"), this);
    btnCadastrar->setObjectName(QStringLiteral("btnCadastrar"));
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar e Sair"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    // None is auto-default, so Enter in a field never presses a footer button.
    for (QPushButton* b : {btnGravar, btnCadastrar, btnCancelar}) {
        b->setAutoDefault(false);
        rodape->addWidget(b);
    }
    // The leading stretch pushes the three buttons to the right edge.
    rodape->insertStretch(0, 1);
    connect(btnGravar, &QPushButton::clicked, this, [this] { btnGravarClick(); });
    connect(btnCadastrar, &QPushButton::clicked, this, [this] { btnCadastrarClick(); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { btnCancelarClick(); });
    principal->addLayout(rodape);
    resize(900, 720);
    // Never larger than the screen it opens on, less its panels and the title bar.
    if (const QScreen* tela = screen())
        resize(size().boundedTo(tela->availableGeometry().size() - QSize(20, 50)));
}

// After the base creation, the window always starts on the first company page and the first
// terminal page.
void TFrmConfigEmpresa::FormCreate()
{
    TfrmUniversal::FormCreate();
    PgParametros->setCurrentIndex(0);
    PgTerminal->setCurrentIndex(0);
}

// Ctrl+Tab moves to the next top-level page and Ctrl+Shift+Tab (or Backtab) to the previous one,
// wrapping around. Any other key goes to the base class.
void TFrmConfigEmpresa::keyPressEvent(QKeyEvent* AEvento)
{
    const bool tab = AEvento->key() == Qt::Key_Tab || AEvento->key() == Qt::Key_Backtab;
    // Requiring at least one page keeps the modulo below from dividing by zero.
    if (tab && (AEvento->modifiers() & Qt::ControlModifier) && PgParametros->count() > 0) {
        const bool voltar = AEvento->key() == Qt::Key_Backtab || (AEvento->modifiers() & Qt::ShiftModifier);
        const int total = PgParametros->count();
        // Going back adds total-1 instead of subtracting 1, so the result stays non-negative: with
        // 6 pages, going back from 0 gives (0+5)%6 = 5, and going forward from 5 gives 6%6 = 0.
        PgParametros->setCurrentIndex((PgParametros->currentIndex() + (voltar ? total - 1 : 1)) % total);
        // On the pages' tabs, as their own Ctrl+Tab leaves it: Tab goes on into the page.
        PgParametros->setFocus(Qt::TabFocusReason);
        AEvento->accept();
        return;
    }
    TfrmUniversal::keyPressEvent(AEvento);
}

// FormShow runs only once, on the first show the program asks for; spontaneous shows such as
// restoring a minimised window are ignored.
void TFrmConfigEmpresa::showEvent(QShowEvent* AEvento)
{
    TfrmUniversal::showEvent(AEvento);
    if (!FAberto && !AEvento->spontaneous()) {
        FAberto = true;
        // The rejection is queued, so the window closes after this show event has finished rather
        // than during it.
        if (!FormShow())
            QMetaObject::invokeMethod(this, [this] { reject(); }, Qt::QueuedConnection);
    }
}

// Returns false when the user is not an administrator or the data fails to open. In both cases the
// caller rejects the window.
bool TFrmConfigEmpresa::FormShow()
{
    FAberto = true;
    if (!TFrmConfigEmpresaLogica::VerificarAdministrador())
        return false;
    try {
        // Opens the data for the session company, or company 0 when there is no session. Any
        // std::exception is logged and shown, and the window does not open.
        FLogica.Abrir(SessaoEmpresa ? SessaoEmpresa->DadosEmpresa().EMPRESA : 0);
    } catch (const std::exception& e) {
        RegistrarErro(QStringLiteral("ERRO_ABRIR_CONFIGURACAO"), TClassificacaoErro::Mensagem(e));
        TSistemaMensagens::Erro(TClassificacaoErro::Mensagem(e));
        return false;
    }
    // Empties the secret editor and, only when FLogica reports a saved secret for the column,
    // shows TextoSegredoGravado as its placeholder. The stored value itself never appears.
    const auto marcar = [this](QLineEdit* AEdit, const char* AColuna) {
        AEdit->clear();
        AEdit->setPlaceholderText(FLogica.SegredoGravado(QLatin1String(AColuna))
                                      ? TFrmConfigEmpresaLogica::TextoSegredoGravado
                                      : QString());
    };
    if (FAvisoContaPix)
        FAvisoContaPix->setText(FLogica.AvisoContaPix());
    marcar(EditSenhaA1, "NFE_CERTIFICADO_SENHA");
    marcar(EditSenhaEmail, "EMAIL_SENHA");
    marcar(EditTokenCSC, "NFCE_CSC");
    // The document can be typed while the company has issued no fiscal document.
    if (auto* painel = findChild<QWidget*>(QStringLiteral("PainelCNPJ")))
        painel->setEnabled(FLogica.DocumentoEditavel());
    // Binds the terminal editors and shows the logo and page state for the data just opened.
    TerminalMudou();
    MostrarLogo();
    PaginaMudou(PgParametros->currentWidget());
    return true;
}

// Shows IMG_LOGO from the parameters buffer, scaled into the 160x90 frame with its aspect kept. An
// empty or undecodable value clears the frame.
void TFrmConfigEmpresa::MostrarLogo()
{
    QPixmap imagem;
    const QByteArray bytes = FLogica.QryParametros().field(QStringLiteral("IMG_LOGO")).asBytes();
    if (!bytes.isEmpty() && imagem.loadFromData(bytes))
        IMG_LOGO->setPixmap(imagem.scaled(IMG_LOGO->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        IMG_LOGO->clear();
}

// Makes the grid's current terminal FLogica's current one and binds every deferred terminal editor
// to it. With no current row, the binders run with whatever TerminalAtual returns, which may be
// null.
void TFrmConfigEmpresa::TerminalMudou()
{
    EditBuffer& lista = FLogica.QryTerminal();
    // Nothing happens before FormShow opens the terminal list.
    if (!lista.isOpen())
        return;
    try {
        if (lista.hasCurrent()) {
            const EditBuffer* antes = FLogica.TerminalAtual();
            FLogica.SelecionarTerminal(lista.currentRow());
            // The same non-null terminal buffer as before means the editors are already bound to
            // it, so they are not rebound.
            if (antes == FLogica.TerminalAtual() && antes)
                return;
        }
        for (const auto& ligar : FLigarTerminal)
            ligar(FLogica.TerminalAtual());
        // The printer lists depend on the terminal's saved port, so they are reloaded when their
        // tab is showing.
        if (PgTerminal->currentWidget() == TabSheet3)
            CarregarListasImpressora();
    } catch (const std::exception& e) {
        RegistrarErro(QStringLiteral("ERRO_SELECIONAR_TERMINAL"), TClassificacaoErro::Mensagem(e));
        TSistemaMensagens::Erro(TClassificacaoErro::Mensagem(e));
    }
}

// Entering the system page resets its inner tabs to the first. Entering the certificate page shows
// the accountant's e-mail only when EMAIL_ENVIA_XML is exactly "SIM".
void TFrmConfigEmpresa::PaginaMudou(QWidget* APagina)
{
    if (APagina == TabConfigSistema)
        PgConfigSistema->setCurrentIndex(0);
    if (APagina == TabCertificado && FLogica.QryParametros().isOpen())
        EMAIL_ENVIA_XML_EMAIL->setVisible(
            FLogica.QryParametros().field(QStringLiteral("EMAIL_ENVIA_XML")).asString() == QLatin1String("SIM"));
}

// Refills the printer model and port lists for the current terminal. With no terminal, an empty
// port is passed to TListasImpressora::Portas.
void TFrmConfigEmpresa::CarregarListasImpressora()
{
    EditBuffer* terminal = FLogica.TerminalAtual();
    const QString porta = terminal ? terminal->field(QStringLiteral("PORTAESCPOS")).asString() : QString();
    const auto preencher = [](TCampoLista* ALista, const QStringList& AItens) {
        // Blocks the list's signals while it is cleared and refilled, so these intermediate states
        // are not reported to listeners.
        const QSignalBlocker bloqueio(ALista);
        ALista->clear();
        for (const QString& item : AItens)
            ALista->AdicionarItem(item);
        // Runs only after the new items are in, so the binding's Carregar sees the full list.
        ALista->Ligacao().Carregar();
    };
    preencher(MODELOESCPOS, TListasImpressora::Modelos());
    preencher(PORTAESCPOS, TListasImpressora::Portas(porta, ProvedoresPortas()));
}

// Formats the typed CEP while the company is being edited. An empty CEP is left alone, and the
// value is written back only when formatting changes it.
void TFrmConfigEmpresa::edtCEPExit()
{
    EditBuffer& empresa = FLogica.QryParametros();
    if (!empresa.isEditing())
        return;
    const QString cep = empresa.field(QStringLiteral("END_CEP")).asString();
    if (cep.isEmpty())
        return;
    const QString formatado = TRegrasParte::FormatarCEP(cep);
    if (formatado != cep)
        empresa.setValue(QStringLiteral("END_CEP"), formatado);
}

// Looks up the address for the CEP into the company buffer; this needs editing mode and a
// non-empty CEP. The result is discarded, and an error becomes a warning that is not logged.
void TFrmConfigEmpresa::SpeedButton2Click()
{
    EditBuffer& empresa = FLogica.QryParametros();
    if (!empresa.isEditing() || empresa.field(QStringLiteral("END_CEP")).asString().isEmpty())
        return;
    try {
        static_cast<void>(TRegrasParte::ConsultarCEP(ConexaoDoPrograma(), empresa, TAvisosConsulta{}));
    } catch (const std::exception& e) {
        TSistemaMensagens::Avisar(TClassificacaoErro::Mensagem(e));
    }
}

// Runs after a city search but only when the user typed in the code box since the last run. The
// flag is cleared first, so one edit triggers one fill.
void TFrmConfigEmpresa::IDBEditDialog1Exit()
{
    if (!FCidadeDigitada)
        return;
    FCidadeDigitada = false;
    EditBuffer& empresa = FLogica.QryParametros();
    // A blank code leaves the municipality fields unchanged.
    if (empresa.isEditing() && !IDBEditDialog1->Codigo().trimmed().isEmpty())
        TRegrasParte::PreencherMunicipio(empresa, *IDBEditDialog1);
}

// An empty selector, a cancelled dialog or a buffer not in editing mode leaves
// NFE_CERTIFICADO_LOCAL unchanged.
void TFrmConfigEmpresa::btnCertificadoClick()
{
    const QString arquivo = SeletorCertificado() ? SeletorCertificado()(this) : QString();
    if (!arquivo.isEmpty() && FLogica.QryParametros().isEditing())
        FLogica.QryParametros().setValue(QStringLiteral("NFE_CERTIFICADO_LOCAL"), arquivo);
    // The file dialog gone, the keyboard comes back here (without a window manager nobody else
    // gives it back), on the button, so Tab reaches the password next.
    WindowFocus::activate(this);
    btnCertificado->setFocus(Qt::OtherFocusReason);
}

// Reads the A3 certificate's serial number through FLogica. Any std::exception is logged as
// ERRO_NUMERO_SERIE and shown.
void TFrmConfigEmpresa::Button3Click()
{
    try {
        FLogica.LerNumeroSerie();
    } catch (const std::exception& e) {
        RegistrarErro(QStringLiteral("ERRO_NUMERO_SERIE"), TClassificacaoErro::Mensagem(e));
        TSistemaMensagens::Erro(TClassificacaoErro::Mensagem(e));
    }
}

// Checks the administrator again on every click. With no certificate path it warns and opens the
// picker instead of validating.
void TFrmConfigEmpresa::btnValidarCertificadoClick()
{
    if (!TFrmConfigEmpresaLogica::VerificarAdministrador())
        return;
    if (FLogica.QryParametros().field(QStringLiteral("NFE_CERTIFICADO_LOCAL")).asString().trimmed().isEmpty()) {
        TSistemaMensagens::Avisar(QStringLiteral("Primeiro coloque o caminho do certificado digital!"));
        btnCertificadoClick();
        return;
    }
    // A failed check puts the focus on the password, the field the user is most likely to correct.
    if (!FLogica.VerificarCertificado())
        EditSenhaA1->setFocus(Qt::OtherFocusReason);
}

// The order is administrator check, then state registration, then FLogica.Gravar. The window
// closes only when the save succeeds.
void TFrmConfigEmpresa::btnGravarClick()
{
    if (!TFrmConfigEmpresaLogica::VerificarAdministrador())
        return;
    if (!FLogica.ValidarInscricaoEstadual()) {
        edtIE->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (FLogica.Gravar()) {
        accept();
        return;
    }
    // A refused value: its page shown and the focus on it.
    if (FLogica.CampoRecusado().isEmpty())
        return;
    // The refused column name finds its editor because Pagina names editors after their columns.
    // Walking up its parents finds the top-level page that holds it, and that page is made current
    // before the focus moves.
    if (auto* campo = findChild<QWidget*>(FLogica.CampoRecusado())) {
        for (QWidget* w = campo; w && w != this; w = w->parentWidget())
            if (PgParametros->indexOf(w) >= 0)
                PgParametros->setCurrentWidget(w);
        campo->setFocus(Qt::OtherFocusReason);
    }
}

// The result of CadastrarEmpresa is discarded; the window stays open either way.
void TFrmConfigEmpresa::btnCadastrarClick()
{
    static_cast<void>(FLogica.CadastrarEmpresa());
}

// Discards pending changes in FLogica before the window closes with reject.
void TFrmConfigEmpresa::btnCancelarClick()
{
    FLogica.Cancelar();
    reject();
}
