// The counter takes exactly what is owed, on a non-fiscal terminal of the test shop, through the
// sale screen's logic and the real logic of the payment screen and its dialogs: no dialog writes
// a payment above what the sale owes however it is left, the store credit's down payment is cash
// in the drawer, "/" asks as the other item keys do and keeps the price agreed, an order is
// charged as it was billed, Esc changes nothing, the catalogue's refusals name the product and
// what to do, and what is printed is what is stored.

#include <gtest/gtest.h>

#include "tests/pos/venda/BalcaoTeste.h"

namespace {

class BalcaoCobraODevido : public BalcaoTeste
{
};

// --- What the customer handed over -----------------------------------------------------------

struct CasoPagamento
{
    const char* nome;
    const char* preco;              // the one item sold
    QList<Passo> passos;
    int formaCrediario = 30;
    // VALORDINHEIRO TROCO VALORCARTAODEBITO VALORCARTAOCREDITO VALORPRAZO VALORCHEQUE VLR_PIX
    const char* gravado;
    QStringList postado;            // the sale's movements
    const char* fechamento;         // Dinheiro Cheques Débito Crédito PIX Outros
    QStringList recibo;             // lines the receipt holds (label and amount, trimmed)
};

// A table of payments through the screen and its dialogs: what the sale stores, the register's
// postings, the closing's figures, F7 and the receipt agree to the cent with what the customer
// handed over; the cash kept plus every other kind is the sale's total. A cheque typed above what
// is owed is refused at its row, however the dialog is left afterwards, and the rest is paid in
// cash; the store credit's down payment is cash in the drawer.
TEST_F(BalcaoCobraODevido, ATableOfPaymentsAgreesToTheCentWithWhatTheCustomerHandedOver)
{
    using P = Passo;
    const QList<CasoPagamento> casos{
        {"dinheiro com troco", "100", {{P::Dinheiro, "150"}}, 30,
         "100,00 50,00 0,00 0,00 0,00 0,00 0,00", {"DINHEIRO:100,00"}, "100,00 0,00 0,00 0,00 0,00 0,00",
         {"Dinheiro 150,00", "Troco R$: 50,00"}},
        {"cartão de débito", "100", {{P::Debito, "100"}}, 30, "0,00 0,00 100,00 0,00 0,00 0,00 0,00",
         {"C-DEBITO:100,00"}, "0,00 0,00 100,00 0,00 0,00 0,00", {"Cartão Débito 100,00"}},
        {"PIX", "100", {{P::PIX, "100"}}, 30, "0,00 0,00 0,00 0,00 0,00 0,00 100,00", {"PIX:100,00"},
         "0,00 0,00 0,00 0,00 100,00 0,00", {"PIX 100,00"}},
        {"cheque no total, Gravar", "100", {{P::Cheque, "100", TSaida::Gravar}}, 30,
         "0,00 0,00 0,00 0,00 0,00 100,00 0,00", {"CHEQUE:100,00"}, "0,00 100,00 0,00 0,00 0,00 0,00",
         {"Cheque 100,00"}},
        {"cheque acima do total, Sair, e o resto em dinheiro", "100",
         {{P::Cheque, "500", TSaida::Sair}, {P::Dinheiro, "100"}}, 30, "100,00 0,00 0,00 0,00 0,00 0,00 0,00",
         {"DINHEIRO:100,00"}, "100,00 0,00 0,00 0,00 0,00 0,00", {"Dinheiro 100,00"}},
        {"cheque acima do total, Gravar, e o resto em dinheiro", "100",
         {{P::Cheque, "100.01", TSaida::Gravar}, {P::Dinheiro, "100"}}, 30,
         "100,00 0,00 0,00 0,00 0,00 0,00 0,00", {"DINHEIRO:100,00"}, "100,00 0,00 0,00 0,00 0,00 0,00",
         {"Dinheiro 100,00"}},
        {"cheque abaixo do total, Esc, e dinheiro com troco", "100",
         {{P::Cheque, "60", TSaida::Esc}, {P::Dinheiro, "50"}}, 30, "40,00 10,00 0,00 0,00 0,00 60,00 0,00",
         {"DINHEIRO:40,00", "CHEQUE:60,00"}, "40,00 60,00 0,00 0,00 0,00 0,00",
         {"Dinheiro 50,00", "Troco R$: 10,00", "Cheque 60,00"}},
        {"crediário 0/30/60 com entrada em dinheiro", "300", {{P::Crediario}}, 30,
         "0,00 0,00 0,00 0,00 300,00 0,00 0,00", {"DINHEIRO:100,00", "PRAZO:200,00"},
         "100,00 0,00 0,00 0,00 0,00 200,00", {"Dinheiro 100,00", "CREDIARIO 0/30/60 200,00"}},
        {"entrada no cartão e o resto no crediário 30/60", "300", {{P::Credito, "100"}, {P::Crediario}}, 32,
         "0,00 0,00 0,00 100,00 200,00 0,00 0,00", {"C-CREDITO:100,00", "PRAZO:200,00"},
         "0,00 0,00 0,00 100,00 0,00 200,00", {"Cartão Crédito 100,00", "CREDIARIO 30/60 200,00"}},
        {"misto: PIX, débito e dinheiro com troco", "100",
         {{P::PIX, "20"}, {P::Debito, "30"}, {P::Dinheiro, "70"}}, 30, "50,00 20,00 30,00 0,00 0,00 0,00 20,00",
         {"DINHEIRO:50,00", "C-DEBITO:30,00", "PIX:20,00"}, "50,00 0,00 30,00 0,00 20,00 0,00",
         {"Dinheiro 70,00", "PIX 20,00", "Cartão Débito 30,00", "Troco R$: 20,00"}},
    };
    int n = 0;
    for (const CasoPagamento& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case in a register of its own, so that its closing and F7 are its sale's.
        executar(QStringLiteral("UPDATE CAIXA SET STATUS = 'FECHADO' WHERE STATUS = 'ABERTO'"));
        const int turnoCaso = turno("0");
        novaTela();
        const QString ref = QStringLiteral("P%1").arg(++n);
        produto(ref, c.preco);
        logica->Dialogos.Pagamento = [&](int id) { return pagar(id, c.passos, c.formaCrediario); };
        logica->NovaVenda();
        ASSERT_TRUE(vender(ref, QStringLiteral("1")));
        const int v = venda();
        ASSERT_TRUE(logica->ConcluirVenda()) << ultimaMensagem().toStdString();

        QStringList gravado;
        for (const char* col : {"VALORDINHEIRO", "TROCO", "VALORCARTAODEBITO", "VALORCARTAOCREDITO", "VALORPRAZO",
                                "VALORCHEQUE", "VLR_PIX"})
            gravado << coluna(col, v);
        EXPECT_EQ(gravado.join(u' '), QString::fromLatin1(c.gravado));
        // What the sale keeps is its total, the change apart.
        EXPECT_EQ(valorDinheiro(QStringLiteral("SELECT VALORDINHEIRO + VALORCARTAODEBITO + VALORCARTAOCREDITO + "
                                               "VALORPRAZO + VALORCHEQUE + VLR_PIX FROM VENDAS WHERE CODIGO = :V"),
                                {{"V", v}})
                      .toText(2),
                  coluna("TOTAL_NF", v));
        // No payment row above what the sale owes: the cheque refused at its row is not stored.
        EXPECT_EQ(valorDinheiro(QStringLiteral("SELECT COALESCE(SUM(VALOR), 0) FROM FIN_CTARECEBER WHERE IDVENDA = :V "
                                               "AND ESPECIE = 'CHEQUE'"),
                                {{"V", v}})
                      .toText(2),
                  gravado[5]);

        EXPECT_EQ(movimentos(v), c.postado);

        // F7: each kind's line, all of them making "Venda Liquida", and the drawer's cash.
        const QStringList resumo = logica->GerarResumoCaixa();
        const QStringList fig = QString::fromLatin1(c.fechamento).split(u' ');
        EXPECT_EQ(linhaF7(resumo, QStringLiteral("=Venda Liquida")), coluna("TOTAL_NF", v));
        EXPECT_EQ(linhaF7(resumo, QStringLiteral("TOTAL RECEBIDO")), coluna("TOTAL_NF", v));
        EXPECT_EQ(linhaF7(resumo, QStringLiteral("Dinheiro")), fig[0]);
        EXPECT_EQ(linhaF7(resumo, QStringLiteral("Cheque")), fig[1]);
        EXPECT_EQ(linhaF7(resumo, QStringLiteral("TEFPos-Debito")), fig[2]);
        EXPECT_EQ(linhaF7(resumo, QStringLiteral("TEFPos-Credito")), fig[3]);
        EXPECT_EQ(linhaF7(resumo, QStringLiteral("PIX")), fig[4]);
        EXPECT_EQ(linhaF7(resumo, QStringLiteral("Crediario")), fig[5]);
        EXPECT_EQ(linhaF7(resumo, QStringLiteral("TOTAL DA GAVETA")), fig[0]);

        // The closing counts the drawer's cash as handed over and kept, the rest apart.
        EXPECT_EQ(fechamento(turnoCaso), QString::fromLatin1(c.fechamento));

        // The receipt prints the amounts stored, the cash as handed over beside its change.
        ASSERT_GE(gravador.vezes(), 1);
        QStringList recibo;
        for (const QString& l : gravador.ultimo().texto)
            recibo << l.simplified();
        for (const QString& esperado : c.recibo)
            EXPECT_TRUE(recibo.contains(esperado)) << esperado.toStdString() << "\n" << recibo.join(u'\n').toStdString();
    }
}

// Every dialog refuses, at its row's write, an amount that takes the sale's payments other than
// cash above its total: nothing is written and the cashier reads why. F5 refuses a sale whose
// payments differ from its total, nothing stored.
TEST_F(BalcaoCobraODevido, NoDialogWritesAPaymentAboveWhatIsOwed)
{
    produto(QStringLiteral("A1"), "100");
    logica->NovaVenda();
    ASSERT_TRUE(vender(QStringLiteral("A1"), QStringLiteral("1")));
    const int v = venda();
    const auto linhasPagamento = [&] {
        return valorInteiro(QStringLiteral("SELECT (SELECT COUNT(*) FROM FIN_CTARECEBER WHERE IDVENDA = :V) + "
                                           "(SELECT COUNT(*) FROM FIN_CARTAO WHERE IDVENDA = :V) FROM RDB$DATABASE"),
                            {{"V", v}});
    };
    const QString acima = TRecebiveisVenda::MensagemAcimaDoTotal(Currency(150), Currency(100));

    // A cheque of 150 on a sale of 100, whichever way the dialog is then left.
    for (const TSaida saida : {TSaida::Gravar, TSaida::Sair, TSaida::Esc}) {
        tela.clear();
        chequeDigitado(Currency(100), v, "150", saida);
        EXPECT_FALSE(chequeGravado);
        ASSERT_FALSE(tela.messages().isEmpty());
        EXPECT_EQ(tela.messages().first().text, acima);
        EXPECT_EQ(linhasPagamento(), 0);
    }

    // A card of 150.
    {
        TFrmGerarParcelaCartaoLogica d(dm);
        d.FIDVenda = v;
        d.FValorReceber = Currency(150);
        d.FTipo = QStringLiteral("CREDITO");
        d.AoExibir();
        d.IDFormaPagto = 31;
        d.NSU = QStringLiteral("1");
        EXPECT_FALSE(d.Parcelar());
        EXPECT_EQ(ultimaMensagem(), acima);
        EXPECT_TRUE(d.Sair());
        EXPECT_EQ(linhasPagamento(), 0);
    }
    // Store credit of 150.
    {
        TFrmGeraParcelasPDVLogica d(dm);
        d.FValorReceber = Currency(150);
        d.FIDVenda = v;
        d.AoExibir();
        d.DefinirCliente(50);
        d.DefinirFormaPagto(32);
        d.GerarParcelas();
        EXPECT_EQ(ultimaMensagem(), acima);
        EXPECT_EQ(linhasPagamento(), 0);
    }
    // A cheque of 60 and a card of 40 pay the sale; an instalment raised past it is refused.
    chequeDigitado(Currency(100), v, "60", TSaida::Gravar);
    ASSERT_TRUE(chequeGravado) << ultimaMensagem().toStdString();
    {
        TFrmGerarParcelaCartaoLogica d(dm);
        d.FIDVenda = v;
        d.FValorReceber = TestCatalogo::dinheiro("40.01");
        d.FTipo = QStringLiteral("DEBITO");
        d.AoExibir();
        d.IDFormaPagto = 33;
        EXPECT_FALSE(d.Parcelar());
        EXPECT_EQ(ultimaMensagem(),
                  TRecebiveisVenda::MensagemAcimaDoTotal(TestCatalogo::dinheiro("100.01"), Currency(100)));
        d.FValorReceber = Currency(40);
        EXPECT_TRUE(d.Parcelar()) << ultimaMensagem().toStdString();
        EXPECT_TRUE(d.Gravar());
    }
    EXPECT_EQ(linhasPagamento(), 2);

    // F5 of the sale screen: a payment whose kinds other than cash pass the total, or that does
    // not add up to it, is refused before anything is stored.
    struct CasoF5
    {
        const char* nome;
        TFrmPDVLogica::TPagamento pagamento;
        QString mensagem;
    };
    const auto pagamento = [](const char* dinheiro, const char* troco, const char* debito, const char* cheque) {
        TFrmPDVLogica::TPagamento p;
        p.Dinheiro = TestCatalogo::dinheiro(dinheiro);
        p.Troco = TestCatalogo::dinheiro(troco);
        p.Debito = TestCatalogo::dinheiro(debito);
        p.Cheque = TestCatalogo::dinheiro(cheque);
        p.Recebido = p.Dinheiro + p.Debito + p.Cheque;
        return p;
    };
    const QList<CasoF5> casos{
        {"cheque de 500 e nenhum dinheiro", pagamento("0", "0", "0", "500"),
         TRecebiveisVenda::MensagemAcimaDoTotal(Currency(500), Currency(100))},
        {"dinheiro e débito acima do total, sem troco", pagamento("50", "0", "60", "0"),
         QStringLiteral("Os pagamentos da venda (R$ 110,00, troco de R$ 0,00 à parte) diferem do total da venda "
                        "(R$ 100,00).\r\nA venda não foi concluída: ajuste o pagamento (F5).")},
    };
    for (const CasoF5& c : casos) {
        SCOPED_TRACE(c.nome);
        logica->Dialogos.Pagamento = [&c](int) { return std::optional<TFrmPDVLogica::TPagamento>(c.pagamento); };
        EXPECT_FALSE(logica->ConcluirVenda());
        EXPECT_EQ(ultimaMensagem(), c.mensagem);
        EXPECT_EQ(linhas(QStringLiteral("SELECT STATUS, VALORRECEBIDO, VALORCHEQUE FROM VENDAS WHERE CODIGO = :V"),
                         {{"V", v}}),
                  QStringList{QStringLiteral("ABERTO|0|0")});
        EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM CAIXA_MOVIMENTO WHERE ID_VENDA = :V"), {{"V", v}}), 0);
    }

    // A PIX confirmed on the payment screen is the sale's at once: with the card gone, the cheque
    // of 60 and a PIX of 30 confirmed here, a cheque of 40 another screen types is refused at its
    // write (the PIX counted), and this screen, reopened, still holds the PIX and is owed 10.
    TFrmPgtoPDVLogica pg(dm);
    pg.Dialogos.PIX = [](int, const QString&, Currency) { return true; };
    pg.Dialogos.Recebimento = [](const QString&, bool, const QString&, Currency) {
        return std::optional<Currency>(Currency(30));
    };
    executar(QStringLiteral("DELETE FROM FIN_CARTAO WHERE IDVENDA = :V"), {{"V", v}});
    ASSERT_TRUE(pg.Carregar(v));
    pg.PagarPIX();
    EXPECT_EQ(pg.FPIX, Currency(30));
    EXPECT_EQ(linhas(QStringLiteral("SELECT VLR_PIX FROM VENDAS WHERE CODIGO = :V"), {{"V", v}}),
              QStringList{QStringLiteral("30")});
    chequeDigitado(Currency(40), v, "40", TSaida::Gravar);
    EXPECT_FALSE(chequeGravado);
    EXPECT_EQ(ultimaMensagem(), TRecebiveisVenda::MensagemAcimaDoTotal(Currency(130), Currency(100)));
    TFrmPgtoPDVLogica reaberta(dm);
    ASSERT_TRUE(reaberta.Carregar(v));
    reaberta.ReabrirVenda();
    EXPECT_EQ(reaberta.FPIX, Currency(30));
    reaberta.ConcluirPagamento();
    EXPECT_EQ(reaberta.Resultado, TFrmPgtoPDVLogica::TResultado::Aberta);
}

// "/" weighs the current item again keeping what was agreed on it: the price typed with "+", the
// discount given by Shift+D and, under it, the promotion the item took, an imported order's
// discount (0 % included, on a product on promotion); an item sold without a discount stays
// without one. Once a payment started it is refused as F4, F11, F8 and Shift+D are, and the item
// and the total stay what the payment was taken for.
TEST_F(BalcaoCobraODevido, ReweighKeepsTheAgreedPriceAndIsRefusedOncePaymentStarted)
{
    produto(QStringLiteral("Q1"), "20", true);
    const int promovido = produto(QStringLiteral("Q2"), "20", true);
    const auto promocao = [&](int p, const char* pct) {
        executar(QStringLiteral("UPDATE CAD_PRODUTOS SET PROMOCAO = IIF(:D > 0, 'SIM', 'NAO'), PROMOCAODESCONTO = :D "
                                "WHERE CODIGO = :P"),
                 {{"P", p}, {"D", moeda(pct)}});
    };
    const auto item = [&](int v) {
        return linhas(QStringLiteral("SELECT QUANTIDADE, VLR_UNIT, DESCONTO, VLR_DESCONTO, VLR_TOTAL FROM VENDAS_ITENS "
                                     "WHERE CODIGO = :V AND STATUS IS DISTINCT FROM 'C'"),
                      {{"V", v}});
    };
    executar(QStringLiteral("INSERT INTO CAD_COLABORADOR (CODIGO, EMPRESA, NOME) VALUES (4, 1, 'VENDEDOR')"));
    int pedidos = 0;
    struct CasoPeso
    {
        const char* nome;
        const char* referencia;
        const char* preco;       // typed with "+" before the product; nullptr: the catalogue's
        const char* promocao;    // the product's promotion when the item is entered
        const char* shiftD;      // the percentage given by Shift+D; nullptr: none
        const char* depois;      // the product's promotion when "/" is pressed
        bool pedido;             // the item comes from an imported order at 0 %
        const char* antes;       // QUANTIDADE|VLR_UNIT|DESCONTO|VLR_DESCONTO|VLR_TOTAL at 0,5
        const char* repesado;    // the same at 1,2
    };
    const QList<CasoPeso> casos{
        {"preço digitado e Shift+D", "Q1", "12,50", "0", "10", "0", false, "0,5|12,5|10|0,62|5,63",
         "1,2|12,5|10|1,5|13,5"},
        {"promoção e Shift+D por cima", "Q2", nullptr, "15", "10", "15", false, "0,5|20|10|2,5|7,5", "1,2|20|10|6|18"},
        {"promoção só", "Q2", nullptr, "15", nullptr, "15", false, "0,5|20|0|1,5|8,5", "1,2|20|0|3,6|20,4"},
        {"promoção encerrada depois do Shift+D", "Q2", nullptr, "15", "10", "0", false, "0,5|20|10|2,5|7,5",
         "1,2|20|10|6|18"},
        {"sem desconto, promoção começada depois", "Q2", nullptr, "0", nullptr, "15", false, "0,5|20|0|0|10",
         "1,2|20|0|0|24"},
        {"pedido a 0 % de produto em promoção", "Q2", nullptr, "15", nullptr, "15", true, "0,5|20|0|0|10",
         "1,2|20|0|0|24"},
    };
    for (const CasoPeso& c : casos) {
        SCOPED_TRACE(c.nome);
        promocao(promovido, c.promocao);
        novaTela();
        peso = TestCatalogo::dinheiro("0.5");
        if (c.pedido) {
            const int codigo = 730 + ++pedidos;
            executar(QStringLiteral("INSERT INTO PEDIDOS (CODIGO, EMPRESA, DATA, DATA_ENTREGA, TIPO, CLIENTE, VENDEDOR, "
                                    "FORMAPAGTO, STATUS) VALUES (:C, 1, '2025-07-30', '2025-08-02', 'VENDA', 50, 4, 30, "
                                    "'ABERTO')"),
                     {{"C", codigo}});
            executar(QStringLiteral("INSERT INTO PEDIDOS_ITENS (CODIGO, ITEM, EMPRESA, REFERENCIA, QTDE, VLR_UNIT, "
                                    "DESCONTO) VALUES (:C, 1, 1, :R, 0.5, 20, 0)"),
                     {{"C", codigo}, {"R", QString::fromLatin1(c.referencia)}});
            executar(QStringLiteral("EXECUTE PROCEDURE SPPEDIDOS_CALCULA(1, :C)"), {{"C", codigo}});
            pedidoEscolhido = codigo;
            tela.answer(true);
            ASSERT_TRUE(logica->ImportarPedido()) << ultimaMensagem().toStdString();
        } else {
            logica->NovaVenda();
            ASSERT_TRUE(vender(QString::fromLatin1(c.referencia), QString(),
                               c.preco ? QString::fromLatin1(c.preco) : QString()))
                << ultimaMensagem().toStdString();
        }
        const int v = venda();
        if (c.shiftD) {
            descontoDigitado = c.shiftD;
            ASSERT_TRUE(logica->DescontoItem()) << ultimaMensagem().toStdString();
        }
        EXPECT_EQ(item(v), QStringList{QString::fromLatin1(c.antes)});
        promocao(promovido, c.depois);
        peso = TestCatalogo::dinheiro("1.2");
        ASSERT_TRUE(logica->Repesar()) << ultimaMensagem().toStdString();
        EXPECT_EQ(item(v), QStringList{QString::fromLatin1(c.repesado)});
        // The sale's total follows its one item.
        EXPECT_EQ(coluna("TOTAL_NF", v),
                  Currency::fromText(QString::fromLatin1(c.repesado).section(u'|', 4)).toText(2));
        ASSERT_TRUE(logica->CancelarVenda()) << ultimaMensagem().toStdString();
    }

    novaTela();
    logica->NovaVenda();
    peso = TestCatalogo::dinheiro("0.5");
    ASSERT_TRUE(vender(QStringLiteral("Q1"), QString(), QStringLiteral("12,50"))) << ultimaMensagem().toStdString();
    const int v = venda();
    peso = TestCatalogo::dinheiro("1.2");
    ASSERT_TRUE(logica->Repesar()) << ultimaMensagem().toStdString();
    EXPECT_EQ(coluna("TOTAL_NF", v), QStringLiteral("15,00"));

    // A payment started (F5 whose amount fell short): "/" changes nothing.
    logica->Dialogos.Pagamento = [](int) {
        TFrmPDVLogica::TPagamento p;
        p.Dinheiro = p.Recebido = Currency(5);
        return std::optional<TFrmPDVLogica::TPagamento>(p);
    };
    EXPECT_FALSE(logica->ConcluirVenda());
    ASSERT_TRUE(logica->FPagamentoIniciado);
    peso = TestCatalogo::dinheiro("0.3");
    tela.clear();
    EXPECT_FALSE(logica->Repesar());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Exclua todos pagamentos realizados antes de cancelar item.\r\n\r\n"
                                               "Dica: pressione F5 para abrir tela de pagamentos."));
    EXPECT_EQ(item(v), QStringList{QStringLiteral("1,2|12,5|0|0|15")});
    EXPECT_EQ(coluna("TOTAL_NF", v), QStringLiteral("15,00"));
}

