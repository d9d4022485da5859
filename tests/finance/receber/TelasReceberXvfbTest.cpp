// The receivables browser, its settlement window and a page of the instalment book on an X
// server (xvfb-run, the xcb platform), opened as the owner would: pictures kept in the build tree.

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "finance/FormulariosFinanceiro.h"
#include "finance/receber/TFrmContaReceber.h"
#include "finance/receber/carne/TFrmCarneImprimir.h"
#include "tests/finance/receber/ContasReceberTeste.h"
#include "tests/support/FotografiaTela.h"
#include "tests/support/RecordingPreviewer.h"
#include "tests/support/RoteiroModal.h"

namespace {

const QString kPasta = QStringLiteral(ZAVO_BINARY_DIR "/test-output");

class ReceberXvfb : public ContasReceberTeste
{
};

} // namespace

TEST_F(ReceberXvfb, PicturesOfTheReceivablesWindowsAndABookPage)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET RAZAO_SOCIAL = 'LOJA MODELO COMERCIO LTDA' WHERE EMPRESA = 1"));
    empresa.DefinirEmpresaAtiva(1);
    cliente(7, QStringLiteral("MARIA DA SILVA"), QStringLiteral("123.456.789-09"));
    cliente(8, QStringLiteral("ANTONIO PEREIRA"));
    caixa(1);
    titulo({.codigo = 10, .cliente = 7, .documento = QStringLiteral("555-1"), .valor = QStringLiteral("150,00"),
            .vencimento = QDate(2025, 8, 31), .notafiscal = QStringLiteral("555")});
    titulo({.codigo = 11, .cliente = 7, .documento = QStringLiteral("555-2"), .valor = QStringLiteral("150,00"),
            .vencimento = QDate(2025, 9, 30), .notafiscal = QStringLiteral("555")});
    titulo({.codigo = 12, .cliente = 8, .documento = QStringLiteral("CHQ-88"), .valor = QStringLiteral("89,90")});

    auto* j = static_cast<TFrmContaReceber*>(CriarFrmContaReceber(nullptr));
    j->resize(1280, 640);
    j->show();
    // The typing below goes to whichever widget has focus, so the window is first shown, exposed
    // and made active.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(j));
    j->activateWindow();
    QApplication::setActiveWindow(j);
    // The customer by its code, as typed.
    j->EditCodCliente->setFocus();
    Digitar(QStringLiteral("7"));
    // Return confirms the typed code as a user would, and the grid takes focus before the picture
    // is taken.
    QTest::keyClick(j->EditCodCliente, Qt::Key_Return);
    j->GridAbertos->setFocus();
    FotografarJanela(j, kPasta, QStringLiteral("receber-titulos.png"));

    // The script is registered before the click because the settlement dialog is modal:
    // btnBaixar->click() does not return until that dialog closes, and meanwhile the script drives
    // it.
    RoteiroModal roteiro;
    roteiro.esperar(QStringLiteral("FrmCtaReceberBaixas"), [](QWidget* d) {
        auto* desconto = d->findChild<QLineEdit*>(QStringLiteral("edtDesconto"));
        desconto->setFocus();
        Digitar(QStringLiteral("5"));
        d->findChild<QLineEdit*>(QStringLiteral("edtHistorico"))->setFocus();
        FotografarJanela(d, kPasta, QStringLiteral("receber-baixa.png"));
        // Escape closes the dialog without settling anything, which lets the click return.
        QTest::keyClick(d, Qt::Key_Escape);
    });
    j->btnBaixar->click();
    // This passes only if the dialog named FrmCtaReceberBaixas appeared and its script ran to the
    // end.
    EXPECT_TRUE(roteiro.concluido());
    delete j;

    // The first page of the book of invoice 555.
    RecordingPreviewer previa;
    std::unique_ptr<TFrmCarneImprimir> c(static_cast<TFrmCarneImprimir*>(CriarFrmCarneImprimir(nullptr)));
    c->AbrirNota(QStringLiteral("555"));
    c->btnGerar->click();
    // A single click on Gerar for invoice 555 must produce exactly one document.
    ASSERT_EQ(previa.shown().size(), 1);
    const ReportDocument& doc = previa.shown().first().document;
    QImage pagina(QSize(794, 1123), QImage::Format_RGB32);
    pagina.fill(Qt::white);
    {
        QPainter p(&pagina);
        doc.paintPage(p, 0);
    }
    // The save result is checked, so an unwritable output folder fails the test.
    EXPECT_TRUE(pagina.save(kPasta + QStringLiteral("/receber-carne.png")));
}
