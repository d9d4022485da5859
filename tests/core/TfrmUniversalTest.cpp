/*
 * Tests the base module window through FormularioTeste, a subclass with the object name FrmTeste,
 * a line edit and an F5 action that counts saves. Flags in the subclass make the setup hook throw
 * or the close query refuse. The tests cover rights by code, user and kind, message titles and
 * icons, module and window names, how a failure during FormCreate is reported, Escape inside and
 * outside a tab, and window shortcuts beating application ones. The fixture holds admin 1, and
 * operator 5 with view and edit rights on FrmCadClientes in company 1.
 */
#include "core/TfrmUniversal.h"

#include <stdexcept>

#include <QAction>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "core/TEventoFecharAba.h"
#include "core/TSistemaMensagens.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ReceptorAbaTeste.h"
#include "tests/support/TestSessoes.h"

namespace {

// A module window with a code, as the registers set it.
class FormularioTeste : public TfrmUniversal
{
public:
    // The code passed in is applied only later, in AposConfigurar, during FormCreate.
    explicit FormularioTeste(const QString& ACodigo = QString()) : TfrmUniversal(nullptr)
    {
        setObjectName(QStringLiteral("FrmTeste"));
        FCodigo = ACodigo;
        auto* layout = new QVBoxLayout(this);
        edicao = new QLineEdit(this);
        layout->addWidget(edicao);
        gravar = new QAction(QStringLiteral("F5 - Gravar"), this);
        gravar->setShortcut(QKeySequence(Qt::Key_F5));
        // With this context, F5 fires only while the focus is inside this window; the last test
        // relies on that.
        gravar->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(gravar);
        connect(gravar, &QAction::triggered, this, [this] { ++gravacoes; });
    }

