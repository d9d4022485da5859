// The counter's list of issued sales opened with Shift+I from the real sale screen, through the
// real start-up on a fresh data root under an X server (xvfb-run, the xcb platform, no window
// manager), keyboard only: the shift opened, a concluded sale of the register listed, its text
// receipt shown again from the list ("Reimprimir Venda...") and nothing written. Pictures under
// build/test-output/pdv.

#include <QApplication>
#include <QDir>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/TfrmPrincipal.h"
#include "core/TSessaoEmpresa.h"
#include "core/TTransicaoVenda.h"
#include "core/TdmConexao.h"
#include "platform/db/Query.h"
#include "tests/app/PrimeiroInicioXvfb.h"
#include "tests/app/VigiaXvfb.h"
#include "tests/support/FotografiaTela.h"
#include "tests/support/RoteiroModal.h"
#include "tests/support/TempDataRoot.h"

namespace {

const QString kPasta = QStringLiteral(ZAVO_BINARY_DIR "/test-output/pdv");

// Keys pressed once the current step has returned, so that the window they open is seen.
void EmSeguida(QList<std::pair<Qt::Key, Qt::KeyboardModifiers>> teclas)
{
    QTimer::singleShot(0, qApp, [teclas] {
        for (const auto& [tecla, mod] : teclas)
            Pressionar(tecla, mod);
    });
}

// Everything a reprint could have written.
QString estado()
{
    return LinhasNaSessao(QStringLiteral(
              "SELECT (SELECT LIST(CODIGO || ':' || STATUS || ':' || OPERACAO || ':' || "
              "COALESCE(CAST(DATA_ATUALIZACAO AS VARCHAR(30)), '')) FROM VENDAS), (SELECT COUNT(*) FROM VENDAS_ITENS), "
              "(SELECT COUNT(*) FROM MOV_ESTOQUE), (SELECT COUNT(*) FROM FIN_CTARECEBER), "
              "(SELECT COUNT(*) FROM CAIXA_MOVIMENTO) FROM RDB$DATABASE"));
}

} // namespace

