// The back office as a new shop finds it: the real start-up on a fresh data root under an X
// server of 1366x768 (xvfb-run, the xcb platform), run once without a window manager and once
// under one (com-gerenciador-janelas.sh), keyboard only. After the first start and the login:
// the register opened at the sale screen; a supplier registered, F5 saving it (a 5000-character
// name stopped at its column); a payable given that supplier by F8, refused by F5 until F8 gives it
// an analytic entry of the chart of accounts, and settled from the register,
// first refused, then confirmed, when it would leave the drawer negative; F7 printing the NF-e
// of the NF-e list on the computer's printer (the queue of a private print server, its job read
// back as text); the receivables statement previewed, its layout stable, exported to PDF while
// open; the company settings' "Gravar e Sair" reached by Tab and in view; the statements window
// opened without growing the main window. Pictures under build/test-output/loja.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPrintPreviewWidget>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/IniciarSistema.h"
#include "app/TPageControl.h"
#include "app/TfrmPrincipal.h"
#include "catalogue/pesquisa/TEditCodigoPesquisa.h"
#include "core/TdmConexao.h"
#include "platform/print/ReportPreview.h"
#include "tests/app/PrimeiroInicioXvfb.h"
#include "tests/app/VigiaXvfb.h"
#include "tests/support/FotografiaTela.h"
#include "tests/support/PrivateCups.h"
#include "tests/support/RoteiroModal.h"
#include "tests/support/TempDataRoot.h"

namespace {

const QString kPasta = QStringLiteral(ZAVO_BINARY_DIR "/test-output/loja");

QString pasta()
{
    return kPasta + (qEnvironmentVariableIsSet("ZAVO_TESTE_GERENCIADOR_JANELAS") ? QStringLiteral("/com-gerenciador")
                                                                                : QStringLiteral("/sem-gerenciador"));
}

// The key that opens the next window, pressed once this step has returned.
void Depois(Qt::Key tecla, Qt::KeyboardModifiers modificadores = Qt::NoModifier)
{
    QTimer::singleShot(0, qApp, [tecla, modificadores] { Pressionar(tecla, modificadores); });
}

// A key to the open menu, else to the widget with the focus.
void TeclaMenu(Qt::Key tecla)
{
    if (QWidget* menu = QApplication::activePopupWidget())
        QTest::keyClick(menu, tecla);
    else
        Pressionar(tecla);
}

// Tab until the focus is on the widget named ANome inside AJanela (at most AVezes presses).
bool TabAte(QWidget* AJanela, const QString& ANome, int AVezes = 200, Qt::KeyboardModifiers AModificadores = {})
{
    // The keyboard back in the window once the last message closed (a guard, not a time).
    (void)QTest::qWaitFor([&] { return AJanela->isAncestorOf(QApplication::focusWidget()); }, 20000);
    for (int i = 0; i < AVezes; ++i) {
        QWidget* foco = QApplication::focusWidget();
        if (foco && foco->objectName() == ANome && AJanela->isAncestorOf(foco))
            return true;
        Pressionar(Qt::Key_Tab, AModificadores);
    }
    QWidget* foco = QApplication::focusWidget();
    return foco && foco->objectName() == ANome;
}

// The main window holds the keyboard again (a guard, never a time the test relies on).
bool PrincipalComTeclado(TfrmPrincipal& APrincipal)
{
    return QTest::qWaitFor(
        [&] {
            QWidget* foco = QApplication::focusWidget();
            return QApplication::activeWindow() == &APrincipal && !QApplication::activeModalWidget() && foco
                   && APrincipal.isAncestorOf(foco);
        },
        20000);
}

// Esc leaves the window of the active tab: its tab closes (a guard, never a time the test relies
// on) and the main window has the keyboard.
bool EscFechaAba(TfrmPrincipal& APrincipal)
{
    TPageControl& abas = *APrincipal.PageControl();
    const int antes = abas.count();
    // The keyboard back in the tab's window once the last message closed (the main window
    // gives it back when the event loop runs).
    if (!QTest::qWaitFor([&] { return abas.currentWidget()->isAncestorOf(QApplication::focusWidget()); }, 20000))
        return false;
    Pressionar(Qt::Key_Escape);
    return QTest::qWaitFor([&] { return abas.count() == antes - 1; }, 20000) && PrincipalComTeclado(APrincipal);
}

// The fits the preview makes over one second (counts, never times): a settled preview makes at
// most one.
int PassosDeLayoutEmUmSegundo(ReportPreview* APreview)
{
    int passos = 0;
    const auto c = QObject::connect(APreview->previewWidget(), &QPrintPreviewWidget::previewChanged, [&passos] { ++passos; });
    QTest::qWait(1000);
    QObject::disconnect(c);
    return passos;
}

// The widget lies whole on the screen and inside its window, and is not covered by its parents'
// clipping (a button below the screen's edge, or scrolled away, fails).
bool Visivel(QWidget* AWidget)
{
    if (!AWidget->isVisible() || AWidget->visibleRegion().isEmpty())
        return false;
    const QRect global(AWidget->mapToGlobal(QPoint(0, 0)), AWidget->size());
    const QRect tela = AWidget->screen()->geometry();
    const QRect janela = AWidget->window()->geometry();
    return tela.contains(global) && janela.contains(global)
           && AWidget->visibleRegion().boundingRect().size() == AWidget->size();
}

// The program's own NF-e file and row: the document the tests issue, authorised.
void NFeEmitida(const TempDataRoot& ARaiz)
{
    const QString destino = ARaiz.file(QStringLiteral("NFE/41260178393592000146550010000010011281906970-nfe.xml"));
    QDir().mkpath(QFileInfo(destino).path());
    QFile::remove(destino);
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZAVO_SOURCE_DIR "/tests/data/nfe/nfe-simples.xml"), destino));
    ExecutarNaSessao(QStringLiteral(
                         "INSERT INTO VENDAS (EMPRESA, TIPO_NF, SERIE, NUMERO_NOTAFISCAL, EMISSAO, STATUS, OPERACAO, "
                         "NFE_ARQUIVO, NFE_CHAVEACESSO, NFE_PROTOCOLOUSO, NFE_TRANSMITIDO, NFE_SITUACAOCODIGO, "
                         "NFE_SITUACAOSEFAZ, TOTAL_NF) VALUES (1, 'NFE', '1', 1001, CURRENT_DATE, 'TRANSMITIDO', 'SAIDA', '%1', "
                         "'41260178393592000146550010000010011281906970', '141260000012345', 'SIM', '100', "
                         "'Autorizado o uso da NF-e', 141185.27)")
                         .arg(destino));
}

} // namespace

