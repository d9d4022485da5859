// Both receipt previews on an X server (xvfb-run, the xcb platform) with a 48-column receipt,
// reached by keyboard only; pictures taken from the X screen are kept in the build tree.

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include "core/TEstadoMensagensLog.h"
#include "pos/recibos/TFrmPDVPrint.h"
#include "pos/recibos/TFrmVisualizarImpressao.h"
#include "tests/support/RecordingPresenter.h"
#include "tests/support/TempDataRoot.h"

namespace {

// Pictures go under the build tree, so each run overwrites the previous run's pictures.
const QString kPasta = QStringLiteral(ZAVO_BINARY_DIR "/test-output/previews");

QString recibo48()
{
    // Rule lines as wide as the receipt, 48 characters.
    const QString traco(48, u'-');
    const QString igual(48, u'=');
    const QStringList linhas{traco,
                       QStringLiteral("MERCEARIA SAO JORGE LTDA"),
                       QStringLiteral("CNPJ: 12.345.678/0001-95 - IE: 123456789"),
                       QStringLiteral("Rua das Flores, 120 - Centro - Cuiabá - MT"),
                       traco,
                       QStringLiteral("           COMPROVANTE DE SANGRIA"),
                       igual,
                       QStringLiteral("Nº Operacao:                              000042"),
                       QStringLiteral("Data/Hora:                   03/03/2025 14:05:09"),
                       QStringLiteral("Operador(a):                         001 - ANA"),
                       QStringLiteral("Origem:                               CAIXA 001"),
                       QStringLiteral("Destino:                      COFRE PRINCIPAL"),
                       QStringLiteral("Motivo:           Reforço de numerário do cofre"),
                       traco,
                       QStringLiteral("VALOR DA SANGRIA:                  R$ 1.250,00"),
                       igual,
                       QString(),
                       QStringLiteral("   ____________________________________________"),
                       QStringLiteral("                 Assinatura"),
                       QString()};
    // Each line is padded with spaces to 48 columns (longer lines are not cut). The two empty
    // entries become blank 48-column lines, and the join leaves no trailing newline.
    QStringList largas;
    for (const QString& l : linhas)
        largas << l.leftJustified(48);
    return largas.join(u'\n');
}

void fotografar(QWidget& janela, const QString& nome)
{
    // Waits until the server has exposed the window, or the capture would be blank.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    QTest::qWait(200);  // no window manager: let the server paint it
    // The widget's top-left corner in screen coordinates together with its size give the area to
    // grab from the root window, id 0.
    const QRect area(janela.mapToGlobal(QPoint(0, 0)), janela.size());
    const QPixmap imagem = janela.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    QDir().mkpath(kPasta);
    const QString caminho = kPasta + u'/' + nome;
    // An old picture is removed first, so a failed save cannot leave the previous run's picture
    // looking current.
    QFile::remove(caminho);
    EXPECT_TRUE(imagem.save(caminho, "PNG"));
    EXPECT_EQ(imagem.size(), janela.size());
}

TEST(PreviewsReciboXvfb, BothPreviewsOnScreenWithA48ColumnReceipt)
{
    // Only meaningful on the X platform; under another platform the test stops here.
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    TempDataRoot raiz;
    TEstadoMensagensLog estado;
    RecordingPresenter tela;

    TFrmPDVPrint imprimir;
    imprimir.Adicionar(recibo48());
    imprimir.show();
    fotografar(imprimir, QStringLiteral("pdvprint.png"));
    // Esc goes to whatever widget holds focus, as a keyboard-only user would press it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(imprimir.isVisible());

    TFrmVisualizarImpressao visualizar;
    visualizar.Logica().FTitulo = QStringLiteral("Comprovante de Sangria");
    visualizar.AdicionarTexto(recibo48());
    visualizar.show();
    fotografar(visualizar, QStringLiteral("visualizarimpressao.png"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(visualizar.isVisible());
    // Neither window showed a message while opening or closing.
    EXPECT_TRUE(tela.messages().isEmpty());
}

} // namespace
