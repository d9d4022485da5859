/*
 * Tests the main window as a user drives it, through keys and its named actions. The fixture
 * points config.ini at a test database, seeds one company and two users, builds the window from a
 * form registry (the real one, or a copy with factories replaced), runs FormCreate, logs the
 * administrator in and shows the window. Every message the window shows goes to a recording
 * presenter. Closing a tab happens through posted events and deleteLater, so tests flush both
 * before checking tabs or QPointers. Session, company and connection state are shared singletons
 * that the tests read directly.
 */
#include "app/TfrmPrincipal.h"

#include <memory>
#include <optional>
#include <stdexcept>

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/TFrmAboutBox.h"
#include "app/TPageControl.h"
#include "core/administracao/Atualizacao.h"
#include "core/TEstadoMensagensLog.h"
#include "core/TEventoFecharAba.h"
#include "core/dashboard/TFrmDashboard.h"
#include "core/TGerenciadorLog.h"
#include "core/TInfFile.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSessaoUsuario.h"
#include "core/TdmConexao.h"
#include "core/TfrmUniversal.h"
#include "platform/db/Query.h"
#include "platform/paths/DataRoot.h"
#include "tests/support/AtualizacaoTeste.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RecordingPresenter.h"
#include "tests/support/RoteiroModal.h"
#include "tests/support/ScopedClock.h"
#include "tests/support/TempDataRoot.h"
#include "tests/support/TestDatabase.h"

namespace {

// A register with unsaved changes: it refuses to close while `recusar` holds.
class JanelaComAlteracoes : public TfrmUniversal
{
public:
    // Stands in for the customer register in the refusing-window test: its object name and title
    // make the tab read "Clientes".
    explicit JanelaComAlteracoes(QWidget* AOwner) : TfrmUniversal(AOwner)
    {
        setObjectName(QStringLiteral("FrmCadClientes"));
        setWindowTitle(QStringLiteral("Clientes"));
        auto* edicao = new QLineEdit(this);
        edicao->setObjectName(QStringLiteral("edtNome"));
    }
    // Static, so one value is shared by every instance and the test can change it from outside
    // between close attempts; it keeps whatever the last test set, which is why the test that uses
    // it sets it first.
    static inline bool recusar = true;

protected:
    // Returning false refuses the close, so while recusar holds, neither Fechar1, FecharTodas1 nor
    // the window's own close removes it.
    bool FormCloseQuery() override { return !recusar; }
};

// The main window after its creation steps, on a test database with one company, an
// administrator (1) and an operator without rights (5); the administrator is logged in.
class PrincipalTest : public ::testing::Test
{
protected:
    // The order matters: config.ini must name the test database, and the users must exist, before
    // FormCreate and the login run. The labels are refreshed only after both the session and the
    // active company are set.
    void iniciar(std::vector<TFormularioRegistrado> AFormularios = FormulariosRegistrados())
    {
        TDadosBancoDados dados;
        dados.BancoDados = banco.path();
        // The window's connection finds the database through config.ini under the temporary data
        // root.
        TInfFile(DataRoot::path(QStringLiteral("config.ini"))).GravarConfigBancoDados(dados);
        executar(QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL, CNPJ) "
                                "VALUES (1, 'MERCADO BOM PRECO', '12345678000199')"));
        executar(QStringLiteral("INSERT INTO CAD_USUARIO (CODIGO, NOME, USERNAME, NIVEL) VALUES (1, 'DONO', 'dono', 'ADMIN')"));
        executar(QStringLiteral("INSERT INTO CAD_USUARIO (CODIGO, NOME, USERNAME, NIVEL) VALUES (5, 'CAIXA', 'caixa', 'OPERADOR')"));
        principal = std::make_unique<TfrmPrincipal>(std::move(AFormularios), 0);
        ASSERT_TRUE(principal->FormCreate());
        usuario.IniciarSessao(1, QStringLiteral("DONO"), QStringLiteral("dono"));
        empresa.DefinirEmpresaAtiva(1);
        principal->AtualizarInfoSistema();
        principal->show();
        // Qt fires window-level shortcuts only in the active window, so without this the main
        // window's keys would do nothing.
        QApplication::setActiveWindow(principal.get());
        // Drops whatever the start-up showed, so that each test counts only its own messages.
        tela.clear();
    }

    // Runs through the test database's own connection, not the window's, so seed rows exist before
    // the window reads them.
    void executar(const QString& sql)
    {
        Query q(banco.connection(), sql);
        q.execute();
    }
    // Returns the first column of the first row as text, so COUNT(*) results compare as "0" or
    // "1".
    QString valor(const QString& sql)
    {
        Query q(banco.connection(), sql);
        q.open();
        return q.field(0).asString();
    }

    // Dereferences without a check, so it is valid only after iniciar.
    TPageControl& abas() { return *principal->PageControl(); }
    // Undocked windows leave a hidden tab behind, so hidden tabs are listed with " [oculta]" to
    // tell them apart from visible ones.
    QStringList titulos()
    {
        QStringList t;
        for (int i = 0; i < abas().count(); ++i)
            t.append(abas().tabText(i) + (abas().isTabVisible(i) ? QString() : QStringLiteral(" [oculta]")));
        return t;
    }
    // Sends the key to the focused widget, as a real keystroke would, so a register that uses the
    // key itself gets it before the main window does.
    void teclar(Qt::Key tecla, Qt::KeyboardModifiers modificadores = Qt::NoModifier)
    {
        QWidget* alvo = QApplication::focusWidget() ? QApplication::focusWidget() : principal.get();
        QTest::keyClick(alvo, tecla, modificadores);
    }
    // Delivers posted events (such as close-tab requests, which schedule deleteLater) first, then
    // the deferred deletes that those produced, so QPointers are null afterwards.
    static void processar()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TempDataRoot raiz;
    // The clock is fixed, so the dates in the notices and the daily maintenance are predictable.
    ScopedClock relogio{QDateTime(QDate(2025, 7, 31), QTime(10, 0, 0))};
    TEstadoMensagensLog estado;
    RecordingPresenter tela;
    TSessaoUsuario usuario;
    TSessaoEmpresa empresa;
    TestDatabase banco;
    // Members are destroyed in reverse order, so the window goes first, while the database,
    // sessions and data root it uses still exist.
    std::unique_ptr<TfrmPrincipal> principal;
};

