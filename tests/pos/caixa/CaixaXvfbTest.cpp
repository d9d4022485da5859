// A cashier's day on an X server (xvfb-run, the xcb platform), keyboard only: a shift opened
// from the safe, a withdrawal back to it, the shift closed. Pictures of the three windows are
// kept under build/test-output/pdv.

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "pos/caixa/TFrmFechamentoCaixa.h"
#include "pos/caixa/TFrmMovimentoCaixa.h"
#include "pos/caixa/TfrmAberturaCaixa.h"
#include "tests/pos/caixa/CaixaTeste.h"
#include "tests/support/FotografiaTela.h"
#include "tests/support/RoteiroModal.h"

namespace {

const QString kPasta = QStringLiteral(ZAVO_BINARY_DIR "/test-output/pdv");

class CaixaXvfb : public CaixaTeste
{
};

TEST_F(CaixaXvfb, OpenWithdrawAndCloseByKeyboard)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    cofre(1, "1000");
    RoteiroModal roteiro;
    roteiro.esperar(QStringLiteral("frmAberturaCaixa"), [this](QWidget* janela) {
        Digitar(QStringLiteral("200,00"));
        // Balance, remarks, the radio group: the arrow picks "Cofre".
        Pressionar(Qt::Key_Tab);
        Digitar(QStringLiteral("Troco do dia"));
        Pressionar(Qt::Key_Tab);
        Pressionar(Qt::Key_Right);
        FotografarJanela(janela, kPasta, QStringLiteral("abertura-caixa.png"));
        tela.answer(true);
        Pressionar(Qt::Key_F2);
    });
    ASSERT_TRUE(TfrmAberturaCaixa::Executar()) << ultimaMensagem().toStdString();
    EXPECT_EQ(linhas(QStringLiteral("SELECT SALDO_FINAL FROM COFRE")), QStringList{QStringLiteral("800")});

    roteiro.esperar(QStringLiteral("FrmSangria"), [](QWidget* janela) {
        Digitar(QStringLiteral("SEGREDO"));
        Pressionar(Qt::Key_Tab);
        Digitar(QStringLiteral("150,00"));
        FotografarJanela(janela, kPasta, QStringLiteral("sangria.png"));
        Pressionar(Qt::Key_F2);
    });
    ASSERT_TRUE(TFrmSangria::Executar()) << ultimaMensagem().toStdString();
    EXPECT_EQ(linhas(QStringLiteral("SELECT SALDO_FINAL FROM COFRE")), QStringList{QStringLiteral("950")});

    roteiro.esperar(QStringLiteral("FrmFechamentoCaixa"), [this](QWidget* janela) {
        // "Carregar Dados" has the focus; the counted amount gets it afterwards, empty: the
        // operator types the cash counted (opening 200,00 less the withdrawal of 150,00).
        Pressionar(Qt::Key_Space);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("edtSaldoInformado"));
        EXPECT_TRUE(static_cast<QLineEdit*>(QApplication::focusWidget())->text().isEmpty());
        Digitar(QStringLiteral("50,00"));
        Pressionar(Qt::Key_Tab);
        Digitar(QStringLiteral("Conferido"));
        FotografarJanela(janela, kPasta, QStringLiteral("fechamento-caixa.png"));
        // Justification, remarks, "Fechar Caixa".
        Pressionar(Qt::Key_Tab);
        Pressionar(Qt::Key_Tab);
        tela.answer(true);
        Pressionar(Qt::Key_Space);
    });
    ASSERT_TRUE(TFrmFechamentoCaixa::Executar()) << ultimaMensagem().toStdString();
    EXPECT_TRUE(roteiro.concluido());
    EXPECT_EQ(linhas(QStringLiteral("SELECT STATUS, VLR_CAIXA_DINHEIRO, VLR_DIFERENCA, MOTIVO_DIFERENCA FROM CAIXA")),
              QStringList{QStringLiteral("FECHADO|0|0|Conferido")});
}

} // namespace
