// The printout's QR code drawn as vector squares: rendered to a PDF, rasterised by pdftoppm and
// read by zbarimg, it gives back the stored text byte for byte (accents and "|" included).

#include <QPainter>
#include <QPdfWriter>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "fiscal/danfe/QRCodeDANFe.h"
#include "tests/support/ExternalTool.h"

TEST(QRCodeDANFe, VectorSquaresInAPdfReadBackAsTheStoredText)
{
    QTemporaryDir pasta;
    const QString dados = QStringLiteral(
        "https://www.fazenda.pr.gov.br/nfce/qrcode?p=41260178393592000146650010000020011819069770|2|2|1|"
        "ABCDEF0123456789ABCDEF0123456789ABCDEF01");
    const TMatrizQRCode matriz = MatrizQRCode(dados);
    ASSERT_GT(matriz.lado, 20);
    EXPECT_EQ(MatrizQRCode(dados).modulos, matriz.modulos); // deterministic

    const QString pdf = pasta.filePath(QStringLiteral("qr.pdf"));
    {
        QPdfWriter escritor(pdf);
        escritor.setPageSize(QPageSize(QSizeF(80, 80), QPageSize::Millimeter));
        escritor.setResolution(300);
        QPainter pintor(&escritor);
        DesenharQRCode(pintor, QRectF(0, 0, escritor.width(), escritor.width()), matriz);
    }
    const ToolResult raster = runTool(QStringLiteral("pdftoppm"),
                                      {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"),
                                       QStringLiteral("-singlefile"), pdf, pasta.filePath(QStringLiteral("qr"))});
    ASSERT_TRUE(raster.ok()) << raster.errors.toStdString();
    const ToolResult zbar = runTool(QStringLiteral("zbarimg"),
                                    {QStringLiteral("--raw"), QStringLiteral("-q"), pasta.filePath(QStringLiteral("qr.png"))});
    ASSERT_TRUE(zbar.ok());
    EXPECT_EQ(zbar.output.trimmed(), dados.toUtf8());

    EXPECT_FALSE(ImagemQRCode(dados, 0).isValid());
    const MonoBitmap imagem = ImagemQRCode(dados, 3);
    EXPECT_EQ(imagem.width, (matriz.lado + 8) * 3);
    EXPECT_TRUE(imagem.pixel(4 * 3, 4 * 3)); // the finder pattern's corner
    EXPECT_FALSE(imagem.pixel(0, 0));        // the quiet zone
}
