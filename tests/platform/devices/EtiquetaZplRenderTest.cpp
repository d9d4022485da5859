// The ZPL II stream (and EscLabel's, the same) checked by two implementations that are not ours:
// zpl-renderer-js draws each label to a PNG, and zbarimg reads each strip's EAN-13 from the
// picture. The barcode's left edge must lie where the layout puts it, within one module. The
// pictures stay under <build>/test-output/labels.

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include "platform/devices/labels/TFisETQ.h"
#include "tests/support/ExternalTool.h"

namespace {

const QString pasta = QStringLiteral(ZAVO_BINARY_DIR "/test-output/labels");
const QString renderizador = QStringLiteral(ZAVO_SOURCE_DIR "/tests/tools/zpl-render/render.cjs");

// Three 30 × 20 mm strips, margin 2, a text and an EAN-13 (narrow bar 2 dots) per strip.
QByteArray fluxo(TFisETQModelo modelo, const QStringList& valores)
{
    TFisETQ etq;
    etq.Modelo = modelo;
    etq.Porta = QStringLiteral("/dev/null");
    etq.PaginaDeCodigo = TFisETQPaginaCodigo::pce1252;
    etq.MargemEsquerda = 2;
    etq.LarguraEtiqueta = 90;
    etq.AlturaEtiqueta = 20;
    etq.Ativar();
    QByteArray tudo;
    for (const QString& v : valores) {
        for (int k = 0; k < 3; ++k) {
            etq.ImprimirTexto(TFisETQOrientacao::orNormal, QStringLiteral("0"), 1, 1, 1, k * 30 + 3, QStringLiteral("ARROZ 5KG"));
            etq.ImprimirBarras(TFisETQOrientacao::orNormal, 4, 2, 5, k * 30 + 3, v, 9);
        }
        tudo += etq.Comandos(1);
        etq.Desativar();
        etq.Ativar();
    }
    return tudo;
}

// The first dark column at or after `desde` on row y.
int primeiraBarra(const QImage& img, int y, int desde)
{
    for (int x = std::max(0, desde); x < img.width(); ++x)
        if (qGray(img.pixel(x, y)) < 128)
            return x;
    return -1;
}

void conferir(TFisETQModelo modelo, const QString& nome, const QStringList& valores)
{
    QDir().mkpath(pasta);
    const QString arquivo = pasta + QStringLiteral("/%1.zpl").arg(nome);
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(fluxo(modelo, valores));
    f.close();
    const QString prefixo = pasta + QLatin1Char('/') + nome;
    const ToolResult r = runTool(QStringLiteral("node"), {renderizador, arquivo, QStringLiteral("90"),
                                                          QStringLiteral("20"), QStringLiteral("8"), prefixo});
    ASSERT_TRUE(r.ok()) << r.errors.toStdString();
    ASSERT_EQ(r.output.trimmed().toInt(), valores.size());
    for (int i = 0; i < valores.size(); ++i) {
        SCOPED_TRACE(valores[i].toStdString());
        const QImage img(prefixo + QStringLiteral("-%1.png").arg(i + 1));
        ASSERT_FALSE(img.isNull());
        for (int k = 0; k < 3; ++k) {
            // Strip k's barcode starts at (k × 30 + 3 + 2) mm = 8 dots per mm; module 2 dots.
            const int esperado = millimetresToDots(k * 30 + 5, 203);
            const int y = millimetresToDots(8, 203);
            const int borda = primeiraBarra(img, y, esperado - 16);
            EXPECT_GE(borda, esperado - 2) << "strip " << k;
            EXPECT_LE(borda, esperado + 2) << "strip " << k;
            const QString recorte = prefixo + QStringLiteral("-%1-faixa%2.png").arg(i + 1).arg(k + 1);
            ASSERT_TRUE(img.copy(k * 240, 0, 240, img.height()).save(recorte));
            const ToolResult z = runTool(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), recorte});
            EXPECT_EQ(z.output.trimmed(), valores[i].toLatin1()) << "strip " << k << z.errors.toStdString();
        }
    }
}

TEST(EtiquetaZplRender, ZplLabelsRenderAndScanWithEachBarcodeWhereTheLayoutPutsIt)
{
    conferir(TFisETQModelo::etqZPLII, QStringLiteral("zpl"), {QStringLiteral("9788543105932")});
}

TEST(EtiquetaZplRender, EscLabelTwoLabelRunRendersAndScans)
{
    conferir(TFisETQModelo::etqEscLabel, QStringLiteral("esclabel"),
             {QStringLiteral("9788543105932"), QStringLiteral("9788543105949")});
}

} // namespace