// An order is sold as it was ordered: an item at 0 % is not given the product's promotion, an
// item at 2,125 % and one at 30 % are charged the discount the order billed, the order computing
// it by the sale's rule (0,5 x 20,03 at 30 %: 3,00); an order billed by the older rule is charged
// what it billed. Shift+D reads the promotion of the sale's company's product.
TEST_F(BalcaoCobraODevido, AnOrderIsChargedWhatItBilled)
{
    for (const char* ref : {"O1", "O2", "O3"}) {
        const int p = produto(QString::fromLatin1(ref), "20.03");
        executar(QStringLiteral("UPDATE CAD_PRODUTOS SET PROMOCAO = 'SIM', PROMOCAODESCONTO = 15 WHERE CODIGO = :P"),
                 {{"P", p}});
    }
    executar(QStringLiteral("INSERT INTO CAD_COLABORADOR (CODIGO, EMPRESA, NOME) VALUES (4, 1, 'VENDEDOR')"));
    const auto pedido = [&](int codigo, const QList<std::tuple<const char*, const char*, const char*>>& itens) {
        executar(QStringLiteral("INSERT INTO PEDIDOS (CODIGO, EMPRESA, DATA, DATA_ENTREGA, TIPO, CLIENTE, VENDEDOR, "
                                "FORMAPAGTO, STATUS) VALUES (:C, 1, '2025-07-30', '2025-08-02', 'VENDA', 50, 4, 30, "
                                "'ABERTO')"),
                 {{"C", codigo}});
        int n = 0;
        for (const auto& [ref, qtde, pct] : itens)
            executar(QStringLiteral("INSERT INTO PEDIDOS_ITENS (CODIGO, ITEM, EMPRESA, REFERENCIA, QTDE, VLR_UNIT, "
                                    "DESCONTO) VALUES (:C, :I, 1, :R, :Q, 20.03, :D)"),
                     {{"C", codigo}, {"I", ++n}, {"R", QString::fromLatin1(ref)}, {"Q", moeda(qtde)}, {"D", moeda(pct)}});
        executar(QStringLiteral("EXECUTE PROCEDURE SPPEDIDOS_CALCULA(1, :C)"), {{"C", codigo}});
    };
    const auto cobrado = [&](int codigo) {
        return linhas(QStringLiteral("SELECT ITEM, VLR_DESCONTO, VLR_TOTAL FROM PEDIDOS_ITENS WHERE CODIGO = :C "
                                     "ORDER BY ITEM"),
                      {{"C", codigo}});
    };
    const auto vendido = [&](int v) {
        return linhas(QStringLiteral("SELECT ITEM, VLR_DESCONTO, VLR_TOTAL FROM VENDAS_ITENS WHERE CODIGO = :V "
                                     "ORDER BY ITEM"),
                      {{"V", v}});
    };
    const auto importar = [&](int codigo) {
        pedidoEscolhido = codigo;
        tela.answer(true);
        return logica->ImportarPedido();
    };

    pedido(700, {{"O1", "3", "0"}, {"O2", "3", "2.125"}, {"O3", "0.5", "30"}});
    EXPECT_EQ(cobrado(700), (QStringList{QStringLiteral("1|0|60,09"), QStringLiteral("2|1,28|58,81"),
                                         QStringLiteral("3|3|7,02")}));
    ASSERT_TRUE(importar(700)) << ultimaMensagem().toStdString();
    const int v = venda();
    EXPECT_EQ(vendido(v), cobrado(700));
    EXPECT_EQ(coluna("TOTAL_NF", v), QStringLiteral("125,92"));
    EXPECT_EQ(valorDinheiro(QStringLiteral("SELECT VLR_TOTAL FROM PEDIDOS WHERE CODIGO = 700")).toText(2),
              coluna("TOTAL_NF", v));
    ASSERT_TRUE(logica->CancelarVenda());

    // Billed by an older version on the rounded gross (3,01): charged 3,01.
    pedido(701, {{"O3", "0.5", "30"}});
    executar(QStringLiteral("UPDATE PEDIDOS_ITENS SET VLR_DESCONTO = 3.01, VLR_TOTAL = 7.01 WHERE CODIGO = 701"));
    novaTela();
    ASSERT_TRUE(importar(701)) << ultimaMensagem().toStdString();
    EXPECT_EQ(vendido(venda()), QStringList{QStringLiteral("1|3,01|7,01")});
    ASSERT_TRUE(logica->CancelarVenda());

    // Shift+D: company 2's product under the same reference has a promotion of its own.
    inserirOutraEmpresa(2);
    inserirProduto({{"REFERENCIA", QStringLiteral("S1")}, {"DESCRICAO", QStringLiteral("S1 DA EMPRESA 2")},
                    {"EMPRESA", 2}, {"PRC_VENDA", moeda("50")}, {"PROMOCAO", QStringLiteral("SIM")},
                    {"PROMOCAODESCONTO", moeda("50")}});
    produto(QStringLiteral("S1"), "50");
    novaTela();
    logica->NovaVenda();
    ASSERT_TRUE(vender(QStringLiteral("S1"), QStringLiteral("1")));
    descontoDigitado = "10";
    ASSERT_TRUE(logica->DescontoItem()) << ultimaMensagem().toStdString();
    EXPECT_EQ(vendido(venda()), QStringList{QStringLiteral("1|5|45")});
}

