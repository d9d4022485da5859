// A sale rung up through the real start-up on a fresh data root under an X server (xvfb-run, the
// xcb platform, no window manager), keyboard only: the login, F5 for the sale screen, Shift+A for
// the shift, F3, "3*" with a barcode, a description search, a scale product weighed again with
// "/" on the simulated scale, Shift+D, F9 with a CPF, F2, F4, F6; then a second sale concluded
// by F5 and F1 in cash (the NFC-e issued by a scripted service, the shop having no certificate),
// F7 and Esc. Pictures of each step are kept under build/test-output/pdv for a person to look at.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/IniciarSistema.h"
#include "app/TfrmPrincipal.h"
#include "core/TSessaoEmpresa.h"
#include "core/TdmConexao.h"
#include "platform/db/Query.h"
#include "pos/venda/IServicoNFCe.h"
#include "pos/venda/TFrmPDV.h"
#include "tests/app/PrimeiroInicioXvfb.h"
#include "tests/app/VigiaXvfb.h"
#include "tests/support/FotografiaTela.h"
#include "tests/support/PtyPair.h"
#include "tests/support/RoteiroModal.h"
#include "tests/support/ServicoNFCeFalso.h"
#include "tests/support/TempDataRoot.h"
#include "tests/support/JanelaTeste.h"

