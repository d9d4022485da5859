// The sale screen offscreen, driven by the keyboard alone (objectName and QTest): the key map,
// the four signs that never reach the product field, Up and Down in the list or the items, the
// eight dialogs with their keys, and the side menu's groups.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "platform/db/EditBuffer.h"
#include "pos/TModuloPDV.h"
#include "pos/venda/TFrmPDV.h"
#include "pos/venda/TFrmPDVLogica.h"
#include "tests/pos/caixa/CaixaTeste.h"
#include "tests/support/RoteiroModal.h"
#include "tests/support/JanelaTeste.h"

namespace {

// Tests the sale screen by sending keys to its named child widgets, then reading labels, fields
// and the sale's rows in the database. The fixture makes the terminal non-fiscal and active, calls
// turno with 100, and adds four products and two sellers. Each test builds its own TFrmPDV on the
// stack and runs FormCreate, with delete-on-close turned off because the object is not heap-owned.
// A dialog is answered by a RoteiroModal callback queued before the key that opens it, and a
// question box by the fixture's tela, whose next answer is set before the key that asks; teclar is
// a one-line wrapper over QTest::keyClick.
void teclar(QWidget* w, Qt::Key tecla, Qt::KeyboardModifiers mod = Qt::NoModifier) { QTest::keyClick(w, tecla, mod); }

class JanelaPDV : public CaixaTeste
{
protected:
    // The order of steps matters: the terminal type is changed in the database before the
    // terminals are reloaded and CAIXA-01 is made active, so the screen runs as non-fiscal. JOAO
    // (3) and MARIA (4) are the sellers the seller dialog lists.
    void SetUp() override
    {
        CaixaTeste::SetUp();
        executar(QStringLiteral("UPDATE CONFIG_TERMINAIS SET PDVTIPOFISCAL = 'NAO FISCAL'"));
        empresa.RecarregarTerminais();
        empresa.DefinirTerminalAtivo(QStringLiteral("CAIXA-01"));
        executar(QStringLiteral("INSERT INTO CAD_NCM (CODIGO, DESCRICAO) VALUES ('22030000', 'CERVEJA')"));
        turno("100");
        produto(QStringLiteral("A1"), "CERVEJA LATA", "10");
        produto(QStringLiteral("B2"), "BISCOITO O'HARA", "4.5");
        produto(QStringLiteral("B3"), "BOLACHA", "3");
        produto(QStringLiteral("QJ"), "QUEIJO", "40", "SIM");
        executar(QStringLiteral("INSERT INTO CAD_COLABORADOR (CODIGO, NOME, CLASSIFICACAO) VALUES (3, 'JOAO', 'VENDEDOR')"));
        executar(QStringLiteral("INSERT INTO CAD_COLABORADOR (CODIGO, NOME, CLASSIFICACAO) VALUES (4, 'MARIA', 'VENDEDOR')"));
    }
    // Adds a product whose barcode is 789 followed by its reference, e.g. A1 becomes 789A1,
    // written both on the product and in CAD_PRODUTOS_CODBARRAS. Stock is 20, and only the cheese
    // gets BALANCA SIM.
    void produto(const QString& ref, const char* descricao, const char* preco, const char* balanca = "NAO")
    {
        const int p = inserirProduto({{"REFERENCIA", ref}, {"DESCRICAO", QString::fromUtf8(descricao)},
                                      {"CODIGO_BARRA", QStringLiteral("789") + ref}, {"PRC_VENDA", moeda(preco)},
                                      {"ESTOQUESALDO", moeda("20")}, {"BALANCA", QString::fromLatin1(balanca)}});
        executar(QStringLiteral("INSERT INTO CAD_PRODUTOS_CODBARRAS (ID_PRODUTO, COD_BARRAS) VALUES (:P, :B)"),
                 {{"P", p}, {"B", QStringLiteral("789") + ref}});
    }
    // Returns the items of every sale, with no filter by sale, as ITEM|reference|quantity|unit
    // price|discount in item order. The tests that call it have a single sale in the database.
    QStringList itens()
    {
        return linhas(QStringLiteral("SELECT I.ITEM, I.REFERENCIA_PRODUTO, I.QUANTIDADE, I.VLR_UNIT, I.VLR_DESCONTO "
                                     "FROM VENDAS_ITENS I ORDER BY I.ITEM"));
    }
};

TEST_F(JanelaPDV, ASaleRungUpByKeyboard)
{
    TFrmPDV pdv(dm);
    pdv.setAttribute(Qt::WA_DeleteOnClose, false);
    pdv.FormCreate();
    auto* campo = filho<QLineEdit>(&pdv, "EdtProdutoP");
    auto* lista = filho<QTableView>(&pdv, "DBGridBuscaP");
    TFrmPDVLogica& l = pdv.Logica();

    RoteiroModal roteiro;
    // First weight dialog: the letters are refused as they are typed, so "0a,5x" ends up as 0,5.
    roteiro.esperar(QStringLiteral("FrmInformarPesoManual"), [](QWidget* janela) {
        auto* peso = filho<QLineEdit>(janela, "EditPeso");
        QTest::keyClicks(peso, QStringLiteral("0a,5x"));
        EXPECT_EQ(peso->text(), QStringLiteral("0,5"));
        teclar(peso, Qt::Key_Return);
    });
    // Second weight dialog, opened by / on the cheese already rung up. F5 confirms it as Return
    // would, and its 0,75 replaces the 0,5, as the final item list shows.
    roteiro.esperar(QStringLiteral("FrmInformarPesoManual"), [](QWidget* janela) {
        auto* peso = filho<QLineEdit>(janela, "EditPeso");
        QTest::keyClicks(peso, QStringLiteral("0,75"));
        teclar(peso, Qt::Key_F5);
    });
    // Removes item 2, the A1 priced at 12,50; the x is refused, so only 2 remains.
    roteiro.esperar(QStringLiteral("FrmExcluirItem"), [](QWidget* janela) {
        EXPECT_EQ(janela->windowTitle(), QStringLiteral("Deletar Item"));
        auto* numero = filho<QLineEdit>(janela, "EditNumItem");
        QTest::keyClicks(numero, QStringLiteral("x2"));
        EXPECT_EQ(numero->text(), QStringLiteral("2"));
        teclar(numero, Qt::Key_Return);
    });
    // The 30,00 offered matches the cheese line, 0,75 × 40, the current item. Replacing the
    // field's text with 6 gives the discount of 6 that the cheese keeps in the final item list.
    roteiro.esperar(QStringLiteral("FrmDescontoVenda"), [](QWidget* janela) {
        EXPECT_EQ(filho<QLabel>(janela, "lblReceber")->text(), QStringLiteral("A Receber: R$ 30,00"));
        auto* valor = filho<QLineEdit>(janela, "EditDescontoValor");
        valor->setFocus();
        valor->selectAll();
        QTest::keyClicks(valor, QStringLiteral("6"));
        teclar(valor, Qt::Key_F5);
    });
    // The first document is rejected with a message and the dialog stays open; the second is
    // accepted with Return, and the screen's status line then reports a document given.
    roteiro.esperar(QStringLiteral("FrmCPFCNPJ"), [this](QWidget* janela) {
        auto* doc = filho<QLineEdit>(janela, "EditDocumento");
        QTest::keyClicks(doc, QStringLiteral("52998224726"));
        teclar(doc, Qt::Key_F5);
        EXPECT_EQ(ultimaMensagem(), QStringLiteral("CPF inválido."));
        EXPECT_TRUE(janela->isVisible());
        doc->clear();
        QTest::keyClicks(doc, QStringLiteral("11222333000181"));
        teclar(doc, Qt::Key_Return);
    });
    // Down from the first seller moves to MARIA, whom lblVendedor then shows.
    roteiro.esperar(QStringLiteral("FrmConsVendedor"), [](QWidget* janela) {
        auto* busca = filho<QLineEdit>(janela, "EditPesquisa");
        EXPECT_EQ(busca->placeholderText(), QStringLiteral("pesquisar..."));
        teclar(busca, Qt::Key_Down);
        // Esc still assigns the highlighted seller.
        teclar(busca, Qt::Key_Escape);
    });
    // Removes the product by barcode 789B3, so BOLACHA drops out of the sale and the remaining
    // items are renumbered: the cheese ends up as item 2.
    roteiro.esperar(QStringLiteral("FrmRemoveProduto"), [](QWidget* janela) {
        auto* codigo = filho<QLineEdit>(janela, "EditCodigoBarras");
        QTest::keyClicks(codigo, QStringLiteral("789B3"));
        teclar(codigo, Qt::Key_Return);
    });
    // A price lookup: typing bol shows BOLACHA at 3,00, Delete clears the shown price, and Esc
    // leaves.
    roteiro.esperar(QStringLiteral("FrmBuscaPreco"), [](QWidget* janela) {
        auto* busca = filho<QLineEdit>(janela, "EditPesquisa");
        QTest::keyClicks(busca, QStringLiteral("bol"));
        EXPECT_TRUE(filho<QLabel>(janela, "lblProduto")->text().endsWith(QStringLiteral(" - BOLACHA")));
        EXPECT_EQ(filho<QLabel>(janela, "lblPreco")->text(), QStringLiteral("R$ 3,00"));
        teclar(busca, Qt::Key_Delete);
        EXPECT_EQ(filho<QLabel>(janela, "lblPreco")->text(), QString());
        teclar(busca, Qt::Key_Escape);
    });
    // F3 puts focus on the description filter. O'H leaves one row, BISCOITO O'HARA, so a quote in
    // the text still filters, and Return on the grid then chooses that row.
    roteiro.esperar(QStringLiteral("FrmPesqProdutoAvancado"), [](QWidget* janela) {
        teclar(janela, Qt::Key_F3);
        auto* descricao = filho<QLineEdit>(janela, "EditDescricao");
        EXPECT_EQ(QApplication::focusWidget(), descricao);
        auto* grade = filho<QTableView>(janela, "DBGridProdutos");
        const int todos = grade->model()->rowCount();
        QTest::keyClicks(descricao, QStringLiteral("O'H"));
        EXPECT_EQ(grade->model()->rowCount(), 1);
        EXPECT_LT(1, todos);
        teclar(descricao, Qt::Key_F8);
        teclar(grade, Qt::Key_Return);
    });
    // The dialogs above are scripted; the screen itself is driven here, shown and active.
    pdv.show();
    QApplication::setActiveWindow(&pdv);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&pdv));
    // With no sale started, the product field stays disabled until F3.
    EXPECT_FALSE(campo->isEnabled());
    teclar(&pdv, Qt::Key_F3);
    EXPECT_TRUE(campo->isEnabled());
    EXPECT_EQ(pdv.windowTitle(), QStringLiteral("PDV"));

    // "3" "*": the quantity; the sign never enters the field.
    QTest::keyClicks(campo, QStringLiteral("3"));
    // * takes the 3 typed so far as the quantity of the next item and empties the field.
    teclar(campo, Qt::Key_Asterisk);
    EXPECT_EQ(campo->text(), QString());
    EXPECT_EQ(filho<QLineEdit>(&pdv, "EditQtde")->text(), QStringLiteral("3"));
    QTest::keyClicks(campo, QStringLiteral("789a1"));
    // Letters are upper-cased as they are typed, and the list of matches shows while the field
    // holds text.
    EXPECT_EQ(campo->text(), QStringLiteral("789A1"));
    EXPECT_TRUE(lista->isVisible());
    // Return rings A1 at quantity 3, 3 × 10,00 = 30,00, and the list closes.
    teclar(campo, Qt::Key_Return);
    EXPECT_FALSE(lista->isVisible());
    EXPECT_EQ(filho<QLabel>(&pdv, "lblQtd")->text(), QStringLiteral("3"));
    EXPECT_EQ(filho<QLabel>(&pdv, "lblTotal")->text(), QStringLiteral("R$ 30,00"));

    // "12,50" "+": the price of the next item only.
    QTest::keyClicks(campo, QStringLiteral("12,50"));
    // + takes 12,50 as the price of the next A1 only: item 2 is recorded at 12,5 while item 1
    // keeps 10.
    teclar(campo, Qt::Key_Plus);
    EXPECT_EQ(filho<QLineEdit>(&pdv, "EditValorVenda")->text(), QStringLiteral("12,50"));
    QTest::keyClicks(campo, QStringLiteral("A1"));
    teclar(campo, Qt::Key_Return);

    // Down and Up move in the list while it is shown: "B" lists BISCOITO and BOLACHA.
    QTest::keyClicks(campo, QStringLiteral("B"));
    // Two matches, rows 0 and 1: Down, Down, Up, Down ends on row 1, BOLACHA, which Return rings
    // at 3.
    EXPECT_EQ(l.Modulo().QryPesqProd->rowCount(), 2);
    teclar(campo, Qt::Key_Down);
    teclar(campo, Qt::Key_Down);
    teclar(campo, Qt::Key_Up);
    teclar(campo, Qt::Key_Down);
    EXPECT_EQ(lista->currentIndex().row(), 1);
    teclar(campo, Qt::Key_Return);
    // "-" and Delete clear; neither enters the field.
    QTest::keyClicks(campo, QStringLiteral("2"));
    teclar(campo, Qt::Key_Asterisk);
    QTest::keyClicks(campo, QStringLiteral("XY"));
    // - discards both the pending quantity 2 and the typed text, leaving the field empty and the
    // quantity back at 1.
    teclar(campo, Qt::Key_Minus);
    EXPECT_EQ(campo->text() + u'|' + filho<QLineEdit>(&pdv, "EditQtde")->text(), QStringLiteral("|1"));
    QTest::keyClicks(campo, QStringLiteral("XY"));
    teclar(campo, Qt::Key_Delete);
    EXPECT_EQ(campo->text(), QString());
    EXPECT_EQ(itens(), (QStringList{QStringLiteral("1|A1|3|10|0"), QStringLiteral("2|A1|1|12,5|0"),
                                    QStringLiteral("3|B3|1|3|0")}));
    // Up and Down move in the items when no list is shown.
    teclar(campo, Qt::Key_Up);
    // With no list shown, Up leaves the current item on row 1, and Down moves it on again.
    EXPECT_EQ(l.Modulo().QryVendaItem->currentRow(), 1);
    teclar(campo, Qt::Key_Down);

    // A scale product asks its weight.
    QTest::keyClicks(campo, QStringLiteral("QJ"));
    // QJ is a scale product, so Return opens the first weight dialog queued above.
    teclar(campo, Qt::Key_Return);
    // "/" weighs the current item again.
    teclar(campo, Qt::Key_Slash);
    EXPECT_EQ(campo->text(), QString());

    // Each key below opens the next dialog in the queue: F4 removal, Shift+D discount, F9
    // document, F2 seller, F11 product removal, Shift+L price lookup, F8 advanced search.
    teclar(campo, Qt::Key_F4);
    teclar(campo, Qt::Key_D, Qt::ShiftModifier);
    teclar(campo, Qt::Key_F9);
    EXPECT_EQ(filho<QLabel>(&pdv, "lblStatus")->text(), QStringLiteral("[CPF foi informado pelo Cliente]"));
    teclar(campo, Qt::Key_F2);
    EXPECT_EQ(filho<QLabel>(&pdv, "lblVendedor")->text(), QStringLiteral("Vendedor:MARIA"));
    teclar(campo, Qt::Key_F11);
    // What is left after the removals: A1 at 3 × 10 and the cheese at 0,75 × 40 with its discount
    // of 6, with item numbers closed up.
    EXPECT_EQ(itens(), (QStringList{QStringLiteral("1|A1|3|10|0"), QStringLiteral("2|QJ|0,75|40|6")}));
    teclar(campo, Qt::Key_L, Qt::ShiftModifier);
    // F8 adds the product chosen, by its code.
    teclar(campo, Qt::Key_F8);
    EXPECT_EQ(campo->text(), QString());
    // The chosen BISCOITO O'HARA is added as B2, the last item.
    EXPECT_EQ(itens().last().section(u'|', 1, 1), QStringLiteral("B2"));

    // F12 with a sale open is refused.
    teclar(campo, Qt::Key_F12);
    // Only the title of the refusal is checked; the sale is still open for the F6 steps below.
    EXPECT_EQ(tela.messages().last().messageTitle, QStringLiteral("Importação de Pedido"));

    // The side menu: a group shows its panel and hides the others; clicking it again hides it.
    auto* caixa = filho<QWidget>(&pdv, "pnlCaixa");
    auto* clientes = filho<QWidget>(&pdv, "pnlClientes");
    QTest::mouseClick(filho<QPushButton>(&pdv, "btnCaixa"), Qt::LeftButton);
    EXPECT_TRUE(caixa->isVisible());
    QTest::mouseClick(filho<QPushButton>(&pdv, "btnClientes"), Qt::LeftButton);
    EXPECT_FALSE(caixa->isVisible());
    EXPECT_TRUE(clientes->isVisible());
    QTest::mouseClick(filho<QPushButton>(&pdv, "btnClientes"), Qt::LeftButton);
    EXPECT_FALSE(clientes->isVisible());

    // F6 asks; No keeps the sale, Yes cancels it.
    tela.answer(false);
    // tela answers No, so this F6 keeps the sale.
    teclar(campo, Qt::Key_F6);
    EXPECT_TRUE(l.FVendaIniciada);
    tela.answer(true);
    teclar(campo, Qt::Key_F6);
    EXPECT_FALSE(l.FVendaIniciada);
    EXPECT_FALSE(campo->isEnabled());
    // With no sale open, Esc closes the screen.
    teclar(&pdv, Qt::Key_Escape);
    EXPECT_FALSE(pdv.isVisible());
    // Every queued dialog was opened and answered.
    EXPECT_TRUE(roteiro.concluido());
    // What the dialogs did, seen in the sale before the cancel: the removal, the discount, the
    // customer and the seller.
    const QStringList mensagens = textosMensagens();
    EXPECT_FALSE(mensagens.contains(QStringLiteral(" Produto não encontrado ")));
    // The cancelled sale leaves no VENDAS row, and its stock movements net to zero: exits (S)
    // count as positive and every other type as negative.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM VENDAS")), QStringLiteral("0"));
    EXPECT_EQ(valor(QStringLiteral("SELECT SUM(IIF(TIPO_MOVIMENTO = 'S', QUANTIDADE, -QUANTIDADE)) FROM MOV_ESTOQUE")),
              QStringLiteral("0"));
}