// Esc on a dialog changes nothing: F9 left keeps the sale's customer and document; the card
// dialog left keeps the sale's payment method. "Excluir parcelas" takes the card shown only.
TEST_F(BalcaoCobraODevido, EscChangesNothingAndACardsRowsGoAlone)
{
    produto(QStringLiteral("A1"), "100");
    logica->NovaVenda();
    ASSERT_TRUE(vender(QStringLiteral("A1"), QStringLiteral("1")));
    const int v = venda();
    const auto cliente = [&] {
        return linhas(QStringLiteral("SELECT ID_CLIENTE, CLIENTE_CPFCNPJ, ID_FORMAPAGTO FROM VENDAS WHERE CODIGO = :V"),
                      {{"V", v}});
    };
    documento = QStringLiteral("52998224725");
    logica->IdentificarCliente();
    ASSERT_EQ(cliente(), QStringList{QStringLiteral("50|52998224725|")});
    documento.reset();
    logica->IdentificarCliente();
    EXPECT_EQ(cliente(), QStringList{QStringLiteral("50|52998224725|")});
    EXPECT_EQ(logica->mCliente.IDCliente, 50);

    executar(QStringLiteral("UPDATE VENDAS SET ID_FORMAPAGTO = 30 WHERE CODIGO = :V"), {{"V", v}});
    const auto cartao = [&](const char* valor, const char* nsu) {
        TFrmGerarParcelaCartaoLogica d(dm);
        d.FIDVenda = v;
        d.FValorReceber = TestCatalogo::dinheiro(valor);
        d.FTipo = QStringLiteral("CREDITO");
        d.AoExibir();
        d.IDFormaPagto = 31;
        d.NSU = QString::fromLatin1(nsu);
        EXPECT_TRUE(d.Parcelar()) << ultimaMensagem().toStdString();
        EXPECT_TRUE(d.Gravar());
    };
    cartao("30", "111");
    cartao("20", "222");
    {
        TFrmGerarParcelaCartaoLogica d(dm);
        d.FIDVenda = v;
        d.FValorReceber = Currency(50);
        d.FTipo = QStringLiteral("DEBITO");
        d.AoExibir();
        EXPECT_TRUE(d.Sair());
        EXPECT_EQ(cliente(), QStringList{QStringLiteral("50|52998224725|30")});

        d.NSUSelecionado = QStringLiteral("222");
        tela.answer(true);
        d.ExcluirParcelas();
        EXPECT_EQ(linhas(QStringLiteral("SELECT CARTAO_NSU, VALOR FROM FIN_CARTAO WHERE IDVENDA = :V"), {{"V", v}}),
                  QStringList{QStringLiteral("111|30")});
        EXPECT_EQ(d.NSUSelecionado, QStringLiteral("111"));
    }
}

