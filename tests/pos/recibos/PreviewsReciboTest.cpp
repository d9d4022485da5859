// The two text previews, offscreen, driven by their keys; the receipt printer is a simulated
// network printer and the system printer a PDF file.

#include <QFile>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include "core/TEstadoMensagensLog.h"
#include "pos/recibos/TFrmPDVPrint.h"
#include "pos/recibos/TFrmVisualizarImpressao.h"
#include "tests/support/EscPosDecoder.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/LocalListener.h"
#include "tests/support/PdfPrinterChooser.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RecordingPresenter.h"
#include "tests/support/RoteiroModal.h"
#include "tests/support/ScopedClock.h"
#include "tests/support/SimulatedPrinter.h"
#include "tests/support/TempDataRoot.h"

namespace {

// The preview's text: three lines, each ending in a newline, with the first keeping its leading
// spaces. Saving must write it back unchanged.
const QString kSangria = QStringLiteral(
    "       COMPROVANTE DE SANGRIA\n"
    "Valor: R$ 150,00\n"
    "Reforço de numerário - Gestão Nº 7\n");

// The same three lines as kSangria without their newlines, the form in which the decoder and the
// PDF text are compared.
QStringList linhasSangria()
{
    return {QStringLiteral("       COMPROVANTE DE SANGRIA"), QStringLiteral("Valor: R$ 150,00"),
            QStringLiteral("Reforço de numerário - Gestão Nº 7")};
}

QString pdfTexto(const QString& arquivo)
{
    // Runs pdftotext with -layout and "-" as its output, so the extracted text comes back on
    // standard output.
    const ToolResult r = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
    // On failure the result is a marker holding the tool's errors instead of an empty string, so
    // every later contains() check fails and prints why.
    return r.ok() ? QString::fromUtf8(r.output) : QStringLiteral("<pdftotext falhou: %1>").arg(QString::fromUtf8(r.errors));
}

QString lerArquivo(const QString& caminho)
{
    QFile f(caminho);
    // A missing or unreadable file reads as "<ausente>", so an equality check fails with a
    // readable value rather than an empty one.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<ausente>");
}

// Answers the save dialog with a path typed into its name field, after checking what it proposed.
void salvarComo(RoteiroModal& roteiro, const QString& caminho, QString* proposto = nullptr, QString* sufixo = nullptr)
{
    // Both callers register this handler before pressing the key that opens the dialog. The
    // capture copies the pointers, not the strings, so the caller's variables must outlive the
    // dialog.
    roteiro.esperar(QStringLiteral("QFileDialog"), [=](QWidget* janela) {
        auto* dialogo = qobject_cast<QFileDialog*>(janela);
        // The name field is found by its object name. Without it, or if the window is not a
        // QFileDialog, the handler stops at the assertion.
        auto* nome = janela->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(dialogo && nome);
        if (proposto)
            *proposto = nome->text();
        if (sufixo)
            *sufixo = dialogo->defaultSuffix();
        // Focus and select-all make the typed path replace the proposed name instead of being
        // added to it.
        nome->setFocus();
        nome->selectAll();
        // The path is typed without an extension, so the dialog's default suffix is appended. This
        // is why the callers read the file back at path plus ".txt".
        Digitar(caminho);
        Pressionar(Qt::Key_Return);
    });
}

// Shared fixture for both windows. The base members are built before a derived fixture's window
// and destroyed after it, so the data root, message state and recording presenter exist for the
// window's whole life. FPasta receives the PDFs and saved files.
class PreviewRecibo : public testing::Test
{
protected:
    void SetUp() override
    {
        // Answers for status requests 1 and 4 are set before every test. The print window asks for
        // these two before it sends a job, as the expected trace in
        // CtrlPSendsOneReceiptJobAfterTheStateCheck shows.
        FImpressora.setStatusReply(1, 0x12);
        FImpressora.setStatusReply(4, 0x12);
    }

    TempDataRoot FRaiz;
    TEstadoMensagensLog FEstado;
    RecordingPresenter FTela;
    SimulatedPrinter FImpressora;
    QTemporaryDir FPasta;
};

class PDVPrint : public PreviewRecibo
{
protected:
    void SetUp() override
    {
        PreviewRecibo::SetUp();
        // Points the window at the simulated printer in place of its default port, which
        // DefaultsAndControls checks on a separate, untouched window.
        FJanela.Logica().FPorta = FImpressora.portText();
        FJanela.show();
        // The window is shown and made active so the keys sent to its preview reach its shortcuts.
        QApplication::setActiveWindow(&FJanela);
    }
    // Keys go to the read-only preview, the widget a user would be typing into.
    void tecla(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(FJanela.RichEditPreview, k, m); }