// F12: the open order chosen in "Pesquisa" by its number, the summary answered Yes, the sale on
// screen with the order's items.
TEST_F(JanelaPDV, F12ImportsTheOrderChosenInTheSearch)
{
    // Two open orders: 700, with two items totalling 22,50 (2 × 9 + 4,50), and 701, which has no
    // items.
    executar(QStringLiteral("INSERT INTO PEDIDOS (CODIGO, EMPRESA, DATA, TIPO, STATUS, VLR_TOTAL) "
                            "VALUES (700, 1, '2025-07-30', 'VENDA', 'ABERTO', 22.5)"));
    executar(QStringLiteral("INSERT INTO PEDIDOS (CODIGO, EMPRESA, DATA, TIPO, STATUS, VLR_TOTAL) "
                            "VALUES (701, 1, '2025-07-31', 'VENDA', 'ABERTO', 3)"));
    executar(QStringLiteral("INSERT INTO PEDIDOS_ITENS (CODIGO, ITEM, EMPRESA, REFERENCIA, QTDE, VLR_UNIT, VLR_TOTAL) "
                            "VALUES (700, 1, 1, 'A1', 2, 9, 18)"));
    executar(QStringLiteral("INSERT INTO PEDIDOS_ITENS (CODIGO, ITEM, EMPRESA, REFERENCIA, QTDE, VLR_UNIT, VLR_TOTAL) "
                            "VALUES (700, 2, 1, 'B2', 1, 4.5, 4.5)"));
    TFrmPDV pdv(dm);
    pdv.setAttribute(Qt::WA_DeleteOnClose, false);
    pdv.FormCreate();
    RoteiroModal roteiro;
    roteiro.esperar(QStringLiteral("FrmPesquisa"), [](QWidget* janela) {
        EXPECT_EQ(janela->windowTitle(), QStringLiteral("Pesquisa"));
        EXPECT_EQ(janela->width(), 965);
        // Newest first; the number column searched by its exact value.
        auto* grade = filho<QTableView>(janela, "GridPesquisa");
        // Both orders are listed before filtering. The number column is found by its header
        // PEDIDO: rather than a fixed index, and row 0 holds 701.
        EXPECT_EQ(grade->model()->rowCount(), 2);
        int pedido = -1;
        for (int c = 0; c < grade->model()->columnCount(); ++c)
            if (grade->model()->headerData(c, Qt::Horizontal).toString() == u"PEDIDO:")
                pedido = c;
        ASSERT_GE(pedido, 0);
        EXPECT_EQ(grade->model()->index(0, pedido).data().toString(), QStringLiteral("701"));
        auto* criterio = filho<QLineEdit>(janela, "edtCriterio");
        // Typing 700 narrows the grid to one row, and Return picks it.
        QTest::keyClicks(criterio, QStringLiteral("700"));
        EXPECT_EQ(grade->model()->rowCount(), 1);
        teclar(criterio, Qt::Key_Return);
    });
    // tela answers Yes to the summary question that follows the choice.
    tela.answer(true);
    pdv.show();
    QApplication::setActiveWindow(&pdv);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&pdv));
    teclar(&pdv, Qt::Key_F12);
    EXPECT_TRUE(roteiro.concluido());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Pedido importado com sucesso. \r\nConclua o pagamento da venda."));
    // The order's items arrive at the order's prices: 9 for A1 instead of the product's 10.
    EXPECT_EQ(itens(), (QStringList{QStringLiteral("1|A1|2|9|0"), QStringLiteral("2|B2|1|4,5|0")}));
    EXPECT_EQ(filho<QLabel>(&pdv, "lblTotal")->text(), QStringLiteral("R$ 22,50"));
    // The product field is enabled, so the imported sale stays open for more items.
    EXPECT_TRUE(filho<QLineEdit>(&pdv, "EdtProdutoP")->isEnabled());
}