TEST(ManutencaoNFCePDVXvfb, ShiftIListsTheRegistersSalesAndReprintsOneByKeyboard)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    TVigiaXvfb vigia("ManutencaoNFCePDVXvfb");
    TempDataRoot raiz;
    QDir().mkpath(kPasta);

    RoteiroModal roteiro;
    RoteirizarPrimeiroInicio(roteiro, QStringLiteral("Balcao 2026"));
    // Shift+A: the shift opened from the safe.
    roteiro.esperar(QStringLiteral("FrmPDV"), [](QWidget*) { EmSeguida({{Qt::Key_A, Qt::ShiftModifier}}); });
    roteiro.esperar(QStringLiteral("frmAberturaCaixa"), [](QWidget*) {
        Digitar(QStringLiteral("100,00"));
        Pressionar(Qt::Key_Tab);
        Digitar(QStringLiteral("Troco do dia"));
        Pressionar(Qt::Key_Tab);
        Pressionar(Qt::Key_Right);
        EmSeguida({{Qt::Key_F2, Qt::NoModifier}});
    });
    roteiro.esperar(QStringLiteral("FrmAvisoSistema"), [](QWidget*) { EmSeguida({{Qt::Key_Return, Qt::NoModifier}}); });
    roteiro.esperar(QStringLiteral("FrmAvisoSistema"), [](QWidget*) { EmSeguida({{Qt::Key_Return, Qt::NoModifier}}); });
    // A sale this operator concluded on the register, then Shift+I.
    QString antes;
    roteiro.esperar(QStringLiteral("FrmPDV"), [&antes](QWidget* pdv) {
        ExecutarNaSessao(QStringLiteral(
                     "INSERT INTO VENDAS (CODIGO, EMPRESA, NOME_TERMINAL, ID_USUARIO, ID_CAIXA, STATUS, OPERACAO, TIPO_NF, "
                     "NFE_TRANSMITIDO, EMISSAO, HORA, QTDE_PRODUTOS, VALOR_PRODUTOS, TOTAL_NF, VALORRECEBIDO, VALORDINHEIRO, "
                     "TROCO) SELECT 42, 1, NOME_TERMINAL, ID_USUARIO, ID, 'ABERTO', 'SAIDA', 'PDV', 'NAO', CURRENT_DATE, "
                     "'10:00:00', 3, 14.97, 14.97, 20, 20, 5.03 FROM CAIXA WHERE STATUS = 'ABERTO'"));
        // Its item rung up while it was open; then it was concluded.
        ExecutarNaSessao(QStringLiteral(
                     "INSERT INTO VENDAS_ITENS (CODIGO, ITEM, EMPRESA, ID_PRODUTO, CODIGOBARRA, DESCRICAO, UND, QUANTIDADE, "
                     "VLR_UNIT, VLR_TOTAL) VALUES (42, 1, 1, 1, '7891000100103', 'CERVEJA PILSEN LATA', 'UN', 3, 4.99, 14.97)"));
        TTransicaoVenda::TEscrita conclusao;
        conclusao.Operacao = TTransicaoVenda::TOperacao::ConclusaoBalcao;
        conclusao.Colunas = {{QStringLiteral("STATUS"), QStringLiteral("FATURADO"), {}}};
        ASSERT_TRUE(TTransicaoVenda::Escrever(dmConexao->DBConexao, 42, conclusao));
        antes = estado();
        FotografarJanela(pdv, kPasta, QStringLiteral("lista-1-tela.png"));
        EmSeguida({{Qt::Key_I, Qt::ShiftModifier}});
    });
    // The list: this register's sale; Down, then Tab to "Reimprimir Venda..." and Space.
    roteiro.esperar(QStringLiteral("FrmManutencaoNFCePDV"), [](QWidget* lista) {
        auto* grade = lista->findChild<QTableView*>(QStringLiteral("JvDBGrid1"));
        EXPECT_EQ(grade->model()->rowCount(), 1);
        EXPECT_EQ(QApplication::focusWidget(), grade);
        FotografarJanela(lista, kPasta, QStringLiteral("lista-2-vendas.png"));
        EmSeguida({{Qt::Key_Down, Qt::NoModifier},
                   {Qt::Key_Tab, Qt::NoModifier},
                   {Qt::Key_Tab, Qt::NoModifier},
                   {Qt::Key_Space, Qt::NoModifier}});
    });
    // The sale screen's own receipt of that sale in the receipt preview; Esc.
    QString recibo;
    roteiro.esperar(QStringLiteral("FrmPDVPrint"), [&recibo](QWidget* janela) {
        recibo = janela->findChild<QTextEdit*>(QStringLiteral("RichEditPreview"))->toPlainText();
        FotografarJanela(janela, kPasta, QStringLiteral("lista-3-recibo.png"));
        EmSeguida({{Qt::Key_Escape, Qt::NoModifier}});
    });
    // Esc closes the list, Esc leaves the screen, and the main window's exit question: "Sim".
    roteiro.esperar(QStringLiteral("FrmManutencaoNFCePDV"), [](QWidget*) { EmSeguida({{Qt::Key_Escape, Qt::NoModifier}}); });
    QString depois;
    roteiro.esperar(QStringLiteral("FrmPDV"), [&depois](QWidget*) {
        depois = estado();
        EmSeguida({{Qt::Key_Escape, Qt::NoModifier}});
    });
    roteiro.esperar(QStringLiteral("FrmAvisoSistema"), [](QWidget*) { Pressionar(Qt::Key_Return); });

    TOpcoesInicio opcoes;
    opcoes.AoExibir = [&](TfrmPrincipal& principal) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&principal));
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &principal; }, 20000));
        // A non-fiscal counter, a safe with money and the product sold.
        ExecutarNaSessao(QStringLiteral("UPDATE CONFIG_TERMINAIS SET PDVTIPOFISCAL = 'NAO FISCAL'"));
        const QString terminal = SessaoEmpresa->TerminalAtual().NOME;
        SessaoEmpresa->RecarregarTerminais();
        SessaoEmpresa->DefinirTerminalAtivo(terminal);
        ExecutarNaSessao(QStringLiteral("INSERT INTO COFRE (CODIGO, ID_EMPRESA, STATUS, DATA_ABRE, SALDO_INICIAL, SALDO_FINAL, "
                                        "VALOR_DINHEIRO) VALUES (1, 1, 'ABERTO', CURRENT_DATE, 1000, 1000, 1000)"));
        // The safe's money as its opening leaves it: a conferred cash credit.
        ExecutarNaSessao(QStringLiteral("INSERT INTO COFRE_MOVIMENTO (ID_COFRE, ID_EMPRESA, ID_CAIXA, DATA_LANCAMENTO, ESPECIE, "
                                        "DC, HISTORICO, VL_CREDITO, VL_DEBITO, CONFERIDO) VALUES (1, 1, 0, CURRENT_DATE, "
                                        "'DINHEIRO', 'CREDITO', 'Saldo Inicial Cofre', 1000, 0, 'SIM')"));
        ExecutarNaSessao(QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, CODIGO_BARRA, DESCRICAO, PRC_VENDA, "
                                        "ESTOQUESALDO, ATIVO) VALUES (1, 1, 'CERV', '7891000100103', 'CERVEJA PILSEN LATA', 4.99, "
                                        "50, 'SIM')"));
        Pressionar(Qt::Key_F5);
        QTimer::singleShot(0, &principal, &QWidget::close);
    };
    EXPECT_EQ(IniciarZavo(opcoes), 0);
    EXPECT_TRUE(roteiro.concluido());
    EXPECT_TRUE(recibo.contains(QStringLiteral("COMPROVANTE DE VENDA: 000042"))) << recibo.toStdString();
    EXPECT_TRUE(recibo.contains(QStringLiteral("CERVEJA PILSEN"))) << recibo.toStdString();
    EXPECT_FALSE(antes.isEmpty());
    EXPECT_EQ(depois, antes);
}
