// The label printer: each language's stream for one layout at each resolution (a golden stream,
// and the decoder reading the elements back at the expected dots), the barcode rule, copies,
// code pages, and the stream reaching a network printer and a raw CUPS queue byte for byte.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/devices/DeviceError.h"
#include "platform/devices/labels/Ean13.h"
#include "platform/devices/labels/TFisETQ.h"
#include "platform/money/Errors.h"
#include "tests/support/LabelDecoder.h"
#include "tests/support/PrivateCups.h"
#include "tests/support/SimulatedPrinter.h"
#include "tests/support/TempDataRoot.h"

namespace {

using Kind = DecodedElement::Kind;
using Lang = LabelDecoder::Language;

// Pairs a printer model with the decoder language that reads its stream back. nome names the
// golden files and the traces.
struct Linguagem
{
    TFisETQModelo modelo;
    Lang leitor;
    const char* nome;
};

// EscLabel has no decoder of its own: its stream is read as ZPL, so it must carry the same
// commands.
const Linguagem linguagens[] = {
    {TFisETQModelo::etqPpla, Lang::Ppla, "ppla"},       {TFisETQModelo::etqPplb, Lang::Pplb, "pplb"},
    {TFisETQModelo::etqZPLII, Lang::Zpl, "zpl"},        {TFisETQModelo::etqEpl2, Lang::Epl2, "epl2"},
    {TFisETQModelo::etqEscLabel, Lang::Zpl, "esclabel"}, {TFisETQModelo::etqTSPL, Lang::Tspl, "tspl"},
};

// Every language is checked at each of the three resolutions, eighteen streams in all.
const TFisETQDPI resolucoes[] = {TFisETQDPI::dpi203, TFisETQDPI::dpi300, TFisETQDPI::dpi600};

// The fixture layout: a 30 × 20 mm label three times across the roll, left margin 2 mm; the
// description at (3, 2) in font "2", the price at (3, 6) in font "3", the EAN-13 at (4, 10),
// 8 mm high, wide bar 2 and narrow bar 1 dots.
constexpr double largura = 30;
// The printer adds this to every x. The element positions below are given without it.
constexpr double margem = 2;
// Holds a quote, the ZPL characters ^ and ~, an underscore, a backslash and a non-ASCII letter.
// Each stream must escape or encode them so the decoder reads back the Latin-1 bytes unchanged.
const QString descricao = QStringLiteral("Café \"Extra\" ^FS~_\\ 500g");

// Adds three elements per strip, nine in all, always in the order text, price, barcode. The
// decoding test finds strip k's elements at indices 3k, 3k+1 and 3k+2 only because of this order.
void comporLayout(TFisETQ& etq, TFisETQModelo modelo, TFisETQDPI dpi)
{
    etq.Modelo = modelo;
    etq.DPI = dpi;
    etq.MargemEsquerda = margem;
    // The label width is the whole roll, 90 mm; each strip is placed inside it by its x.
    etq.LarguraEtiqueta = 3 * largura;
    etq.AlturaEtiqueta = 20;
    etq.EspacamentoEtiqueta = 3;
    etq.BackFeed = TFisETQBackFeed::bfOff;
    etq.Origem = TFisETQOrigem::ogTop;
    etq.PaginaDeCodigo = TFisETQPaginaCodigo::pce1252;
    etq.Temperatura = 10;
    etq.Velocidade = 3;
    // Strip starts before the margin: 3, 33 and 63 mm for the texts, one millimetre further right
    // for the barcodes.
    for (int k = 0; k < 3; ++k) {
        etq.ImprimirTexto(TFisETQOrientacao::orNormal, QStringLiteral("2"), 1, 1, 2, k * largura + 3, descricao);
        etq.ImprimirTexto(TFisETQOrientacao::orNormal, QStringLiteral("3"), 1, 1, 6, k * largura + 3,
                          QStringLiteral("R$ 12,90"));
        // Wide bar 2 dots, narrow bar 1, row 10 mm, height 8 mm, as the decoder test reads them
        // back.
        etq.ImprimirBarras(TFisETQOrientacao::orNormal, 2, 1, 10, k * largura + 4, QStringLiteral("9788543105932"), 8);
    }
}

// A printer that takes the bytes without a port: the stream Imprimir would send.
QByteArray fluxo(TFisETQModelo modelo, TFisETQDPI dpi, int copias = 1)
{
    TFisETQ etq;
    // /dev/null lets Ativar succeed with no printer. Comandos returns the bytes Imprimir would
    // send.
    etq.Porta = QStringLiteral("/dev/null");
    etq.Modelo = modelo;
    etq.DPI = dpi;
    etq.Ativar();
    // The layout is added after activation. comporLayout sets Modelo and DPI again to the same
    // values set here.
    comporLayout(etq, modelo, dpi);
    return etq.Comandos(copias);
}

// Golden streams live in the source tree, not the build tree.
QString pastaGolden() { return QStringLiteral(ZAVO_SOURCE_DIR "/tests/platform/devices/labels"); }

// The golden streams are rewritten only when ZAVO_REGRAVAR_ETIQUETAS=1 (never in CI).
TEST(EtiquetaLinguagens, EachLanguageAtEachResolutionMatchesItsGoldenStream)
{
    // Rewriting happens only when the variable is exactly "1".
    const bool regravar = qEnvironmentVariable("ZAVO_REGRAVAR_ETIQUETAS") == QLatin1String("1");
    for (const Linguagem& l : linguagens)
        for (const TFisETQDPI dpi : resolucoes) {
            // One file per language and resolution, named from l.nome and NomeETQ(dpi).
            const QString arquivo = pastaGolden() + QStringLiteral("/%1-%2.prn").arg(QLatin1String(l.nome), NomeETQ(dpi));
            const QByteArray atual = fluxo(l.modelo, dpi);
            QFile f(arquivo);
            if (regravar) {
                QDir().mkpath(pastaGolden());
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(atual);
                // In rewrite mode nothing is compared, so that run passes whatever the stream
                // holds.
                continue;
            }
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << arquivo.toStdString();
            // Byte for byte: any change in command order, spacing or escaping fails here.
            EXPECT_EQ(f.readAll(), atual) << arquivo.toStdString();
        }
}

TEST(EtiquetaLinguagens, DecodedElementsLieAtTheExpectedDotsInEveryStrip)
{
    // 10 mm: 80, 118 and 236 dots.
    EXPECT_EQ(millimetresToDots(10, 203), 80);
    // The conversion rounds to the nearest dot: 10 mm is 79.9 dots at 203, 118.1 at 300 and 236.2
    // at 600.
    EXPECT_EQ(millimetresToDots(10, 300), 118);
    EXPECT_EQ(millimetresToDots(10, 600), 236);
    for (const Linguagem& l : linguagens)
        for (const TFisETQDPI dpi : resolucoes) {
            const int d = dotsPerInch(dpi);
            SCOPED_TRACE(std::string(l.nome) + " " + NomeETQ(dpi).toStdString());
            // Four copies in one stream must decode as one label with a copy count, not as four
            // labels.
            const QList<DecodedLabel> etiquetas = LabelDecoder(l.leitor, d, 20).decode(fluxo(l.modelo, dpi, 4));
            ASSERT_EQ(etiquetas.size(), 1);
            const DecodedLabel& e = etiquetas[0];
            EXPECT_EQ(e.copies, 4);
            EXPECT_EQ(e.heightDots, millimetresToDots(20, d));
            // PPLA's width is not compared; the height is compared for every language.
            if (l.leitor != Lang::Ppla) {
                EXPECT_EQ(e.widthDots, millimetresToDots(90, d));
            }
            ASSERT_EQ(e.elements.size(), 9);
            for (int k = 0; k < 3; ++k) {
                const DecodedElement& texto = e.elements[3 * k];
                const DecodedElement& preco = e.elements[3 * k + 1];
                const DecodedElement& barra = e.elements[3 * k + 2];
                // Strip k starts k × 30 mm further right; the margin is added to all.
                // PPLA places rows in tenths of a millimetre from the bottom edge: a dot either way.
                const int folga = l.leitor == Lang::Ppla ? 1 : 0;
                // E.g. strip 1 at 203 dpi: 30 + 3 + 2 = 35 mm, which is 279.7 dots and rounds to
                // 280.
                EXPECT_EQ(texto.x, millimetresToDots(k * largura + 3 + margem, d));
                EXPECT_NEAR(texto.y, millimetresToDots(2, d), folga);
                EXPECT_EQ(texto.kind, Kind::Text);
                EXPECT_EQ(texto.font, QStringLiteral("2"));
                // The description comes back as its Latin-1 bytes, with none of the escaping left
                // in the data.
                EXPECT_EQ(texto.data, descricao.toLatin1());
                EXPECT_EQ(preco.x, millimetresToDots(k * largura + 3 + margem, d));
                EXPECT_NEAR(preco.y, millimetresToDots(6, d), folga);
                EXPECT_EQ(preco.font, QStringLiteral("3"));
                EXPECT_EQ(preco.data, QByteArray("R$ 12,90"));
                EXPECT_EQ(barra.kind, Kind::Ean13);
                EXPECT_EQ(barra.x, millimetresToDots(k * largura + 4 + margem, d));
                EXPECT_NEAR(barra.y, millimetresToDots(10, d), folga);
                // In every language the bar height may differ by one dot.
                EXPECT_NEAR(barra.heightDots, millimetresToDots(8, d), 1);
                EXPECT_EQ(barra.narrowBar, 1);
                EXPECT_EQ(barra.wideBar, 2);
                // Twelve digits: the decoded data leaves out the check digit 2 of the value given.
                EXPECT_EQ(barra.data, QByteArray("978854310593"));
                if (l.leitor == Lang::Zpl) {
                    // Multipliers 1: a cell of 3 mm.
                    EXPECT_EQ(texto.verticalMultiplier, millimetresToDots(3, d));
                } else {
                    EXPECT_EQ(texto.horizontalMultiplier, 1);
                    EXPECT_EQ(texto.verticalMultiplier, 1);
                }
            }
        }
}

// One value handed to ImprimirBarras and the digits the decoder must find, or nullptr when the
// value must print as text.
struct CasoBarra
{
    const char* valor;
    const char* digitos; // empty: printed as text
};

TEST(EtiquetaLinguagens, OnlyAValidEan13BecomesABarcodeAndAnythingElsePrintsAsText)
{
    // Only the first two cases become barcodes. A wrong check digit, letters, an empty value and
    // an eight-digit code all fall back to text.
    const CasoBarra casos[] = {
        {"9788543105932", "978854310593"}, // 13 digits, check digit right
        {"978854310594", "978854310594"},  // 12 digits: 9 is added
        {"9788543105933", nullptr},        // wrong check digit
        {"SEM GTIN", nullptr},
        {"", nullptr},
        {"12345670", nullptr}, // EAN-8 is not an EAN-13
    };
    // Twelve digits are completed with their check digit: 978854310594 becomes 9788543105949.
    EXPECT_EQ(normalizeEan13(QStringLiteral("978854310594")).value_or(QString()), QStringLiteral("9788543105949"));
    // 95 modules, the fixed width of any EAN-13 symbol.
    EXPECT_EQ(ean13Modules(QStringLiteral("9788543105932")).size(), 95);
    for (const Linguagem& l : linguagens)
        for (const CasoBarra& c : casos) {
            SCOPED_TRACE(std::string(l.nome) + " '" + c.valor + "'");
            TFisETQ etq;
            etq.Modelo = l.modelo;
            etq.Porta = QStringLiteral("/dev/null");
            // 30 mm here, matching the height given to the decoder below.
            etq.AlturaEtiqueta = 30;
            etq.Ativar();
            etq.ImprimirBarras(TFisETQOrientacao::orNormal, 2, 1, 10, 4, QString::fromLatin1(c.valor), 8);
            const QList<DecodedLabel> e = LabelDecoder(l.leitor, 203, 30).decode(etq.Comandos());
            ASSERT_EQ(e.size(), 1);
            ASSERT_EQ(e[0].elements.size(), 1);
            const DecodedElement& el = e[0].elements[0];
            if (c.digitos) {
                EXPECT_EQ(el.kind, Kind::Ean13);
                EXPECT_EQ(el.data, QByteArray(c.digitos));
            } else {
                EXPECT_EQ(el.kind, Kind::Text);
                EXPECT_EQ(el.data, QByteArray(c.valor));
                // The fallback text keeps the barcode's place, with MargemEsquerda left unset: 4
                // mm is 32 dots and 10 mm is 80 dots at 203 dpi.
                EXPECT_EQ(el.x, 32);
                EXPECT_NEAR(el.y, 80, l.leitor == Lang::Ppla ? 1 : 0);
            }
        }
}

TEST(EtiquetaLinguagens, TextIsSentInTheCodePageTheLayoutNames)
{
    // One language and code page, the code-page argument the decoder must find in the stream, and
    // the bytes "ção" must become.
    struct Caso
    {
        TFisETQModelo modelo;
        Lang leitor;
        TFisETQPaginaCodigo pagina;
        const char* comando;
        QByteArray bytes;
    };
    // The two expected encodings of "ção". Every page-850 case must yield the first and every
    // page-1252 case the second.
    const QByteArray cp850("\x87\xc6o");
    const QByteArray cp1252("\xe7\xe3o");
    // Both pages are covered for each language. PPLB expects an empty code-page argument, and ZPL
    // also covers pceNone.
    const Caso casos[] = {
        {TFisETQModelo::etqZPLII, Lang::Zpl, TFisETQPaginaCodigo::pce850, "13", cp850},
        {TFisETQModelo::etqZPLII, Lang::Zpl, TFisETQPaginaCodigo::pce1252, "27", cp1252},
        // No page chosen: the text goes as Windows-1252, and the printer is told so.
        {TFisETQModelo::etqZPLII, Lang::Zpl, TFisETQPaginaCodigo::pceNone, "27", cp1252},
        {TFisETQModelo::etqEpl2, Lang::Epl2, TFisETQPaginaCodigo::pce850, "1", cp850},
        {TFisETQModelo::etqEpl2, Lang::Epl2, TFisETQPaginaCodigo::pce1252, "A", cp1252},
        {TFisETQModelo::etqPplb, Lang::Pplb, TFisETQPaginaCodigo::pce850, "", cp850},
        {TFisETQModelo::etqPplb, Lang::Pplb, TFisETQPaginaCodigo::pce1252, "", cp1252},
        {TFisETQModelo::etqTSPL, Lang::Tspl, TFisETQPaginaCodigo::pce850, "850", cp850},
        {TFisETQModelo::etqTSPL, Lang::Tspl, TFisETQPaginaCodigo::pce1252, "1252", cp1252},
        {TFisETQModelo::etqPpla, Lang::Ppla, TFisETQPaginaCodigo::pce850, "PM", cp850},
        {TFisETQModelo::etqPpla, Lang::Ppla, TFisETQPaginaCodigo::pce1252, "W1", cp1252},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(NomeETQ(c.modelo).toStdString() + " " + NomeETQ(c.pagina).toStdString());
        TFisETQ etq;
        etq.Modelo = c.modelo;
        etq.PaginaDeCodigo = c.pagina;
        etq.Porta = QStringLiteral("/dev/null");
        etq.AlturaEtiqueta = 20;
        etq.Ativar();
        // One text element holding the three characters, at 1 mm by 1 mm.
        etq.ImprimirTexto(TFisETQOrientacao::orNormal, QStringLiteral("2"), 1, 1, 1, 1, QStringLiteral("ção"));
        const QList<DecodedLabel> e = LabelDecoder(c.leitor, 203, 20).decode(etq.Comandos());
        ASSERT_EQ(e.size(), 1);
        // The decoder reports the code-page argument it found in the stream, compared as text.
        EXPECT_EQ(e[0].codePage, QString::fromLatin1(c.comando));
        ASSERT_EQ(e[0].elements.size(), 1);
        EXPECT_EQ(e[0].elements[0].data, c.bytes);
    }
}

// Names come in declaration order and convert back only when spelled exactly.
TEST(EtiquetaConfiguracao, NamesAndPositionsConvertBothWays)
{
    EXPECT_EQ(NomesETQ<TFisETQModelo>(),
              QStringList({"etqNenhum", "etqPpla", "etqPplb", "etqZPLII", "etqEpl2", "etqEscLabel", "etqTSPL"}));
    EXPECT_EQ(NomesETQ<TFisETQPaginaCodigo>(),
              QStringList({"pceNone", "pce437", "pce850", "pce852", "pce860", "pce1250", "pce1252"}));
    EXPECT_EQ(NomesETQ<TFisETQDPI>(), QStringList({"dpi203", "dpi300", "dpi600"}));
    EXPECT_EQ(NomesETQ<TFisETQBackFeed>(), QStringList({"bfNone", "bfOn", "bfOff"}));
    EXPECT_EQ(NomesETQ<TFisETQOrigem>(), QStringList({"ogNone", "ogTop", "ogBottom"}));
    EXPECT_EQ(ETQDoNome<TFisETQModelo>(QStringLiteral("etqTSPL")), TFisETQModelo::etqTSPL);
    // Case matters: "etqtspl" is not a name.
    EXPECT_FALSE(ETQDoNome<TFisETQModelo>(QStringLiteral("etqtspl")).has_value());
    EXPECT_FALSE(ETQDoNome<TFisETQOrigem>(QStringLiteral("TOPLEFT")).has_value());
    EXPECT_EQ(ETQDaPosicao<TFisETQDPI>(2), TFisETQDPI::dpi600);
    // Positions outside 0 to 2 give no value for the three resolutions.
    EXPECT_FALSE(ETQDaPosicao<TFisETQDPI>(-1).has_value());
    EXPECT_FALSE(ETQDaPosicao<TFisETQDPI>(3).has_value());
    EXPECT_EQ(PosicaoETQ(TFisETQBackFeed::bfOff), 2);
}

TEST(EtiquetaPortas, EveryLanguageReachesANetworkPrinterByteForByteAndCopiesRepeatTheLabel)
{
    // One simulated printer serves all six languages in turn.
    SimulatedPrinter impressora;
    for (const Linguagem& l : linguagens) {
        SCOPED_TRACE(l.nome);
        TFisETQ etq;
        etq.Porta = impressora.portText();
        etq.Modelo = l.modelo;
        etq.Ativar();
        comporLayout(etq, l.modelo, TFisETQDPI::dpi203);
        // The stream is captured before Imprimir, which must then send the same bytes.
        const QByteArray esperado = etq.Comandos(2);
        etq.Imprimir(2);
        EXPECT_EQ(impressora.waitForJob(), esperado);
        // The next label opens the port again.
        etq.ImprimirTexto(TFisETQOrientacao::orNormal, QStringLiteral("2"), 1, 1, 1, 1, QStringLiteral("X"));
        etq.Imprimir(1);
        // The second job decodes to one element, so Imprimir emptied the nine-element layout after
        // the first job.
        const QList<DecodedLabel> segunda = LabelDecoder(l.leitor, 203, 20).decode(impressora.waitForJob());
        ASSERT_EQ(segunda.size(), 1);
        EXPECT_EQ(segunda[0].elements.size(), 1);
        etq.Desativar();
    }
}

TEST(EtiquetaPortas, DeadPrinterFailsAtActivationAndNoModelIsRefused)
{
    SimulatedPrinter impressora;
    const QString porta = impressora.portText();
    // Refused after the port text is taken, so the port is known but nothing listens on it.
    impressora.refuse();
    TFisETQ etq;
    etq.Modelo = TFisETQModelo::etqZPLII;
    etq.Porta = porta;
    // A port that cannot be reached fails at Ativar with DeviceError and leaves the printer
    // inactive.
    EXPECT_THROW(etq.Ativar(), DeviceError);
    EXPECT_FALSE(etq.Ativo());
    etq.Modelo = TFisETQModelo::etqNenhum;
    etq.Porta = QStringLiteral("/dev/null");
    // etqNenhum is refused as an operation even with a port that opens.
    EXPECT_THROW(etq.Ativar(), InvalidOperationError);
}

TEST(EtiquetaPortas, UsbPrintersAreListedByMakerAndModel)
{
    QTemporaryDir pasta;
    TFisETQ etq;
    // Both roots point into a temporary folder, so PortasUSB scans this fake tree instead of the
    // machine's.
    etq.Raizes.sysfs = pasta.filePath(QStringLiteral("sys"));
    etq.Raizes.dev = pasta.filePath(QStringLiteral("dev"));
    const QString dispositivo = etq.Raizes.sysfs + QStringLiteral("/class/usbmisc/lp0/device");
    QDir().mkpath(dispositivo);
    QFile f(dispositivo + QStringLiteral("/ieee1284_id"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("MFG:Elgin;CMD:PPLB;MDL:L42 Pro;CLS:PRINTER;\n");
    f.close();
    // The entry is named from the MFG and MDL fields of ieee1284_id, joined by a space after
    // "USB:". CMD and CLS do not appear.
    EXPECT_EQ(etq.PortasUSB(), QStringList({QStringLiteral("USB:Elgin L42 Pro")}));
}

TEST(EtiquetaPortas, RawQueueListsAndCarriesEveryLanguageByteForByte)
{
    SimulatedPrinter impressora;
    std::unique_ptr<PrivateCups> cups;
    try {
        // If the private CUPS fails to start for any reason, the test is skipped instead of
        // failed.
        cups = std::make_unique<PrivateCups>(QStringLiteral("etiquetas-zavo"), impressora.port());
    } catch (const std::exception& e) {
        GTEST_SKIP() << "cupsd could not start: " << e.what();
    }
    // Raw queues are listed with the "RAW:" prefix that the port text also uses.
    EXPECT_TRUE(TFisETQ::FilasRaw().contains(QStringLiteral("RAW:etiquetas-zavo")));
    for (const Linguagem& l : linguagens) {
        SCOPED_TRACE(l.nome);
        TFisETQ etq;
        etq.Porta = QStringLiteral("RAW:etiquetas-zavo");
        // A 20000 limit for the queued job here, and up to 60000 below for the simulated printer
        // to receive it.
        etq.TempoLimite = 20000;
        etq.Modelo = l.modelo;
        etq.Ativar();
        comporLayout(etq, l.modelo, TFisETQDPI::dpi300);
        const QByteArray esperado = etq.Comandos(1);
        etq.Imprimir(1);
        // Desativar comes before the wait, and the job must still arrive whole.
        etq.Desativar();
        EXPECT_EQ(impressora.waitForJob(60000), esperado);
    }
}

// A label port shared by every terminal stays a device: a file is written only under the device
// folder, the data root's printer-files folder or at the sample file the port list offers.
// Anything else is refused before a byte is written.
TEST(RegistroInteiroPortaEtiqueta, ArquivoSoEmDispositivoOuNaPastaDeImpressoras)
{
    // TempDataRoot supplies the data root whose Impressoras folder is the one place allowed for
    // files.
    const TempDataRoot raiz;
    QDir().mkpath(raiz.file(QStringLiteral("Impressoras")));
    QTemporaryDir casa;
    const QString impressoras = raiz.file(QStringLiteral("Impressoras"));
    // A link in the printer folder to a user's file leads out of it.
    QFile::link(casa.filePath(QStringLiteral("notas.txt")), raiz.file(QStringLiteral("Impressoras/atalho.txt")));

    struct Caso
    {
        QString porta;
        bool aceita;
    };
    // Refused: a path outside both places, "/dev/../" and ".." leading out, a relative name,
    // another /tmp file, the link, and a data-root file outside Impressoras. Accepted: devices,
    // LPT1, a file in Impressoras, /tmp/etiqueta.txt, TCP and RAW ports.
    const Caso casos[] = {
        {casa.filePath(QStringLiteral("etiquetas.txt")), false},
        {QStringLiteral("/dev/../") + casa.filePath(QStringLiteral("etiquetas.txt")).mid(1), false},
        {impressoras + QStringLiteral("/../etiquetas.txt"), false},
        {QStringLiteral("etiquetas.txt"), false},
        {QStringLiteral("/tmp/outra.txt"), false},
        {raiz.file(QStringLiteral("Impressoras/atalho.txt")), false},
        {raiz.file(QStringLiteral("config.ini")), false},
        {QStringLiteral("/dev/null"), true},
        {QStringLiteral("/dev/usb/lp0"), true},
        {QStringLiteral("LPT1"), true},
        {impressoras + QStringLiteral("/gondola.txt"), true},
        {QStringLiteral("/tmp/etiqueta.txt"), true},
        {QStringLiteral("TCP:127.0.0.1:9100"), true},
        {QStringLiteral("RAW:etiquetas"), true},
    };
    for (const Caso& c : casos) {
        // An empty refusal text means the port is accepted; any text means it is refused.
        EXPECT_EQ(devicePortRefusal(c.porta).isEmpty(), c.aceita) << c.porta.toStdString();
        if (c.aceita)
            continue;
        // At printing the same port is refused, and no file appears.
        TFisETQ etq;
        etq.Modelo = TFisETQModelo::etqZPLII;
        etq.Porta = c.porta;
        // Ativar refuses the same ports with DeviceError, and the printer stays inactive.
        EXPECT_THROW(etq.Ativar(), DeviceError) << c.porta.toStdString();
        EXPECT_FALSE(etq.Ativo());
    }
    // No refused attempt created the outside file or the link's target.
    EXPECT_FALSE(QFile::exists(casa.filePath(QStringLiteral("etiquetas.txt"))));
    EXPECT_FALSE(QFile::exists(casa.filePath(QStringLiteral("notas.txt"))));

    // The printer folder takes the stream.
    TFisETQ etq;
    etq.Modelo = TFisETQModelo::etqZPLII;
    etq.Porta = impressoras + QStringLiteral("/gondola.txt");
    etq.Ativar();
    etq.ImprimirTexto(TFisETQOrientacao::orNormal, QStringLiteral("2"), 1, 1, 10, 10, QStringLiteral("CAFE"));
    etq.Imprimir(1);
    // Imprimir creates and writes a file in Impressoras.
    EXPECT_TRUE(QFile(etq.Porta).size() > 0);
}

} // namespace
