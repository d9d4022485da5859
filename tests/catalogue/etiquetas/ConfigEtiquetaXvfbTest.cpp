// "Configurar Etiqueta" on an X server, walked by keyboard only as a new user would: the Tab
// order of both pages, a new three-column layout typed in, the printer model and the field names
// chosen with the arrows, the test print on the simulated label printer, a picture, the save.

#include <QApplication>
#include <QComboBox>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "catalogue/etiquetas/TFrmConfigEtiqueta.h"
#include "platform/devices/labels/LabelSettings.h"
#include "tests/support/FotografiaTela.h"
#include "tests/support/LabelDecoder.h"
#include "tests/support/RoteiroModal.h"
#include "tests/support/SimulatedPrinter.h"
#include "tests/support/TestSessoes.h"

namespace {

class EtiquetaXvfb : public TestSessoes
{
protected:
    void SetUp() override { usuario.IniciarSessao(1, QStringLiteral("ADMIN"), QStringLiteral("admin")); }
};

// The name of the box with the focus (an editable combo's line edit answers for the combo).
QString Foco()
{
    QWidget* w = QApplication::focusWidget();
    if (w && w->objectName().isEmpty() && qobject_cast<QComboBox*>(w->parentWidget()))
        w = w->parentWidget();
    return w ? w->objectName() : QString();
}

// Tab pressed n times; the boxes the focus went through.
QStringList Tab(int n)
{
    QStringList caminho;
    for (int i = 0; i < n; ++i) {
        Pressionar(Qt::Key_Tab);
        caminho.append(Foco());
    }
    return caminho;
}

// Tab to the next box, typing text in it (Tab selects a line edit's text, so it is replaced).
void Proximo(const QString& texto = QString())
{
    Pressionar(Qt::Key_Tab);
    if (!texto.isEmpty())
        Digitar(texto);
}

TEST_F(EtiquetaXvfb, KeyboardWalkTypesPrintsAndSavesALayout)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    SimulatedPrinter impressora;
    TFrmConfigEtiqueta janela(dm.DBConexao);
    janela.FormCreate();
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    QApplication::setActiveWindow(&janela);

    // The list page: the grid, then its buttons; Tab leaves the grid.
    EXPECT_EQ(Foco(), QStringLiteral("DBGrid2"));
    EXPECT_EQ(Tab(4), QStringList({"bbAlterar", "bbNovo", "btnSair", "DBGrid2"}));
    Tab(2);
    Pressionar(Qt::Key_Space); // Novo
    ASSERT_EQ(janela.PageControl1->currentIndex(), 1);

    // The edit page starts at its first box; Tab goes down each column, through the fields and
    // the buttons, and comes back.
    EXPECT_EQ(Foco(), QStringLiteral("edtDESCRICAO"));
    const QStringList ordem{"edtESQUERDA",     "edtTOPO",          "edtBARRA_ALTURA",  "cbColunas",
                            "edtBARRA_LARGURA", "edtBARRA_FINA",    "edtLARGURA",       "edtALTURA",
                            "edtESPACAMENTO",   "cbModelo",         "cbPorta",          "cbBackFeed",       "cbDPI",
                            "cbOrigem",         "cbPagCodigo",      "DBGrid3",          "cbCampo",
                            "edtCampoCOLUNA",   "edtCampoLINHA",    "edtCampoFONTES",   "edtCampoCARACTERES",
                            "btnInserirCampo",  "btnGravarCampo",   "Button4",          "btnImprimir",
                            "BtnGravaEtq",      "btnCancelar",      "edtDESCRICAO"};
    EXPECT_EQ(Tab(static_cast<int>(ordem.size())), ordem);

    // The layout: 30 mm wide, three columns, "etqPplb" one step up from "etqZPLII", the printer's
    // port typed in.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    Digitar(QStringLiteral("GONDOLA 3 COLUNAS"));
    Tab(3);
    Proximo();
    Pressionar(Qt::Key_Down);
    Pressionar(Qt::Key_Down); // Colunas 3
    Tab(2);
    Proximo(QStringLiteral("30"));
    Proximo();
    Proximo(QStringLiteral("2,5")); // Espaçamento
    Proximo();
    Pressionar(Qt::Key_Up); // Modelo
    Proximo(impressora.portText());
    EXPECT_EQ(janela.cbColunas->currentText(), QStringLiteral("3"));
    EXPECT_EQ(janela.cbModelo->currentText(), QStringLiteral("etqPplb"));