namespace {

const QString kPasta = QStringLiteral(ZAVO_BINARY_DIR "/test-output/pdv");

// "item|reference|quantity|discount" of the sale's items.
QString itens()
{
    return LinhasNaSessao(QStringLiteral("SELECT ITEM, REFERENCIA_PRODUTO, QUANTIDADE, VLR_DESCONTO FROM VENDAS_ITENS ORDER BY ITEM"));
}

// What the shop has before the first sale: a safe with money, a beer with its barcode, two
// biscuits, a cheese sold by weight, a seller.
void prepararLoja()
{
    ExecutarNaSessao(QStringLiteral("UPDATE OR INSERT INTO CAD_NCM (CODIGO, DESCRICAO) VALUES ('22030000', 'CERVEJA') "
                                    "MATCHING (CODIGO)"));
    ExecutarNaSessao(QStringLiteral("INSERT INTO COFRE (CODIGO, ID_EMPRESA, STATUS, DATA_ABRE, SALDO_INICIAL, SALDO_FINAL, "
                                    "VALOR_DINHEIRO) VALUES (1, 1, 'ABERTO', CURRENT_DATE, 1000, 1000, 1000)"));
    // The safe's money as its opening leaves it: a conferred cash credit.
    ExecutarNaSessao(QStringLiteral("INSERT INTO COFRE_MOVIMENTO (ID_COFRE, ID_EMPRESA, ID_CAIXA, DATA_LANCAMENTO, ESPECIE, "
                                    "DC, HISTORICO, VL_CREDITO, VL_DEBITO, CONFERIDO) VALUES (1, 1, 0, CURRENT_DATE, "
                                    "'DINHEIRO', 'CREDITO', 'Saldo Inicial Cofre', 1000, 0, 'SIM')"));
    const struct
    {
        int codigo;
        const char* referencia;
        const char* barras;
        const char* descricao;
        const char* preco;
        const char* balanca;
    } produtos[] = {
        {1, "CERV", "7891000100103", "CERVEJA PILSEN LATA 350ML", "4.99", "NAO"},
        {2, "BISC", "7891000200206", "BISCOITO MAISENA 400G", "5.49", "NAO"},
        {3, "BOLA", "7891000300309", "BISCOITO AGUA E SAL 200G", "3.79", "NAO"},
        {4, "QJ", "2000004000000", "QUEIJO MUSSARELA KG", "42.90", "SIM"},
    };
    for (const auto& p : produtos) {
        ExecutarNaSessao(QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, CODIGO_BARRA, DESCRICAO, "
                                        "PRC_VENDA, ESTOQUESALDO, ID_NCM, ATIVO, BALANCA) VALUES (%1, 1, '%2', '%3', '%4', %5, "
                                        "50, '22030000', 'SIM', '%6')")
                     .arg(p.codigo)
                     .arg(QString::fromLatin1(p.referencia), QString::fromLatin1(p.barras),
                          QString::fromLatin1(p.descricao), QString::fromLatin1(p.preco),
                          QString::fromLatin1(p.balanca)));
        ExecutarNaSessao(QStringLiteral("INSERT INTO CAD_PRODUTOS_CODBARRAS (ID_PRODUTO, COD_BARRAS) VALUES (%1, '%2')")
                     .arg(p.codigo)
                     .arg(QString::fromLatin1(p.barras)));
    }
    ExecutarNaSessao(QStringLiteral("INSERT INTO CAD_COLABORADOR (CODIGO, NOME, CLASSIFICACAO) VALUES (3, 'PAULO', 'VENDEDOR')"));
    // Homologation, as the settings window stores it: without an environment nothing is issued.
    ExecutarNaSessao(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_AMBIENTE = '1'"));
    const QString terminal = SessaoEmpresa->TerminalAtual().NOME;
    SessaoEmpresa->DefinirEmpresaAtiva(1);
    SessaoEmpresa->DefinirTerminalAtivo(terminal);
}

QWidget* campo() { return QApplication::activeModalWidget()->findChild<QLineEdit*>(QStringLiteral("EdtProdutoP")); }

// The key that opens the next window, pressed once this step has returned: the script's timer
// does not run again inside its own step, so a window opened from a step would wait unseen.
void Depois(Qt::Key tecla, Qt::KeyboardModifiers modificadores = Qt::NoModifier)
{
    QTimer::singleShot(0, qApp, [tecla, modificadores] { Pressionar(tecla, modificadores); });
}

// The sale screen on top again once one of its dialogs closed: each step of the screen ends by
// opening a dialog (or leaving), so the script sees the screen come back. The step runs once the
// key that opened the dialog has finished its work (the screen's own event loop).
void naTela(RoteiroModal& roteiro, RoteiroModal::Passo passo)
{
    roteiro.esperar(QStringLiteral("FrmPDV"), [passo = std::move(passo)](QWidget* pdv) {
        QTimer::singleShot(0, pdv, [passo, pdv] { passo(pdv); });
    });
}

// The step once the screen's key has finished its work: its wait boxes let the script's timer run
// meanwhile, and the screen's keys wait for that work to end.
void naTelaLivre(RoteiroModal& roteiro, RoteiroModal::Passo passo)
{
    roteiro.esperar(QStringLiteral("FrmPDV"), [passo = std::move(passo)](QWidget* pdv) {
        auto* tela = qobject_cast<TFrmPDV*>(pdv);
        ASSERT_NE(tela, nullptr);
        auto* espera = new QTimer(pdv);
        espera->setInterval(10);
        QObject::connect(espera, &QTimer::timeout, pdv, [espera, tela, passo] {
            if (tela->EmAcao())
                return;
            espera->deleteLater();
            espera->stop();
            passo(tela);
        });
        espera->start();
    });
}

} // namespace