TEST(LojaComoEncontradaXvfb, TheBackOfficeByKeyboardOnA1366x768Screen)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    TVigiaXvfb vigia("LojaComoEncontradaXvfb", std::chrono::minutes(10));
    TempDataRoot raiz;
    QDir(pasta()).removeRecursively();
    QDir().mkpath(pasta());
    const QString pdf = raiz.file(QStringLiteral("extrato.pdf"));

    // The computer's printer: the default queue of a print server of the test's own.
    PrivateCups cups;
    QProcess lpadmin;
    lpadmin.start(QStringLiteral("/usr/sbin/lpadmin"), {QStringLiteral("-d"), cups.queue()});
    ASSERT_TRUE(lpadmin.waitForFinished(60000) && lpadmin.exitCode() == 0) << lpadmin.readAllStandardError().toStdString();
    ASSERT_EQ(QPrinterInfo::defaultPrinterName(), cups.queue());

    RoteiroModal roteiro;
    RoteirizarPrimeiroInicio(roteiro, QStringLiteral("Balcao 2026"));

    // F5: the sale screen; a new shop has no fiscal environment yet, which the screen says
    // first; Shift+A opens the register with 20,00 from the safe; Esc leaves.
    roteiro.esperar(QStringLiteral("FrmAvisoSistema"), [](QWidget* aviso) {
        bool dito = false;
        for (const QLabel* l : aviso->findChildren<QLabel*>())
            dito = dito || l->text().contains(QStringLiteral("Falha ao configurar a NFC-e deste terminal"));
        EXPECT_TRUE(dito);
        Depois(Qt::Key_Return);
    });
    roteiro.esperar(QStringLiteral("FrmPDV"), [](QWidget* pdv) {
        QTimer::singleShot(0, pdv, [] { Pressionar(Qt::Key_A, Qt::ShiftModifier); });
    });
    roteiro.esperar(QStringLiteral("frmAberturaCaixa"), [](QWidget*) {
        Digitar(QStringLiteral("20,00"));
        Pressionar(Qt::Key_Tab);
        Digitar(QStringLiteral("Troco do dia"));
        Pressionar(Qt::Key_Tab);
        Pressionar(Qt::Key_Right);
        Depois(Qt::Key_F2);
    });
    roteiro.esperar(QStringLiteral("FrmAvisoSistema"), [](QWidget*) { Depois(Qt::Key_Return); });
    roteiro.esperar(QStringLiteral("FrmAvisoSistema"), [](QWidget*) { Depois(Qt::Key_Return); });
    roteiro.esperar(QStringLiteral("FrmPDV"), [](QWidget* pdv) {
        QTimer::singleShot(0, pdv, [] { Pressionar(Qt::Key_Escape); });
    });

    // The supplier saved by F5: "Registro incluído com sucesso!" (never the sale screen).
    roteiro.esperar(QStringLiteral("FrmAvisoSistema"), [](QWidget* janela) {
        FotografarJanela(janela, pasta(), QStringLiteral("1-fornecedor-gravado.png"));
        Pressionar(Qt::Key_Return);
    });

    // The customer saved by F5 in its edit page: the same message, never the sale screen.
    roteiro.esperar(QStringLiteral("FrmAvisoSistema"), [](QWidget* janela) {
        FotografarJanela(janela, pasta(), QStringLiteral("1-cliente-gravado.png"));
        Pressionar(Qt::Key_Return);
    });

    // The payable: F8 on the supplier box, the search, the document and the value, F5.
    roteiro.esperar(QStringLiteral("FrmIncluirCtaPagar"), [](QWidget* janela) {
        auto* fornecedor = janela->findChild<TEditCodigoPesquisa*>(QStringLiteral("edtFornecedor"));
        ASSERT_NE(fornecedor, nullptr);
        Digitar(QStringLiteral("DUP-77/1"));
        // The supplier's code box (read-only: the search is its only way in), then F8.
        fornecedor->CaixaCodigo()->setFocus(Qt::BacktabFocusReason);
        EXPECT_TRUE(fornecedor->CaixaCodigo()->isReadOnly());
        Depois(Qt::Key_F8);
    });
    roteiro.esperar(QStringLiteral("FrmPesquisa"), [](QWidget* janela) {
        Digitar(QStringLiteral("ATACADO"));
        FotografarJanela(janela, pasta(), QStringLiteral("2-pesquisa-fornecedor.png"));
        Pressionar(Qt::Key_Return);
    });
    roteiro.esperar(QStringLiteral("FrmIncluirCtaPagar"), [](QWidget* janela) {
        auto* fornecedor = janela->findChild<TEditCodigoPesquisa*>(QStringLiteral("edtFornecedor"));
        EXPECT_TRUE(fornecedor->Nome().startsWith(QStringLiteral("ATACADO SUL"))) << fornecedor->Nome().toStdString();
        EXPECT_TRUE(TabAte(janela, QStringLiteral("edtValor"), 30));
        Digitar(QStringLiteral("74,10"));
        Depois(Qt::Key_F5);
    });
    // Without an entry of the chart of accounts F5 is refused: the message names F8 and leaves the
    // keyboard on "Plano de Contas", where F8 finds the analytic entry of the goods bought.
    roteiro.esperar(QStringLiteral("CaixaMensagemPadrao"), [](QWidget* janela) {
        QString texto;
        for (const QLabel* rotulo : janela->findChildren<QLabel*>())
            texto += rotulo->text() + u' ';
        EXPECT_TRUE(texto.contains(QStringLiteral("Plano de Contas (F8 pesquisa)"))) << texto.toStdString();
        Depois(Qt::Key_Return);
    });
    roteiro.esperar(QStringLiteral("FrmIncluirCtaPagar"), [](QWidget* janela) {
        auto* plano = janela->findChild<TEditCodigoPesquisa*>(QStringLiteral("edtPlanoConta"));
        ASSERT_NE(plano, nullptr);
        // The keyboard back in the box once the message closed (a guard, not a time).
        EXPECT_TRUE(QTest::qWaitFor([plano] { return QApplication::focusWidget() == plano->CaixaCodigo(); }, 20000));
        Depois(Qt::Key_F8);
    });
    roteiro.esperar(QStringLiteral("FrmPesquisa"), [](QWidget*) {
        Digitar(QStringLiteral("COMPRA DE MERCADORIAS"));
        Pressionar(Qt::Key_Return);
    });
    roteiro.esperar(QStringLiteral("FrmIncluirCtaPagar"), [](QWidget* janela) {
        auto* plano = janela->findChild<TEditCodigoPesquisa*>(QStringLiteral("edtPlanoConta"));
        ASSERT_NE(plano, nullptr);
        EXPECT_EQ(plano->Nome().trimmed(), QStringLiteral("FORNECEDORES - COMPRA DE MERCADORIAS"));
        FotografarJanela(janela, pasta(), QStringLiteral("3-conta-a-pagar.png"));
        Depois(Qt::Key_F5);
    });

    // The settlement speaks of payment and starts at the amount due. F4: the drawer holds
    // 20,00, so 74,10 out of it is asked first: "Não" writes nothing, then "Sim" pays.
    roteiro.esperar(QStringLiteral("FrmCtaPagarBaixas"), [](QWidget* janela) {
        QStringList rotulos;
        for (const QLabel* l : janela->findChildren<QLabel*>())
            rotulos << l->text();
        EXPECT_TRUE(rotulos.contains(QStringLiteral("Valor Pago"))) << rotulos.join(u'|').toStdString();
        EXPECT_TRUE(rotulos.contains(QStringLiteral("Conta Para Pagamento"))) << rotulos.join(u'|').toStdString();
        EXPECT_EQ(janela->findChild<QLineEdit*>(QStringLiteral("edtValorPago"))->text(), QStringLiteral("74,10"));
        FotografarJanela(janela, pasta(), QStringLiteral("4-baixa.png"));
        Depois(Qt::Key_F4);
    });
    roteiro.esperar(QStringLiteral("FrmAvisoSistema"), [](QWidget*) { Depois(Qt::Key_Return); });
    roteiro.esperar(QStringLiteral("FrmAvisoSistema"), [](QWidget* janela) {
        EXPECT_EQ(janela->windowTitle(), QStringLiteral("Confirmação"));
        const QString texto = janela->findChild<QLabel*>(QStringLiteral("lbl_Texto"))->text();
        EXPECT_TRUE(texto.contains(QStringLiteral("Saldo final: R$ -54,10"))) << texto.toStdString();
        FotografarJanela(janela, pasta(), QStringLiteral("5-caixa-negativo.png"));
        Depois(Qt::Key_Escape);
    });
    roteiro.esperar(QStringLiteral("FrmCtaPagarBaixas"), [](QWidget*) {
        EXPECT_EQ(LinhasNaSessao(QStringLiteral("SELECT QUITADO FROM FIN_CTAPAGAR")), QStringLiteral("NAO"));
        Depois(Qt::Key_F4);
    });
    roteiro.esperar(QStringLiteral("FrmAvisoSistema"), [](QWidget*) { Depois(Qt::Key_Return); });
    roteiro.esperar(QStringLiteral("FrmAvisoSistema"), [](QWidget*) { Depois(Qt::Key_Return); });
    roteiro.esperar(QStringLiteral("FrmAvisoSistema"), [](QWidget* janela) {
        EXPECT_EQ(janela->findChild<QLabel*>(QStringLiteral("lbl_Texto"))->text().section(u'\n', -1),
                  QStringLiteral("Baixa realizada com sucesso!"));
        Pressionar(Qt::Key_Return);
    });

    // F7 in the NF-e list prints its DANFE on the computer's printer: no window opens.

    // The receivables statement from the menu: previewed, stable at its size and at the
    // screen's, exported to PDF while it is open.
    int passosExtrato = -1, passosExtratoTelaCheia = -1;
    roteiro.esperar(QStringLiteral("FrmRelCtaReceber"), [](QWidget* janela) {
        FotografarJanela(janela, pasta(), QStringLiteral("7-relatorio-receber.png"));
        Depois(Qt::Key_I, Qt::AltModifier);
    });
    roteiro.esperar(QStringLiteral("ReportPreview"), [&](QWidget* janela) {
        auto* preview = qobject_cast<ReportPreview*>(janela);
        ASSERT_NE(preview, nullptr);
        QTest::qWait(300);
        passosExtrato = PassosDeLayoutEmUmSegundo(preview);
        FotografarJanela(janela, pasta(), QStringLiteral("8-extrato.png"));
        preview->setGeometry(preview->screen()->availableGeometry());
        QTest::qWait(300);
        passosExtratoTelaCheia = PassosDeLayoutEmUmSegundo(preview);
        FotografarJanela(janela, pasta(), QStringLiteral("8-extrato-tela-cheia.png"));
        for (QToolButton* b : preview->findChildren<QToolButton*>())
            if (b->defaultAction() == preview->AcExportarPDF)
                QTimer::singleShot(0, b, &QToolButton::click);
    });
    roteiro.esperar(QStringLiteral("QFileDialog"), [pdf](QWidget* janela) {
        auto* dialogo = qobject_cast<QFileDialog*>(janela);
        ASSERT_NE(dialogo, nullptr);
        auto* nome = dialogo->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(nome, nullptr);
        nome->setFocus();
        nome->selectAll();
        Digitar(pdf);
        Depois(Qt::Key_Return);
    });
    roteiro.esperar(QStringLiteral("CaixaMensagemPadrao"), [pdf](QWidget*) {
        EXPECT_TRUE(QFile::exists(pdf));
        Depois(Qt::Key_Return);
    });
    roteiro.esperar(QStringLiteral("ReportPreview"), [](QWidget*) { Depois(Qt::Key_Escape); });
    roteiro.esperar(QStringLiteral("FrmRelCtaReceber"), [](QWidget*) { Depois(Qt::Key_Escape); });

    // The company settings: Tab reaches "Gravar e Sair", in view; Space saves and closes.
    bool gravarVisivel = false;
    QRect configuracoes;
    roteiro.esperar(QStringLiteral("FrmConfigEmpresa"), [&](QWidget* janela) {
        configuracoes = janela->frameGeometry();
        ASSERT_TRUE(TabAte(janela, QStringLiteral("btnGravar"), 400));
        gravarVisivel = Visivel(janela->findChild<QPushButton*>(QStringLiteral("btnGravar")));
        FotografarJanela(janela, pasta(), QStringLiteral("9-configuracoes.png"));
        Depois(Qt::Key_Space);
    });

    // The exit question, answered "Sim".
    roteiro.esperar(QStringLiteral("FrmAvisoSistema"), [](QWidget*) { Pressionar(Qt::Key_Return); });

    QRect tela, principalAntes, principalDemonstrativos;
    QString fornecedor, cliente, titulo, movimento, relatoriosSemComando;
    int abasAntesF7 = -1, abasDepoisF7 = -1;
    QByteArray danfe;
    TOpcoesInicio opcoes;
    opcoes.AoExibir = [&](TfrmPrincipal& principal) {
        // The program ends also when a step fails: nothing is left waiting on the screen.
        struct TFechar
        {
            TfrmPrincipal& Principal;
            ~TFechar() { QTimer::singleShot(0, &Principal, &QWidget::close); }
        } fechar{principal};
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&principal));
        ASSERT_TRUE(PrincipalComTeclado(principal));
        tela = principal.screen()->geometry();
        ExecutarNaSessao(QStringLiteral("INSERT INTO COFRE (CODIGO, ID_EMPRESA, STATUS, DATA_ABRE, SALDO_INICIAL, "
                                        "SALDO_FINAL, VALOR_DINHEIRO) VALUES (1, 1, 'ABERTO', CURRENT_DATE, 1000, 1000, 1000)"));
        // The safe's money as its opening leaves it: a conferred cash credit.
        ExecutarNaSessao(QStringLiteral("INSERT INTO COFRE_MOVIMENTO (ID_COFRE, ID_EMPRESA, ID_CAIXA, DATA_LANCAMENTO, "
                                        "ESPECIE, DC, HISTORICO, VL_CREDITO, VL_DEBITO, CONFERIDO) VALUES (1, 1, 0, "
                                        "CURRENT_DATE, 'DINHEIRO', 'CREDITO', 'Saldo Inicial Cofre', 1000, 0, 'SIM')"));
        NFeEmitida(raiz);
        TPageControl& abas = *principal.PageControl();

        Pressionar(Qt::Key_F5);
        ASSERT_TRUE(PrincipalComTeclado(principal));

        // Ctrl+D, the suppliers; F2 a new one; a 5000-character name stops at its column; F5.
        Pressionar(Qt::Key_D, Qt::ControlModifier);
        QWidget* fornecedores = abas.currentWidget();
        ASSERT_TRUE(fornecedores->isAncestorOf(QApplication::focusWidget()));
        Pressionar(Qt::Key_F2);
        ASSERT_TRUE(TabAte(fornecedores, QStringLiteral("EditNome"), 60));
        Digitar(QStringLiteral("ATACADO SUL LTDA ") + QString(5000, u'X'));
        FotografarJanela(&principal, pasta(), QStringLiteral("0-fornecedor.png"));
        Pressionar(Qt::Key_F5);
        fornecedor = LinhasNaSessao(QStringLiteral("SELECT CHAR_LENGTH(NOME), SUBSTRING(NOME FROM 1 FOR 16) FROM CAD_FORNECEDOR"));
        ASSERT_TRUE(EscFechaAba(principal));

        // Ctrl+C, the customers; F2, the name and the CPF; F5 saves.
        Pressionar(Qt::Key_C, Qt::ControlModifier);
        QWidget* clientes = abas.currentWidget();
        ASSERT_TRUE(clientes->isAncestorOf(QApplication::focusWidget()));
        Pressionar(Qt::Key_F2);
        ASSERT_TRUE(TabAte(clientes, QStringLiteral("EditNome"), 60));
        Digitar(QStringLiteral("MARIA DA SILVA"));
        // The CPF box, as the clerk reaches it (Tab would pass the CNPJ box, which warns).
        auto* cpf = clientes->findChild<QLineEdit*>(QStringLiteral("EditCPF"));
        ASSERT_NE(cpf, nullptr) << abas.tabText(abas.currentIndex()).toStdString();
        cpf->setFocus(Qt::TabFocusReason);
        Digitar(QStringLiteral("52998224725"));
        Pressionar(Qt::Key_F5);
        // Besides the final consumer the customers' window registers when it first opens.
        cliente = LinhasNaSessao(QStringLiteral("SELECT NOME FROM CAD_CLIENTES WHERE NOME <> 'CONSUMIDOR FINAL'"));
        ASSERT_TRUE(EscFechaAba(principal));

        // F10, the payables; Tab to "Incluir", Space; then "Baixar".
        Pressionar(Qt::Key_F10);
        QWidget* pagar = abas.currentWidget();
        ASSERT_TRUE(TabAte(pagar, QStringLiteral("btnIncluir"), 60));
        Pressionar(Qt::Key_Space);
        ASSERT_TRUE(PrincipalComTeclado(principal));
        // "Baixar" (the clerk reaches it from the list; the focus is placed on it here).
        auto* baixar = pagar->findChild<QPushButton*>(QStringLiteral("btnBaixar"));
        ASSERT_NE(baixar, nullptr);
        baixar->setFocus(Qt::TabFocusReason);
        Pressionar(Qt::Key_Space);
        titulo = LinhasNaSessao(QStringLiteral("SELECT P.DOCUMENTO, SUBSTRING(F.NOME FROM 1 FOR 16), P.QUITADO, "
                                               "P.VALOR_PAGO, P.ID_PLANO_CONTA FROM FIN_CTAPAGAR P JOIN CAD_FORNECEDOR F "
                                               "ON F.CODIGO = P.FORNECEDOR"));
        movimento = LinhasNaSessao(QStringLiteral("SELECT TIPO_MOVIMENTO, ESPECIE, VLR_DEBITO FROM CAIXA_MOVIMENTO "
                                                  "WHERE TIPO_MOVIMENTO = 'PAGAMENTO'"));
        ASSERT_TRUE(PrincipalComTeclado(principal));
        ASSERT_TRUE(EscFechaAba(principal));

        // F6, the NF-e list; its "Transmitida" page; F7 prints, the NFC-e list stays closed.
        Pressionar(Qt::Key_F6);
        QWidget* notas = abas.currentWidget();
        auto* paginas = notas->findChild<QTabBar*>(QStringLiteral("TabSet1"));
        ASSERT_NE(paginas, nullptr);
        paginas->setCurrentIndex(1);
        notas->findChild<QLineEdit*>(QStringLiteral("edtLoc"))->setFocus();
        abasAntesF7 = abas.count();
        Pressionar(Qt::Key_F7);
        abasDepoisF7 = abas.count();
        danfe = cups.waitForJob();
        ASSERT_TRUE(PrincipalComTeclado(principal));
        ASSERT_TRUE(EscFechaAba(principal));

        // Alt+F, "Contas a Receber", "Relatórios Receber".
        Pressionar(Qt::Key_F, Qt::AltModifier);
        TeclaMenu(Qt::Key_Return);
        TeclaMenu(Qt::Key_Down);
        TeclaMenu(Qt::Key_Down);
        TeclaMenu(Qt::Key_Return);
        ASSERT_TRUE(PrincipalComTeclado(principal));

        // "Relatórios": the entries that open nothing are disabled.
        for (QAction* menu : principal.menuBar()->actions())
            if (menu->menu() && menu->text() == QStringLiteral("&Relatórios"))
                for (QAction* entrada : menu->menu()->actions())
                    relatoriosSemComando += entrada->text() + u'=' + (entrada->isEnabled() ? u'1' : u'0') + u' ';

        // Alt+S, the first entry: the company settings.
        Pressionar(Qt::Key_S, Qt::AltModifier);
        TeclaMenu(Qt::Key_Return);
        ASSERT_TRUE(PrincipalComTeclado(principal));

        // The statements window in a tab leaves the main window as it was.
        principalAntes = principal.frameGeometry();
        principal.Executar(QStringLiteral("AcFaturamento"));
        QTest::qWait(300);
        principalDemonstrativos = principal.frameGeometry();
        FotografarJanela(&principal, pasta(), QStringLiteral("10-demonstrativos.png"));
        abas.FecharTodas();
    };
    EXPECT_EQ(IniciarZavo(opcoes), 0);
    EXPECT_TRUE(roteiro.concluido());

    // The supplier's column holds 255 characters: the name stopped there, and was saved by F5.
    EXPECT_EQ(fornecedor, QStringLiteral("255|ATACADO SUL LTDA"));
    EXPECT_EQ(cliente, QStringLiteral("MARIA DA SILVA"));
    EXPECT_EQ(titulo, QStringLiteral("DUP-77/1|ATACADO SUL LTDA|SIM|74,1|229"));
    EXPECT_EQ(movimento, QStringLiteral("PAGAMENTO|DINHEIRO|74,1"));
    EXPECT_EQ(abasDepoisF7, abasAntesF7);
    // The DANFE's job, as the printer received it: the document's access key in its text.
    {
        ASSERT_FALSE(danfe.isEmpty()) << cups.log().toStdString();
        QTemporaryDir trabalho;
        QFile arquivo(trabalho.filePath(QStringLiteral("danfe.pdf")));
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
        arquivo.write(danfe);
        arquivo.close();
        QProcess texto;
        texto.start(QStringLiteral("pdftotext"), {arquivo.fileName(), QStringLiteral("-")});
        ASSERT_TRUE(texto.waitForFinished(60000));
        const QString lido = QString::fromUtf8(texto.readAllStandardOutput()).remove(u' ');
        EXPECT_TRUE(lido.contains(QStringLiteral("41260178393592000146550010000010011281906970")))
            << danfe.left(64).toStdString() << "\n" << lido.left(2000).toStdString();
    }
    EXPECT_LE(passosExtrato, 1);
    EXPECT_LE(passosExtratoTelaCheia, 1);
    EXPECT_TRUE(QFile::exists(pdf));
    QProcess texto;
    texto.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(texto.waitForFinished(60000));
    EXPECT_TRUE(texto.readAllStandardOutput().contains("Extrato de Contas a Receber"));
    EXPECT_TRUE(gravarVisivel);
    EXPECT_TRUE(tela.contains(configuracoes)) << configuracoes.height();
    EXPECT_EQ(principalDemonstrativos.size(), principalAntes.size());
    EXPECT_TRUE(tela.contains(principalDemonstrativos)) << principalDemonstrativos.width() << "x"
                                                        << principalDemonstrativos.height();
    EXPECT_EQ(relatoriosSemComando, QStringLiteral("Vendas=0 Compras=0 Estoque=1 Financeiro=0 "));
}
