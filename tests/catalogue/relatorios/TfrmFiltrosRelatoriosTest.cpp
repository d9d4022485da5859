// The stock reports' filter window, offscreen and driven by objectName, and its logic.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "catalogue/FormulariosCatalogo.h"
#include "catalogue/relatorios/TfrmFiltrosRelatorios.h"
#include "tests/catalogue/relatorios/RelatoriosEstoqueTeste.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RoteiroModal.h"

namespace {

// Three products are set up: Arroz (group 20, supplier 7, stock 5), Feijão (group 4, no supplier,
// stock 2) and Sal (group 20, supplier 3, never moved). The window is built by its factory, shown
// and made active so that keyboard clicks reach it.
class TfrmFiltrosRelatoriosTest : public RelatoriosEstoqueTeste
{
protected:
    void SetUp() override
    {
        RelatoriosEstoqueTeste::SetUp();
        const int a = produto(QStringLiteral("Arroz"), {{"GRUPO", 20}, {"FORNECEDOR", 7}});
        const int b = produto(QStringLiteral("Feijão"), {{"GRUPO", 4}});
        produto(QStringLiteral("Sal"), {{"GRUPO", 20}, {"FORNECEDOR", 3}});
        ajustar(a, "5");
        ajustar(b, "2");
        // The factory returns a base pointer; the cast must yield the filter window, or the test
        // stops here.
        janela = dynamic_cast<TfrmFiltrosRelatorios*>(CriarfrmFiltrosRelatorios(nullptr));
        ASSERT_NE(janela, nullptr);
        janela->show();
        QApplication::setActiveWindow(janela);
    }
    // The QPointer becomes null if the window has already freed itself on close, in which case
    // this delete does nothing.
    void TearDown() override { delete janela.data(); }

    template <class W>
    W* achar(const char* nome) const
    {
        // Widgets are found by objectName. A missing one is reported as a failure, but null is
        // still returned.
        W* w = janela->findChild<W*>(QString::fromLatin1(nome));
        EXPECT_NE(w, nullptr) << nome;
        return w;
    }
    static QStringList itens(const QComboBox* c)
    {
        QStringList lista;
        for (int i = 0; i < c->count(); ++i)
            lista.append(c->itemText(i));
        return lista;
    }

