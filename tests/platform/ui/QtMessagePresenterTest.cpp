/*
 * Drives QtMessagePresenter's real modal windows by keyboard. Apertador runs a zero-interval timer
 * that keeps firing inside the nested event loop of showDialog or showStandardBox. On each tick it
 * looks for the active modal widget, records the title and text the first time it sees one, and
 * sends its key. Each scope creates an Apertador before the blocking call, then checks the
 * returned answer and that the window was not closed by force.
 */
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "platform/ui/QtMessagePresenter.h"

namespace {

// Answers the next modal window with a key as soon as the nested event loop shows it. Gives up
// by closing the window after a few attempts, so a broken key rule fails instead of hanging.
class Apertador
{
public:
    // With interval 0 the timer fires whenever the event loop is idle. The timer is a member, so
    // pressing stops when the Apertador leaves its scope.
    explicit Apertador(Qt::Key tecla) : FTecla(tecla)
    {
        FTimer.setInterval(0);
        QObject::connect(&FTimer, &QTimer::timeout, [this] { tentar(); });
        FTimer.start();
    }

    QString titulo;
    QString texto;
    bool fechadoAForca = false;

private:
    void tentar()
    {
        QWidget* modal = QApplication::activeModalWidget();
        // The modal window is not up yet; the tick is not counted as an attempt.
        if (!modal)
            return;
        // Text is read from a QMessageBox, or from the label named lbl_Texto for other windows.
        if (FTentativas == 0) {
            titulo = modal->windowTitle();
            if (auto* caixa = qobject_cast<QMessageBox*>(modal))
                texto = caixa->text();
            else if (auto* rotulo = modal->findChild<QLabel*>(QStringLiteral("lbl_Texto")))
                texto = rotulo->text();
        }
        // Keys are sent on attempts 1 to 5; if a window is still open on the sixth tick, it is
        // closed and the test fails through fechadoAForca.
        if (++FTentativas > 5) {
            fechadoAForca = true;
            modal->close();
            return;
        }
        // The key goes to the focused child, if there is one, so it reaches the widget that
        // handles it.
        QWidget* alvo = modal->focusWidget() ? modal->focusWidget() : modal;
        QTest::keyClick(alvo, FTecla);
    }

    QTimer FTimer;
    Qt::Key FTecla;
    int FTentativas = 0;
};

TEST(QtMessagePresenter, DialogAnsweredWithEnterAndEsc)
{
    QtMessagePresenter presenter;
    {
        Apertador enter(Qt::Key_Return);
        EXPECT_TRUE(presenter.showDialog(QStringLiteral("Confirmação"), QStringLiteral("Sair"),
                                         QStringLiteral("Deseja sair?"), QStringLiteral("PERGUNTA"),
                                         QStringLiteral("PERGUNTA")));
        EXPECT_FALSE(enter.fechadoAForca);
        EXPECT_EQ(enter.titulo, QStringLiteral("Confirmação"));
        EXPECT_EQ(enter.texto, QStringLiteral("Deseja sair?"));
    }
    {
        Apertador esc(Qt::Key_Escape);
        // Type PERGUNTA has two buttons, so Esc picks the negative answer.
        EXPECT_FALSE(presenter.showDialog(QStringLiteral("Confirmação"), QStringLiteral("Sair"),
                                          QStringLiteral("Deseja sair?"), QStringLiteral("INFO"),
                                          QStringLiteral("PERGUNTA")));
        EXPECT_FALSE(esc.fechadoAForca);
    }
    {
        Apertador esc(Qt::Key_Escape);
        // Type OK has a single button, and Esc on it still answers true.
        EXPECT_TRUE(presenter.showDialog(QStringLiteral("Aviso"), QString(),
                                         QStringLiteral("Pronto"), QStringLiteral("AVISO"),
                                         QStringLiteral("OK")));
        EXPECT_FALSE(esc.fechadoAForca);
    }
}

TEST(QtMessagePresenter, StandardBoxesAnswerOkYesAndNo)
{
    QtMessagePresenter presenter;
    {
        Apertador enter(Qt::Key_Return);
        EXPECT_TRUE(presenter.showStandardBox(StandardBox::Error, QStringLiteral("Erro"),
                                              QStringLiteral("Falhou"), StandardButtons::Ok));
        EXPECT_FALSE(enter.fechadoAForca);
        EXPECT_EQ(enter.texto, QStringLiteral("Falhou"));
    }
    {
        Apertador esc(Qt::Key_Escape);
        // For a Yes/No box, Esc answers No.
        EXPECT_FALSE(presenter.showStandardBox(StandardBox::Confirmation, QString(),
                                               QStringLiteral("Continuar?"),
                                               StandardButtons::YesNo));
        EXPECT_FALSE(esc.fechadoAForca);
    }
}

} // namespace
