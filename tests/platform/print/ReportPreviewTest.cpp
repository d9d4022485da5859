// The preview window, offscreen and by keyboard only.

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/print/ReportLayout.h"
#include "platform/print/ReportPreview.h"
#include "tests/platform/print/RelatorioSintetico.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RecordingPresenter.h"
#include "tests/support/RoteiroModal.h"

namespace {

// Holds the model for the whole test, so the pointer passed to LayoutReport points to a live model
// while the fixture exists.
class ReportPreviewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FModelo = sintetico::Modelo();
        FDocumento = LayoutReport(sintetico::Definicao(), FModelo.get());
        // The keyboard test turns to page 3, so the synthetic report must have at least three
        // pages.
        ASSERT_GE(FDocumento.pageCount(), 3);
    }

    std::unique_ptr<QStandardItemModel> FModelo;
    ReportDocument FDocumento;
};

TEST_F(ReportPreviewTest, PagesTurnAndZoomByKeyAndEscCloses)
{
    ReportPreview janela(FDocumento);
    janela.show();
    QApplication::setActiveWindow(&janela);
    // Lets the pending show and activation events run before any key is sent to the preview.
    QApplication::processEvents();
    QWidget* vista = janela.previewWidget();
    // This label shows "Página N de M" and must follow the current page.
    const QLabel* pagina = janela.findChild<QLabel*>(QStringLiteral("lblPagina"));
    ASSERT_NE(pagina, nullptr);

    EXPECT_EQ(janela.currentPage(), 1);
    EXPECT_EQ(janela.previewWidget()->pageCount(), FDocumento.pageCount());
    QTest::keyClick(vista, Qt::Key_PageDown);
    QTest::keyClick(vista, Qt::Key_PageDown);
    EXPECT_EQ(janela.currentPage(), 3);
    EXPECT_EQ(pagina->text(), QStringLiteral("Página 3 de %1").arg(FDocumento.pageCount()));
    QTest::keyClick(vista, Qt::Key_PageUp);
    EXPECT_EQ(janela.currentPage(), 2);
    // Pressing PageDown pageCount plus 2 times from page 2 checks that paging stops at the last
    // page; with 3 pages, five presses still leave page 3.
    for (int i = 0; i < FDocumento.pageCount() + 2; ++i)
        QTest::keyClick(vista, Qt::Key_PageDown);
    EXPECT_EQ(janela.currentPage(), FDocumento.pageCount());

    const qreal inicial = janela.previewWidget()->zoomFactor();
    QTest::keyClick(vista, Qt::Key_Plus);
    EXPECT_GT(janela.previewWidget()->zoomFactor(), inicial);
    // Two Minus presses against one Plus must end strictly below the starting zoom.
    QTest::keyClick(vista, Qt::Key_Minus);
    QTest::keyClick(vista, Qt::Key_Minus);
    EXPECT_LT(janela.previewWidget()->zoomFactor(), inicial);

    // Print is checked only by its shortcut and is never triggered, so no print dialog opens.
    EXPECT_EQ(janela.AcImprimir->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    QTest::keyClick(vista, Qt::Key_Escape);
    EXPECT_FALSE(janela.isVisible());
    // Closing with Esc counts as a rejection of the dialog.
    EXPECT_EQ(janela.result(), QDialog::Rejected);
}

TEST_F(ReportPreviewTest, ExportarPdfSavesTheReportWhereThePersonTypes)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("visualizado.pdf"));
    // While it lives, this presenter is MessagePresenter::current(), so the preview's success
    // message is recorded here and no window is shown.
    RecordingPresenter tela;
    ReportPreview janela(FDocumento);
    janela.show();
    QApplication::setActiveWindow(&janela);

    RoteiroModal roteiro;
    // The script is registered before trigger so it is ready when the save dialog opens inside
    // that call. It types the path into the dialog's fileNameEdit and confirms with Return.
    roteiro.esperar(QStringLiteral("QFileDialog"), [&](QWidget* dialogo) {
        auto* nome = dialogo->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(nome, nullptr);
        nome->setFocus();
        nome->clear();
        Digitar(arquivo);
        Pressionar(Qt::Key_Return);
    });
    janela.AcExportarPDF->trigger();
    EXPECT_TRUE(roteiro.concluido());

    // Exactly one message is expected: the success notice with the path that was typed.
    ASSERT_EQ(tela.messages().size(), 1);
    EXPECT_EQ(tela.messages().first().text, QStringLiteral("PDF gerado com sucesso em: ") + arquivo);
    // The "-" argument makes pdftotext write the text to standard output, which is then searched
    // for the report title.
    const ToolResult r = runTool(QStringLiteral("pdftotext"), {arquivo, QStringLiteral("-")});
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(QString::fromUtf8(r.output).contains(QStringLiteral("Relatório Sintético de Teste")));
}

} // namespace
