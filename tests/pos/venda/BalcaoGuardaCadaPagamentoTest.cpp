// The counter keeps every payment the customer made: a sale whose program died after its payments
// were recorded keeps them when restored and concludes with them; only an instalment handed over
// at the counter is a down payment; the store credit's F11 removes its own rows; the payment
// method's cents and rounding decide the instalments; the receipt prints the cash handed over.

#include <gtest/gtest.h>

#include "pos/pagamento/GerarParcelas.h"
#include "tests/pos/venda/BalcaoTeste.h"
#include "tests/support/ScopedClock.h"

namespace {

class BalcaoGuardaCadaPagamento : public BalcaoTeste
{
protected:
    // The sale's stored payment columns: VALORDINHEIRO TROCO VALORCARTAODEBITO VALORCARTAOCREDITO
    // VALORPRAZO VALORCHEQUE VLR_PIX.
    QString gravado(int v)
    {
        QStringList r;
        for (const char* col : {"VALORDINHEIRO", "TROCO", "VALORCARTAODEBITO", "VALORCARTAOCREDITO", "VALORPRAZO",
                                "VALORCHEQUE", "VLR_PIX"})
            r << coluna(col, v);
        return r.join(u' ');
    }
    // The receipt's lines, blanks squeezed.
    QStringList recibo()
    {
        QStringList r;
        if (gravador.vezes() > 0)
            for (const QString& l : gravador.ultimo().texto)
                r << l.simplified();
        return r;
    }
    // Every payment row of the sale as "ESPECIE:VALOR", receivables then cards.
    QStringList linhasPagamento(int v)
    {
        return linhas(QStringLiteral("SELECT TRIM(ESPECIE) || ':' || CAST(VALOR AS NUMERIC(18,2)) FROM FIN_CTARECEBER "
                                     "WHERE IDVENDA = :V UNION ALL SELECT TRIM(ESPECIE) || ':' || "
                                     "CAST(VALOR AS NUMERIC(18,2)) FROM FIN_CARTAO WHERE IDVENDA = :V"),
                      {{"V", v}});
    }
};

// --- A power cut after the payments were recorded ----------------------------------------------

struct CasoRestauro
{
    const char* nome;
    const char* preco;
    QList<Passo> antes;       // recorded before the program died
    QStringList mostrados;    // lines of the restore's message ("%1": the sale's number)
    QList<Passo> depois;      // typed on the payment screen after the restore, then F5
    const char* gravado;      // the sale's payment columns once concluded
    QStringList postado;      // its movements
    QStringList recibo;       // lines the receipt holds
};

class BalcaoGuardaCadaPagamentoRestauro : public BalcaoGuardaCadaPagamento,
                                          public ::testing::WithParamInterface<CasoRestauro>
{
};

// The program dies after each payment kind is recorded (the payment screen never reached its F5):
// "Deseja restaurar?" Yes keeps every payment and names it, F5 reads them back and concludes with
// them, and the register, the receipt and the sale agree with what the customer handed over.
TEST_P(BalcaoGuardaCadaPagamentoRestauro, ARestoredSaleKeepsWhatWasReceived)
{
    const CasoRestauro& c = GetParam();
    produto(QStringLiteral("R1"), c.preco);
    logica->NovaVenda();
    ASSERT_TRUE(vender(QStringLiteral("R1"), QStringLiteral("1")));
    const int v = venda();
    // F5 opened the payment screen and its dialogs wrote their rows; the program dies before the
    // payment screen's F5 (nothing of the screen's own runs after that instant).
    morreAntesDoF5 = true;
    EXPECT_FALSE(pagar(v, c.antes, 30).has_value());
    const QStringList antes = linhasPagamento(v);
    ASSERT_FALSE(antes.isEmpty() && coluna("VLR_PIX", v) == QStringLiteral("0,00"));
    const QString pixAntes = coluna("VLR_PIX", v);

    // The program starts again on the same terminal.
    logica.reset();
    novaTela();
    morreAntesDoF5 = false;
    tela.clear();
    tela.answer(true); // "Deseja restaurar?"
    ASSERT_TRUE(logica->RestaurarSePedir());
    ASSERT_EQ(venda(), v);
    EXPECT_EQ(linhasPagamento(v), antes);
    EXPECT_EQ(coluna("VLR_PIX", v), pixAntes);
    const QString mostrado = ultimaMensagem();
    QStringList mostrados;
    for (const QString& l : c.mostrados)
        mostrados << QString(l).replace(QStringLiteral("%1"), QString::number(v));
    EXPECT_EQ(mostrado, TFrmPDVLogica::MensagemPagamentosMantidos(mostrados));
    EXPECT_TRUE(mostrado.contains(QStringLiteral("F5 - Concluir Venda")));

    // F5, as the message says: the rest typed, the payment screen's F5.
    logica->Dialogos.Pagamento = [&](int id) { return pagar(id, c.depois, 30); };
    ASSERT_TRUE(logica->ConcluirVenda()) << ultimaMensagem().toStdString();
    EXPECT_EQ(gravado(v), QString::fromLatin1(c.gravado));
    EXPECT_EQ(movimentos(v), c.postado);
    const QStringList r = recibo();
    for (const QString& esperado : c.recibo)
        EXPECT_TRUE(r.contains(esperado)) << esperado.toStdString() << "\n" << r.join(u'\n').toStdString();
}

using P = Passo;
INSTANTIATE_TEST_SUITE_P(
    Tabela, BalcaoGuardaCadaPagamentoRestauro,
    ::testing::Values(
        CasoRestauro{"PixConfirmado", "100", {{P::PIX, "100"}}, {"PIX confirmado: R$ 100,00"}, {},
                     "0,00 0,00 0,00 0,00 0,00 0,00 100,00", {"PIX:100,00"}, {"PIX 100,00"}},
        CasoRestauro{"Cartao", "100", {{P::Debito, "100"}}, {"Cartão de Débito NSU 777: R$ 100,00"}, {},
                     "0,00 0,00 100,00 0,00 0,00 0,00 0,00", {"C-DEBITO:100,00"}, {"Cartão Débito 100,00"}},
        CasoRestauro{"ChequeEDinheiroComTroco", "100", {{P::Cheque, "60", TSaida::Gravar}},
                     {"Cheque 000123: R$ 60,00"}, {{P::Dinheiro, "50"}}, "40,00 10,00 0,00 0,00 0,00 60,00 0,00",
                     {"DINHEIRO:40,00", "CHEQUE:60,00"}, {"Dinheiro 50,00", "Troco R$: 10,00", "Cheque 60,00"}},
        CasoRestauro{"Crediario", "300", {{P::Crediario}},
                     {"Crediário parcela %1/001: R$ 100,00", "Crediário parcela %1/002: R$ 100,00",
                      "Crediário parcela %1/003: R$ 100,00"},
                     {},
                     "0,00 0,00 0,00 0,00 300,00 0,00 0,00", {"DINHEIRO:100,00", "PRAZO:200,00"},
                     {"Dinheiro 100,00", "CREDIARIO 0/30/60 200,00"}},
        // The cash typed before the PIX was confirmed is on the sale too.
        CasoRestauro{"DinheiroAntesDoPix", "100", {{P::Dinheiro, "30"}, {P::PIX, "70"}},
                     {"Dinheiro: R$ 30,00", "PIX confirmado: R$ 70,00"}, {}, "30,00 0,00 0,00 0,00 0,00 0,00 70,00",
                     {"DINHEIRO:30,00", "PIX:70,00"}, {"Dinheiro 30,00", "PIX 70,00"}},
        CasoRestauro{"Misto", "100", {{P::PIX, "20"}, {P::Debito, "30"}},
                     {"PIX confirmado: R$ 20,00", "Cartão de Débito NSU 777: R$ 30,00"}, {{P::Dinheiro, "70"}},
                     "50,00 20,00 30,00 0,00 0,00 0,00 20,00", {"DINHEIRO:50,00", "C-DEBITO:30,00", "PIX:20,00"},
                     {"Dinheiro 70,00", "PIX 20,00", "Cartão Débito 30,00", "Troco R$: 20,00"}}),
    [](const ::testing::TestParamInfo<CasoRestauro>& p) { return std::string(p.param.nome); });

// --- Paid means handed over ----------------------------------------------------------------------

struct CasoEntrada
{
    const char* nome;
    int diaFixo;              // the method's VENCIMENTO_DIA (0 for none)
    int moverDias;            // days the cashier tries to move the first instalment by in "*Vencimento"
    QStringList vencimentos;  // the instalments' due dates and marks, as "dd/MM QUITADO"
    QStringList postado;      // the sale's movements
    const char* fechamento;   // Dinheiro Cheques Débito Crédito PIX Outros
};

class BalcaoGuardaCadaPagamentoEntrada : public BalcaoGuardaCadaPagamento,
                                         public ::testing::WithParamInterface<CasoEntrada>
{
protected:
    // The sale's day: the 15th, so that a fixed day falls before (10) or after (20) it.
    ScopedClock relogio{QDateTime(QDate(2025, 8, 15), QTime(10, 0))};
};

// Store credit 0/30/60 on a sale of 300: the 0-day instalment is the down payment, handed over in
// cash and posted as the drawer's, due on the sale's day: the cashier's move of its due date is
// refused (F11 and a method without a down payment make it all owed: nothing in the drawer,
// nothing stamped received); a fixed due day never moves it.
TEST_P(BalcaoGuardaCadaPagamentoEntrada, OnlyAnInstalmentHandedOverIsPaid)
{
    const CasoEntrada& c = GetParam();
    executar(QStringLiteral("UPDATE CAD_FORMAPAGTO SET VENCIMENTO_DIA = :D WHERE CODIGO = 30"), {{"D", c.diaFixo}});
    produto(QStringLiteral("E1"), "300");
    logica->NovaVenda();
    ASSERT_TRUE(vender(QStringLiteral("E1"), QStringLiteral("1")));
    const int v = venda();
    aoGerarParcelas = [&](TFrmGeraParcelasPDVLogica& d) {
        if (c.moverDias == 0)
            return;
        // Moving the down payment's due date is refused, saying why and which key to press; F11
        // then a method without a down payment makes the whole amount owed.
        TParcelaArmazenada primeira = d.Parcelas().first();
        primeira.VENCIMENTO = primeira.VENCIMENTO.addDays(c.moverDias);
        EXPECT_FALSE(d.AlterarParcela(primeira));
        EXPECT_EQ(ultimaMensagem(), TRecebiveisVenda::MensagemEntradaNoAto);
        tela.answer(true); // "Excluir faturas?"
        ASSERT_TRUE(d.ExcluirParcelas());
        d.DefinirFormaPagto(32);
        d.GerarParcelas();
    };
    logica->Dialogos.Pagamento = [&](int id) { return pagar(id, {{Passo::Crediario}}, 30); };
    ASSERT_TRUE(logica->ConcluirVenda()) << ultimaMensagem().toStdString();

    EXPECT_EQ(linhas(QStringLiteral("SELECT TRIM(LPAD(EXTRACT(DAY FROM VENCIMENTO), 2, '0') || '/' || "
                                    "LPAD(EXTRACT(MONTH FROM VENCIMENTO), 2, '0') || ' ' || TRIM(QUITADO) || "
                                    "IIF(DATA_PAGTO IS NULL, '', ' PAGO')) FROM FIN_CTARECEBER WHERE IDVENDA = :V "
                                    "ORDER BY PARCELA"),
                     {{"V", v}}),
              c.vencimentos);
    EXPECT_EQ(movimentos(v), c.postado);
    EXPECT_EQ(fechamento(caixa), QString::fromLatin1(c.fechamento));
    const QStringList resumo = logica->GerarResumoCaixa();
    EXPECT_EQ(linhaF7(resumo, QStringLiteral("TOTAL DA GAVETA")), QString::fromLatin1(c.fechamento).section(u' ', 0, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Tabela, BalcaoGuardaCadaPagamentoEntrada,
    ::testing::Values(
        CasoEntrada{"VencimentoMantido", 0, 0, {"15/08 SIM PAGO", "14/09 NAO", "14/10 NAO"},
                    {"DINHEIRO:100,00", "PRAZO:200,00"}, "100,00 0,00 0,00 0,00 0,00 200,00"},
        CasoEntrada{"VencimentoMovido", 0, 7, {"14/09 NAO", "14/10 NAO"}, {"PRAZO:300,00"},
                    "0,00 0,00 0,00 0,00 0,00 300,00"},
        CasoEntrada{"DiaFixoAntesDaVenda", 10, 0, {"15/08 SIM PAGO", "10/09 NAO", "10/10 NAO"},
                    {"DINHEIRO:100,00", "PRAZO:200,00"}, "100,00 0,00 0,00 0,00 0,00 200,00"},
        CasoEntrada{"DiaFixoDepoisDaVenda", 20, 0, {"15/08 SIM PAGO", "20/09 NAO", "20/10 NAO"},
                    {"DINHEIRO:100,00", "PRAZO:200,00"}, "100,00 0,00 0,00 0,00 0,00 200,00"}),
    [](const ::testing::TestParamInfo<CasoEntrada>& p) { return std::string(p.param.nome); });

// A sale an older version left open with its down payment moved to next week, still written paid
// at the counter: restored, that instalment is owed (nothing of it reaches the drawer) and the
// restore's message says so; F5 concludes the rest as store credit.
TEST_F(BalcaoGuardaCadaPagamento, AnOlderMovedDownPaymentIsOwedOnRestore)
{
    ScopedClock relogio{QDateTime(QDate(2025, 8, 15), QTime(10, 0))};
    produto(QStringLiteral("E1"), "300");
    logica->NovaVenda();
    ASSERT_TRUE(vender(QStringLiteral("E1"), QStringLiteral("1")));
    const int v = venda();
    morreAntesDoF5 = true;
    EXPECT_FALSE(pagar(v, {{P::Crediario}}, 30).has_value());
    // As the older version's "*Vencimento" left it: the date moved, still paid.
    executar(QStringLiteral("UPDATE FIN_CTARECEBER SET VENCIMENTO = '2025-08-22' WHERE IDVENDA = :V AND QUITADO = 'SIM'"),
             {{"V", v}});

    logica.reset();
    novaTela();
    morreAntesDoF5 = false;
    tela.clear();
    tela.answer(true); // "Deseja restaurar?"
    ASSERT_TRUE(logica->RestaurarSePedir());
    const QString mostrado = ultimaMensagem();
    EXPECT_TRUE(mostrado.contains(QStringLiteral("passou a ser parcela a receber:\r\nCrediário parcela %1/001, "
                                                 "vencimento 22/08/2025: R$ 100,00")
                                      .arg(v)))
        << textosMensagens().join(u'|').toStdString();
    EXPECT_EQ(linhas(QStringLiteral("SELECT TRIM(LPAD(EXTRACT(DAY FROM VENCIMENTO), 2, '0') || '/' || "
                                    "LPAD(EXTRACT(MONTH FROM VENCIMENTO), 2, '0') || ' ' || TRIM(QUITADO) || "
                                    "IIF(VALOR_PAGO > 0, ' PAGO', '')) FROM FIN_CTARECEBER WHERE IDVENDA = :V "
                                    "ORDER BY VENCIMENTO"),
                     {{"V", v}}),
              (QStringList{QStringLiteral("22/08 NAO"), QStringLiteral("14/09 NAO"), QStringLiteral("14/10 NAO")}));

    logica->Dialogos.Pagamento = [&](int id) { return pagar(id, {}, 30); };
    ASSERT_TRUE(logica->ConcluirVenda()) << ultimaMensagem().toStdString();
    EXPECT_EQ(movimentos(v), QStringList{QStringLiteral("PRAZO:300,00")});
    EXPECT_EQ(fechamento(caixa), QStringLiteral("0,00 0,00 0,00 0,00 0,00 300,00"));
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM FIN_CTARECEBER WHERE IDVENDA = :V AND QUITADO = 'NAO'"),
                           {{"V", v}}),
              3);
}

// --- A payment dropped only by a key that names it ---------------------------------------------------

enum class TTeclaDescarte { F11Pagamento, BotaoLimpar, EscPagamento, F6Venda };

struct CasoDescarte
{
    const char* nome;
    TTeclaDescarte tecla;
};

class BalcaoGuardaCadaPagamentoDescarte : public BalcaoGuardaCadaPagamento,
                                          public ::testing::WithParamInterface<CasoDescarte>
{
protected:
    // The key pressed on sale v, its question answered `sim`.
    void pressionar(int v, bool sim)
    {
        tela.clear();
        tela.answer(sim);
        if (GetParam().tecla == TTeclaDescarte::F6Venda) {
            logica->ConfirmarCancelamento();
            return;
        }
        TFrmPgtoPDVLogica pg(dm);
        ASSERT_TRUE(pg.Carregar(v));
        switch (GetParam().tecla) {
        case TTeclaDescarte::F11Pagamento: pg.TeclaLimpar(); break;
        case TTeclaDescarte::BotaoLimpar: pg.BotaoLimpar(); break;
        default: pg.Sair(); break;
        }
    }
};

// A PIX confirmed and a debit card recorded, then the key that drops payments: its question names
// each payment recorded and what to hand back; "Não" keeps them all, "Sim" drops them (F6 with the
// sale).
TEST_P(BalcaoGuardaCadaPagamentoDescarte, TheKeyNamesWhatItDrops)
{
    produto(QStringLiteral("D1"), "100");
    logica->NovaVenda();
    ASSERT_TRUE(vender(QStringLiteral("D1"), QStringLiteral("1")));
    const int v = venda();
    morreAntesDoF5 = true;
    EXPECT_FALSE(pagar(v, {{P::Dinheiro, "10"}, {P::PIX, "20"}, {P::Debito, "30"}}, 30).has_value());
    const QString nomeados = TRecebiveisVenda::TextoPagamentosDescartados(
        {QStringLiteral("Dinheiro: R$ 10,00"), QStringLiteral("PIX confirmado: R$ 20,00"),
         QStringLiteral("Cartão de Débito NSU 777: R$ 30,00")});
    ASSERT_FALSE(nomeados.isEmpty());

    pressionar(v, false);
    ASSERT_FALSE(tela.messages().isEmpty());
    EXPECT_TRUE(tela.messages().first().text.endsWith(nomeados)) << tela.messages().first().text.toStdString();
    EXPECT_EQ(linhasPagamento(v), QStringList{QStringLiteral("CARTAO DEBITO:30.00")});
    EXPECT_EQ(coluna("VLR_PIX", v), QStringLiteral("20,00"));
    EXPECT_EQ(coluna("VALORDINHEIRO", v), QStringLiteral("10,00"));

    pressionar(v, true);
    EXPECT_TRUE(tela.messages().first().text.endsWith(nomeados)) << tela.messages().first().text.toStdString();
    EXPECT_TRUE(linhasPagamento(v).isEmpty());
    if (GetParam().tecla == TTeclaDescarte::F6Venda)
        EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM VENDAS WHERE CODIGO = :V"), {{"V", v}}), 0);
    else
        EXPECT_EQ(coluna("VLR_PIX", v) + u' ' + coluna("VALORDINHEIRO", v), QStringLiteral("0,00 0,00"));
}

INSTANTIATE_TEST_SUITE_P(Tabela, BalcaoGuardaCadaPagamentoDescarte,
                         ::testing::Values(CasoDescarte{"F11DaTelaDePagamento", TTeclaDescarte::F11Pagamento},
                                           CasoDescarte{"BotaoLimpar", TTeclaDescarte::BotaoLimpar},
                                           CasoDescarte{"EscDaTelaDePagamento", TTeclaDescarte::EscPagamento},
                                           CasoDescarte{"F6DaVenda", TTeclaDescarte::F6Venda}),
                         [](const ::testing::TestParamInfo<CasoDescarte>& p) { return std::string(p.param.nome); });

// --- A dialog's delete removes its own rows --------------------------------------------------------

// A cheque of 40 handed over, store credit 30/60 for the other 60, then the store credit's
// "Excluir Parcelas (F11)": its instalments go, the cheque stays with the sale.
TEST_F(BalcaoGuardaCadaPagamento, TheStoreCreditsDeleteKeepsTheCheque)
{
    produto(QStringLiteral("X1"), "100");
    logica->NovaVenda();
    ASSERT_TRUE(vender(QStringLiteral("X1"), QStringLiteral("1")));
    const int v = venda();
    chequeDigitado(Currency(100), v, "40", TSaida::Gravar);
    ASSERT_TRUE(chequeGravado) << ultimaMensagem().toStdString();
    TFrmGeraParcelasPDVLogica d(dm);
    d.FValorReceber = Currency(60);
    d.FIDVenda = v;
    d.AoExibir();
    d.DefinirCliente(50);
    d.DefinirFormaPagto(32);
    d.GerarParcelas();
    ASSERT_EQ(d.Parcelas().size(), 2);
    tela.answer(true); // "Excluir faturas?"
    EXPECT_TRUE(d.ExcluirParcelas());
    EXPECT_EQ(linhasPagamento(v), QStringList{QStringLiteral("CHEQUE:40.00")});
}

// --- Where the cents go ------------------------------------------------------------------------------

struct CasoCentavos
{
    const char* nome;
    const char* arredondar;   // ARREDONDAR ("Centavos"): 'P' first, 'U' last; NULL as an older row left it
    const char* arredSN;      // ARRED_SN ("Arredondar")
    QStringList parcelas;     // the instalments on 30/60/90
    const char* total = "100"; // the sale's total
};

class BalcaoGuardaCadaPagamentoCentavos : public BalcaoGuardaCadaPagamento,
                                          public ::testing::WithParamInterface<CasoCentavos>
{
};

// The store-credit dialog splits the sale in three as the payment method says: the cents on the
// first instalment (the default) or the last, in whole reais when "Arredondar" is on, and never an
// instalment of 0,00 when the total is below one real each.
TEST_P(BalcaoGuardaCadaPagamentoCentavos, TheMethodDecidesWhereTheCentsGo)
{
    const CasoCentavos& c = GetParam();
    forma(34, "CREDIARIO 30/60/90", "FPCREDITOLOJA", {30, 60, 90});
    executar(QStringLiteral("UPDATE CAD_FORMAPAGTO SET ARREDONDAR = :A, ARRED_SN = :S WHERE CODIGO = 34"),
             {{"A", c.arredondar ? QVariant(QString::fromLatin1(c.arredondar)) : QVariant()},
              {"S", QString::fromLatin1(c.arredSN)}});
    produto(QStringLiteral("C1"), c.total);
    logica->NovaVenda();
    ASSERT_TRUE(vender(QStringLiteral("C1"), QStringLiteral("1")));
    TFrmGeraParcelasPDVLogica d(dm);
    d.FValorReceber = TestCatalogo::dinheiro(c.total);
    d.FIDVenda = venda();
    d.AoExibir();
    d.DefinirCliente(50);
    d.DefinirFormaPagto(34);
    d.GerarParcelas();
    QStringList valores;
    for (const TParcelaArmazenada& p : d.Parcelas())
        valores << p.VALOR.toText(2);
    EXPECT_EQ(valores, c.parcelas);
}

INSTANTIATE_TEST_SUITE_P(
    Tabela, BalcaoGuardaCadaPagamentoCentavos,
    ::testing::Values(CasoCentavos{"PrimeiraParcela", "P", "NAO", {"33,34", "33,33", "33,33"}},
                      CasoCentavos{"UltimaParcela", "U", "NAO", {"33,33", "33,33", "33,34"}},
                      CasoCentavos{"LinhaAntigaSemCentavos", nullptr, "NAO", {"33,34", "33,33", "33,33"}},
                      CasoCentavos{"ArredondarNaPrimeira", "P", "SIM", {"34,00", "33,00", "33,00"}},
                      CasoCentavos{"ArredondarNaUltima", "U", "SIM", {"33,00", "33,00", "34,00"}},
                      CasoCentavos{"ArredondarAbaixoDeUmReal", "P", "SIM", {"0,66", "0,67", "0,67"}, "2"},
                      CasoCentavos{"ArredondarUmRealCada", "U", "SIM", {"1,00", "1,00", "2,00"}, "4"}),
    [](const ::testing::TestParamInfo<CasoCentavos>& p) { return std::string(p.param.nome); });

// --- One product per code ----------------------------------------------------------------------

// How the cashier names the product: its barcode on the entry line, the advanced search's choice
// (its id), an imported order's item (the product the order stored).
enum class TComoVendeRef
{
    CodigoDeBarras,
    BuscaAvancada,
    PedidoImportado,
    // An item an older version wrote, no product stored: the company's active product of its
    // reference (the first one, the lowest id, made inactive here).
    PedidoAntigoSemProduto
};

struct CasoUmProdutoPorCodigo
{
    const char* nome;
    TComoVendeRef como;
    // The product sold: the first of the two sharing the reference, or the second.
    bool segundo;
};

class BalcaoGuardaCadaPagamentoUmProduto : public BalcaoGuardaCadaPagamento,
                                           public ::testing::WithParamInterface<CasoUmProdutoPorCodigo>
{
};

// Two products of the company share the reference "DUP", as older versions let them (the
// register refuses it now): each sells as the product found, its own price and stock, whichever
// path found it.
TEST_P(BalcaoGuardaCadaPagamentoUmProduto, TheProductFoundIsTheProductSold)
{
    const CasoUmProdutoPorCodigo& c = GetParam();
    executar(QStringLiteral("ALTER TRIGGER CAD_PRODUTOS_REFERENCIA_UNICA INACTIVE"));
    const int primeiro = produto(QStringLiteral("DUP"), "10");
    const int segundo = inserirProduto({{"REFERENCIA", QStringLiteral("DUP")}, {"DESCRICAO", QStringLiteral("PRODUTO DUP 2")},
                                        {"CODIGO_BARRA", QStringLiteral("7890002")}, {"PRC_VENDA", moeda("20")},
                                        {"ESTOQUESALDO", moeda("1000")}, {"ATIVO", QStringLiteral("SIM")},
                                        {"UNIDADE", QStringLiteral("UN")}, {"BALANCA", QStringLiteral("N")}});
    executar(QStringLiteral("ALTER TRIGGER CAD_PRODUTOS_REFERENCIA_UNICA ACTIVE"));
    const int esperado = c.segundo ? segundo : primeiro;
    // The order's import starts its own sale.
    const bool doPedido = c.como == TComoVendeRef::PedidoImportado || c.como == TComoVendeRef::PedidoAntigoSemProduto;
    if (!doPedido)
        logica->NovaVenda();
    if (c.como == TComoVendeRef::PedidoAntigoSemProduto)
        executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ATIVO = 'NAO' WHERE CODIGO = :P"), {{"P", primeiro}});
    switch (c.como) {
    case TComoVendeRef::CodigoDeBarras:
        ASSERT_TRUE(vender(c.segundo ? QStringLiteral("7890002") : QStringLiteral("789DUP"))) << ultimaMensagem().toStdString();
        break;
    case TComoVendeRef::BuscaAvancada:
        ASSERT_TRUE(logica->AdicionarReferencia(QStringLiteral("DUP"), esperado)) << ultimaMensagem().toStdString();
        break;
    case TComoVendeRef::PedidoImportado:
    case TComoVendeRef::PedidoAntigoSemProduto:
        executar(QStringLiteral("INSERT INTO PEDIDOS (CODIGO, EMPRESA, DATA, DATA_ENTREGA, TIPO, STATUS, VLR_TOTAL) "
                                "VALUES (900, 1, '2025-07-30', '2025-08-02', 'VENDA', 'ABERTO', 20)"));
        executar(QStringLiteral("INSERT INTO PEDIDOS_ITENS (CODIGO, ITEM, EMPRESA, ID_PRODUTO, REFERENCIA, QTDE, VLR_UNIT, "
                                "DESCONTO, VLR_DESCONTO, VLR_TOTAL) VALUES (900, 1, 1, :P, 'DUP', 1, 0, 0, 0, 0)"),
                 {{"P", c.como == TComoVendeRef::PedidoImportado ? QVariant(esperado) : QVariant()}});
        pedidoEscolhido = 900;
        tela.answer(true);
        ASSERT_TRUE(logica->ImportarPedido()) << ultimaMensagem().toStdString();
        break;
    }
    const int v = venda();
    EXPECT_EQ(linhas(QStringLiteral("SELECT ID_PRODUTO || ':' || CAST(VLR_UNIT AS INTEGER) FROM VENDAS_ITENS "
                                    "WHERE CODIGO = :V"),
                     {{"V", v}}),
              QStringList{QStringLiteral("%1:%2").arg(esperado).arg(c.segundo ? 20 : 10)});
    // The stock that left is the product sold's alone.
    EXPECT_EQ(valorDinheiro(QStringLiteral("SELECT ESTOQUESALDO FROM CAD_PRODUTOS WHERE CODIGO = :P"),
                            {{"P", c.segundo ? primeiro : segundo}}),
              dinheiro("1000"));
}

INSTANTIATE_TEST_SUITE_P(
    Tabela, BalcaoGuardaCadaPagamentoUmProduto,
    ::testing::Values(CasoUmProdutoPorCodigo{"CodigoDeBarrasDoSegundo", TComoVendeRef::CodigoDeBarras, true},
                      CasoUmProdutoPorCodigo{"CodigoDeBarrasDoPrimeiro", TComoVendeRef::CodigoDeBarras, false},
                      CasoUmProdutoPorCodigo{"BuscaAvancadaDoSegundo", TComoVendeRef::BuscaAvancada, true},
                      CasoUmProdutoPorCodigo{"PedidoDoSegundo", TComoVendeRef::PedidoImportado, true},
                      CasoUmProdutoPorCodigo{"PedidoAntigoSemProdutoVendeOAtivo", TComoVendeRef::PedidoAntigoSemProduto, true}),
    [](const ::testing::TestParamInfo<CasoUmProdutoPorCodigo>& p) { return std::string(p.param.nome); });

} // namespace