    // Two fields: "Inserir campo" puts the focus on the name, chosen with the arrows.
    Tab(11);
    ASSERT_EQ(Foco(), QStringLiteral("btnInserirCampo"));
    const struct
    {
        const char* coluna;
        const char* linha;
    } campos[] = {{"3", "2"}, {"4", "8"}};
    for (const auto& c : campos) {
        Pressionar(Qt::Key_Space);
        ASSERT_EQ(Foco(), QStringLiteral("cbCampo"));
        Pressionar(Qt::Key_Down); // CÓDIGO → DESCRIÇÃO, then → CÓDIGO DE BARRA
        Proximo(QString::fromLatin1(c.coluna));
        Proximo(QString::fromLatin1(c.linha));
        Proximo(QStringLiteral("2"));
        Proximo();
        Proximo();
    }
    Proximo();
    Pressionar(Qt::Key_Space); // Gravar campo
    EXPECT_EQ(janela.Logica().QryEtq_Campos->rowCount(), 2);

    Proximo();
    Pressionar(Qt::Key_Space); // Visualizar
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(janela.Paineis[k]->isVisible()) << k;
    FotografarJanela(&janela, QStringLiteral(ZAVO_BINARY_DIR "/test-output"),
                     QStringLiteral("configurar-etiqueta-teclado.png"));

    // The test print: two copies asked for, the PPLB stream read back.
    RoteiroModal roteiro;
    roteiro.esperar(QStringLiteral("InputQuery"), [](QWidget*) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        Digitar(QStringLiteral("2"));
        Pressionar(Qt::Key_Return);
    });
    Proximo();
    Pressionar(Qt::Key_Space); // Imprimir
    EXPECT_TRUE(roteiro.concluido());
    // No window manager here to give the window back its activation after the question.
    QApplication::setActiveWindow(&janela);
    EXPECT_EQ(Foco(), QStringLiteral("btnImprimir"));
    ASSERT_FALSE(tela.messages().isEmpty());
    EXPECT_EQ(tela.messages().back().text, QStringLiteral("Etiqueta impressa com sucesso!"));
    const QList<DecodedLabel> e = LabelDecoder(LabelDecoder::Language::Pplb, 203).decode(impressora.waitForJob());
    ASSERT_EQ(e.size(), 1);
    EXPECT_EQ(e[0].copies, 2);
    // The label's height and the gap typed in reach the printer.
    EXPECT_EQ(e[0].heightDots, millimetresToDots(30, 203));
    EXPECT_EQ(e[0].gapDots, millimetresToDots(2.5, 203));
    ASSERT_EQ(e[0].elements.size(), 6);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(e[0].elements[2 * k].x, millimetresToDots(k * 30 + 3, 203)) << k;
        EXPECT_EQ(e[0].elements[2 * k].y, millimetresToDots(2, 203)) << k;
        EXPECT_EQ(e[0].elements[2 * k + 1].kind, DecodedElement::Kind::Ean13) << k;
        EXPECT_EQ(e[0].elements[2 * k + 1].x, millimetresToDots(k * 30 + 4, 203)) << k;
    }

    // Gravar: back on the list, the layout and its fields written.
    Proximo();
    Pressionar(Qt::Key_Space);
    EXPECT_EQ(janela.PageControl1->currentIndex(), 0);
    EXPECT_EQ(Foco(), QStringLiteral("DBGrid2"));
    EXPECT_EQ(valor(QStringLiteral("SELECT DESCRICAO || '|' || CAST(LARGURA AS INTEGER) || '|' || COLUNAS || '|' || MODELO || '|' || "
                                   "PORTA FROM ETIQUETAS")),
              QStringLiteral("GONDOLA 3 COLUNAS|30|3|etqPplb|") + impressora.portText());
    EXPECT_EQ(valor(QStringLiteral("SELECT LIST(DESCRICAO || ':' || CAST(COLUNA AS INTEGER) || ':' || CAST(LINHA AS INTEGER), ';') FROM "
                                   "(SELECT * FROM ETIQUETA_CAMPOS ORDER BY CODIGO)")),
              QStringLiteral("DESCRIÇÃO:3:2;CÓDIGO DE BARRA:4:8"));
}

} // namespace