// What the catalogue says: a product without a price is refused naming how to sell it, and sells
// at a typed price; an inactive product in an order stops the import naming it.
TEST_F(BalcaoCobraODevido, AProductWithoutPriceOrInactiveIsRefusedByName)
{
    produto(QStringLiteral("Z0"), "0");
    logica->NovaVenda();
    const int v = venda();
    EXPECT_FALSE(vender(QStringLiteral("Z0"), QStringLiteral("1")));
    EXPECT_EQ(ultimaMensagem(), TFrmPDVLogica::MensagemSemPreco(QStringLiteral("PRODUTO Z0"), QStringLiteral("Z0")));
    EXPECT_TRUE(ultimaMensagem().contains(QStringLiteral("12,50+")));
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM VENDAS_ITENS WHERE CODIGO = :V"), {{"V", v}}), 0);
    ASSERT_TRUE(vender(QStringLiteral("Z0"), QStringLiteral("1"), QStringLiteral("12,50")))
        << ultimaMensagem().toStdString();
    EXPECT_EQ(coluna("TOTAL_NF", v), QStringLiteral("12,50"));
    ASSERT_TRUE(logica->CancelarVenda());

    produto(QStringLiteral("IN"), "10", false, "NAO");
    executar(QStringLiteral("INSERT INTO PEDIDOS (CODIGO, EMPRESA, DATA, TIPO, CLIENTE, FORMAPAGTO, STATUS) VALUES "
                            "(710, 1, '2025-07-30', 'VENDA', 50, 30, 'ABERTO')"));
    executar(QStringLiteral("INSERT INTO PEDIDOS_ITENS (CODIGO, ITEM, EMPRESA, REFERENCIA, QTDE, VLR_UNIT, DESCONTO, "
                            "VLR_DESCONTO, VLR_TOTAL) VALUES (710, 1, 1, 'IN', 1, 10, 0, 0, 10)"));
    novaTela();
    pedidoEscolhido = 710;
    tela.answer(true);
    EXPECT_FALSE(logica->ImportarPedido());
    EXPECT_TRUE(ultimaMensagem().contains(QStringLiteral("O produto \"PRODUTO IN\" (IN) está inativo")))
        << ultimaMensagem().toStdString();
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM VENDAS WHERE ID_PEDIDO = 710")), 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT STATUS FROM PEDIDOS WHERE CODIGO = 710")), QStringLiteral("ABERTO"));
}