// F5: the payment screen opens on the sale, takes 50,00 cash by keyboard and concludes; the sale
// is invoiced with its change and its movement, and the screen is back without a sale.
TEST_F(JanelaPDV, F5ConcludesTheSaleThroughThePaymentScreen)
{
    TFrmPDV pdv(dm);
    pdv.setAttribute(Qt::WA_DeleteOnClose, false);
    pdv.FormCreate();
    pdv.show();
    auto* campo = filho<QLineEdit>(&pdv, "EdtProdutoP");
    TFrmPDVLogica& l = pdv.Logica();
    teclar(campo, Qt::Key_F3);
    // "2*A1" typed in one go: the 2 before * becomes the quantity and A1 is rung up, 2 × 10,00 =
    // 20,00.
    QTest::keyClicks(campo, QStringLiteral("2*A1"));
    teclar(campo, Qt::Key_Return);
    const int venda = l.VendaID();
    ASSERT_GT(venda, 0);

    RoteiroModal roteiro;
    roteiro.esperar(QStringLiteral("FrmPgtoPDV"), [](QWidget* janela) {
        EXPECT_EQ(filho<QLabel>(janela, "lblAPagar")->text(), QStringLiteral("R$ 20,00"));
        // F1 is posted to the payment window with a zero-delay timer, so it is sent after this
        // callback returns, once events are processed again; it opens the cash receipt dialog
        // queued next.
        QTimer::singleShot(0, janela, [janela] { teclar(janela, Qt::Key_F1); });
    });
    roteiro.esperar(QStringLiteral("FrmRecebimento"), [](QWidget* janela) {
        auto* edit = filho<QLineEdit>(janela, "EditValor");
        edit->setFocus();
        edit->selectAll();
        // The field is selected first so that 50 replaces whatever it held.
        QTest::keyClicks(edit, QStringLiteral("50"));
        teclar(edit, Qt::Key_Return);
    });
    roteiro.esperar(QStringLiteral("FrmPgtoPDV"), [](QWidget* janela) {
        // 50,00 − 20,00 = 30,00 change; F5 then concludes the payment.
        EXPECT_EQ(filho<QLabel>(janela, "lblTroco")->text(), QStringLiteral("R$ 30,00"));
        teclar(janela, Qt::Key_F5);
    });
    teclar(campo, Qt::Key_F5);
    EXPECT_TRUE(roteiro.concluido());
    // VALORRECEBIDO 50 is the cash handed over, VALORDINHEIRO 20 is what it paid and TROCO is 30;
    // NFE_TRANSMITIDO stays NAO on this non-fiscal terminal.
    EXPECT_EQ(linhas(QStringLiteral("SELECT STATUS, NFE_TRANSMITIDO, VALORRECEBIDO, VALORDINHEIRO, TROCO FROM VENDAS "
                                    "WHERE CODIGO = :V"),
                     {{"V", venda}}),
              QStringList{QStringLiteral("FATURADO|NAO|50|20|30")});
    // The drawer is credited the 20 paid, not the 50 received.
    EXPECT_EQ(linhas(QStringLiteral("SELECT ESPECIE, VLR_CREDITO FROM CAIXA_MOVIMENTO WHERE ID_VENDA = :V"), {{"V", venda}}),
              QStringList{QStringLiteral("DINHEIRO|20")});
    EXPECT_FALSE(l.FVendaIniciada);
    EXPECT_EQ(filho<QLabel>(&pdv, "lblTotal")->text(), QStringLiteral("0,00"));
    pdv.close();
}

