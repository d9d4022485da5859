// The receipt printer against a simulated network printer, its stream read back by the
// independent ESC/POS decoder.

#include <functional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/devices/DeviceError.h"
#include "platform/devices/TFisBAL.h"
#include "platform/devices/TFisPosPrinter.h"
#include "tests/support/EscPosDecoder.h"
#include "tests/support/PtyPair.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/SimulatedPrinter.h"
#include "tests/support/TempDataRoot.h"

namespace {

// A fixture with a simulated network printer and one receipt printer. impressora() sets the model
// and port, activates, and returns the same printer, so tests can change Config afterwards.
class ImpressoraRecibo : public testing::Test
{
protected:
    TFisPosPrinter& impressora(TFisPosPrinterModelo modelo = TFisPosPrinterModelo::ppEscPosEpson)
    {
        FImpressora.Config.Modelo = modelo;
        // The port text points at the simulated printer, so every job lands at FSimulada.
        FImpressora.Config.Porta = FSimulada.portText();
        FImpressora.Ativar();
        return FImpressora;
    }
    // Prints the two entries of a text receipt job.
    QByteArray imprimirRecibo(const QString& texto)
    {
        // Clears anything left from an earlier call, so the job holds only these two entries.
        FImpressora.LimparBuffer();
        // </zera> and <c> yield the reset, code page 16 and condensed-on steps that the trace
        // expects.
        FImpressora.AdicionarTexto(QStringLiteral("</zera><c>") + texto + QStringLiteral("</c>"));
        // The second entry gives the cut, followed by another reset and code page.
        FImpressora.AdicionarTexto(QStringLiteral("</corte_total></zera>"));
        FImpressora.Imprimir();
        return FSimulada.waitForJob();
    }