// Printed as stored: "1,5*" of a product sold by the metre shows and prints 1,5; the withdrawal's
// receipt names its register and its movement; money typed at the register is cents.
TEST_F(BalcaoCobraODevido, PrintedAsStored)
{
    produto(QStringLiteral("MT"), "10", false, "SIM", "M");
    logica->Dialogos.Pagamento = [](int) {
        TFrmPDVLogica::TPagamento p;
        p.Dinheiro = p.Recebido = Currency(15);
        return std::optional<TFrmPDVLogica::TPagamento>(p);
    };
    logica->NovaVenda();
    ASSERT_TRUE(vender(QStringLiteral("MT"), QStringLiteral("1,5")));
    EXPECT_EQ(logica->ExibirTotais().Quantidade, QStringLiteral("1,5"));
    ASSERT_TRUE(logica->ConcluirVenda()) << ultimaMensagem().toStdString();
    bool impresso = false;
    for (const QString& l : gravador.ultimo().texto)
        impresso = impresso || l.simplified().contains(QStringLiteral("M 1,5 10,00 15,00"));
    EXPECT_TRUE(impresso) << gravador.ultimo().texto.join(u'\n').toStdString();

    // The withdrawal's receipt: the register and the movement's code.
    TMovimentoCaixaLogica m(dm, TMovimentoCaixaLogica::TOperacao::Sangria);
    m.AoCriar();
    ASSERT_TRUE(m.CarregarOperador());
    m.CaixaBancoID = 1;
    m.Senha = QStringLiteral("SEGREDO");
    m.ValorTexto = QStringLiteral("10,005");
    EXPECT_FALSE(m.Concluir());
    EXPECT_TRUE(ultimaMensagem().contains(QStringLiteral("10,005"))) << ultimaMensagem().toStdString();
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM CAIXA_MOVIMENTO WHERE TIPO_MOVIMENTO = 'SANGRIA'")), 0);
    m.ValorTexto = QStringLiteral("10,00");
    ASSERT_TRUE(m.Concluir()) << ultimaMensagem().toStdString();
    const int codigo = valorInteiro(QStringLiteral("SELECT MAX(CODIGO) FROM CAIXA_MOVIMENTO WHERE TIPO_MOVIMENTO = 'SANGRIA'"));
    ASSERT_FALSE(recibos.isEmpty());
    const QStringList recibo = recibos.last().texto.split(QStringLiteral("\r\n"));
    bool operacao = false;
    for (const QString& l : recibo)
        operacao = operacao || (l.startsWith(QStringLiteral("Nº Operacao:")) && l.trimmed().endsWith(QString::number(codigo)));
    EXPECT_TRUE(operacao) << recibos.last().texto.toStdString();
    EXPECT_TRUE(recibo.contains(QStringLiteral("Origem: CAIXA %1").arg(caixa))) << recibos.last().texto.toStdString();

    // The counted cash and the opening balance in cents too.
    TFrmFechamentoCaixaLogica f(dm);
    f.AoCriar();
    f.LimparCampos();
    f.CarregarDados();
    f.SaldoInformadoTexto = QStringLiteral("5,001");
    f.Justificativa = QStringLiteral("conferido");
    EXPECT_FALSE(f.FecharCaixa());
    EXPECT_TRUE(ultimaMensagem().contains(QStringLiteral("5,001"))) << ultimaMensagem().toStdString();
    EXPECT_EQ(valor(QStringLiteral("SELECT STATUS FROM CAIXA WHERE ID = :C"), {{"C", caixa}}), QStringLiteral("ABERTO"));
    executar(QStringLiteral("UPDATE CAIXA SET STATUS = 'FECHADO'"));
    TfrmAberturaCaixaLogica a(dm);
    a.AoCriar();
    a.AoExibir();
    a.SelecionarTipo(TfrmAberturaCaixaLogica::TTipo::Cofre);
    a.OrigemID = 1;
    a.SaldoInicialTexto = QStringLiteral("10,005");
    EXPECT_FALSE(a.AbrirCaixa());
    EXPECT_TRUE(ultimaMensagem().contains(QStringLiteral("10,005"))) << ultimaMensagem().toStdString();
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM CAIXA WHERE STATUS = 'ABERTO'")), 0);
}

