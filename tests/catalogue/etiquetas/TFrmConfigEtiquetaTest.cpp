// The "Configurar Etiqueta" window offscreen: its pages, named widgets and combo lists, and a
// picture of the edit page with a three-column preview whose barcode zbarimg reads.

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include "catalogue/etiquetas/TFrmConfigEtiqueta.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/TestSessoes.h"

namespace {

// The window builds its own logic object on the fixture's connection, so the fixture only opens
// the session.
class JanelaConfigEtiqueta : public TestSessoes
{
protected:
    void SetUp() override { usuario.IniciarSessao(1, QStringLiteral("ADMIN"), QStringLiteral("admin")); }
};

// Collects every item text in order so a whole list can be compared at once.
QStringList Itens(QComboBox* c)
{
    QStringList l;
    for (int i = 0; i < c->count(); ++i)
        l.append(c->itemText(i));
    return l;
}

TEST_F(JanelaConfigEtiqueta, PagesCombosAndAPreviewWhoseBarcodeScans)
{
    TFrmConfigEtiqueta janela(dm.DBConexao);
    // The widgets, combo lists and title are checked only after FormCreate has set them up.
    janela.FormCreate();
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("Configurar Etiqueta"));
    EXPECT_EQ(janela.PageControl1->currentIndex(), 0);
    for (const char* nome : {"DBGrid2", "DBGrid3", "bbAlterar", "bbNovo", "btnSair", "Button4", "btnImprimir",
                             "BtnGravaEtq", "btnCancelar", "Panel6", "Panel7", "Panel8", "cbModelo", "cbPorta",
                             "cbBackFeed", "cbDPI", "cbOrigem", "cbPagCodigo"})
        EXPECT_NE(janela.findChild<QWidget*>(QString::fromLatin1(nome)), nullptr) << nome;
    EXPECT_EQ(Itens(janela.cbModelo), NomesETQ<TFisETQModelo>());
    EXPECT_EQ(Itens(janela.cbDPI), NomesETQ<TFisETQDPI>());
    EXPECT_EQ(Itens(janela.cbOrigem), NomesETQ<TFisETQOrigem>());
    EXPECT_TRUE(janela.cbPorta->isEditable());
    const QStringList portas = Itens(janela.cbPorta);
    // Only the last four entries are fixed here; any entries before them go unchecked.
    ASSERT_GE(portas.size(), 4);
    EXPECT_EQ(portas.mid(portas.size() - 4),
              QStringList({"/dev/lp0", "/dev/usb/lp0", "/tmp/etiqueta.txt", "TCP:192.168.0.100:9100"}));

    janela.bbNovoClick();
    EXPECT_EQ(janela.PageControl1->currentIndex(), 1);
    EXPECT_EQ(janela.cbModelo->currentText(), QStringLiteral("etqZPLII"));
    EXPECT_EQ(janela.cbOrigem->currentText(), QStringLiteral("TOPLEFT"));
    TFrmConfigEtiquetaLogica& l = janela.Logica();
    l.QryEtiqueta->setValue(QStringLiteral("LARGURA"), 90);
    l.QryEtiqueta->setValue(QStringLiteral("ALTURA"), 100);
    l.QryEtiqueta->setValue(QStringLiteral("ESQUERDA"), 6);
    l.QryEtiqueta->setValue(QStringLiteral("BARRA_LARGURA"), 6);
    // The column count is set through its combo, as a user would set it.
    janela.cbColunas->setCurrentText(QStringLiteral("3"));
    const struct
    {
        const char* nome;
        int linha;
        int coluna;
    } campos[] = {{"DESCRIÇÃO", 1, 2}, {"PREÇO", 4, 2}, {"CÓDIGO DE BARRA", 8, 4}};
    for (const auto& c : campos) {
        ASSERT_TRUE(l.InserirCampo());
        l.QryEtq_Campos->setValue(QStringLiteral("DESCRICAO"), QString::fromUtf8(c.nome));
        l.QryEtq_Campos->setValue(QStringLiteral("LINHA"), c.linha);
        l.QryEtq_Campos->setValue(QStringLiteral("COLUNA"), c.coluna);
        l.QryEtq_Campos->setValue(QStringLiteral("FONTES"), QStringLiteral("3"));
        l.GravarCampo();
    }
    // isVisible is only true for a shown window, so the window is shown before the preview is
    // drawn.
    janela.show();
    janela.Button4Click();
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(janela.Paineis[k]->isVisible()) << k;
        // A width of 90 mm at 3 pixels per millimetre gives 270.
        EXPECT_EQ(janela.Paineis[k]->width(), 270);
    }
    // The second panel starts ESQUERDA 6 after the first panel's end, and the first panel itself
    // starts at 6.
    EXPECT_EQ(janela.Paineis[1]->x(), 6 + 6 + 270);
    auto* texto = janela.Paineis[0]->findChild<QLabel*>(QStringLiteral("lbl1_2"));
    ASSERT_NE(texto, nullptr);
    EXPECT_EQ(texto->text(), QStringLiteral("PREÇO"));
    // LINHA 4 and COLUNA 2, each × 5, give (10, 20).
    EXPECT_EQ(texto->pos(), QPoint(10, 20));

    const QString pasta = QStringLiteral(ZAVO_BINARY_DIR "/test-output");
    QDir().mkpath(pasta);
    const QString arquivo = pasta + QStringLiteral("/configurar-etiqueta.png");
    // Renders the window into the image without a display. The file is kept under the build's
    // test-output folder.
    ASSERT_TRUE(janela.grab().save(arquivo));
    const ToolResult z = runTool(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), arquivo});
    // The 13-digit EAN read back from the screen image shows the barcode is drawn whole.
    EXPECT_TRUE(z.output.contains("9788543105932")) << z.output.toStdString() << z.errors.toStdString();
    janela.btnCancelarClick();
    EXPECT_EQ(janela.PageControl1->currentIndex(), 0);
}

} // namespace
