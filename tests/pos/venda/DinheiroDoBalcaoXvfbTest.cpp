// The sale screen on an X server (xvfb-run, the xcb platform), keyboard only, on a non-fiscal
// terminal: an item rung up and removed leaves the sale at zero and F5 is refused; then a weighed
// item (0,105 kg at 24,81) is rung up with its weight typed, its total and the sale's are 2,61,
// and it is paid in cash with change. Pictures under build/test-output/pdv.

#include <memory>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "pos/venda/TFrmPDV.h"
#include "pos/venda/TFrmPDVLogica.h"
#include "tests/pos/recibos/ReciboPDVTeste.h"
#include "tests/support/FotografiaTela.h"
#include "tests/support/GravadorRecibo.h"
#include "tests/support/RoteiroModal.h"
#include "tests/support/JanelaTeste.h"

namespace {

// Drives the sale screen on a real X display with key presses only, then checks both the widgets
// and the database rows those keys leave behind. The fixture creates products through the
// inherited database helpers, opens the screen and keeps a receipt recorder. Before pressing each
// key that opens a dialog, the test queues that dialog with a RoteiroModal, so its callback types
// into the dialog while it is shown. One sale runs through the whole test: emptied, it stays
// ABERTO when F5 is refused, and the cheese rung up afterwards lands in that same sale, which the
// final queries read by its number.
const QString kPasta = QStringLiteral(ZAVO_BINARY_DIR "/test-output/pdv");

class DinheiroDoBalcaoXvfb : public ReciboPDVTeste
{
protected:
    // Opens the screen ready for key presses: FormCreate runs before show, then it waits until the
    // X server has exposed the window, makes it the active window and processes pending events, so
    // activation is settled before the first key. The caller owns the screen through the returned
    // pointer, so delete-on-close is turned off; otherwise close() at the end of the test would
    // delete what the unique_ptr deletes again.
    std::unique_ptr<TFrmPDV> abrirTela()
    {
        auto pdv = std::make_unique<TFrmPDV>(dm);
        pdv->setAttribute(Qt::WA_DeleteOnClose, false);
        pdv->FormCreate();
        pdv->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(pdv.get()));
        pdv->activateWindow();
        QApplication::setActiveWindow(pdv.get());
        QCoreApplication::processEvents();
        return pdv;
    }
    // Adds a product that can be found by its barcode: the code goes both into the product's
    // CODIGO_BARRA and into a CAD_PRODUTOS_CODBARRAS row keyed by the new product id. A weighed
    // product gets BALANCA S and unit KG; the cheese is created this way and is the product whose
    // weight the screen asks for. Every product gets stock 50 and NCM 22030000, so that code must
    // already exist in CAD_NCM.
    void produto(const char* ref, const char* barras, const char* descricao, const char* preco, bool pesado)
    {
        const int p = inserirProduto({{"REFERENCIA", QString::fromLatin1(ref)}, {"CODIGO_BARRA", QString::fromLatin1(barras)},
                                      {"DESCRICAO", QString::fromLatin1(descricao)}, {"PRC_VENDA", moeda(preco)},
                                      {"ESTOQUESALDO", moeda("50")}, {"ATIVO", QStringLiteral("SIM")},
                                      {"ID_NCM", QStringLiteral("22030000")},
                                      {"BALANCA", pesado ? QStringLiteral("S") : QStringLiteral("N")},
                                      {"UNIDADE", pesado ? QStringLiteral("KG") : QStringLiteral("UN")}});
        executar(QStringLiteral("INSERT INTO CAD_PRODUTOS_CODBARRAS (ID_PRODUTO, COD_BARRAS) VALUES (:P, :B)"),
                 {{"P", p}, {"B", QString::fromLatin1(barras)}});
    }

    // Records the receipts printed during the test; the end checks that exactly one was made, for
    // the cash payment, and reads its lines.
    GravadorRecibo gravador;
};