// Leaving the PIX window says that nothing was received by PIX and what is still owed; an order
// without items is cancelled from the list.
TEST_F(BalcaoCobraODevido, LeavingPixSaysWhatItDidAndAnEmptyOrderIsCancelled)
{
    produto(QStringLiteral("A1"), "100");
    logica->NovaVenda();
    ASSERT_TRUE(vender(QStringLiteral("A1"), QStringLiteral("1")));
    TFrmPgtoPDVLogica pg(dm);
    pg.Dialogos.Recebimento = [](const QString&, bool, const QString&, Currency) {
        return std::optional<Currency>(Currency(100));
    };
    pg.Dialogos.PIX = [](int, const QString&, Currency) { return false; };
    ASSERT_TRUE(pg.Carregar(venda()));
    pg.PagarPIX();
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Pagamento PIX não confirmado: nada foi recebido por PIX.\r"
                                               "Falta receber R$ 100,00."));
    EXPECT_EQ(pg.FPIX, Currency());
    EXPECT_EQ(pg.Resultado, TFrmPgtoPDVLogica::TResultado::Aberta);

    executar(QStringLiteral("INSERT INTO PEDIDOS (CODIGO, EMPRESA, DATA, TIPO, CLIENTE, FORMAPAGTO, STATUS) VALUES "
                            "(720, 1, :D, 'VENDA', 50, 30, 'ABERTO')"),
             {{"D", QVariant::fromValue(TDateTime::fromDate(Clock::today()))}});
    TFrmPedidoVendasLogica lista(dm);
    ASSERT_TRUE(lista.PesquisarPedidos());
    bool achou = false;
    for (int i = 0; !achou; ++i) {
        lista.Selecionar(i);
        if (lista.Selecionado() != i)
            break;
        achou = lista.PedidoSelecionado() == 720;
    }
    ASSERT_TRUE(achou);
    tela.answer(true);
    EXPECT_TRUE(lista.Cancelar());
    EXPECT_EQ(valor(QStringLiteral("SELECT STATUS FROM PEDIDOS WHERE CODIGO = 720")), QStringLiteral("CANCELADO"));
}