    // The window frees itself when it closes.
    QPointer<TfrmFiltrosRelatorios> janela;
};

// The dates come from the fixture clock: each end date is today and each start date is 30 days
// back.
TEST_F(TfrmFiltrosRelatoriosTest, OpensWithTheClocksDatesAndTheProductLists)
{
    EXPECT_EQ(janela->windowTitle(), QStringLiteral("Relatórios de Estoque"));
    EXPECT_EQ(janela->CodigoFuncionalidade(), QStringLiteral("frmFiltrosRelatorios"));
    const QDate hoje = relogio.now().date();
    EXPECT_EQ(achar<QDateEdit>("edtDataReferencia")->date(), hoje);
    for (const char* fim : {"edtDataFim2", "edtDataFim5", "edtDataFim7"})
        EXPECT_EQ(achar<QDateEdit>(fim)->date(), hoje) << fim;
    for (const char* inicio : {"edtDataIni2", "edtDataIni5", "edtDataIni7"})
        EXPECT_EQ(achar<QDateEdit>(inicio)->date(), hoje.addDays(-30)) << inicio;

    const QStringList grupos{QStringLiteral("TODOS"), QStringLiteral("4"), QStringLiteral("20")};
    for (const char* nome : {"cbxGrupo1", "cbxGrupo3", "cbxGrupo4", "cbxGrupo5", "cbxGrupo6"}) {
        EXPECT_EQ(itens(achar<QComboBox>(nome)), grupos) << nome;
        EXPECT_EQ(achar<QComboBox>(nome)->currentIndex(), 0);
    }
    EXPECT_EQ(itens(achar<QComboBox>("cbxFornecedor")),
              (QStringList{QStringLiteral("TODOS"), QStringLiteral("3"), QStringLiteral("7")}));
    for (const char* nome : {"cbxSubGrupo1", "cbxSubGrupo3", "cbxSubGrupo4", "cbxSubGrupo6"})
        EXPECT_EQ(itens(achar<QComboBox>(nome)), QStringList{QStringLiteral("TODOS")}) << nome;
    EXPECT_EQ(itens(achar<QComboBox>("cbxAtivo")),
              (QStringList{QStringLiteral("NAO"), QStringLiteral("SIM"), QStringLiteral("TODOS")}));
    EXPECT_EQ(achar<QComboBox>("cbxAtivo")->currentText(), QStringLiteral("SIM"));
    EXPECT_EQ(achar<QComboBox>("cbxOrdenacao1")->currentText(), QStringLiteral("DESCRICAO"));
    EXPECT_EQ(achar<QComboBox>("cbxOrdenacao3")->currentText(), QStringLiteral("ESTOQUE"));
    EXPECT_EQ(itens(achar<QComboBox>("cbxTipo2")).first(), QStringLiteral("TODOS"));
    EXPECT_EQ(itens(achar<QComboBox>("cbxSubTipo2")).size(), 9);
    EXPECT_EQ(achar<QComboBox>("cbxTipoAnalise")->currentText(), QStringLiteral("VALOR"));
    EXPECT_TRUE(achar<QCheckBox>("chkIncluirZerados")->isChecked());
    EXPECT_TRUE(achar<QCheckBox>("chkSomenteComEstoque")->isChecked());
    EXPECT_FALSE(achar<QCheckBox>("chkIncluirInativos")->isChecked());
    EXPECT_EQ(achar<QLineEdit>("edtDias6")->text(), QStringLiteral("0"));
    EXPECT_EQ(achar<QTabWidget>("pgcRelatorios")->count(), 7);
    EXPECT_EQ(achar<QTabWidget>("pgcRelatorios")->tabText(6), QStringLiteral("7. Histórico de Produto"));
}

TEST_F(TfrmFiltrosRelatoriosTest, GeneratesThePageReportWithTheChosenGroupByKeyboard)
{
    auto* grupo = achar<QComboBox>("cbxGrupo1");
    auto* ativo = achar<QComboBox>("cbxAtivo");
    grupo->setFocus();
    QTest::keyClick(grupo, Qt::Key_Down);
    QTest::keyClick(grupo, Qt::Key_Down);
    EXPECT_EQ(grupo->currentText(), QStringLiteral("20"));
    ativo->setFocus();
    QTest::keyClick(ativo, Qt::Key_Down);
    auto* gerar = achar<QPushButton>("btnGerar1");
    gerar->setFocus();
    QTest::keyClick(gerar, Qt::Key_Space);
    ASSERT_EQ(visualizador.shown().size(), 1) << mensagens().join(u'|').toStdString();
    // Group 20 holds Arroz and Sal, listed by description.
    EXPECT_EQ(coluna(QStringLiteral("Descrição")), (QStringList{QStringLiteral("Arroz"), QStringLiteral("Sal")}));
    EXPECT_EQ(achar<QProgressBar>("pbProgresso")->value(), 100);
}

// Three guards run before any report: a start date after the end date, an empty product code
// (focus moves to the code field) and a missing connection.
TEST_F(TfrmFiltrosRelatoriosTest, ChecksBeforeRunning)
{
    achar<QTabWidget>("pgcRelatorios")->setCurrentIndex(1);
    achar<QDateEdit>("edtDataIni2")->setDate(relogio.now().date().addDays(1));
    QTest::mouseClick(achar<QPushButton>("btnGerar2"), Qt::LeftButton);
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Data inicial não pode ser maior que data final!")});
    EXPECT_TRUE(visualizador.shown().isEmpty());

    tela.clear();
    achar<QTabWidget>("pgcRelatorios")->setCurrentIndex(6);
    QTest::mouseClick(achar<QPushButton>("btnGerar7"), Qt::LeftButton);
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Informe o código do produto!")});
    EXPECT_TRUE(achar<QLineEdit>("edtProduto7")->hasFocus());

    tela.clear();
    // Clearing the connection is checked last, because any later click would stop at this guard.
    janela->DefinirConexao(nullptr);
    QTest::mouseClick(achar<QPushButton>("btnGerar7"), Qt::LeftButton);
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Conexão com o banco não foi configurada!")});
}

TEST_F(TfrmFiltrosRelatoriosTest, BuscarNamesTheProduct)
{
    achar<QTabWidget>("pgcRelatorios")->setCurrentIndex(6);
    auto* codigo = achar<QLineEdit>("edtProduto7");
    auto* buscar = achar<QPushButton>("btnBuscar");
    const int arroz = valorInteiro(QStringLiteral("SELECT CODIGO FROM CAD_PRODUTOS WHERE DESCRICAO = 'Arroz'"));
    struct Caso
    {
        QString digitado;
        QString mensagem;
    };
    // An existing code names the product, an unknown code is not found, and an empty code or 0 is
    // invalid.
    const QList<Caso> casos{{QString::number(arroz), QStringLiteral("Produto: Arroz")},
                            {QStringLiteral("999"), QStringLiteral("Produto não encontrado!")},
                            {QString(), QStringLiteral("Informe um código válido!")},
                            {QStringLiteral("0"), QStringLiteral("Informe um código válido!")}};
    for (const Caso& c : casos) {
        tela.clear();
        codigo->clear();
        codigo->setFocus();
        // A trailing x is typed each time to show that the field rejects non-digits.
        QTest::keyClicks(codigo, c.digitado + QStringLiteral("x"));
        EXPECT_EQ(codigo->text(), c.digitado);  // digits only
        QTest::mouseClick(buscar, Qt::LeftButton);
        EXPECT_EQ(mensagens(), QStringList{c.mensagem});
    }
}

// The checks run inside the preview callback, that is, while the report is still being generated.
TEST_F(TfrmFiltrosRelatoriosTest, ButtonsAreDisabledAndClosingRefusedWhileAReportRuns)
{
    bool viu = false;
    visualizador.onPreview([&](const ReportDocument&) {
        viu = true;
        EXPECT_TRUE(janela->EmExecucao());
        for (const char* nome : {"btnGerar1", "btnPDF1", "btnExcel1", "btnGerar4", "btnBuscar", "btnFechar"})
            EXPECT_FALSE(achar<QPushButton>(nome)->isEnabled()) << nome;
        // While the report runs, close() returns false and Escape leaves the window visible.
        EXPECT_FALSE(janela->close());
        QTest::keyClick(janela, Qt::Key_Escape);
        EXPECT_TRUE(janela->isVisible());
    });
    QTest::mouseClick(achar<QPushButton>("btnGerar1"), Qt::LeftButton);
    EXPECT_TRUE(viu);
    EXPECT_FALSE(janela->EmExecucao());
    EXPECT_TRUE(achar<QPushButton>("btnGerar1")->isEnabled());
    EXPECT_TRUE(achar<QPushButton>("btnFechar")->isEnabled());
    // Once the report has finished, Fechar closes and hides the window.
    QTest::mouseClick(achar<QPushButton>("btnFechar"), Qt::LeftButton);
    EXPECT_FALSE(janela->isVisible());
}

TEST_F(TfrmFiltrosRelatoriosTest, ExportProposesTheNameAndWritesTheChosenFile)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("inventario.pdf"));
    achar<QTabWidget>("pgcRelatorios")->setCurrentIndex(3);
    {
        // The first export: the name proposed, a file typed.
        RoteiroModal roteiro;
        // RoteiroModal answers the save dialog named dlgSalvarRelatorio as soon as it opens; the
        // dialog is modal and would otherwise block the click.
        roteiro.esperar(QStringLiteral("dlgSalvarRelatorio"), [&](QWidget* dialogo) {
            auto* nome = dialogo->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(nome, nullptr);
            // The proposed file name is the report's base name plus the clock's date, with the
            // export's extension.
            EXPECT_EQ(nome->text(), QStringLiteral("Inventario_20250731.pdf"));
            nome->setFocus();
            nome->selectAll();
            // Typing replaces the selected proposal with the full path, and Return accepts it.
            Digitar(arquivo);
            Pressionar(Qt::Key_Return);
        });
        QTest::mouseClick(achar<QPushButton>("btnPDF4"), Qt::LeftButton);
        EXPECT_TRUE(roteiro.concluido());
        // Exporting generates the report first, so one preview is recorded.
        ASSERT_EQ(visualizador.shown().size(), 1);
        EXPECT_EQ(mensagens(), QStringList{QStringLiteral("PDF gerado com sucesso em: ") + arquivo});
        const ToolResult r = runTool(QStringLiteral("pdftotext"), {arquivo, QStringLiteral("-")});
        ASSERT_TRUE(r.ok());
        EXPECT_TRUE(QString::fromUtf8(r.output).contains(QStringLiteral("Relatório - Inventário de Estoque")));
    }

    // Nothing found: the empty message, then the export's own.
    tela.clear();
    // Group 4, only stocked products and every product made inactive, with cbxAtivo still on SIM,
    // leave nothing to list.
    achar<QComboBox>("cbxGrupo4")->setCurrentText(QStringLiteral("4"));
    achar<QCheckBox>("chkSomenteComEstoque")->setChecked(true);
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ATIVO = 'NAO'"));
    RoteiroModal vazio;
    vazio.esperar(QStringLiteral("dlgSalvarRelatorio"), [&](QWidget*) {
        Digitar(pasta.filePath(QStringLiteral("vazio.xlsx")));
        Pressionar(Qt::Key_Return);
    });
    QTest::mouseClick(achar<QPushButton>("btnExcel4"), Qt::LeftButton);
    // The report shows its empty message and the export then refuses, so no file is written even
    // though a path was given.
    EXPECT_EQ(mensagens(), (QStringList{QStringLiteral("Nenhum produto encontrado para inventário!"),
                                        QStringLiteral("Nenhum relatório foi gerado ainda!")}));
    EXPECT_FALSE(QFile::exists(pasta.filePath(QStringLiteral("vazio.xlsx"))));
}