TEST_F(PrincipalTest, DashboardFirstCaptionAndStatus)
{
    iniciar();
    EXPECT_EQ(titulos(), QStringList{QStringLiteral("Dashboard")});
    EXPECT_EQ(principal->windowTitle(), QStringLiteral("Zavo 6.0 - Sistema ERP - Dashboard"));
    EXPECT_EQ(principal->LblUsuario->text(), QStringLiteral("Usuário: DONO"));
    EXPECT_EQ(principal->LblEmpresa->text(), QStringLiteral("Empresa: MERCADO BOM PRECO"));
    EXPECT_EQ(principal->lblStatus->text(), QStringLiteral("Status: CONECTADO"));
    // 3,600,000 ms is one hour.
    EXPECT_EQ(principal->Timer3()->interval(), 3600000);
    EXPECT_TRUE(principal->Timer3()->isActive());
    EXPECT_FALSE(principal->Timer2()->isActive());
    for (const char* inativa : {"AcPedido", "AcRelatorioPagar", "AcLogUsuarios", "AcUsuariosOnLine"})
        EXPECT_FALSE(principal->Acao(QString::fromLatin1(inativa))->isEnabled()) << inativa;
    // The labels change only on the explicit refresh that follows the logout.
    usuario.EncerrarSessao();
    empresa.LimparSessao();
    principal->AtualizarInfoSistema();
    EXPECT_EQ(principal->LblUsuario->text(), QStringLiteral("Usuário: Não logado"));
    EXPECT_EQ(principal->LblEmpresa->text(), QStringLiteral("Empresa: Nenhuma selecionada"));
}

