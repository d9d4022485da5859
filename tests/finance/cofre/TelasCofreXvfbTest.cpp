// The safe window (its values page and its counting page), the opening dialog and the moves
// dialog on an X server (xvfb-run, the xcb platform), reached by the owner's clicks and keys: a
// picture of each is kept in the build tree.

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "finance/FormulariosFinanceiro.h"
#include "finance/cofre/TFrmCofre.h"
#include "tests/finance/cofre/CofreTeste.h"
#include "tests/support/FotografiaTela.h"
#include "tests/support/RoteiroModal.h"

namespace {

// Pictures are written under the build tree's test-output folder.
const QString kPasta = QStringLiteral(ZAVO_BINARY_DIR "/test-output");

class CofreXvfb : public CofreTeste
{
};

} // namespace

TEST_F(CofreXvfb, PicturesOfTheSafeWindows)
{
    // The test fails on any platform other than xcb instead of taking pictures there.
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    inserirEmpresa(2, QStringLiteral("FILIAL"));
    // Company 2 has no safe. Company 1 gets safe 3 with 500 opening, 1250,40 in and 300 out, a
    // closed register 11 to confer and an open register 12.
    proximoCofre(3);
    const int cofre = abrirCofre(QStringLiteral("500"));
    movimentoCofre(cofre, QStringLiteral("CREDITO"), QStringLiteral("1250,40"));
    movimentoCofre(cofre, QStringLiteral("DEBITO"), QStringLiteral("300"));
    caixaFechado(11, QStringLiteral("820,50"), QStringLiteral("150"), QStringLiteral("75,30"), QStringLiteral("40"),
                 QStringLiteral("60"));
    executar(QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, NOME_TERMINAL, STATUS, VLR_ABRE_CAIXA)"
                            " VALUES (12, 1, 1, 'CX02', 'ABERTO', 100)"));

    auto* j = static_cast<TFrmCofre*>(CriarFrmCofre(nullptr));
    j->resize(1200, 620);
    j->show();
    // The window must be exposed before it is activated and focused and before its picture is
    // taken.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(j));
    j->activateWindow();
    QApplication::setActiveWindow(j);
    j->GridValores->setFocus();
    FotografarJanela(j, kPasta, QStringLiteral("cofre-valores.png"));

    {
        // RoteiroModal runs the callback when a dialog with that object name appears. Rejecting
        // the dialog posts nothing, and concluido shows the callback ran.
        RoteiroModal roteiro;
        roteiro.esperar(QStringLiteral("frmMovimentacaoContas"), [](QWidget* d) {
            d->findChild<QLineEdit*>(QStringLiteral("edtValor"))->setFocus();
            Digitar(QStringLiteral("250,00"));
            d->findChild<QLineEdit*>(QStringLiteral("edtDocumento"))->setFocus();
            Digitar(QStringLiteral("DEP-001"));
            FotografarJanela(d, kPasta, QStringLiteral("cofre-movimentacao.png"));
            static_cast<QDialog*>(d)->done(QDialog::Rejected);
        });
        QTest::mouseClick(j->SpeedButton6, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_TRUE(roteiro.concluido());
    }

    QTest::mouseClick(j->BtnConfereCofre, Qt::LeftButton);
    j->GridCaixas->selectRow(0);
    FotografarJanela(j, kPasta, QStringLiteral("cofre-caixas.png"));
    QTest::mouseClick(j->SpeedButton3, Qt::LeftButton);
    QApplication::processEvents();
    // SpeedButton3 must have switched the conference pages to the counting tab before anything is
    // typed there.
    ASSERT_EQ(j->PageConferencia->currentWidget(), j->TabContagem);
    j->activateWindow();
    QApplication::setActiveWindow(j);
    j->JvDBGrid1->setFocus();
    // Typed key by key into whatever holds focus, falling back to the grid when nothing does.
    // Return ends the entry before the picture.
    for (QChar c : QStringLiteral("800,00"))
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : j->JvDBGrid1, c.toLatin1());
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : j->JvDBGrid1, Qt::Key_Return);
    FotografarJanela(j, kPasta, QStringLiteral("cofre-contagem.png"));
    QTest::mouseClick(j->SpeedButton5, Qt::LeftButton);

    // The opening dialog of the other company, which has no safe yet.
    j->LbEmpresa->setCurrentIndex(j->LbEmpresa->findData(2));
    // The opening button must be visible for company 2, which has no safe yet.
    ASSERT_TRUE(j->SpeedButton2->isVisible());
    RoteiroModal abertura;
    abertura.esperar(QStringLiteral("FrmAbreCofre"), [](QWidget* d) {
        d->findChild<QLineEdit*>(QStringLiteral("EditSenha"))->setFocus();
        Digitar(QStringLiteral("SENHA"));
        d->findChild<QLineEdit*>(QStringLiteral("EditValor"))->setFocus();
        Digitar(QStringLiteral("150,00"));
        FotografarJanela(d, kPasta, QStringLiteral("cofre-abertura.png"));
        // Escape leaves the opening dialog, so no safe is opened for company 2.
        QTest::keyClick(d->findChild<QLineEdit*>(QStringLiteral("EditValor")), Qt::Key_Escape);
    });
    QTest::mouseClick(j->SpeedButton2, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(abertura.concluido());
    // The window was created with no parent, so it is deleted here.
    delete j;
}