    QLineEdit* edicao = nullptr;
    QAction* gravar = nullptr;
    int gravacoes = 0;
    bool falharAoConfigurar = false;
    bool recusarFechamento = false;

protected:
    // Runs during FormCreate. It throws on request to simulate a failed opening; otherwise it
    // assigns the code once, only when one was given and none is set yet.
    void AposConfigurar() override
    {
        if (falharAoConfigurar)
            throw std::runtime_error("tabela sumiu");
        if (!FCodigo.isEmpty() && CodigoFuncionalidade().isEmpty())
            Inicializar(TTipoFormulario::tfCadastro, FCodigo);
    }
    // FecharPelaAba consults this; returning false keeps the window open.
    bool FormCloseQuery() override { return !recusarFechamento; }

private:
    QString FCodigo;
};

class FrmUniversalTest : public TestSessoes
{
protected:
    void SetUp() override
    {
        inserirEmpresa(1, QStringLiteral("MATRIZ"));
        // User 1 is an ADMIN and user 5 an OPERADOR, both of company 1.
        inserirUsuario(1, QStringLiteral("DONO"), QStringLiteral("ADMIN"), 1);
        inserirUsuario(5, QStringLiteral("CAIXA"), QStringLiteral("OPERADOR"), 1);
        // Gives user 5 only the view and edit rights, and only on the form named FrmCadClientes.
        executar(QStringLiteral("INSERT INTO PERMISSAO_USUARIO (IDUSUARIO, IDFORMULARIO, IDEMPRESA, "
                                "PERMISSAO_VISUALIZAR, PERMISSAO_EDITAR) SELECT 5, IDFORMULARIO, 1, 'SIM', 'SIM' "
                                "FROM FORMULARIO WHERE NOME_FORMULARIO = 'FrmCadClientes'"));
    }
};

// Without a code, only administrators pass. With a code and nobody logged in, nothing passes. An
// administrator passes any kind. For user 5 the session decides. Kinds are trimmed and
// case-insensitive and have aliases, so "ver" means view and "editar" means edit. Codes ignore
// case. "NOVO" and "EXPORTAR" fail because those rights were not granted.
TEST_F(FrmUniversalTest, RightsByCodeUserAndKind)
{
    struct Caso
    {
        const char* codigo;
        int usuario;  // 0: nobody logged in
        const char* tipo;
        bool esperado;
    };
    const Caso casos[] = {
        // No code: administrators only.
        {"", 0, "VISUALIZAR", false},
        {"", 5, "VISUALIZAR", false},
        {"", 1, "EXCLUIR", true},
        // A code and nobody logged in: nothing.
        {"FrmCadClientes", 0, "VISUALIZAR", false},
        {"FrmCadClientes", 0, "INCLUIR", false},
        {"FrmCadClientes", 0, "ALTERAR", false},
        {"FrmCadClientes", 0, "EXCLUIR", false},
        {"FrmCadClientes", 0, "IMPRIMIR", false},
        // A super-user has every right, whatever the kind.
        {"FrmCadClientes", 1, "EXPORTAR", true},
        {"FrmCadProdutos", 1, "DELETAR", true},
        // The session answers for the others, kinds trimmed and in any case.
        {"FrmCadClientes", 5, " editar ", true},
        {"FrmCadClientes", 5, "ver", true},
        {"FrmCadClientes", 5, "NOVO", false},
        {"FrmCadClientes", 5, "EXPORTAR", false},
        {"frmcadclientes", 5, "VISUALIZAR", true},
        {"FrmCadProdutos", 5, "VISUALIZAR", false},
    };
    for (const Caso& c : casos) {
        // A session is started only for a real user and ended after each row, so the next row
        // starts logged out.
        if (c.usuario > 0)
            usuario.IniciarSessao(c.usuario, QStringLiteral("U"), QStringLiteral("u"));
        FormularioTeste formulario(QString::fromLatin1(c.codigo));
        formulario.FormCreate();
        EXPECT_EQ(formulario.CodigoFuncionalidade(), QString::fromLatin1(c.codigo));
        EXPECT_EQ(formulario.TemPermissao(QString::fromLatin1(c.tipo)), c.esperado)
            << c.codigo << " user " << c.usuario << " " << c.tipo;
        // The static check must agree with the window's own check for the same code and kind.
        EXPECT_EQ(TfrmUniversal::TemPermissaoCodigo(QString::fromLatin1(c.codigo), QString::fromLatin1(c.tipo)),
                  c.esperado);
        // The window records who was logged in at FormCreate, and 0 when nobody was.
        EXPECT_EQ(formulario.UsuarioLogadoNaCriacao(), c.usuario);
        usuario.EncerrarSessao();
    }
    // The five tests ask their kinds.
    usuario.IniciarSessao(5, QStringLiteral("U"), QStringLiteral("u"));
    FormularioTeste clientes(QStringLiteral("FrmCadClientes"));
    clientes.FormCreate();
    EXPECT_TRUE(clientes.PodeVisualizar());
    EXPECT_TRUE(clientes.PodeAlterar());
    EXPECT_FALSE(clientes.PodeIncluir());
    EXPECT_FALSE(clientes.PodeExcluir());
    EXPECT_FALSE(clientes.PodeImprimir());
    // Checking rights never shows a message.
    EXPECT_TRUE(tela.messages().isEmpty());
}

TEST_F(FrmUniversalTest, MessagesByKindTitledWithTheWindowName)
{
    struct Caso
    {
        const char* tipo;
        const char* janela;
        TTipoMensagem icone;
    };
    // The kind ignores case and an empty kind falls back to information. The window title follows
    // the kind, and the message title is the window's object name.
    const Caso casos[] = {
        {"ERRO", "Erro", TTipoMensagem::tmErro},         {"aviso", "Aviso", TTipoMensagem::tmAviso},
        {"Sucesso", "Sucesso", TTipoMensagem::tmSucesso}, {"atencao", "Atenção", TTipoMensagem::tmAtencao},
        {"INFO", "Informação", TTipoMensagem::tmInfo},    {"", "Informação", TTipoMensagem::tmInfo},
    };
    FormularioTeste formulario;
    formulario.FormCreate();
    for (const Caso& c : casos) {
        tela.clear();
        formulario.ExibirMensagem(QStringLiteral("Texto"), QString::fromLatin1(c.tipo));
        ASSERT_EQ(tela.messages().size(), 1) << c.tipo;
        const RecordingPresenter::Call chamada = tela.messages().first();
        EXPECT_EQ(chamada.windowTitle, QString::fromUtf8(c.janela)) << c.tipo;
        EXPECT_EQ(chamada.messageTitle, QStringLiteral("FrmTeste")) << c.tipo;
        EXPECT_EQ(chamada.iconKind, TSistemaMensagens::NomeIcone(c.icone)) << c.tipo;
        EXPECT_EQ(chamada.text, QStringLiteral("Texto"));
    }
}

TEST_F(FrmUniversalTest, NamesOfWindowAndModule)
{
    struct Caso
    {
        const char* executavel;
        const char* modulo;
    };
    // A trailing ".exe" is removed whatever its case, and the rest keeps its case. An empty name
    // gives "SistemaDesconhecido".
    for (const Caso c : {Caso{"zavo", "zavo"}, Caso{"ZAVO.EXE", "ZAVO"}, Caso{"Zavo.exe", "Zavo"},
                         Caso{"", "SistemaDesconhecido"}})
        EXPECT_EQ(TfrmUniversal::ObterModuloSistema(QString::fromLatin1(c.executavel)), QString::fromLatin1(c.modulo));
    EXPECT_FALSE(TfrmUniversal::ObterModuloSistema().isEmpty());

    FormularioTeste comNome;
    EXPECT_EQ(comNome.ObterNomeFormulario(), QStringLiteral("FrmTeste"));
    // Without an object name the window reports its class name and keeps its default title.
    TfrmUniversal semNome;
    EXPECT_EQ(semNome.ObterNomeFormulario(), QStringLiteral("TfrmUniversal"));
    EXPECT_EQ(semNome.windowTitle(), QStringLiteral("Formulário Universal"));
}

// A throw in AposConfigurar is caught inside FormCreate. It shows one message titled "Erro na
// Operação". It writes one system log line: module, window, ERRO_ABRIR_FORMULARIO, the exception
// text and 0. It also adds a line to the message log that names "FormCreate - FrmTeste".
TEST_F(FrmUniversalTest, CreationFailureIsLoggedAndShown)
{
    FormularioTeste formulario;
    formulario.falharAoConfigurar = true;
    formulario.FormCreate();
    ASSERT_EQ(tela.messages().size(), 1);
    EXPECT_EQ(tela.messages().first().messageTitle, QStringLiteral("Erro na Operação"));
    const QStringList linhas = linhasLogSistema();
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(linhas.first(), TfrmUniversal::ObterModuloSistema() +
                                  QStringLiteral("|FrmTeste|ERRO_ABRIR_FORMULARIO|tabela sumiu|0"));
    bool contexto = false;
    for (const QString& l : linhasMensagens())
        contexto = contexto || l.contains(QStringLiteral("FormCreate - FrmTeste"));
    EXPECT_TRUE(contexto);
}

TEST_F(FrmUniversalTest, EscapeLeavesByTheTabOrClosesTheWindow)
{
    ReceptorAbaTeste receptor;
    QWidget aba;
    // Created on the heap because closing deletes it later; the QPointer turns null once it is
    // gone.
    auto* emAba = new FormularioTeste;
    emAba->FormCreate();
    emAba->DefinirAba(&aba);
    emAba->show();
    QPointer<FormularioTeste> vigia = emAba;
    // In a tab: the close-tab event with its sheet, the window untouched.
    QTest::keyClick(emAba->edicao, Qt::Key_Escape);
    // Close-tab events are posted, so they only reach the receiver once posted events are sent.
    QCoreApplication::sendPostedEvents(&receptor);
    ASSERT_EQ(receptor.abas.size(), 1);
    EXPECT_EQ(receptor.abas.first(), &aba);
    EXPECT_TRUE(vigia);
    // Closing it from outside the main window asks for the tab to be closed too.
    emAba->close();
    QCoreApplication::sendPostedEvents(&receptor);
    EXPECT_EQ(receptor.abas.size(), 2);
    EXPECT_TRUE(vigia && vigia->isVisible());
    // The main window's close asks the close query; a refusal keeps it.
    emAba->recusarFechamento = true;
    EXPECT_FALSE(emAba->FecharPelaAba());
    emAba->recusarFechamento = false;
    EXPECT_TRUE(emAba->FecharPelaAba());
    // FecharPelaAba schedules deletion, so the window is gone only after the deferred deletes are
    // processed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(vigia);

    // Not in a tab: Esc closes and frees it.
    auto* solta = new FormularioTeste;
    solta->FormCreate();
    solta->show();
    vigia = solta;
    QTest::keyClick(solta->edicao, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(vigia);
    // The loose window posted no close-tab event, so the count stays at 2.
    EXPECT_EQ(receptor.abas.size(), 2);
}

// The window's enabled F5 action wins over the application-wide F5 shortcut. Once that action is
// disabled, the key reaches the application shortcut.
TEST_F(FrmUniversalTest, ClaimedKeysReachTheWindowBeforeApplicationShortcuts)
{
    QWidget principal;
    auto* global = new QAction(&principal);
    global->setShortcut(QKeySequence(Qt::Key_F5));
    global->setShortcutContext(Qt::ApplicationShortcut);
    principal.addAction(global);
    int globais = 0;
    QObject::connect(global, &QAction::triggered, [&globais] { ++globais; });
    principal.show();

    FormularioTeste formulario;
    formulario.FormCreate();
    formulario.show();
    QApplication::setActiveWindow(&formulario);
    formulario.edicao->setFocus();
    QTest::keyClick(formulario.edicao, Qt::Key_F5);
    EXPECT_EQ(formulario.gravacoes, 1);
    EXPECT_EQ(globais, 0);
    // A key the window does not claim is the application's.
    formulario.gravar->setEnabled(false);
    QTest::keyClick(formulario.edicao, Qt::Key_F5);
    EXPECT_EQ(formulario.gravacoes, 1);
    EXPECT_EQ(globais, 1);
}

} // namespace