    SimulatedPrinter FSimulada;
    TFisPosPrinter FImpressora;
};

TEST_F(ImpressoraRecibo, ReceiptJobIsResetCondensedLinesCutReset)
{
    // With 7 lines between receipts, a "feed 7" comes right before the cut. With 0, no feed is
    // sent at all.
    for (int linhasEntreCupons : {0, 7}) {
        // Config is changed after Ativar and still takes effect at this print.
        impressora().Config.LinhasEntreCupons = linhasEntreCupons;
        const EscPosDecoder d(imprimirRecibo(QStringLiteral("SANGRIA\nValor: R$ 50,00\nOperador: ANA\n")));
        QStringList esperado{QStringLiteral("reset"),          QStringLiteral("codepage 16"),
                             QStringLiteral("condensed on"),   QStringLiteral("line: SANGRIA"),
                             QStringLiteral("line: Valor: R$ 50,00"), QStringLiteral("line: Operador: ANA"),
                             QStringLiteral("condensed off")};
        if (linhasEntreCupons > 0)
            esperado << QStringLiteral("feed 7");
        esperado << QStringLiteral("cut full") << QStringLiteral("reset") << QStringLiteral("codepage 16");
        EXPECT_EQ(d.trace(), esperado);
    }
}

TEST_F(ImpressoraRecibo, AccentsArriveInWindows1252)
{
    impressora();
    // € exists in Windows-1252 and becomes one byte. ☺ does not, and prints as '?'.
    const QByteArray bytes = imprimirRecibo(QStringLiteral("Reforço de numerário\nGestão Nº 5 € ☺\n"));
    // Also checked on the raw bytes, so the decoder cannot hide a wrong encoding.
    EXPECT_TRUE(bytes.contains(QByteArray("Refor\xE7o de numer\xE1rio\n")));
    EXPECT_EQ(EscPosDecoder(bytes).lines(),
              (QStringList{QStringLiteral("Reforço de numerário"), QStringLiteral("Gestão Nº 5 € ?")}));
}

TEST_F(ImpressoraRecibo, TextModelSendsTextAndLineEndsOnly)
{
    // The text model drops the bold and QR code commands but still adds LinhasEntreCupons blank
    // lines.
    impressora(TFisPosPrinterModelo::ppTexto).Config.LinhasEntreCupons = 2;
    FImpressora.Negrito(true);
    FImpressora.QRCode(QStringLiteral("https://exemplo"));
    const QByteArray bytes = imprimirRecibo(QStringLiteral("LINHA 1\nLINHA 2\n"));
    // No reset, code page, condensed mode or cut: only the text and two extra line ends.
    EXPECT_EQ(bytes, QByteArray("LINHA 1\nLINHA 2\n\n\n"));
    EXPECT_FALSE(TFisPosPrinter::SuportaQRCode(TFisPosPrinterModelo::ppTexto));
    EXPECT_TRUE(TFisPosPrinter::SuportaQRCode(TFisPosPrinterModelo::ppEscBematech));
}

TEST_F(ImpressoraRecibo, TagsInsideDataAndControlCharactersPrintAsCharacters)
{
    impressora();
    FImpressora.LimparBuffer();
    // Literal text is not read for tags, so the tag words print as written.
    FImpressora.AdicionarTextoLiteral(QStringLiteral("Item </corte_total> <b>\n"));
    FImpressora.AdicionarTextoLiteral(QStringLiteral("Nome\x1Bp\x00\x19\n"));
    FImpressora.Imprimir();
    const EscPosDecoder d(FSimulada.waitForJob(), 16);
    // ESC, NUL and the other control character become '?', while the letter between them stays, so
    // no control byte reaches the printer as a command.
    EXPECT_EQ(d.trace(), (QStringList{QStringLiteral("line: Item </corte_total> <b>"), QStringLiteral("line: Nome?p??")}));
}

TEST_F(ImpressoraRecibo, IgnoredTagsVanish)
{
    // With IgnorarTags, the reset, condensed and cut tags produce nothing, and only the text line
    // remains.
    impressora().Config.IgnorarTags = true;
    EXPECT_EQ(EscPosDecoder(imprimirRecibo(QStringLiteral("A\n")), 16).trace(), QStringList{QStringLiteral("line: A")});
}

TEST_F(ImpressoraRecibo, DrawerOneIsThePulseOnPinTwo)
{
    // Drawer 1 sends exactly these five bytes, at once, without Imprimir.
    impressora().AbrirGaveta(1);
    EXPECT_EQ(FSimulada.waitForJob(), QByteArray::fromHex("1B700019FA"));
    // Drawer 2 pulses the other pin, Cortar(true) is the partial cut, and PularLinhas sends its
    // own feed job; each is a separate job.
    FImpressora.AbrirGaveta(2);
    EXPECT_EQ(EscPosDecoder(FSimulada.waitForJob()).trace(), QStringList{QStringLiteral("drawer pin5 50ms 500ms")});
    FImpressora.Cortar(true);
    EXPECT_EQ(EscPosDecoder(FSimulada.waitForJob()).trace(), QStringList{QStringLiteral("cut partial")});
    FImpressora.PularLinhas(3);
    EXPECT_EQ(EscPosDecoder(FSimulada.waitForJob()).trace(), QStringList{QStringLiteral("feed 3")});
}

TEST_F(ImpressoraRecibo, TextModelHasNoDrawerNorCutter)
{
    // On the text model, neither call connects to the printer.
    impressora(TFisPosPrinterModelo::ppTexto).AbrirGaveta(1);
    FImpressora.Cortar();
    EXPECT_EQ(FSimulada.connectionCount(), 0);
}

TEST_F(ImpressoraRecibo, TypedCommandsForThePrintouts)
{
    impressora();
    FImpressora.LimparBuffer();
    // The trace starts with these six steps in call order. Expandido(true) doubles only the width.
    FImpressora.Alinhamento(EscPos::Alignment::Center);
    FImpressora.Negrito(true);
    FImpressora.Expandido(true);
    FImpressora.AdicionarTextoLiteral(QStringLiteral("TOTAL\n"));
    FImpressora.Expandido(false);
    FImpressora.Negrito(false);
    const QString url = QStringLiteral("https://www.sefaz.rs.gov.br/NFCE/NFCE-COM.aspx?p=43250112345678000195650010000001231000001232|2|1|1|ABCDEF0123");
    // The URL contains '|' characters and must arrive unchanged, as UTF-8, in one QR code.
    FImpressora.QRCode(url);
    FImpressora.CodigoBarras(EscPos::Barcode::Ean13, QStringLiteral("789100010001"));
    FImpressora.CodigoBarras(EscPos::Barcode::Code128, QStringLiteral("PED{42}"));
    FImpressora.Imprimir();
    const EscPosDecoder d(FSimulada.waitForJob());
    EXPECT_EQ(d.trace().mid(0, 6), (QStringList{QStringLiteral("align center"), QStringLiteral("bold on"),
                                                QStringLiteral("size w2 h1"), QStringLiteral("line: TOTAL"),
                                                QStringLiteral("size w1 h1"), QStringLiteral("bold off")}));
    ASSERT_EQ(d.qrCodes().size(), 1);
    EXPECT_EQ(d.qrCodes()[0].data, url.toUtf8());
    // Defaults seen by the decoder: model 2, size 4, error level L, and the print command sent
    // after the data.
    EXPECT_EQ(d.qrCodes()[0].model, 2);
    EXPECT_EQ(d.qrCodes()[0].size, 4);
    EXPECT_EQ(d.qrCodes()[0].level, 'L');
    EXPECT_TRUE(d.qrCodes()[0].printed);
    ASSERT_EQ(d.barcodes().size(), 2);
    EXPECT_EQ(d.barcodes()[0].type, QStringLiteral("EAN13"));
    // The twelve digits pass through as given, with no human-readable text.
    EXPECT_EQ(d.barcodes()[0].data, QByteArray("789100010001"));
    EXPECT_EQ(d.barcodes()[0].hri, 0);
    EXPECT_EQ(d.barcodes()[1].type, QStringLiteral("CODE128"));
    EXPECT_EQ(d.barcodes()[1].data, QByteArray("PED{42}"));
    // A five-digit EAN-13 throws.
    EXPECT_THROW(FImpressora.CodigoBarras(EscPos::Barcode::Ean13, QStringLiteral("78910")), std::exception);
}

TEST_F(ImpressoraRecibo, RasterPictureDecodesToTheSamePixels)
{
    // A 45 x 20 frame with a diagonal: the width is not a multiple of 8.
    MonoBitmap figura = MonoBitmap::blank(45, 20);
    // The top and bottom rows.
    for (int x = 0; x < 45; ++x) {
        figura.setPixel(x, 0, true);
        figura.setPixel(x, 19, true);
    }
    // The left and right columns, and a diagonal whose x is twice y, ending at x 38 on the last
    // row.
    for (int y = 0; y < 20; ++y) {
        figura.setPixel(0, y, true);
        figura.setPixel(44, y, true);
        figura.setPixel(y * 2, y, true);
    }
    impressora().LimparBuffer();
    FImpressora.Imagem(figura);
    FImpressora.Imprimir();
    const EscPosDecoder d(FSimulada.waitForJob());
    ASSERT_EQ(d.pictures().size(), 1);
    const QImage& lida = d.pictures()[0];
    ASSERT_EQ(lida.height(), 20);
    // Raster rows are padded to whole bytes: 45 dots become 48, the next multiple of 8.
    ASSERT_EQ(lida.width(), 48);
    // Every pixel matches the figure, and the three padding columns must stay white.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 48; ++x)
            ASSERT_EQ(lida.pixelIndex(x, y) == 1, x < 45 && figura.pixel(x, y)) << x << "," << y;
    // The decoded pictures are saved under the build tree for inspection.
    d.savePictures(QStringLiteral(ZAVO_BINARY_DIR "/test-output/devices"), QStringLiteral("raster"));
}

// One printer state, given as replies to the three status questions, and the refusal message
// expected, or none.
struct CasoEstado
{
    const char* nome;
    // Replies to DLE EOT 1, 2 and 4; 0 means silence.
    char estado, causa, papel;
    const char* mensagem;  // nullptr: prints
};

void PrintTo(const CasoEstado& c, std::ostream* os)
{
    *os << c.nome;
}

class EstadoImpressora : public ImpressoraRecibo, public testing::WithParamInterface<CasoEstado>
{
};

TEST_P(EstadoImpressora, CheckRefusesOrPrints)
{
    const CasoEstado& c = GetParam();
    // Only non-zero replies are set, so a zero leaves that question unanswered.
    if (c.estado)
        FSimulada.setStatusReply(1, c.estado);
    if (c.causa)
        FSimulada.setStatusReply(2, c.causa);
    if (c.papel)
        FSimulada.setStatusReply(4, c.papel);
    // The check is turned on with a limit of 1000, and a printer that never answers still prints
    // (the Silenciosa case).
    impressora().Config.VerificarImpressora = true;
    FImpressora.Config.TempoLimite = 1000;
    FImpressora.LimparBuffer();
    FImpressora.AdicionarTexto(QStringLiteral("</zera>CUPOM\n"));
    if (c.mensagem) {
        try {
            FImpressora.Imprimir();
            FAIL() << "printed";
        } catch (const DeviceError& e) {
            EXPECT_EQ(e.mensagem(), QString::fromUtf8(c.mensagem));
        }
        // A refused print keeps the buffer, so the receipt can be sent again.
        EXPECT_FALSE(FImpressora.BufferVazio());
        // Only the questions went out.
        const QByteArray enviado = FSimulada.waitForJob();
        EXPECT_FALSE(enviado.contains("CUPOM"));
        for (const QString& linha : EscPosDecoder(enviado).trace())
            EXPECT_TRUE(linha.startsWith(QStringLiteral("status "))) << linha.toStdString();
    } else {
        FImpressora.Imprimir();
        EXPECT_TRUE(EscPosDecoder(FSimulada.waitForJob()).lines().contains(QStringLiteral("CUPOM")));
        // A printed receipt empties the buffer.
        EXPECT_TRUE(FImpressora.BufferVazio());
    }
}

// SemPapel and SemPapelParada give the same message from the same third reply but different first
// two. A printer that stays silent prints.
INSTANTIATE_TEST_SUITE_P(
    Respostas, EstadoImpressora,
    testing::Values(CasoEstado{"Pronta", 0x12, 0, 0x12, nullptr},
                    CasoEstado{"Silenciosa", 0, 0, 0, nullptr},
                    CasoEstado{"OffLine", 0x1A, 0x12, 0x12, "Impressora off-line"},
                    CasoEstado{"TampaAberta", 0x1A, 0x16, 0x12, "Tampa da impressora aberta"},
                    CasoEstado{"SemPapelParada", 0x1A, 0x32, 0x72, "Impressora sem papel"},
                    CasoEstado{"SemPapel", 0x12, 0, 0x72, "Impressora sem papel"}),
    [](const testing::TestParamInfo<CasoEstado>& i) { return std::string(i.param.nome); });

TEST_F(ImpressoraRecibo, ClosedPortKeepsTheBufferAndNamesThePort)
{
    impressora();
    // The connection is refused before printing: Imprimir throws DeviceError and keeps the buffer.
    FSimulada.refuse();
    FImpressora.LimparBuffer();
    FImpressora.AdicionarTexto(QStringLiteral("CUPOM\n"));
    EXPECT_THROW(FImpressora.Imprimir(), DeviceError);
    EXPECT_FALSE(FImpressora.BufferVazio());
    FImpressora.Desativar();
    // After Desativar, Imprimir throws as well.
    EXPECT_THROW(FImpressora.Imprimir(), std::exception);
}

// The terminal's receipt printer and scale read their ports from settings every terminal shares:
// a port that names a file opens only under /dev or in the data root's printer folder, and a
// refused port creates nothing.
TEST(RegistroInteiroPortaTerminal, ImpressoraEBalancaSoEmDispositivoOuNaPastaDeImpressoras)
{
    const TempDataRoot raiz;
    const QString impressoras = raiz.file(QStringLiteral("Impressoras"));
    ASSERT_TRUE(QDir().mkpath(impressoras));
    QTemporaryDir casa;
    // A link inside the printer folder, pointing at a missing file outside it.
    QFile::link(casa.filePath(QStringLiteral("notas.txt")), impressoras + QStringLiteral("/atalho.txt"));
    PtyPair par;
    // The text that a port refusal carries, which tells it apart from other device errors.
    const QString recusa = QStringLiteral("não é um dispositivo");

    struct Caso
    {
        const char* nome;
        QString porta;
        bool aceita;
        // What a refused port must not create.
        QString intocado;
    };
    // For each refused case, intocado is the file that opening the port would have created.
    const Caso casos[] = {
        {"dispositivo", par.nearEnd(), true, {}},
        {"arquivo em Impressoras", impressoras + QStringLiteral("/cupom.txt"), true, {}},
        {"relativo", QStringLiteral("cupom.txt"), false, QDir::current().filePath(QStringLiteral("cupom.txt"))},
        {"ponto-ponto", impressoras + QStringLiteral("/../cupom.txt"), false, raiz.file(QStringLiteral("cupom.txt"))},
        {"link saindo da pasta", impressoras + QStringLiteral("/atalho.txt"), false, casa.filePath(QStringLiteral("notas.txt"))},
        {"outro caminho absoluto", casa.filePath(QStringLiteral("cupom.txt")), false, casa.filePath(QStringLiteral("cupom.txt"))},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TFisPosPrinter impressora;
        impressora.Config.Porta = c.porta;
        // Ativar does not check the port here; the refusal comes at Imprimir.
        impressora.Ativar();
        impressora.AdicionarTexto(QStringLiteral("CUPOM\n"));
        TFisBAL balanca;
        balanca.Modelo = TFisBALModelo::balEnqStx;
        balanca.Porta = c.porta;
        // A short wait for cases where no scale answers.
        balanca.TimeOut = 300;
        if (c.aceita) {
            EXPECT_NO_THROW(impressora.Imprimir());
            // A file in the printer folder receives exactly the text added, with nothing before
            // it.
            if (c.porta.startsWith(impressoras)) {
                QFile arquivo(c.porta);
                ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
                EXPECT_EQ(arquivo.readAll(), QByteArray("CUPOM\n"));
                // A file takes the receipt, but no scale answers from it.
                try {
                    balanca.Ativar();
                    ADD_FAILURE() << "a file accepted as the scale";
                } catch (const DeviceError& e) {
                    EXPECT_FALSE(e.mensagem().contains(recusa)) << e.what();
                }
            } else {
                // The pseudo-terminal is accepted by both the printer and the scale.
                EXPECT_NO_THROW(balanca.Ativar());
                EXPECT_TRUE(balanca.Ativo());
            }
            continue;
        }
        // Both the printer and the scale must refuse the port, each with the refusal text.
        for (const auto& abrir : {std::function<void()>([&] { impressora.Imprimir(); }),
                                  std::function<void()>([&] { balanca.Ativar(); })}) {
            try {
                abrir();
                ADD_FAILURE() << "port accepted: " << c.porta.toStdString();
            } catch (const DeviceError& e) {
                EXPECT_TRUE(e.mensagem().contains(recusa)) << e.what();
            }
        }
        EXPECT_FALSE(balanca.Ativo());
        // The refused port created nothing at the path it names.
        EXPECT_FALSE(QFileInfo::exists(c.intocado)) << c.intocado.toStdString();
    }
}

} // namespace