// A non-fiscal sale left pending while the terminal was turned fiscal: F5 tells how to go on
// (the terminal's setting back, or F6) and neither takes a number nor stores a payment.
TEST_F(BalcaoCobraODevido, APendingNonFiscalSaleOnATerminalTurnedFiscalIsToldHow)
{
    produto(QStringLiteral("A1"), "100");
    logica->NovaVenda();
    ASSERT_TRUE(vender(QStringLiteral("A1"), QStringLiteral("1")));
    const int v = venda();
    executar(QStringLiteral("UPDATE CONFIG_TERMINAIS SET PDVTIPOFISCAL = 'FISCAL'"));
    empresa.RecarregarTerminais();
    empresa.DefinirTerminalAtivo(QStringLiteral("CAIXA-01"));
    novaTela();
    ASSERT_TRUE(logica->FTipoVendaFiscal);
    tela.answer(true); // "Deseja restaurar?"
    logica->NovaVenda();
    ASSERT_EQ(venda(), v);
    int telas = 0;
    logica->Dialogos.Pagamento = [&telas](int) -> std::optional<TFrmPDVLogica::TPagamento> {
        ++telas;
        return std::nullopt;
    };
    EXPECT_FALSE(logica->ConcluirVenda());
    EXPECT_EQ(ultimaMensagem(), TFrmPDVLogica::RecusaTipoDaVenda(QStringLiteral("PDV"), v, true));
    EXPECT_TRUE(ultimaMensagem().contains(QStringLiteral("(F6)")));
    EXPECT_EQ(telas, 0);
    EXPECT_EQ(linhas(QStringLiteral("SELECT STATUS, TIPO_NF, NUMERO_NOTAFISCAL FROM VENDAS WHERE CODIGO = :V"), {{"V", v}}),
              QStringList{QStringLiteral("ABERTO|PDV|%1").arg(v)});
}