TEST_F(PrincipalTest, OneTabPerWindowUndockingNumbersTheCopies)
{
    iniciar();
    teclar(Qt::Key_C, Qt::ControlModifier);
    teclar(Qt::Key_C, Qt::ControlModifier);
    // The second Ctrl+C opens no second tab: one tab per window.
    EXPECT_EQ(titulos(), (QStringList{QStringLiteral("Dashboard"), QStringLiteral("Clientes")}));
    EXPECT_EQ(principal->windowTitle(), QStringLiteral("Zavo 6.0 - Sistema ERP - Clientes"));
    // The customer register keeps F6 for its search box: the NF-e key from the dashboard.
    abas().setCurrentIndex(0);
    teclar(Qt::Key_F6);
    // F6 opened the NF-e list as a third tab.
    EXPECT_EQ(abas().count(), 3);
    // Ctrl+C on the dashboard's tab again only activates the customers' tab.
    abas().setCurrentIndex(0);
    teclar(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(abas().currentIndex(), 1);

    // The form is taken before undocking; the QPointer still follows it once it becomes a window
    // of its own.
    QPointer<TfrmUniversal> solta = TPageControl::PrimeiroFormulario(abas().widget(1), false);
    abas().DesacoplarFormulario(abas().widget(1));
    ASSERT_TRUE(solta);
    EXPECT_TRUE(solta->isWindow());
    EXPECT_TRUE(solta->isVisible());
    // The undocked window stays a child of its tab widget, whose tab is only hidden.
    EXPECT_EQ(solta->parent(), abas().widget(1));
    // With the only copy undocked, Ctrl+C opens a second one, and both copies get numbered.
    teclar(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(titulos(), (QStringList{QStringLiteral("Dashboard"), QStringLiteral("Clientes (1) [oculta]"),
                                      QStringLiteral("Nota Fiscal Eletrônica - NFe"), QStringLiteral("Clientes (2)")}));

    // Main-window keys work from the undocked window too.
    QApplication::setActiveWindow(solta);
    QTest::keyClick(solta, Qt::Key_F7);
    EXPECT_EQ(abas().tabText(abas().currentIndex()), QStringLiteral("Manutenção NFC-e"));
}

TEST_F(PrincipalTest, CloseTabEventFromTheWindowsOwnKeyFreesWindowAndSheet)
{
    iniciar();
    teclar(Qt::Key_F9);
    teclar(Qt::Key_F10);
    ASSERT_EQ(abas().count(), 3);
    // Tab 2 is F10's window, the rightmost one; closing it moves the current tab left, to index 1.
    QPointer<QWidget> aba = abas().widget(2);
    QPointer<TfrmUniversal> janela = TPageControl::PrimeiroFormulario(aba, false);
    ASSERT_TRUE(janela);
    QTest::keyClick(janela, Qt::Key_Escape);
    EXPECT_TRUE(janela);  // nothing freed inside its own handler
    // The close happens only once the posted events are delivered.
    processar();
    EXPECT_FALSE(janela);
    EXPECT_FALSE(aba);
    EXPECT_EQ(titulos(),
              (QStringList{QStringLiteral("Dashboard"), QStringLiteral("Contas a Receber - Recebimento de Titulos")}));
    EXPECT_EQ(abas().currentIndex(), 1);

    // Closing the first module tab goes back to the dashboard and refreshes it.
    const int antes = principal->Dashboard()->QuantidadeAtualizacoes();
    janela = TPageControl::PrimeiroFormulario(abas().widget(1), false);
    QTest::keyClick(janela, Qt::Key_Escape);
    processar();
    EXPECT_EQ(titulos(), QStringList{QStringLiteral("Dashboard")});
    EXPECT_GT(principal->Dashboard()->QuantidadeAtualizacoes(), antes);
    EXPECT_EQ(principal->windowTitle(), QStringLiteral("Zavo 6.0 - Sistema ERP - Dashboard"));

    // The dashboard's tab, no tab or a stranger's widget: nothing happens.
    QWidget estranho;
    // Each close request names a target that is not a module tab: the dashboard's tab, null, and a
    // widget outside the tab control.
    for (QWidget* alvo : {principal->TabDashboard(), static_cast<QWidget*>(nullptr), &estranho})
        QCoreApplication::postEvent(principal.get(), new TEventoFecharAba(alvo));
    processar();
    EXPECT_EQ(titulos(), QStringList{QStringLiteral("Dashboard")});
    EXPECT_NE(principal->Dashboard(), nullptr);
    // The dashboard ignores its own Escape; it has no tab to close.
    QTest::keyClick(principal->Dashboard(), Qt::Key_Escape);
    processar();
    EXPECT_EQ(titulos(), QStringList{QStringLiteral("Dashboard")});
}

TEST_F(PrincipalTest, RefusingWindowKeepsItsTabEvenUndocked)
{
    std::vector<TFormularioRegistrado> formularios = FormulariosRegistrados();
    for (TFormularioRegistrado& f : formularios)
        if (f.Acao == u"AcCliente")
            f.Fabrica = [](QWidget* AOwner) { return CriarFormulario<JanelaComAlteracoes>(AOwner); };
    iniciar(formularios);
    JanelaComAlteracoes::recusar = true;
    teclar(Qt::Key_F6);
    // The NF-e list keeps Ctrl+C for its search box: the customers' key from the dashboard.
    abas().setCurrentIndex(0);
    teclar(Qt::Key_C, Qt::ControlModifier);
    // F8 opens a fourth tab, so a tab lies to the right of the refusing window.
    teclar(Qt::Key_F8);
    // A refusing window in the active tab: nothing closes, the tab to its left stays inactive.
    abas().setCurrentIndex(2);
    principal->Acao(QStringLiteral("Fechar1"))->trigger();
    processar();
    EXPECT_EQ(abas().count(), 4);
    EXPECT_EQ(abas().currentIndex(), 2);

    // The refusing window is undocked before FecharTodas1, to show that its hidden tab is kept
    // too.
    QPointer<TfrmUniversal> solta = TPageControl::PrimeiroFormulario(abas().widget(2), false);
    abas().DesacoplarFormulario(abas().widget(2));
    principal->Acao(QStringLiteral("FecharTodas1"))->trigger();
    processar();
    // Its hidden tab stays with the window; every other module tab is gone.
    EXPECT_EQ(titulos(), (QStringList{QStringLiteral("Dashboard"), QStringLiteral("Clientes [oculta]")}));
    EXPECT_TRUE(solta && solta->isVisible());

    // Once it agrees, its own close (the title bar) closes the hidden tab with it.
    JanelaComAlteracoes::recusar = false;
    // The window's own close, not a tab action, takes the hidden tab with it.
    solta->close();
    processar();
    EXPECT_FALSE(solta);
    EXPECT_EQ(titulos(), QStringList{QStringLiteral("Dashboard")});
}

TEST_F(PrincipalTest, CloseAllButThisOneFromTheDashboard)
{
    iniciar();
    // Each key goes to the window just opened, which leaves it to the main window (F6 and F7
    // are keys of the NF-e and NFC-e lists themselves).
    for (const Qt::Key tecla : {Qt::Key_F7, Qt::Key_F11, Qt::Key_F6})
        teclar(tecla);
    // From the dashboard, "all but this one" closes every module tab.
    abas().setCurrentIndex(0);
    principal->Acao(QStringLiteral("FecharTodasExcetoEsta1"))->trigger();
    processar();
    EXPECT_EQ(titulos(), QStringList{QStringLiteral("Dashboard")});

    for (const Qt::Key tecla : {Qt::Key_F7, Qt::Key_F11, Qt::Key_F6})
        teclar(tecla);
    // Index 1 is F7's NFC-e maintenance, the first key of the loop; only that tab and the
    // dashboard remain.
    abas().setCurrentIndex(1);
    principal->Acao(QStringLiteral("FecharTodasExcetoEsta1"))->trigger();
    processar();
    EXPECT_EQ(titulos(), (QStringList{QStringLiteral("Dashboard"), QStringLiteral("Manutenção NFC-e")}));
    // The dashboard is never closed nor undocked.
    abas().setCurrentIndex(0);
    principal->Acao(QStringLiteral("Fechar1"))->trigger();
    // Neither the close nor the undock action touches the dashboard.
    principal->Acao(QStringLiteral("DesacoplarFormulario1"))->trigger();
    processar();
    EXPECT_EQ(abas().count(), 2);
    EXPECT_FALSE(principal->Dashboard()->isWindow());
}

// A text field keeps Ctrl+C (copy); Ctrl+E and Ctrl+D open "Produtos" and "Fornecedores" from it,
// as from anywhere else (a register's search box above all).
using PrimeiroDiaDaLojaAtalhos = PrincipalTest;
TEST_F(PrimeiroDiaDaLojaAtalhos, TextFieldsKeepCopyAndLeaveTheWindowsKeysToTheWindow)
{
    iniciar();
    teclar(Qt::Key_F6);
    auto* janela = TPageControl::PrimeiroFormulario(abas().currentWidget(), false);
    auto* edicao = new QLineEdit(janela);
    edicao->show();
    edicao->setFocus();
    QTest::keyClicks(edicao, QStringLiteral("abc"));
    // The line edit keeps Ctrl+C as copy, so no customers' tab opens and the count stays at 2.
    QTest::keyClick(edicao, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(abas().count(), 2);
    QTest::keyClick(edicao, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(abas().count(), 3);
    // Ctrl+E opened "Produtos" without typing into the field.
    EXPECT_EQ(edicao->text(), QStringLiteral("abc"));
    // Keys the window does not use are still the main window's (F11: the register's movements).
    QTest::keyClick(edicao, Qt::Key_F11);
    EXPECT_EQ(abas().count(), 4);
}

TEST_F(PrincipalTest, WithoutTheRightNoWindow)
{
    iniciar();
    usuario.EncerrarSessao();
    // User 5 has no rows in the rights table, so every key below is refused.
    usuario.IniciarSessao(5, QStringLiteral("CAIXA"), QStringLiteral("caixa"));
    teclar(Qt::Key_C, Qt::ControlModifier);
    teclar(Qt::Key_F5);
    ASSERT_EQ(tela.messages().size(), 2);
    for (const RecordingPresenter::Call& c : tela.messages())
        EXPECT_EQ(c.text, QStringLiteral("CAIXA, \r\nVocê não tem permissão para acessar este formulário."));
    EXPECT_EQ(abas().count(), 1);

    // With the right to see it, it opens.
    executar(QStringLiteral("INSERT INTO PERMISSAO_USUARIO (IDUSUARIO, IDFORMULARIO, IDEMPRESA, PERMISSAO_VISUALIZAR) "
                            "SELECT 5, IDFORMULARIO, 1, 'SIM' FROM FORMULARIO WHERE NOME_FORMULARIO = 'FrmCadClientes'"));
    // The new right is loaded into the session before the key is tried again.
    usuario.CarregarPermissoes();
    teclar(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(abas().count(), 2);
}

TEST_F(PrincipalTest, ThrowingFactoriesLeaveNoWindowBehind)
{
    std::vector<TFormularioRegistrado> formularios = FormulariosRegistrados();
    for (TFormularioRegistrado& f : formularios)
        if (f.Acao == u"AcCliente" || f.Acao == u"AcCarneReceber")
            f.Fabrica = [](QWidget*) -> TfrmUniversal* { throw std::runtime_error("sem tabela"); };
    iniciar(formularios);
    teclar(Qt::Key_C, Qt::ControlModifier);
    principal->Acao(QStringLiteral("AcCarneReceber"))->trigger();
    processar();
    ASSERT_EQ(tela.messages().size(), 2);
    // Each failure reports the window's caption and the exception's text, and no tab is left
    // half-built.
    EXPECT_EQ(tela.messages().at(0).text, QStringLiteral("DONO, \r\nErro ao abrir Formulário de Clientes: sem tabela"));
    EXPECT_EQ(tela.messages().at(1).text, QStringLiteral("DONO, \r\nErro ao abrir Impressão de Carnê: sem tabela"));
    EXPECT_EQ(abas().count(), 1);
    EXPECT_EQ(principal->windowTitle(), QStringLiteral("Zavo 6.0 - Sistema ERP - Dashboard"));
}

TEST_F(PrincipalTest, OfflineNoticeBeforeTheSaleScreenAndTheAboutBox)
{
    iniciar();
    // As the NFC-e service leaves a sale issued in contingency.
    executar(QStringLiteral("INSERT INTO VENDAS (EMPRESA, TIPO_NF, SERIE, NUMERO_NOTAFISCAL, NFE_SITUACAOCODIGO, "
                            "NFE_TRANSMITIDO, STATUS, OPERACAO, EMISSAO) "
                            "VALUES (1, 'NFCE', '1', 77, '0', 'OFFLINE', 'CONTIGENCIA', 'SIM', '2025-07-29')"));
    // Each handler runs when the modal window with that object name appears, reads it, then closes
    // it with the keys it presses.
    RoteiroModal roteiro;
    QStringList vistas;
    roteiro.esperar(QStringLiteral("FrmPDV"), [&vistas](QWidget* janela) {
        vistas.append(janela->windowTitle());
        Pressionar(Qt::Key_Escape);
    });
    roteiro.esperar(QStringLiteral("FrmAboutBox"), [&vistas](QWidget* janela) {
        for (const char* nome : {"lblVersao", "lblVersaoBanco", "lblServidor", "lblEmpresa", "lblCNPJ"})
            vistas.append(janela->findChild<QLabel*>(QString::fromLatin1(nome))->text());
        // The main window's keys do not act through a modal window.
        Pressionar(Qt::Key_F6);
        Pressionar(Qt::Key_Escape);
    });
    // F5 shows the off-line notice before opening the sale screen.
    teclar(Qt::Key_F5);
    principal->Acao(QStringLiteral("AcSobre"))->trigger();
    // Both scripted windows were seen and closed.
    EXPECT_TRUE(roteiro.concluido());
    EXPECT_EQ(abas().count(), 1);
    // The notice, then the sale screen's own word on this test shop's terminal, which is fiscal
    // with no environment set.
    ASSERT_EQ(tela.messages().size(), 2);
    EXPECT_EQ(tela.messages().first().messageTitle, QStringLiteral("NFC-e OFFline"));
    EXPECT_TRUE(tela.messages().first().text.endsWith(
        QStringLiteral("Existem NFC-e OFFline emitidos em data anterior!\r\nSegundo normativa: É necessário "
                       "transmiti-los\r\nem no máximo 24 horas após emissão.\r\n\r\n"
                       "Nº 000077 - série 1 - emitida em 29/07/2025")))
        << tela.messages().first().text.toStdString();
    EXPECT_TRUE(tela.messages().last().text.contains(QStringLiteral("Falha ao configurar a NFC-e deste terminal")))
        << tela.messages().last().text.toStdString();
    // One caption from the sale screen plus five labels from the About box.
    ASSERT_EQ(vistas.size(), 6);
    EXPECT_EQ(vistas.at(0), QStringLiteral("NFC-e"));  // the sale screen's caption: a fiscal terminal's document
    EXPECT_EQ(vistas.at(1), QStringLiteral(ZAVO_VERSAO " (v. 2026)"));
    EXPECT_EQ(vistas.at(2), QStringLiteral("Veção do  banco de dados: ") +
                                valor(QStringLiteral("SELECT FIRST 1 VERSAO_BANCO FROM CONFIG_VERSAO")));
    EXPECT_TRUE(vistas.at(3).startsWith(QStringLiteral("Gerenciado banco de dados:: Firebird 3."))) << vistas.at(3).toStdString();
    EXPECT_TRUE(vistas.at(3).endsWith(QStringLiteral(" bits)")));
    EXPECT_EQ(vistas.at(4), QStringLiteral("MERCADO BOM PRECO"));
    EXPECT_EQ(vistas.at(5), QStringLiteral("CNPJ: 12345678000199"));
}

// After the login the start-up lists every off-line NFC-e of the active company not yet sent,
// however old; sent, cancelled and other companies' documents are left out.
TEST_F(PrincipalTest, MorteEEntradaHostil_NoInicioLembraCadaNFCeOfflineDaEmpresa)
{
    iniciar();
    executar(QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL, CNPJ) VALUES (2, 'FILIAL', '12345678000270')"));
    struct Linha
    {
        int empresa;
        int numero;
        const char* transmitido;
        const char* status;
        const char* operacao;
        const char* emissao;
    };
    // Only rows of company 1 that are still OFFLINE, in contingency and not cancelled should be
    // listed, however old.
    const Linha linhas[] = {
        {1, 77, "OFFLINE", "CONTIGENCIA", "SIM", "2025-04-02"},  // four months old
        {1, 78, "OFFLINE", "CONTIGENCIA", "SIM", "2025-07-31"},
        {2, 79, "OFFLINE", "CONTIGENCIA", "SIM", "2025-07-30"},  // another company's
        {1, 80, "SIM", "TRANSMITIDO", "SIM", "2025-07-30"},      // sent
        {1, 81, "OFFLINE", "CONTIGENCIA", "CANCELADO", "2025-07-30"},
    };
    for (const Linha& l : linhas)
        executar(QStringLiteral("INSERT INTO VENDAS (EMPRESA, TIPO_NF, SERIE, NUMERO_NOTAFISCAL, NFE_SITUACAOCODIGO, "
                                "NFE_TRANSMITIDO, STATUS, OPERACAO, EMISSAO) VALUES (%1, 'NFCE', '1', %2, '0', '%3', "
                                "'%4', '%5', '%6')")
                     .arg(l.empresa)
                     .arg(l.numero)
                     .arg(QLatin1String(l.transmitido), QLatin1String(l.status), QLatin1String(l.operacao),
                          QLatin1String(l.emissao)));

    // FormShow runs the start-up check that lists the pending documents.
    ASSERT_TRUE(principal->FormShow());

    ASSERT_EQ(tela.messages().size(), 1);
    EXPECT_EQ(tela.messages().first().messageTitle, QStringLiteral("NFC-e OFFline"));
    // The two pending documents of company 1, in number order.
    EXPECT_TRUE(tela.messages().first().text.endsWith(QStringLiteral(
        "em no máximo 24 horas após emissão.\r\n\r\nNº 000077 - série 1 - emitida em 02/04/2025\r\n"
        "Nº 000078 - série 1 - emitida em 31/07/2025")))
        << tela.messages().first().text.toStdString();
}

// The log maintenance runs once a day whatever hour the program started or stays open: at the
// first tick of each day, never twice in one day.
TEST_F(PrincipalTest, MesmaVersao_ManutencaoUmaVezPorDiaAQualquerHora)
{
    struct Caso
    {
        QDate ultima;
        QDate hoje;
        bool roda;
    };
    // The cases are: no earlier run, then a run on the previous day (both due), then a run earlier
    // the same day (not due).
    for (const Caso c : {Caso{QDate(), QDate(2025, 7, 31), true}, Caso{QDate(2025, 7, 30), QDate(2025, 7, 31), true},
                         Caso{QDate(2025, 7, 31), QDate(2025, 7, 31), false}})
        EXPECT_EQ(TfrmPrincipal::ManutencaoDevida(c.ultima, c.hoje), c.roda) << c.hoje.toString().toStdString();

    iniciar();
    const auto acessoAntigo = [this] {
        executar(QStringLiteral("INSERT INTO LOG_ACESSOS (ID_USUARIO, DATA_HORA_LOGIN) VALUES (1, '2020-01-01 10:00:00')"));
    };
    // An access row old enough that the maintenance removes it; the count of 0 below shows that it
    // ran.
    acessoAntigo();
    relogio.set(QDateTime(QDate(2025, 7, 31), QTime(15, 37, 0)));
    // The tick is called directly; the timer stays active for the next day.
    principal->Timer3Timer();
    EXPECT_TRUE(principal->Timer3()->isActive());
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM LOG_ACESSOS")), QStringLiteral("0"));
    // Later the same day: nothing more.
    acessoAntigo();
    relogio.set(QDateTime(QDate(2025, 7, 31), QTime(23, 59, 0)));
    principal->Timer3Timer();
    // The row inserted after the first run survives, so the second tick that day did nothing.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM LOG_ACESSOS")), QStringLiteral("1"));
    // The next day's first tick, at any minute.
    relogio.set(QDateTime(QDate(2025, 8, 1), QTime(0, 59, 0)));
    principal->Timer3Timer();
    EXPECT_TRUE(principal->Timer3()->isActive());
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM LOG_ACESSOS")), QStringLiteral("0"));
    // The update check: once, and nothing to do while no descriptor address is set.
    principal->Timer2()->start();
    principal->Timer2Timer();
    EXPECT_FALSE(principal->Timer2()->isActive());
    EXPECT_TRUE(tela.messages().isEmpty());
}

TEST_F(PrincipalTest, UpdateCheckHandsTheHttpsPackageToTheUpdaterAndEnds)
{
    iniciar();
    AtualizacaoTeste atualizacao;
    atualizacao.InstalarAtualizador();
    // The descriptor's first line is the version and its second line the package address.
    atualizacao.Descritor("9.0.0.0\r\nhttps://pacotes.example/zavo-9.0.0.0.tar.gz\r\n");
    tela.answer(true);
    principal->Timer2()->start();
    principal->Timer2Timer();
    EXPECT_FALSE(principal->Timer2()->isActive());
    ASSERT_EQ(tela.messages().size(), 1);
    EXPECT_EQ(tela.messages().constFirst().text,
              QStringLiteral("DONO, \r\nAtualização do Sistema disponível!\r\n\r\nVersão atual: %1\r\nNova versão:  "
                             "9.0.0.0\r\n\r\nDeseja atualizar agora?")
                  .arg(QStringLiteral(ZAVO_VERSAO)));
    EXPECT_EQ(tela.messages().constFirst().messageTitle, QStringLiteral("Confirmação"));
    // The wait box shown during the check has been hidden again.
    EXPECT_EQ(tela.waitBoxTitle(), QStringLiteral("ATUALIZAÇÃO..."));
    EXPECT_EQ(tela.waitBoxText(), QStringLiteral("Verificando se tem alguma Atualização..."));
    EXPECT_FALSE(tela.waitBoxVisible());
    // The updater gets "1", the package address and the program's folder.
    EXPECT_EQ(atualizacao.ChamadaDoAtualizador(),
              (QStringList{QStringLiteral("1"), QStringLiteral("https://pacotes.example/zavo-9.0.0.0.tar.gz"),
                           atualizacao.Pasta()}));
    EXPECT_TRUE(principal->Encerrado());
    EXPECT_EQ(principal->CodigoSaida(), 0);
    EXPECT_FALSE(principal->isVisible());
    // Handing the package to the updater ends the program with code 0 and leaves no version file
    // behind.
    EXPECT_FALSE(QFile::exists(ArquivoVersaoAtualizacao()));
}

TEST_F(PrincipalTest, UpdateCheckOutcomesInTheMainWindowsOwnTexts)
{
    iniciar();
    AtualizacaoTeste atualizacao;
    const QString nova = QStringLiteral("9.0.0.0\nhttps://pacotes.example/zavo.tar.gz\n");
    // Each call resets the messages, serves the descriptor with the given HTTP status, and answers
    // the question only when an answer is given. It strips the 8-character "DONO, \r\n" prefix (6
    // for the name and comma, 2 for CR LF) and checks that nothing ended the program.
    const auto verificar = [&](const QByteArray& ADescritor, int AStatus, std::optional<bool> AResposta) {
        tela.clear();
        atualizacao.Descritor(ADescritor, AStatus);
        if (AResposta)
            tela.answer(*AResposta);
        principal->VerificarAtualizacoes();
        EXPECT_FALSE(QFile::exists(ArquivoVersaoAtualizacao()));
        EXPECT_FALSE(principal->Encerrado());
        QStringList textos;
        for (const auto& m : tela.messages())
            textos.append(m.text.startsWith(QStringLiteral("DONO, \r\n")) ? m.text.mid(8) : m.text);
        return textos;
    };
    // An HTTP error reports a connection problem.
    EXPECT_EQ(verificar("9.0.0.0\nhttps://x\n", 404, std::nullopt),
              QStringList{QStringLiteral("Erro ao verificar atualizações. Verifique sua conexão.")});
    // The same version, or a descriptor without a package line, shows nothing at all.
    EXPECT_EQ(verificar(QByteArray(ZAVO_VERSAO) + "\nhttps://x\n", 200, std::nullopt), QStringList());
    EXPECT_EQ(verificar("9.0.0.0\n", 200, std::nullopt), QStringList());
    // Answering No leaves only the question.
    EXPECT_EQ(verificar(nova.toUtf8(), 200, false).size(), 1);
    // Yes without an updater beside the program.
    EXPECT_EQ(verificar(nova.toUtf8(), 200, true).constLast(), QStringLiteral("Updater.exe não encontrado!"));
    // An updater, but a package address without HTTPS: nothing starts.
    atualizacao.InstalarAtualizador();
    EXPECT_EQ(verificar("9.0.0.0\nhttp://pacotes.example/zavo.tar.gz\n", 200, true).constLast(),
              QStringLiteral("Erro ao executar atualizador: o endereço do pacote não usa HTTPS\r\nO Zavo continua aberto."));
    EXPECT_FALSE(atualizacao.AtualizadorChamado());
    EXPECT_TRUE(principal->isVisible());
    // An updater the system cannot start (here: not executable): told, and the program stays open.
    QFile(CaminhoAtualizador()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(verificar(nova.toUtf8(), 200, true).constLast(),
              QStringLiteral("Erro ao executar atualizador: não foi possível iniciar o atualizador %1\r\nO Zavo continua "
                             "aberto.")
                  .arg(CaminhoAtualizador()));
    EXPECT_FALSE(atualizacao.AtualizadorChamado());
    EXPECT_TRUE(principal->isVisible());
}

TEST_F(PrincipalTest, ExitNoKeepsEverythingYesReleasesEverything)
{
    iniciar();
    teclar(Qt::Key_F6);
    tela.answer(false);
    // Answering No refuses the close and keeps the session, company, connection and tabs.
    EXPECT_FALSE(principal->close());
    ASSERT_EQ(tela.messages().size(), 1);
    EXPECT_EQ(tela.messages().first().text,
              QStringLiteral("DONO, \r\nDeseja sair do sistema?\r\nO sistema será fechado, certifique de salvar suas alterações."));
    EXPECT_TRUE(principal->isVisible());
    EXPECT_TRUE(usuario.EstaLogado());
    EXPECT_TRUE(empresa.EmpresaSelecionada());
    EXPECT_TRUE(dmConexao->EstaConectado());
    EXPECT_EQ(abas().count(), 2);

    // An open posting and a logged line (on disk as it is logged: nothing waits in the buffer).
    dmConexao->IniciarTransacao();
    // Inserted inside an open transaction, so the count after exit shows it was not committed.
    Query inserir(dmConexao->DBConexao, QStringLiteral("INSERT INTO CAD_USUARIO (CODIGO, NOME, USERNAME) VALUES (9, 'X', 'pendente')"));
    inserir.execute();
    TGerenciadorLog::LogarSistema(1, QStringLiteral("SISTEMA"), QStringLiteral("TESTE"), QStringLiteral("LINHA_PENDENTE"),
                                  QString(), TNivelLog::nlInfo);
    EXPECT_TRUE(estado.Buffer.empty());

    QSignalSpy fechado(principal.get(), &TfrmPrincipal::Fechado);
    tela.answer(true);
    EXPECT_TRUE(principal->close());
    // Answering Yes emits Fechado once and ends the session, clears the company and disconnects.
    EXPECT_EQ(fechado.count(), 1);
    EXPECT_EQ(principal->CodigoSaida(), 0);
    EXPECT_FALSE(usuario.EstaLogado());
    EXPECT_FALSE(empresa.EmpresaSelecionada());
    EXPECT_FALSE(dmConexao->EstaConectado());
    EXPECT_TRUE(estado.Buffer.empty());
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAD_USUARIO WHERE USERNAME = 'pendente'")), QStringLiteral("0"));
    // Twice is harmless.
    principal->LiberarRecursos();
    EXPECT_FALSE(dmConexao->EstaConectado());
}

} // namespace