TEST_F(DinheiroDoBalcaoXvfb, AnEmptiedSaleIsRefusedAndAWeighedSaleIsItsItems)
{
    // Fails at once unless the test runs on the X platform, as under xvfb-run; the focus checks
    // below are meant for a real display.
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    turno("100");
    // UPDATE OR INSERT with MATCHING keeps this step valid whether or not the NCM row already
    // exists.
    executar(QStringLiteral("UPDATE OR INSERT INTO CAD_NCM (CODIGO, DESCRICAO) VALUES ('22030000', 'CERVEJA') "
                            "MATCHING (CODIGO)"));
    produto("CERV", "7891000100103", "CERVEJA LATA", "4.5", false);
    produto("QJ", "2000000000015", "QUEIJO MINAS KG", "24.81", true);

    const auto pdv = abrirTela();
    auto* total = filho<QLabel>(pdv.get(), "lblTotal");
    RoteiroModal roteiro;

    // Ring the beer, remove it by its number (F4): nothing is left to charge.
    Pressionar(Qt::Key_F3);
    ASSERT_EQ(QApplication::focusWidget(), filho<QLineEdit>(pdv.get(), "EdtProdutoP"));
    Digitar(QStringLiteral("7891000100103"));
    Pressionar(Qt::Key_Return);
    // The sale gets its number when the first item is rung up; the final queries use that number
    // after the sale has been emptied and refilled.
    const int venda = pdv->Logica().VendaID();
    ASSERT_GT(venda, 0);
    EXPECT_EQ(total->text().toStdString(), "R$ 4,50");
    roteiro.esperar(QStringLiteral("FrmExcluirItem"), [](QWidget* janela) {
        EXPECT_EQ(QApplication::focusWidget(), filho<QLineEdit>(janela, "EditNumItem"));
        Digitar(QStringLiteral("1"));
        Pressionar(Qt::Key_Return);
    });
    Pressionar(Qt::Key_F4);
    EXPECT_TRUE(roteiro.concluido());
    // An empty sale shows the total as 0,00 without the R$ prefix, unlike a sale with items.
    EXPECT_EQ(total->text().toStdString(), "0,00");
    EXPECT_EQ(linhas(QStringLiteral("SELECT QTDE_PRODUTOS, VALOR_PRODUTOS, TOTAL_NF FROM VENDAS WHERE CODIGO = :V"),
                     {{"V", venda}}),
              QStringList{QStringLiteral("0|0|0")});
    FotografarJanela(pdv.get(), kPasta, QStringLiteral("venda-esvaziada.png"));

    // F5 on the emptied sale: refused, no payment screen (the script expects none).
    Pressionar(Qt::Key_F5);
    ASSERT_FALSE(tela.messages().isEmpty());
    EXPECT_EQ(tela.messages().last().text, QStringLiteral("Não há itens na venda."));
    EXPECT_EQ(tela.messages().last().messageTitle, QStringLiteral("Erro na Venda"));
    // The refusal leaves the sale ABERTO, so the cheese below is added to this same sale number.
    EXPECT_EQ(valor(QStringLiteral("SELECT STATUS FROM VENDAS WHERE CODIGO = :V"), {{"V", venda}}), QStringLiteral("ABERTO"));

    // The cheese by the kilo: its weight typed in "Peso do Produto"; item and sale 2,61.
    roteiro.esperar(QStringLiteral("FrmInformarPesoManual"), [](QWidget* janela) {
        EXPECT_EQ(QApplication::focusWidget(), filho<QLineEdit>(janela, "EditPeso"));
        Digitar(QStringLiteral("0,105"));
        Pressionar(Qt::Key_Return);
    });
    // The cheese is searched by its description, not its barcode; Return picks it and the weight
    // dialog queued above opens.
    Digitar(QStringLiteral("QUEIJO"));
    Pressionar(Qt::Key_Return);
    EXPECT_TRUE(roteiro.concluido());
    EXPECT_EQ(filho<QLabel>(pdv.get(), "lblQtd")->text().toStdString(), "0,105");
    // 0,105 kg × 24,81 = 2,60505, shown rounded to 2,61; with the beer removed, the sale total is
    // the same 2,61.
    EXPECT_EQ(filho<QLabel>(pdv.get(), "lblTotalItem")->text().toStdString(), "2,61");
    EXPECT_EQ(total->text().toStdString(), "R$ 2,61");
    // The item's line shows the weight as it was priced, and its total.
    QStringList linha;
    auto* grade = filho<QTableView>(pdv.get(), "DBGridItens");
    // Pairs each visible column's header with row 0's value. Row 0 is the cheese because the beer
    // was removed, and hidden columns are skipped so only what the grid shows is checked.
    for (int c = 0; c < grade->model()->columnCount(); ++c)
        if (!grade->isColumnHidden(c))
            linha << grade->model()->headerData(c, Qt::Horizontal).toString() + u'=' +
                         grade->model()->index(0, c).data().toString();
    EXPECT_TRUE(linha.contains(QStringLiteral("QTD=0,105"))) << linha.join(u' ').toStdString();
    EXPECT_TRUE(linha.contains(QStringLiteral("VL. TOTAL=2,61"))) << linha.join(u' ').toStdString();
    FotografarJanela(pdv.get(), kPasta, QStringLiteral("venda-pesada.png"));

    // F5: 5,00 in cash (F1), change 2,39, F5.
    roteiro.esperar(QStringLiteral("FrmPgtoPDV"), [](QWidget* janela) {
        EXPECT_EQ(filho<QLabel>(janela, "lblAPagar")->text(), QStringLiteral("R$ 2,61"));
        // F1 is posted with a zero-delay timer instead of being pressed here, so it is sent only
        // after this callback returns and the event loop runs again.
        QTimer::singleShot(0, qApp, [] { Pressionar(Qt::Key_F1); });
    });
    roteiro.esperar(QStringLiteral("FrmRecebimento"), [](QWidget*) {
        Digitar(QStringLiteral("5"));
        Pressionar(Qt::Key_Return);
    });
    roteiro.esperar(QStringLiteral("FrmPgtoPDV"), [](QWidget* janela) {
        // 5,00 received − 2,61 due = 2,39 change.
        EXPECT_EQ(filho<QLabel>(janela, "lblTroco")->text(), QStringLiteral("R$ 2,39"));
        FotografarJanela(janela, kPasta, QStringLiteral("pagamento-pesado.png"));
        Pressionar(Qt::Key_F5);
    });
    // Opens the payment screen; the three callbacks queued above then handle, in order, the
    // payment screen, the cash receipt dialog and the payment screen again.
    Pressionar(Qt::Key_F5);
    EXPECT_TRUE(roteiro.concluido()) << textosMensagens().join(u'|').toStdString();
    EXPECT_EQ(total->text().toStdString(), "0,00");
    pdv->close();

    // VALORRECEBIDO keeps the 5 handed over, VALORDINHEIRO keeps only the 2,61 the cash paid, and
    // the difference is TROCO.
    EXPECT_EQ(linhas(QStringLiteral("SELECT STATUS, VALOR_PRODUTOS, TOTAL_NF, VALORRECEBIDO, VALORDINHEIRO, TROCO FROM VENDAS "
                                    "WHERE CODIGO = :V"),
                     {{"V", venda}}),
              QStringList{QStringLiteral("FATURADO|2,61|2,61|5|2,61|2,39")});
    EXPECT_EQ(linhas(QStringLiteral("SELECT QUANTIDADE, VLR_UNIT, VLR_BRUTO, VLR_TOTAL FROM VENDAS_ITENS WHERE CODIGO = :V"),
                     {{"V", venda}}),
              QStringList{QStringLiteral("0,105|24,81|2,61|2,61")});
    // The drawer is credited 2,61, the sale's value, not the 5 received.
    EXPECT_EQ(linhas(QStringLiteral("SELECT ESPECIE, VLR_CREDITO FROM CAIXA_MOVIMENTO WHERE ID_VENDA = :V"), {{"V", venda}}),
              QStringList{QStringLiteral("DINHEIRO|2,61")});
    ASSERT_EQ(gravador.vezes(), 1);
    const QStringList recibo = gravador.ultimo().texto;
    // The receipt's total line: the label padded to 54 columns and the value right-aligned in 8,
    // so 62 characters in all.
    EXPECT_TRUE(recibo.contains(QStringLiteral(" VALOR A PAGAR R$:").leftJustified(54) + QStringLiteral("2,61").rightJustified(8)))
        << recibo.join(u'\n').toStdString();
}

} // namespace