    TFrmPDVPrint FJanela;
};

TEST_F(PDVPrint, DefaultsAndControls)
{
    // A fresh window is used because SetUp has already changed FJanela's port.
    TFrmPDVPrint janela;
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("Imprimir"));
    EXPECT_EQ(janela.Logica().FPorta, QStringLiteral("RAW:EPSON TM-T20 Receipt"));
    EXPECT_EQ(janela.Logica().FModelo, TFisPosPrinterModelo::ppEscPosEpson);
    EXPECT_EQ(janela.Logica().TituloDocumento, QStringLiteral("Titulo do Documento"));
    EXPECT_EQ(janela.Logica().Copias, 1);
    EXPECT_FALSE(janela.Logica().ImpressaoDireta);
    EXPECT_EQ(janela.cbLocalImpressao->currentText(), QStringLiteral("PDV (Impressora Não Fiscal)"));
    EXPECT_TRUE(janela.RichEditPreview->isReadOnly());
    EXPECT_EQ(janela.AcImprimir->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    EXPECT_EQ(janela.AcSalvar->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
}

TEST_F(PDVPrint, BlankTextPrintsNothing)
{
    // Text made only of spaces and newlines counts as empty: nothing connects, no message appears
    // and the window is not marked as printed.
    FJanela.Adicionar(QStringLiteral("   \n\n  \n"));
    tecla(Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(FImpressora.connectionCount(), 0);
    EXPECT_TRUE(FTela.messages().isEmpty());
    EXPECT_FALSE(FJanela.Logica().Impresso());
}

TEST_F(PDVPrint, CtrlPSendsOneReceiptJobAfterTheStateCheck)
{
    FJanela.Adicionar(kSangria);
    tecla(Qt::Key_P, Qt::ControlModifier);
    // Waits for the one job the simulated printer receives and decodes it into a trace of commands
    // and text lines.
    const EscPosDecoder d(FImpressora.waitForJob());
    // Expected order: the two status requests, then reset, code page and condensed mode before the
    // lines. After the lines come condensed off, a full cut, and a second reset and code page.
    QStringList esperado{QStringLiteral("status 1"), QStringLiteral("status 4"), QStringLiteral("reset"),
                         QStringLiteral("codepage 16"), QStringLiteral("condensed on")};
    for (const QString& l : linhasSangria())
        esperado << QStringLiteral("line: ") + l;
    esperado << QStringLiteral("condensed off") << QStringLiteral("cut full") << QStringLiteral("reset")
             << QStringLiteral("codepage 16");
    EXPECT_EQ(d.trace(), esperado);
    EXPECT_TRUE(FJanela.Logica().Impresso());
    EXPECT_TRUE(FTela.messages().isEmpty());
    // Printing leaves the window open.
    EXPECT_TRUE(FJanela.isVisible());
}

TEST_F(PDVPrint, ClosedPortShowsTheDevicesTextAndStaysOpen)
{
    // A local port with no listener, so the connection is refused. The expected message quotes the
    // port.
    const QString porta = QStringLiteral("TCP:127.0.0.1:%1").arg(LocalListener::closedPort());
    FJanela.Logica().FPorta = porta;
    FJanela.Adicionar(kSangria);
    tecla(Qt::Key_P, Qt::ControlModifier);
    ASSERT_EQ(FTela.messages().size(), 1);
    EXPECT_EQ(FTela.messages()[0].text, QStringLiteral("Falha ao conectar na porta %1: conexão recusada").arg(porta));
    EXPECT_EQ(FTela.messages()[0].iconKind, QStringLiteral("ERRO"));
    EXPECT_FALSE(FJanela.Logica().Impresso());
    EXPECT_TRUE(FJanela.isVisible());
}

TEST_F(PDVPrint, SystemPrinterCancelledOrConfirmed)
{
    FJanela.Adicionar(kSangria);
    FJanela.Logica().Copias = 2;
    // Index 1 of the destination box selects the system printer, so the job goes to the PDF
    // chooser instead of the network printer.
    FJanela.cbLocalImpressao->setCurrentIndex(1);
    {
        // A chooser with no file cancels. The inner block destroys it before the confirming
        // chooser is made.
        PdfPrinterChooser cancela;
        tecla(Qt::Key_P, Qt::ControlModifier);
        EXPECT_EQ(cancela.times(), 1);
        // The dialog is offered the window's 2 copies and a page range up to 10.
        EXPECT_EQ(cancela.copiesOffered(), 2);
        EXPECT_EQ(cancela.maxPageOffered(), 10);
        EXPECT_FALSE(FJanela.Logica().Impresso());
        EXPECT_TRUE(FJanela.isVisible());
    }
    const QString pdf = FPasta.filePath(QStringLiteral("recibo.pdf"));
    PdfPrinterChooser confirma(pdf);
    tecla(Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(FJanela.Logica().Impresso());
    const QString texto = pdfTexto(pdf);
    for (const QString& l : linhasSangria())
        EXPECT_TRUE(texto.contains(l.trimmed())) << texto.toStdString();
    // No connection shows that the system-printer path never touches the receipt printer.
    EXPECT_EQ(FImpressora.connectionCount(), 0);
    EXPECT_TRUE(FTela.messages().isEmpty());
}

TEST_F(PDVPrint, CtrlSSavesTheLines)
{
    FJanela.Adicionar(kSangria);
    const QString arquivo = FPasta.filePath(QStringLiteral("resumo"));
    RoteiroModal roteiro;
    QString sufixo;
    salvarComo(roteiro, arquivo, nullptr, &sufixo);
    tecla(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(roteiro.concluido());
    // The save dialog proposes the "txt" suffix, and the saved file holds the preview's text
    // exactly, trailing newline included.
    EXPECT_EQ(sufixo, QStringLiteral("txt"));
    EXPECT_EQ(lerArquivo(arquivo + QStringLiteral(".txt")), kSangria);
}

TEST_F(PDVPrint, EscCloses)
{
    // Esc hides the window; it is not just ignored.
    tecla(Qt::Key_Escape);
    EXPECT_FALSE(FJanela.isVisible());
}

class VisualizarImpressao : public PreviewRecibo
{
protected:
    void SetUp() override
    {
        PreviewRecibo::SetUp();
        // The title is set before show(), so the label and window title reflect it, as
        // DefaultsAndControls checks on FJanela.
        FJanela.Logica().FTitulo = QStringLiteral("Comprovante de Sangria");
        FJanela.Logica().FPortaPosPrinter = FImpressora.portText();
        FJanela.show();
        QApplication::setActiveWindow(&FJanela);
    }
    // F2 prints and F3 saves, with no modifier.
    void tecla(Qt::Key k) { QTest::keyClick(FJanela.RichEditPreview, k); }
    // The presenter's message texts, in the order they were shown.
    [[nodiscard]] QStringList textos() const
    {
        QStringList t;
        for (const RecordingPresenter::Call& c : FTela.messages())
            t << c.text;
        return t;
    }

    TFrmVisualizarImpressao FJanela;
};

TEST_F(VisualizarImpressao, DefaultsAndControls)
{
    // A fresh window gives the defaults. FJanela shows the title set in SetUp.
    TFrmVisualizarImpressao janela;
    EXPECT_EQ(janela.Logica().FTitulo, QStringLiteral("Visualizar Impressão"));
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("Visualizar Impressão"));
    EXPECT_EQ(janela.Logica().FPortaPosPrinter, QStringLiteral("RAW:EPSON TM-T20 Receipt"));
    EXPECT_EQ(janela.cbTipoImpressao->currentText(), QStringLiteral("Impressora Não Fiscal (Cupom)"));
    EXPECT_EQ(FJanela.lblTitulo->text(), QStringLiteral("Comprovante de Sangria"));
    EXPECT_EQ(FJanela.windowTitle(), QStringLiteral("Comprovante de Sangria"));
}

TEST_F(VisualizarImpressao, BlankTextIsRefused)
{
    // Blank lines with CRLF endings count as empty. F2 and F3 each refuse with their own message,
    // in that order, and nothing connects.
    FJanela.AdicionarTexto(QStringLiteral(" \r\n \r\n"));
    tecla(Qt::Key_F2);
    tecla(Qt::Key_F3);
    EXPECT_EQ(textos(), (QStringList{QStringLiteral("Não há conteúdo para imprimir!"), QStringLiteral("Não há conteúdo para salvar!")}));
    EXPECT_EQ(FImpressora.connectionCount(), 0);
}

TEST_F(VisualizarImpressao, F2PrintsTheReceiptWithItsAccents)
{
    FJanela.AdicionarTexto(kSangria);
    tecla(Qt::Key_F2);
    const QByteArray bytes = FImpressora.waitForJob();
    // The raw job must contain the accented line byte for byte as the literal spells it, as well
    // as decoding to the expected lines.
    EXPECT_TRUE(bytes.contains(QByteArray("Refor\xE7o de numer\xE1rio - Gest\xE3o N\xBA 7\n")));
    EXPECT_EQ(EscPosDecoder(bytes).lines(), linhasSangria());
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Impressão enviada com sucesso!")});
    // No state check on this window.
    EXPECT_TRUE(FImpressora.statusRequests().empty());
}

TEST_F(VisualizarImpressao, ClosedPortGivesThePartsErrorAndStaysOpen)
{
    const QString porta = QStringLiteral("TCP:127.0.0.1:%1").arg(LocalListener::closedPort());
    FJanela.Logica().FPortaPosPrinter = porta;
    FJanela.AdicionarTexto(kSangria);
    tecla(Qt::Key_F2);
    // The device's error text, the same one PDVPrint shows, is wrapped between this window's
    // heading and its advice, with CRLF blank lines.
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Erro ao imprimir na impressora não fiscal!\r\n\r\nErro: Falha ao "
                                                   "conectar na porta %1: conexão recusada\r\n\r\nVerifique se a "
                                                   "impressora está ligada e configurada corretamente.")
                                        .arg(porta)});
    EXPECT_TRUE(FJanela.isVisible());
}

TEST_F(VisualizarImpressao, F3ProposesTitleAndTimeAndSavesTheLines)
{
    // A fixed clock makes the proposed name predictable: the title, an underscore, the date as
    // year-month-day digits, an underscore, then the time as hour-minute-second digits.
    ScopedClock relogio(QDateTime(QDate(2025, 3, 3), QTime(14, 5, 9)));
    FJanela.AdicionarTexto(kSangria);
    const QString arquivo = FPasta.filePath(QStringLiteral("sangria"));
    RoteiroModal roteiro;
    QString proposto, sufixo;
    salvarComo(roteiro, arquivo, &proposto, &sufixo);
    tecla(Qt::Key_F3);
    EXPECT_TRUE(roteiro.concluido());
    EXPECT_EQ(proposto, QStringLiteral("Comprovante de Sangria_20250303_140509"));
    EXPECT_EQ(sufixo, QStringLiteral("txt"));
    EXPECT_EQ(lerArquivo(arquivo + QStringLiteral(".txt")), kSangria);
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Arquivo salvo com sucesso!")});
}

TEST_F(VisualizarImpressao, SystemPrinterCancelledOrConfirmed)
{
    FJanela.AdicionarTexto(kSangria);
    // Index 1 selects the system printer.
    FJanela.cbTipoImpressao->setCurrentIndex(1);
    {
        PdfPrinterChooser cancela;
        tecla(Qt::Key_F2);
        EXPECT_EQ(cancela.times(), 1);
        // Cancelling the print dialog shows no message and leaves the window open.
        EXPECT_TRUE(textos().isEmpty());
        EXPECT_TRUE(FJanela.isVisible());
    }
    const QString pdf = FPasta.filePath(QStringLiteral("sangria.pdf"));
    PdfPrinterChooser confirma(pdf);
    tecla(Qt::Key_F2);
    // The print job is named after the window's title.
    EXPECT_EQ(confirma.documentName(), QStringLiteral("Comprovante de Sangria"));
    const QString texto = pdfTexto(pdf);
    for (const QString& l : linhasSangria())
        EXPECT_TRUE(texto.contains(l.trimmed())) << texto.toStdString();
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Impressão enviada com sucesso!")});
}

TEST_F(VisualizarImpressao, EscCloses)
{
    tecla(Qt::Key_Escape);
    EXPECT_FALSE(FJanela.isVisible());
}

} // namespace