// Pure logic, with no window or database: pages 1 to 7 map to the base names, and the flag selects
// .pdf or .xlsx.
TEST(TfrmFiltrosRelatoriosLogica, ProposedNamesAndListFilters)
{
    const QDate dia(2025, 7, 31);
    const QStringList pdfs{QStringLiteral("PosicaoEstoque_20250731.pdf"), QStringLiteral("MovimentacaoEstoque_20250731.pdf"),
                           QStringLiteral("EstoqueMinimo_20250731.pdf"), QStringLiteral("Inventario_20250731.pdf"),
                           QStringLiteral("CurvaABC_20250731.pdf"), QStringLiteral("ProdutosZerados_20250731.pdf"),
                           QStringLiteral("HistoricoProduto_20250731.pdf")};
    for (int p = 1; p <= 7; ++p)
        EXPECT_EQ(TfrmFiltrosRelatoriosLogica::NomeProposto(p, true, dia), pdfs.at(p - 1));
    EXPECT_EQ(TfrmFiltrosRelatoriosLogica::NomeProposto(2, false, dia), QStringLiteral("MovimentacaoEstoque_20250731.xlsx"));

    EXPECT_EQ(TfrmFiltrosRelatoriosLogica::FiltroDaLista({0, QStringLiteral("TODOS")}), QString());
    EXPECT_EQ(TfrmFiltrosRelatoriosLogica::FiltroDaLista({0, QStringLiteral("12")}), QString());
    EXPECT_EQ(TfrmFiltrosRelatoriosLogica::FiltroDaLista({2, QStringLiteral("TODOS")}), QString());
    EXPECT_EQ(TfrmFiltrosRelatoriosLogica::FiltroDaLista({1, QStringLiteral("12")}), QStringLiteral("12"));
    const QStringList tipos = TfrmFiltrosRelatoriosLogica::TiposMovimentacao();
    QStringList codigos;
    for (const QString& t : tipos)
        codigos.append(TfrmFiltrosRelatoriosLogica::CodigoTipo(t));
    // The first movement type has an empty code, meaning all types; the others map to E, S, A and
    // T.
    EXPECT_EQ(codigos, (QStringList{QString(), QStringLiteral("E"), QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("T")}));
    // Empty text converts to 0.
    EXPECT_EQ(TfrmFiltrosRelatoriosLogica::Inteiro(QString()), 0);
    EXPECT_EQ(TfrmFiltrosRelatoriosLogica::Inteiro(QStringLiteral("42")), 42);
}

} // namespace
