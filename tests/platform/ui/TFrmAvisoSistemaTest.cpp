/*
 * Google Test checks of the TFrmAvisoSistema dialog, driven only through its public fields and its
 * named child widgets. Each test sets sTituloJanela, sMSG, sCaminhoIcone or sTipo, then calls
 * show(), and only then reads labels, buttons, palette colours and the answer in bRespostaMSG.
 * Three parameter tables drive the checks: sTipo sets the button set, sCaminhoIcone sets the
 * colours, and the key pressed sets the answer. A key press or click both closes the dialog and
 * sets the answer.
 */
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "platform/ui/TFrmAvisoSistema.h"

namespace {

// Looks a child up by objectName and records a non-fatal failure tagged with the name when it is
// absent, returning whatever findChild found.
template <typename T>
T* filho(QWidget& pai, const char* nome)
{
    T* w = pai.findChild<T*>(QString::fromLatin1(nome));
    EXPECT_NE(w, nullptr) << nome;
    return w;
}

// Both helpers read palette roles, and the tests compare them through QColor::name(), which gives
// lowercase "#rrggbb".
QColor corTexto(QWidget* w)
{
    return w->palette().color(QPalette::WindowText);
}

QColor corFundo(QWidget* w)
{
    return w->palette().color(QPalette::Window);
}

TEST(TFrmAvisoSistema, BorderlessFixedSizeWithTheNamedWidgets)
{
    TFrmAvisoSistema d;
    EXPECT_TRUE(d.windowFlags() & Qt::FramelessWindowHint);
    // The dialog has a fixed size of 500 by 300.
    EXPECT_EQ(d.size(), QSize(500, 300));
    EXPECT_FALSE(d.bRespostaMSG);
    for (const char* nome : {"pnl_Topo", "Label1", "pnl_LinhaTopo", "img_confirmacao", "pnl_fundo",
                             "lbl_Pergunta", "lbl_Texto", "pnl_botoes", "pnl_cancelar",
                             "btn_Cancela", "pnl_confirmar", "btn_Confirma"}) {
        EXPECT_NE(d.findChild<QWidget*>(QString::fromLatin1(nome)), nullptr) << nome;
    }
    EXPECT_EQ(filho<QToolButton>(d, "btn_Confirma")->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(filho<QToolButton>(d, "btn_Cancela")->cursor().shape(), Qt::PointingHandCursor);
}

TEST(TFrmAvisoSistema, ShowsTextsWithDefaultsAndTheCallersLineBreak)
{
    TFrmAvisoSistema d;
    d.sTituloJanela = QStringLiteral("Informação");
    // The caller's "\r\n" reaches lbl_Texto as "\n": the carriage return is dropped and the line
    // feed kept.
    d.sMSG = QStringLiteral("Maria, \r\nVenda gravada");
    d.sCaminhoIcone = QStringLiteral("INFO");
    d.sTipo = QStringLiteral("OK");
    d.show();
    EXPECT_EQ(filho<QLabel>(d, "Label1")->text(), QStringLiteral("Informação"));
    // No question title is set here, so lbl_Pergunta keeps this default text.
    EXPECT_EQ(filho<QLabel>(d, "lbl_Pergunta")->text(), QStringLiteral("Título da Pergunta"));
    EXPECT_EQ(filho<QLabel>(d, "lbl_Texto")->text(), QStringLiteral("Maria, \nVenda gravada"));
    // lbl_Texto is capped at 400 pixels wide so long messages wrap inside the 500-wide dialog.
    EXPECT_LE(filho<QLabel>(d, "lbl_Texto")->maximumWidth(), 400);
    d.close();
}

// One row per sTipo: whether the cancel button shows, and both captions; cancelar is empty when
// the button is hidden.
struct CasoBotoes
{
    const char* tipo;
    bool cancelarVisivel;
    const char* confirmar;
    const char* cancelar;
};

class BotoesDoDialogo : public ::testing::TestWithParam<CasoBotoes>
{
};

TEST_P(BotoesDoDialogo, CaptionsOfTheButtonSet)
{
    const CasoBotoes& c = GetParam();
    TFrmAvisoSistema d;
    d.sTipo = QString::fromUtf8(c.tipo);
    d.show();
    auto* confirma = filho<QToolButton>(d, "btn_Confirma");
    auto* cancela = filho<QToolButton>(d, "btn_Cancela");
    EXPECT_EQ(confirma->text(), QString::fromUtf8(c.confirmar));
    EXPECT_EQ(cancela->isVisible(), c.cancelarVisivel);
    if (c.cancelarVisivel) {
        EXPECT_EQ(cancela->text(), QString::fromUtf8(c.cancelar));
    } else {
        // With the cancel button hidden, the confirm button spans 494 of the dialog's 500 pixels.
        EXPECT_EQ(confirma->width(), 494);
    }
    d.close();
}

INSTANTIATE_TEST_SUITE_P(
    Conjuntos, BotoesDoDialogo,
    ::testing::Values(CasoBotoes{"OK", false, "OK (ENTER)", ""},
                      CasoBotoes{"PERGUNTA", true, "Sim (ENTER)", "Não (ESC)"},
                      CasoBotoes{"CONFIRMACAO", true, "Sim (ENTER)", "Não (ESC)"},
                      CasoBotoes{"OUTRO", true, "Confirmar (ENTER)", "Cancelar (ESC)"}));

// Per icon name: the text colour of the three labels, and the accent used as background of the top
// line and the confirm panel.
struct CasoCores
{
    const char* icone;
    const char* texto;
    const char* destaque;
};

class CoresDoDialogo : public ::testing::TestWithParam<CasoCores>
{
};

TEST_P(CoresDoDialogo, TextAndAccentColoursOnTheLabelsAndTheTopLine)
{
    const CasoCores& c = GetParam();
    TFrmAvisoSistema d;
    d.sCaminhoIcone = QString::fromUtf8(c.icone);
    d.show();
    for (const char* rotulo : {"Label1", "lbl_Pergunta", "lbl_Texto"}) {
        EXPECT_EQ(corTexto(filho<QLabel>(d, rotulo)).name(), QString::fromUtf8(c.texto)) << rotulo;
    }
    EXPECT_EQ(corFundo(filho<QWidget>(d, "pnl_LinhaTopo")).name(), QString::fromUtf8(c.destaque));
    EXPECT_EQ(corFundo(filho<QWidget>(d, "pnl_confirmar")).name(), QString::fromUtf8(c.destaque));
    d.close();
}

INSTANTIATE_TEST_SUITE_P(Tabela, CoresDoDialogo,
                         ::testing::Values(CasoCores{"ERRO", "#aa0000", "#cc2020"},
                                           CasoCores{"ATENÇÃO", "#cc6600", "#ffaa00"},
                                           CasoCores{"SUCESSO", "#008800", "#00aa00"},
                                           CasoCores{"EXCLUIR", "#880000", "#cc0000"},
                                           CasoCores{"INFO", "#20407a", "#62a5f4"}));

// Key pressed while the focus is on the named button, and the bRespostaMSG expected afterwards.
struct CasoTecla
{
    const char* tipo;
    Qt::Key tecla;
    const char* foco;
    bool resposta;
};

class TeclasDoDialogo : public ::testing::TestWithParam<CasoTecla>
{
};

TEST_P(TeclasDoDialogo, EnterAndEscPressTheDialogsButtons)
{
    const CasoTecla& c = GetParam();
    TFrmAvisoSistema d;
    d.sTipo = QString::fromUtf8(c.tipo);
    d.show();
    QWidget* foco = filho<QWidget>(d, c.foco);
    foco->setFocus();
    // The spy is attached after show() and setFocus(), so it counts only the finished signal the
    // key press causes, which must be exactly one.
    QSignalSpy terminado(&d, &QDialog::finished);
    QTest::keyClick(foco, c.tecla);
    EXPECT_EQ(terminado.count(), 1);
    EXPECT_EQ(d.bRespostaMSG, c.resposta);
    EXPECT_FALSE(d.isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Teclas, TeclasDoDialogo,
    ::testing::Values(CasoTecla{"PERGUNTA", Qt::Key_Return, "btn_Confirma", true},
                      // Enter confirms even with the focus on the cancel button.
                      CasoTecla{"PERGUNTA", Qt::Key_Return, "btn_Cancela", true},
                      CasoTecla{"CONFIRMACAO", Qt::Key_Enter, "btn_Cancela", true},
                      CasoTecla{"PERGUNTA", Qt::Key_Escape, "btn_Confirma", false},
                      CasoTecla{"OUTRO", Qt::Key_Escape, "btn_Cancela", false},
                      CasoTecla{"OK", Qt::Key_Escape, "btn_Confirma", true},
                      CasoTecla{"OK", Qt::Key_Return, "btn_Confirma", true}));

// Two separate dialogs are used because each one closes after its first answer.
TEST(TFrmAvisoSistema, ClickingTheButtonsSetsTheAnswer)
{
    TFrmAvisoSistema sim;
    sim.sTipo = QStringLiteral("PERGUNTA");
    sim.show();
    QTest::mouseClick(filho<QToolButton>(sim, "btn_Confirma"), Qt::LeftButton);
    EXPECT_TRUE(sim.bRespostaMSG);
    EXPECT_EQ(sim.result(), QDialog::Accepted);

    TFrmAvisoSistema nao;
    nao.sTipo = QStringLiteral("PERGUNTA");
    nao.show();
    QTest::mouseClick(filho<QToolButton>(nao, "btn_Cancela"), Qt::LeftButton);
    EXPECT_FALSE(nao.bRespostaMSG);
    EXPECT_EQ(nao.result(), QDialog::Rejected);
}

} // namespace