TEST(VendaXvfb, ASaleThroughTheRealStartUpByKeyboard)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    TVigiaXvfb vigia("VendaXvfb");
    TempDataRoot raiz;
    QDir().mkpath(kPasta);
    // The counter scale on a serial line: 0,750 kg on the plate.
    PtyPair linha;
    ScaleSimulator balanca(linha.farEnd(), {ScaleSimulator::Step::weight("00750")});
    ASSERT_TRUE(QDir().mkpath(raiz.file(QStringLiteral("Binarios"))));
    QFile ini(raiz.file(QStringLiteral("Binarios/Zavo.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[BALANCA]\r\nModelo=balEnqStx\r\nPorta=%1\r\nTimeOut=500\r\nBaudrate=4800\r\n")
                  .arg(linha.nearEnd())
                  .toUtf8());
    ini.close();

    RoteiroModal roteiro;
    RoteirizarPrimeiroInicio(roteiro, QStringLiteral("Balcao 2026"));

    // The screen as it opens, then Shift+A: the shift opened from the safe.
    naTela(roteiro, [](QWidget* pdv) {
        FotografarJanela(pdv, kPasta, QStringLiteral("venda-1-aberta.png"));
        Depois(Qt::Key_A, Qt::ShiftModifier);
    });
    roteiro.esperar(QStringLiteral("frmAberturaCaixa"), [](QWidget* janela) {
        Digitar(QStringLiteral("200,00"));
        Pressionar(Qt::Key_Tab);
        Digitar(QStringLiteral("Troco do dia"));
        Pressionar(Qt::Key_Tab);
        Pressionar(Qt::Key_Right);
        FotografarJanela(janela, kPasta, QStringLiteral("venda-2-abertura-caixa.png"));
        Depois(Qt::Key_F2);
    });
    // "Confirma a abertura...?" Yes; "Caixa aberto com sucesso!"
    roteiro.esperar(QStringLiteral("FrmAvisoSistema"), [](QWidget*) { Depois(Qt::Key_Return); });
    roteiro.esperar(QStringLiteral("FrmAvisoSistema"), [](QWidget*) { Depois(Qt::Key_Return); });

    // F3: the new terminal issues NFC-e, and the shop has no certificate yet: a warning first.
    naTela(roteiro, [](QWidget*) { Depois(Qt::Key_F3); });
    roteiro.esperar(QStringLiteral("FrmAvisoSistema"), [](QWidget* janela) {
        EXPECT_EQ(janela->windowTitle(), QStringLiteral("Aviso"));
        FotografarJanela(janela, kPasta, QStringLiteral("venda-3-certificado.png"));
        Depois(Qt::Key_Return);
    });
    // "3*" and a barcode, a description search, the cheese (its weight typed).
    naTela(roteiro, [](QWidget* pdv) {
        ASSERT_TRUE(campo()->isEnabled());
        ASSERT_EQ(QApplication::focusWidget(), campo());
        Digitar(QStringLiteral("3"));
        Pressionar(Qt::Key_Asterisk);
        EXPECT_EQ(filho<QLineEdit>(pdv, "EditQtde")->text() + u'|' + campo()->property("text").toString(),
                  QStringLiteral("3|"));
        Digitar(QStringLiteral("7891000100103"));
        Pressionar(Qt::Key_Return);
        Digitar(QStringLiteral("BISC"));
        EXPECT_TRUE(filho<QTableView>(pdv, "DBGridBuscaP")->isVisible());
        FotografarJanela(pdv, kPasta, QStringLiteral("venda-4-lista-produtos.png"));
        Pressionar(Qt::Key_Down);
        Pressionar(Qt::Key_Return);
        // The list is ordered by description: Down picked the second biscuit.
        EXPECT_EQ(itens(), QStringLiteral("1|CERV|3|0, 2|BISC|1|0"));
        Digitar(QStringLiteral("QJ"));
        Depois(Qt::Key_Return);
    });
    // Each dialog opens with the cursor in its field.
    roteiro.esperar(QStringLiteral("FrmInformarPesoManual"), [](QWidget*) {
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("EditPeso"));
        Digitar(QStringLiteral("0,5"));
        Pressionar(Qt::Key_Return);
    });

    // "/" reads the scale; then Shift+D: 2,00 off the cheese.
    naTela(roteiro, [](QWidget* pdv) {
        Pressionar(Qt::Key_Slash);
        EXPECT_EQ(itens(), QStringLiteral("1|CERV|3|0, 2|BISC|1|0, 3|QJ|0,75|0"));
        EXPECT_EQ(campo()->property("text").toString(), QString());
        FotografarJanela(pdv, kPasta, QStringLiteral("venda-5-itens.png"));
        Depois(Qt::Key_D, Qt::ShiftModifier);
    });
    roteiro.esperar(QStringLiteral("FrmDescontoVenda"), [](QWidget* janela) {
        auto* valorDesconto = filho<QLineEdit>(janela, "EditDescontoValor");
        valorDesconto->setFocus();
        valorDesconto->selectAll();
        Digitar(QStringLiteral("2"));
        FotografarJanela(janela, kPasta, QStringLiteral("venda-6-desconto.png"));
        Depois(Qt::Key_F5);
    });

    // F9 with a CPF.
    naTela(roteiro, [](QWidget*) { Depois(Qt::Key_F9); });
    roteiro.esperar(QStringLiteral("FrmCPFCNPJ"), [](QWidget* janela) {
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("EditDocumento"));
        Digitar(QStringLiteral("52998224725"));
        FotografarJanela(janela, kPasta, QStringLiteral("venda-7-cpf.png"));
        Depois(Qt::Key_F5);
    });
    // F2, the seller.
    naTela(roteiro, [](QWidget* pdv) {
        EXPECT_EQ(filho<QLabel>(pdv, "lblStatus")->text(), QStringLiteral("[CPF foi informado pelo Cliente]"));
        Depois(Qt::Key_F2);
    });
    roteiro.esperar(QStringLiteral("FrmConsVendedor"), [](QWidget* janela) {
        FotografarJanela(janela, kPasta, QStringLiteral("venda-8-vendedor.png"));
        Depois(Qt::Key_Return);
    });
    // F4, item 2 removed.
    naTela(roteiro, [](QWidget*) { Depois(Qt::Key_F4); });
    roteiro.esperar(QStringLiteral("FrmExcluirItem"), [](QWidget*) {
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("EditNumItem"));
        Digitar(QStringLiteral("2"));
        Depois(Qt::Key_Return);
    });
    // The sale as it stands, then F6 and Yes: cancelled.
    naTela(roteiro, [](QWidget* pdv) {
        EXPECT_EQ(itens(), QStringLiteral("1|CERV|3|0, 2|QJ|0,75|2"));
        EXPECT_EQ(filho<QLabel>(pdv, "lblVendedor")->text(), QStringLiteral("Vendedor:PAULO"));
        FotografarJanela(pdv, kPasta, QStringLiteral("venda-9-antes-do-cancelamento.png"));
        Depois(Qt::Key_F6);
    });
    roteiro.esperar(QStringLiteral("FrmAvisoSistema"), [](QWidget* janela) {
        FotografarJanela(janela, kPasta, QStringLiteral("venda-10-cancelar.png"));
        Depois(Qt::Key_Return);
    });
    // Nothing left of the cancelled sale; F3 again, the warning again.
    naTela(roteiro, [](QWidget*) {
        EXPECT_EQ(LinhasNaSessao(QStringLiteral("SELECT (SELECT COUNT(*) FROM VENDAS), (SELECT SUM(IIF(TIPO_MOVIMENTO = 'S', "
                                                "QUANTIDADE, -QUANTIDADE)) FROM MOV_ESTOQUE) FROM RDB$DATABASE")),
                  QStringLiteral("0|0"));
        Depois(Qt::Key_F3);
    });
    roteiro.esperar(QStringLiteral("FrmAvisoSistema"), [](QWidget*) { Depois(Qt::Key_Return); });
    // Two beers, F5: the NFC-e number, the payment screen; F1 20,00 in cash.
    naTela(roteiro, [](QWidget*) {
        Digitar(QStringLiteral("2"));
        Pressionar(Qt::Key_Asterisk);
        Digitar(QStringLiteral("7891000100103"));
        Pressionar(Qt::Key_Return);
        Depois(Qt::Key_F5);
    });
    roteiro.esperar(QStringLiteral("FrmPgtoPDV"), [](QWidget*) { Depois(Qt::Key_F1); });
    roteiro.esperar(QStringLiteral("FrmRecebimento"), [](QWidget*) {
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("EditValor"));
        Digitar(QStringLiteral("20"));
        Pressionar(Qt::Key_Return);
    });
    // F5 on the payment screen: the NFC-e issued (by the stand-in for the authority), the sale
    // concluded, the screen empty again.
    roteiro.esperar(QStringLiteral("FrmPgtoPDV"), [](QWidget* janela) {
        EXPECT_EQ(filho<QLabel>(janela, "lblTroco")->text(), QStringLiteral("R$ 10,02"));
        FotografarJanela(janela, kPasta, QStringLiteral("venda-11-pagamento.png"));
        Pressionar(Qt::Key_F5);
    });
    // F7: the register's summary counts the sale.
    naTelaLivre(roteiro, [](QWidget* pdv) {
        EXPECT_EQ(filho<QLabel>(pdv, "lblTotal")->text(), QStringLiteral("0,00"));
        FotografarJanela(pdv, kPasta, QStringLiteral("venda-12-concluida.png"));
        Depois(Qt::Key_F7);
    });
    roteiro.esperar(QStringLiteral("FrmPDVPrint"), [](QWidget* janela) {
        const QString texto = filho<QTextEdit>(janela, "RichEditPreview")->toPlainText();
        EXPECT_TRUE(texto.contains(QStringLiteral("=Venda Bruta                                             9,98")))
            << texto.toStdString();
        FotografarJanela(janela, kPasta, QStringLiteral("venda-13-resumo-caixa.png"));
        Depois(Qt::Key_Escape);
    });
    // Esc leaves the screen.
    naTela(roteiro, [](QWidget*) {
        EXPECT_EQ(LinhasNaSessao(QStringLiteral("SELECT STATUS, NFE_TRANSMITIDO, NUMERO_NOTAFISCAL, TOTAL_NF, VALORDINHEIRO, TROCO "
                                                "FROM VENDAS")),
                  QStringLiteral("TRANSMITIDO|SIM|1|9,98|9,98|10,02"));
        EXPECT_EQ(LinhasNaSessao(QStringLiteral("SELECT M.ESPECIE, M.VLR_CREDITO, C.STATUS FROM CAIXA_MOVIMENTO M JOIN CAIXA C "
                                                "ON C.ID = M.ID_CAIXA WHERE M.ID_VENDA IS NOT NULL")),
                  QStringLiteral("DINHEIRO|9,98|ABERTO"));
        Depois(Qt::Key_Escape);
    });
    // The exit question of the main window, answered "Sim".
    roteiro.esperar(QStringLiteral("FrmAvisoSistema"), [](QWidget*) { Pressionar(Qt::Key_Return); });

    QString turnos;
    TOpcoesInicio opcoes;
    opcoes.AoExibir = [&](TfrmPrincipal& principal) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&principal));
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &principal; }, 20000));
        prepararLoja();
        // The shop has no certificate: a scripted service stands in for the authority.
        ServicosPDV::DefinirFabricaServicoNFCe([](TModuloPDV&, const ServicosPDV::TTelaVenda&) {
            return std::unique_ptr<IServicoNFCe>(std::make_unique<ServicoNFCeFalso>(*dmConexao));
        });
        // F5 on the main window: the sale screen, modal, driven by the steps above.
        Pressionar(Qt::Key_F5);
        turnos = LinhasNaSessao(QStringLiteral("SELECT COUNT(*), MIN(STATUS) FROM CAIXA"));
        QTimer::singleShot(0, &principal, &QWidget::close);
    };
    EXPECT_EQ(IniciarZavo(opcoes), 0);
    EXPECT_EQ(turnos, QStringLiteral("1|ABERTO"));
    EXPECT_TRUE(roteiro.concluido());
    EXPECT_GE(balanca.requests(), 1);
}
