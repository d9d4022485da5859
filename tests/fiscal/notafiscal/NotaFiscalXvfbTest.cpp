// The NF-e list and its event dialogs on an X server (xvfb-run, the xcb platform), opened and
// driven by keys as the office would: a picture of each is kept in the build tree.

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include "fiscal/FormulariosFiscal.h"
#include "fiscal/notafiscal/TFrmNotaFiscal.h"
#include "tests/fiscal/notafiscal/NotasEmitidasTeste.h"
#include "tests/support/FotografiaTela.h"
#include "tests/support/RoteiroModal.h"

namespace {

// Opens the NF-e list on a real xcb display with two issued notes (901 and 902), moves to tab 1
// and saves a picture. It then opens each event dialog: cancellation with F4, correction letter
// with F8, voiding with F5, and the SEFAZ situation window by a direct call. For each one, a
// RoteiroModal is set up before the trigger; its callback types the reason, saves a picture of the
// dialog and closes it with Escape. Each RoteiroModal sits in its own block, so it covers only the
// one dialog opened inside it, and all pictures go to test-output under the build directory.
const QString kPasta = QStringLiteral(ZAVO_BINARY_DIR "/test-output");

class NotaFiscalXvfb : public NotasEmitidasTeste
{
};

TEST_F(NotaFiscalXvfb, PicturesOfTheListAndItsDialogs)
{
    // The pictures need a real X platform, so an offscreen run stops here instead of writing blank
    // images.
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    montarNotas();
    inserirUsuario(7, QStringLiteral("ANA"), QStringLiteral("ADMIN"), 1);
    usuario.IniciarSessao(7, QStringLiteral("ANA"), QStringLiteral("ana"));
    (void)emitir(901);
    (void)emitir(902);
    // The cast relies on CriarFrmNotaFiscal building a TFrmNotaFiscal; with no parent, the window
    // is a top-level one that close() below ends.
    auto* j = static_cast<TFrmNotaFiscal*>(CriarFrmNotaFiscal(nullptr));
    j->resize(1280, 700);
    j->show();
    // The wait for exposure keeps the pictures from being taken before anything is drawn, and
    // activating the window lets the key clicks reach it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(j));
    j->activateWindow();
    QApplication::setActiveWindow(j);
    j->TabSet1->setCurrentIndex(1);
    j->edtLoc->setFocus();
    // Down selects a row of the issued notes, so the picture shows a selection and the F keys
    // below act on that sale.
    QTest::keyClick(j->edtLoc, Qt::Key_Down);
    FotografarJanela(j, kPasta, QStringLiteral("nfe-lista.png"));

    {
        // The dialog is modal and the key click below only returns once it closes, so its script
        // has to be registered before the key is sent.
        RoteiroModal roteiro;
        roteiro.esperar(QStringLiteral("FrmNFeCancelar"), [](QWidget* d) {
            QTest::keyClicks(d->findChild<QPlainTextEdit*>(QStringLiteral("dbMemoJustificar")),
                             QStringLiteral("Cliente desistiu da compra"));
            FotografarJanela(d, kPasta, QStringLiteral("nfe-cancelar.png"));
            QTest::keyClick(d, Qt::Key_Escape);
        });
        QTest::keyClick(j->edtLoc, Qt::Key_F4);
    }
    {
        RoteiroModal roteiro;
        roteiro.esperar(QStringLiteral("FrmNFeCC"), [](QWidget* d) {
            auto* memo = d->findChild<QPlainTextEdit*>(QStringLiteral("memoJustificativa"));
            QTest::keyClicks(memo, QStringLiteral("Endereco de entrega:"));
            QTest::keyClick(memo, Qt::Key_Return);
            QTest::keyClicks(memo, QStringLiteral("Rua das Flores, 100"));
            FotografarJanela(d, kPasta, QStringLiteral("nfe-cce.png"));
            QTest::keyClick(d, Qt::Key_Escape);
        });
        QTest::keyClick(j->edtLoc, Qt::Key_F8);
    }
    {
        RoteiroModal roteiro;
        roteiro.esperar(QStringLiteral("FrmNFeInutilizar"), [](QWidget* d) {
            QTest::keyClicks(d->findChild<QPlainTextEdit*>(QStringLiteral("MemoJustificativa")),
                             QStringLiteral("Numeracao pulada"));
            FotografarJanela(d, kPasta, QStringLiteral("nfe-inutilizar.png"));
            QTest::keyClick(d, Qt::Key_Escape);
        });
        QTest::keyClick(j->edtLoc, Qt::Key_F5);
    }
    {
        RoteiroModal roteiro;
        roteiro.esperar(QStringLiteral("FrmNotaFiscalSituacaoSEFAZ"), [](QWidget* d) {
            FotografarJanela(d, kPasta, QStringLiteral("nfe-situacao.png"));
            QTest::keyClick(d, Qt::Key_Escape);
        });
        // The situation window is opened by calling the form's method directly rather than through
        // a key.
        j->ConsultarSituacaoSEFAZ();
    }
    j->close();
}

} // namespace