// Keys that reach the screen while F5 is at work (its wait boxes let the keyboard through) are
// ignored: a second F5 takes no second payment, Esc does not leave, Enter adds no item. The sale
// is concluded once.
TEST_F(JanelaPDV, KeysWhileF5WorksAreIgnored)
{
    TFrmPDV pdv(dm);
    pdv.setAttribute(Qt::WA_DeleteOnClose, false);
    pdv.FormCreate();
    pdv.show();
    auto* campo = filho<QLineEdit>(&pdv, "EdtProdutoP");
    TFrmPDVLogica& l = pdv.Logica();
    teclar(campo, Qt::Key_F3);
    QTest::keyClicks(campo, QStringLiteral("A1"));
    teclar(campo, Qt::Key_Return);
    const int venda = l.VendaID();
    ASSERT_GT(venda, 0);
    int telas = 0;
    // Replaces the payment dialog with a callback that runs while F5 is at work. It presses F5,
    // F6, F3 and Esc on both the field and the screen, types A1 with Return, and then pays 10 in
    // cash; the checks after the call show that none of those keys had an effect.
    l.Dialogos.Pagamento = [&](int) -> std::optional<TFrmPDVLogica::TPagamento> {
        ++telas;
        // EmAcao is true throughout F5's work, which is when these keys must be ignored.
        EXPECT_TRUE(pdv.EmAcao());
        for (const Qt::Key tecla : {Qt::Key_F5, Qt::Key_F6, Qt::Key_F3, Qt::Key_Escape}) {
            teclar(campo, tecla);
            teclar(&pdv, tecla);
        }
        QTest::keyClicks(campo, QStringLiteral("A1"));
        teclar(campo, Qt::Key_Return);
        TFrmPDVLogica::TPagamento p;
        p.Recebido = p.Dinheiro = Currency::fromText(QStringLiteral("10"));
        return p;
    };
    teclar(campo, Qt::Key_F5);
    EXPECT_FALSE(pdv.EmAcao());
    // Only one payment callback ran, although F5 was pressed again inside it.
    EXPECT_EQ(telas, 1);
    EXPECT_TRUE(pdv.isVisible());
    // One sale, invoiced at 10 with one item: the Enter on A1 added nothing.
    EXPECT_EQ(linhas(QStringLiteral("SELECT CODIGO, STATUS, TOTAL_NF, (SELECT COUNT(*) FROM VENDAS_ITENS I WHERE "
                                    "I.CODIGO = V.CODIGO) FROM VENDAS V")),
              QStringList{QStringLiteral("%1|FATURADO|10|1").arg(venda)});
    // A single cash movement of 10 for the one payment.
    EXPECT_EQ(linhas(QStringLiteral("SELECT ESPECIE, VLR_CREDITO FROM CAIXA_MOVIMENTO WHERE ID_VENDA = :V"), {{"V", venda}}),
              QStringList{QStringLiteral("DINHEIRO|10")});
    pdv.close();
}

} // namespace