// The store credit's down payment counts as received by the customer register only once its
// sale's money is posted, as every other reader counts a title received.
TEST_F(BalcaoCobraODevido, TheDownPaymentIsReceivedOnceItsSaleIsPosted)
{
    produto(QStringLiteral("A1"), "300");
    logica->NovaVenda();
    ASSERT_TRUE(vender(QStringLiteral("A1"), QStringLiteral("1")));
    const int v = venda();
    TFrmGeraParcelasPDVLogica d(dm);
    d.FValorReceber = Currency(300);
    d.FIDVenda = v;
    d.AoExibir();
    ASSERT_TRUE(d.DefinirCliente(50));
    d.DefinirFormaPagto(30);
    d.GerarParcelas();
    ASSERT_TRUE(d.Gravar()) << ultimaMensagem().toStdString();
    TFrmCadClientesLogica cadastro(dm.DBConexao);
    cadastro.AtualizarHistorico(1, 50);
    EXPECT_EQ(cadastro.Totais().Pago, Currency());

    logica->Dialogos.Pagamento = [this](int id) { return pagar(id, {{Passo::Crediario}}, 30); };
    ASSERT_TRUE(logica->ConcluirVenda()) << ultimaMensagem().toStdString();
    cadastro.AtualizarHistorico(1, 50);
    EXPECT_EQ(cadastro.Totais().Pago, Currency(100));
    EXPECT_EQ(cadastro.Totais().Saldo, Currency(200));
    EXPECT_EQ(movimentos(v), (QStringList{QStringLiteral("DINHEIRO:100,00"), QStringLiteral("PRAZO:200,00")}));
}

} // namespace
