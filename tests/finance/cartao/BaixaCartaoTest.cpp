// Card receivables settled and reversed through the windows' logic on a test database: the
// single settlement and its checks, documents shared by two cards, the single reversal, the
// batch with its totals, refusals and reversal, the view's derived columns, a failing balance
// update and the rights.

#include <functional>

#include <gtest/gtest.h>

#include "finance/cartao/TFrmBaixarCartaoLogica.h"
#include "finance/cartao/TFrmBaixarCartaoLoteLogica.h"
#include "finance/cartao/TFrmControleCartaoLogica.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "tests/finance/cartao/CartoesTeste.h"

namespace {

// Drives the single-settlement window's logic as the operator would. Each helper builds a fresh
// TFrmBaixarCartaoLogica on the shared connection, so only the database carries state between
// calls.
class BaixaCartao : public Cartoes
{
protected:
    // Opens the row in the single window's logic ready to settle: paid on `pagamento`, the fee,
    // the net computed as leaving the fee does, account 1, chart "1.1".
    void prepararBaixa(TFrmBaixarCartaoLogica& l, int codigo, const QString& tarifa)
    {
        // Inside a void helper, a failing ASSERT returns only from this helper; the calling test
        // goes on.
        ASSERT_TRUE(l.Abrir(codigo));
        l.PrepararBaixa();
        l.DATA_PAGTO = pagamento;
        l.DESPESAS_CARTAO_VALOR = Currency::fromText(tarifa);
        // Runs after the fee is set, because the computed net depends on it.
        l.CalcularLiquido();
        l.CONTACAIXA = 1;
        l.PLANO_CONTAS = QStringLiteral("1.1");
    }
    // Settles one row in a new window. Baixar writes a focus field, which is ignored here.
    bool baixar(int codigo, const QString& tarifa)
    {
        TFrmBaixarCartaoLogica l(dm.DBConexao, origem());
        prepararBaixa(l, codigo, tarifa);
        TCampoBaixaCartao foco;
        return l.Baixar(foco);
    }
    // Reverses one row in a new window. Before the call it queues a Yes for the question that
    // Estornar asks.
    bool estornar(int codigo)
    {
        TFrmBaixarCartaoLogica l(dm.DBConexao, origem());
        // EXPECT instead of ASSERT, because a fatal assertion cannot be used in a function that
        // returns bool.
        EXPECT_TRUE(l.Abrir(codigo));
        tela.answer(true);
        return l.Estornar();
    }
    // The row of that CODIGO in a list.
    static int linhaDe(QueryModel& m, int codigo) { return m.rowOfKey(codigo); }
    // The CODIGO list as SQL text, for the independent sums of the tests.
    static QString lista(const QList<int>& codigos)
    {
        // Joins the codes with commas for an IN (...) clause, so {3, 7, 9} gives "3,7,9". The
        // codes are ints, so the text holds only digits and commas.
        QStringList r;
        for (const int c : codigos)
            r << QString::number(c);
        return r.join(u',');
    }
};

TEST_F(BaixaCartao, SingleSettlementCreditsTheNetOnce)
{
    // 1300 minus a fee of 65,44 gives a net of 1234,56. Account 1 then goes from 1000 to 2234,56.
    const int a = cartao(QStringLiteral("123/001"), QStringLiteral("1300"), venda, QDate(2025, 8, 1));
    ASSERT_TRUE(baixar(a, QStringLiteral("65,44")));

    const int mov = movimentoDe(a);
    ASSERT_GT(mov, 0);
    // The row is settled and approved, with account 1, chart 1.1 and the payment date. The net
    // appears in both value fields.
    EXPECT_EQ(linha(a), QStringLiteral("SIM|APROVADA|1|1.1|2025-07-30|1234.5600|1234.5600|"));
    // The movement row read as one string: a credit of the net with a zero debit. The card
    // document is the DOCUMENTO and appears in HISTORICO, and MES and ANO are split from the date.
    EXPECT_EQ(valor(QStringLiteral("SELECT EMPRESA || '|' || CTA_CORRENTE || '|' || DC || '|' || VLR_CREDITO || '|' ||"
                                   " VLR_DEBITO || '|' || VALOR_MOVIMENTO || '|' || DOCUMENTO || '|' || HISTORICO || '|' ||"
                                   " DATA || '|' || MES || '|' || ANO || '|' || EFETIVADO || '|' || NOME_TERMINAL || '|' ||"
                                   " ID_USUARIO FROM CONTA_CORRENTE_MOVIMENTO WHERE CODIGO = :M"),
                    {{"M", mov}}),
              QStringLiteral("1|1|CREDITO|1234.5600|0.0000|1234.5600|123/001|RECEBIMENTO CARTÃO - DOC: 123/001|"
                             "2025-07-30|7|2025|SIM|CAIXA01|1"));
    // One settlement writes exactly one movement.
    EXPECT_EQ(quantidadeMovimentos(), 1);
    EXPECT_EQ(saldo(1), QStringLiteral("2234,56"));
    EXPECT_EQ(diferenca(1), QStringLiteral("0"));
    // The success message shows the net with a thousands separator.
    EXPECT_EQ(avisos(), QStringList{QStringLiteral("Documento 123/001 baixado com sucesso!\r\nValor Líquido: 1.234,56")});
}

// Checks 1 to 7 in order, each on a row that passes the ones before it; nothing is written.
TEST_F(BaixaCartao, ChecksInOrderWithTheirFocus)
{
    // A single row of 100. Every case starts from it fully prepared with fee "0" and then breaks
    // one thing.
    const int a = cartao(QStringLiteral("123/001"), QStringLiteral("100"), venda, QDate(2025, 8, 1));
    struct Caso
    {
        const char* nome;
        std::function<void(TFrmBaixarCartaoLogica&)> preparar;
        QString mensagem;
        TCampoBaixaCartao foco;
    };
    // The order matters: each case breaks only its own check, so the message seen is the first
    // check that fails. The first case reopens a code that does not exist, over the row
    // prepararBaixa had opened.
    const std::vector<Caso> casos{
        {"no row", [](TFrmBaixarCartaoLogica& l) { l.Abrir(999999); },
         QStringLiteral("Primeiro você deve localize um documento"), TCampoBaixaCartao::Nenhum},
        {"blank document", [](TFrmBaixarCartaoLogica& l) { l.DOCUMENTO = QStringLiteral("  "); },
         QStringLiteral("Não há documento para baixar"), TCampoBaixaCartao::Nenhum},
        {"settled", [](TFrmBaixarCartaoLogica& l) { l.QUITADO = QStringLiteral("SIM"); },
         QStringLiteral("Documento já foi baixado"), TCampoBaixaCartao::Nenhum},
        {"no payment date", [](TFrmBaixarCartaoLogica& l) { l.DATA_PAGTO = QDate(); },
         QStringLiteral("Informe a data de pagamento do Documento"), TCampoBaixaCartao::DataPagamento},
        {"paid before the sale", [this](TFrmBaixarCartaoLogica& l) { l.DATA_PAGTO = venda.addDays(-1); },
         QStringLiteral("Data de pagamento não pode ser menor que a data do documento"), TCampoBaixaCartao::Nenhum},
        // The received value stays empty until the focus leaves the fee or the value.
        {"no received value", [](TFrmBaixarCartaoLogica& l) { l.VALOR_PAGO = Currency(0); },
         QStringLiteral("Informe o valor pago"), TCampoBaixaCartao::ValorPago},
        {"no account", [](TFrmBaixarCartaoLogica& l) { l.CONTACAIXA = 0; },
         QStringLiteral("Selecione uma conta banco para baixa"), TCampoBaixaCartao::Conta},
    };
    // tela.clear at the top of each case, so avisos holds only this case's message.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        tela.clear();
        TFrmBaixarCartaoLogica l(dm.DBConexao, origem());
        prepararBaixa(l, a, QStringLiteral("0"));
        c.preparar(l);
        // Reset to Nenhum, so a check that sets no focus is seen as Nenhum and not as an earlier
        // case's value.
        TCampoBaixaCartao foco = TCampoBaixaCartao::Nenhum;
        EXPECT_FALSE(l.Baixar(foco));
        EXPECT_EQ(avisos(), QStringList{c.mensagem});
        EXPECT_EQ(foco, c.foco);
    }
    // After all seven refusals there are no movements, the row still reads unsettled with zero
    // amounts, and the balance is still 1000.
    EXPECT_EQ(quantidadeMovimentos(), 0);
    EXPECT_EQ(linha(a), QStringLiteral("NAO|||||0.0000|0.0000|"));
    EXPECT_EQ(saldo(1), QStringLiteral("1000"));
}

// The two cards of one sale share "123/001": both settle; each reversal removes only its own
// credit; a row that already holds a movement is refused by the guard; a row settled after the
// window read it is refused too.
TEST_F(BaixaCartao, SharedDocumentsSettleAndReverseApart)
{
    // Two rows with the same document. Row a nets 100 - 2 = 98 and row b nets 50 - 1 = 49, so the
    // balance becomes 1000 + 98 + 49 = 1147.
    const int a = cartao(QStringLiteral("123/001"), QStringLiteral("100"), venda, QDate(2025, 8, 1));
    const int b = cartao(QStringLiteral("123/001"), QStringLiteral("50"), venda, QDate(2025, 8, 1));
    ASSERT_TRUE(baixar(a, QStringLiteral("2")));
    ASSERT_TRUE(baixar(b, QStringLiteral("1")));
    EXPECT_EQ(quantidadeMovimentos(), 2);
    EXPECT_EQ(saldo(1), QStringLiteral("1147"));

    // Reversing a takes off only its 98 (1147 - 98 = 1049). The one movement left is b's.
    ASSERT_TRUE(estornar(a));
    EXPECT_EQ(avisos().last(), QStringLiteral("Documento 123/001 foi estornado."));
    EXPECT_EQ(quantidadeMovimentos(), 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT CODIGO FROM CONTA_CORRENTE_MOVIMENTO")).toInt(), movimentoDe(b));
    EXPECT_EQ(saldo(1), QStringLiteral("1049"));
    EXPECT_EQ(diferenca(1), QStringLiteral("0"));

    // The same row a second time: its link to the movement is there.
    executar(QStringLiteral("UPDATE FIN_CARTAO SET QUITADO = 'NAO' WHERE CODIGO = :C"), {{"C", b}});
    // b was marked unsettled but still has its movement link. The guard refuses it with a general
    // message and a specific title, and nothing is added.
    tela.clear();
    EXPECT_FALSE(baixar(b, QStringLiteral("1")));
    EXPECT_EQ(avisos(), QStringList{QStringLiteral("Erro ao baixar documento")});
    EXPECT_EQ(ultimoTitulo(), QStringLiteral("Já existe lançamento bancário para este documento!"));
    EXPECT_EQ(quantidadeMovimentos(), 1);
    EXPECT_EQ(saldo(1), QStringLiteral("1049"));

    // Settled by another window after this one read it.
    TFrmBaixarCartaoLogica l(dm.DBConexao, origem());
    // This window reads row a while a is still open. The next line settles a through another
    // window, so this window's copy is stale.
    prepararBaixa(l, a, QStringLiteral("2"));
    ASSERT_TRUE(baixar(a, QStringLiteral("2")));
    tela.clear();
    TCampoBaixaCartao foco;
    // The stale window is refused with "Documento já foi baixado". The two movements and the
    // balance of 1147 come from the other window's settlement.
    EXPECT_FALSE(l.Baixar(foco));
    EXPECT_EQ(ultimoTitulo(), QStringLiteral("Documento já foi baixado"));
    EXPECT_EQ(quantidadeMovimentos(), 2);
    EXPECT_EQ(saldo(1), QStringLiteral("1147"));
}

TEST_F(BaixaCartao, SingleReversalUndoesItsSettlementOrNothing)
{
    // Net 200 - 10 = 190, so the settled balance is 1190. The snapshot of the row is kept to prove
    // that a failed reversal leaves it as it was.
    const int a = cartao(QStringLiteral("77/001"), QStringLiteral("200"), venda, QDate(2025, 8, 1));
    ASSERT_TRUE(baixar(a, QStringLiteral("10")));
    const QString settled = linha(a);

    struct Caso
    {
        const char* nome;
        QString preparar;
        QString desfazer;
        QString erro;
    };
    // Each case breaks the database in one way and then undoes it. In "account gone" the account's
    // code moves from 1 to 9. In "balance below the net" the balance becomes 189,99, one cent
    // below the 190 to take off. The undo puts back 1190.
    const std::vector<Caso> casos{
        {"account gone", QStringLiteral("UPDATE CONTA_CORRENTE SET CODIGO = 9 WHERE CODIGO = 1"),
         QStringLiteral("UPDATE CONTA_CORRENTE SET CODIGO = 1 WHERE CODIGO = 9"),
         QStringLiteral("Conta corrente não encontrada!")},
        {"balance below the net", QStringLiteral("UPDATE CONTA_CORRENTE SET SALDO = 189.99 WHERE CODIGO = 1"),
         QStringLiteral("UPDATE CONTA_CORRENTE SET SALDO = 1190 WHERE CODIGO = 1"),
         QStringLiteral("Saldo insuficiente na conta corrente!")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        executar(c.preparar);
        // The balance is read after the breaking update, so the check proves the failed reversal
        // changed nothing further.
        const QString saldoAntes = valor(QStringLiteral("SELECT SUM(SALDO) FROM CONTA_CORRENTE"));
        tela.clear();
        EXPECT_FALSE(estornar(a));
        EXPECT_EQ(avisos().last(), QStringLiteral("Erro ao estornar documento"));
        EXPECT_EQ(ultimoTitulo(), c.erro);
        EXPECT_EQ(linha(a), settled);
        EXPECT_EQ(quantidadeMovimentos(), 1);
        EXPECT_EQ(valor(QStringLiteral("SELECT SUM(SALDO) FROM CONTA_CORRENTE")), saldoAntes);
        executar(c.desfazer);
    }

    // With the database restored, the reversal succeeds and the balance goes back from 1190 to
    // 1000.
    ASSERT_TRUE(estornar(a));
    // After a single reversal the chart 1.1 stays on the row, while the account, date and values
    // are cleared.
    EXPECT_EQ(linha(a), QStringLiteral("NAO|PENDENTE||1.1||0.0000||")) << "no net value kept";
    EXPECT_EQ(movimentoDe(a), 0);
    EXPECT_EQ(quantidadeMovimentos(), 0);
    EXPECT_EQ(saldo(1), QStringLiteral("1000"));
    EXPECT_EQ(diferenca(1), QStringLiteral("0"));
}

// Three rows selected in the browser: the totals equal independent sums; the bank amount 0,01
// away from the net asks nothing, 0,02 asks; one movement of the typed amount; the balance up.
TEST_F(BaixaCartao, BatchSettlementCreditsTheTypedAmount)
{
    // Fees are 3,12, 7,5 and none. Gross is 100 + 250,55 + 80 = 430,55, fees total 10,62, and the
    // net is 419,93.
    const QList<int> codigos{cartao(QStringLiteral("10/001"), QStringLiteral("100"), venda, QDate(2025, 8, 1), 1,
                                    QStringLiteral("3,12")),
                             cartao(QStringLiteral("10/002"), QStringLiteral("250,55"), venda, QDate(2025, 9, 1), 1,
                                    QStringLiteral("7,5")),
                             cartao(QStringLiteral("11/001"), QStringLiteral("80"), venda, QDate(2025, 8, 5))};
    // An open row that is not selected; the batch must leave it unsettled.
    const int fora = cartao(QStringLiteral("12/001"), QStringLiteral("60"), venda, QDate(2025, 8, 5));
    TFrmControleCartaoLogica browser(dm.DBConexao, origem());
    browser.AtualizarCartoes();
    // The selection is by rows of the browser's open-list model, found by key. It is not by code.
    QList<int> linhas;
    for (const int c : codigos)
        linhas << linhaDe(browser.Abertos(), c);

    const TTotaisCartao t = browser.CalcularTotaisSelecionados(linhas);
    EXPECT_EQ(t.Quantidade, 3);
    const QString onde = QStringLiteral(" FROM FIN_CARTAO WHERE CODIGO IN (%1)").arg(lista(codigos));
    EXPECT_EQ(t.Bruto, Currency::fromText(valor(QStringLiteral("SELECT SUM(VALOR)") + onde)));
    EXPECT_EQ(t.Taxas, Currency::fromText(valor(QStringLiteral("SELECT SUM(DESPESAS_CARTAO_VALOR)") + onde)));
    EXPECT_EQ(t.Liquido(), Currency::fromText(valor(QStringLiteral("SELECT SUM(VALOR - DESPESAS_CARTAO_VALOR)") + onde)));
    // Without fees the net is the gross.
    const TTotaisCartao semTaxa = browser.CalcularTotaisSelecionados({linhaDe(browser.Abertos(), codigos[2])});
    EXPECT_EQ(semTaxa.Liquido(), Currency(80));

    // The dialog: 0,02 away asks (answered No: the dialog stays), 0,01 away does not.
    int perguntas = 0;
    // The callback plays the batch dialog, and BaixarLote proceeds only when the callback returns
    // true.
    const bool baixou = browser.BaixarLote(linhas, [&](TFrmBaixarCartaoLoteLogica& d) {
        EXPECT_EQ(d.FQuantidade, 3);
        EXPECT_EQ(d.FValorLiquido, t.Liquido());
        EXPECT_EQ(d.ValorBanco, t.Liquido());
        EXPECT_EQ(d.DataPagamento, QDate(2025, 7, 31));
        d.Conta = 1;
        // 419,95 is 0,02 above the net. That difference counts as relevant, shows red, and asks a
        // question; answered No, Confirmar returns false.
        d.ValorBanco = t.Liquido() + Currency::fromText(u"0,02");
        EXPECT_TRUE(d.DiferencaRelevante());
        EXPECT_EQ(d.CorDiferenca(), QColor(Qt::red));
        tela.answer(false);
        TCampoLoteCartao foco;
        EXPECT_FALSE(d.Confirmar(foco));
        // The number of messages just after the question, checked after the batch as exactly 1.
        perguntas = static_cast<int>(tela.messages().size());
        EXPECT_EQ(avisos().last(), QStringLiteral("ATENÇÃO: Existe diferença de 0,02\r\nValor Líquido Selecionado: 419,93\r\n"
                                                  "Valor Informado do Banco: 419,95\r\n\r\nDeseja continuar mesmo assim?"));
        // 419,92 is 0,01 below the net. That is not relevant and shows green, and its Confirmar
        // result becomes the callback's return.
        d.ValorBanco = t.Liquido() - Currency::fromText(u"0,01");
        EXPECT_FALSE(d.DiferencaRelevante());
        EXPECT_EQ(d.CorDiferenca(), QColor(Qt::darkGreen));
        return d.Confirmar(foco);
    });
    ASSERT_TRUE(baixou);
    EXPECT_EQ(perguntas, 1);

    const Currency banco = t.Liquido() - Currency::fromText(u"0,01");
    // All three rows point to one movement.
    const int mov = movimentoDe(codigos[0]);
    for (const int c : codigos) {
        EXPECT_EQ(movimentoDe(c), mov);
        // Fields 0 to 4 show settled, approved, account 1, an empty chart and the payment date;
        // field 7 is the batch document.
        EXPECT_EQ(linha(c).section(u'|', 0, 4), QStringLiteral("SIM|APROVADA|1||2025-07-31"));
        EXPECT_EQ(linha(c).section(u'|', 7), QStringLiteral("LOTE-20250731102030"));
    }
    EXPECT_EQ(linha(fora).left(4), QStringLiteral("NAO|"));
    EXPECT_EQ(quantidadeMovimentos(), 1);
    // The movement holds the typed bank amount of 419,92, not the net of 419,93. The history gives
    // the number of rows.
    EXPECT_EQ(valor(QStringLiteral("SELECT DOCUMENTO || '|' || HISTORICO || '|' || VLR_CREDITO || '|' || VALOR_MOVIMENTO"
                                   " FROM CONTA_CORRENTE_MOVIMENTO")),
              QStringLiteral("LOTE-20250731102030|RECEBIMENTO LOTE CARTÃO - 3 Registros|419.9200|419.9200"));
    // The balance rises by the bank amount, not by the net.
    EXPECT_EQ(Currency::fromText(saldo(1)), Currency(1000) + banco);
    EXPECT_EQ(diferenca(1), QStringLiteral("0"));
    EXPECT_EQ(avisos().last(), QStringLiteral("Baixa em lote realizada com sucesso!\r\nRegistros baixados: 3\r\n"
                                              "Valor Bruto: 430,55\r\nTotal Taxas: 10,62\r\nValor Líquido: 419,93\r\n"
                                              "Valor Banco: 419,92"));
    // The lists were read again: the settled rows moved to the settled list.
    EXPECT_EQ(browser.Abertos().rowCount(), 1);
    // The browser re-read its lists: the open list keeps only the unselected row, and the settled
    // list has the three.
    EXPECT_EQ(browser.Quitados().rowCount(), 3);
}

TEST_F(BaixaCartao, BatchDialogChecks)
{
    // The batch dialog on its own, with a net of 100. CarregarDados fills Contas, and the fixture
    // has one account.
    TFrmBaixarCartaoLoteLogica d(dm.DBConexao, 1);
    d.FValorLiquido = Currency(100);
    d.CarregarDados();
    ASSERT_EQ(d.Contas.size(), 1);
    // Empty bank fields leave bare separators in the account description.
    EXPECT_EQ(d.Contas.first().DADOS,
              QStringLiteral("BANCO: 341 -  / AGENCIA: 001 / CONTA CORRENTE: 111-0- / CORRENTISTA: LOJA"));
    struct Caso
    {
        const char* nome;
        std::function<void()> preparar;
        QString mensagem;
        TCampoLoteCartao foco;
    };
    const std::vector<Caso> casos{
        {"no date", [&d] { d.DataPagamento = QDate(); }, QStringLiteral("Informe a data de pagamento"),
         TCampoLoteCartao::DataPagamento},
        {"no account", [&d] { d.Conta = 0; }, QStringLiteral("Selecione a conta bancária"), TCampoLoteCartao::Conta},
        {"no amount", [&d] { d.ValorBanco = Currency(0); }, QStringLiteral("Informe o valor recebido no banco"),
         TCampoLoteCartao::ValorBanco},
    };
    // Each case first resets all three fields to valid values, then breaks one, so each message
    // and focus belong to that field's check.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        tela.clear();
        d.DataPagamento = QDate(2025, 7, 31);
        d.Conta = 1;
        d.ValorBanco = Currency(100);
        c.preparar();
        TCampoLoteCartao foco;
        EXPECT_FALSE(d.Confirmar(foco));
        EXPECT_EQ(foco, c.foco);
        EXPECT_EQ(avisos(), QStringList{c.mensagem});
    }
}

// A selected row settled by another attachment after the list was read, or a row of another
// company: the batch is refused whole and nothing is credited.
TEST_F(BaixaCartao, BatchRefusedWhenARowIsNotOurs)
{
    struct Caso
    {
        const char* nome;
        int empresaTerceira;
        bool baixadaPorOutro;
    };
    // Two ways one of the three selected rows is not open for this company. In the first, the row
    // is settled elsewhere. In the second, the row belongs to company 2.
    for (const Caso& c : {Caso{"settled meanwhile", 1, true}, Caso{"another company", 2, false}}) {
        SCOPED_TRACE(c.nome);
        // The callback deletes every FIN_CARTAO row, so each case starts without the previous
        // case's rows.
        comVendaAberta(123, [&] { executar(QStringLiteral("DELETE FROM FIN_CARTAO")); });
        const QList<int> codigos{cartao(QStringLiteral("20/001"), QStringLiteral("100"), venda, QDate(2025, 8, 1)),
                                 cartao(QStringLiteral("20/002"), QStringLiteral("100"), venda, QDate(2025, 9, 1)),
                                 cartao(QStringLiteral("21/001"), QStringLiteral("100"), venda, QDate(2025, 8, 1),
                                        c.empresaTerceira)};
        TFrmControleCartaoLogica browser(dm.DBConexao, origem());
        browser.AtualizarCartoes();
        QList<int> linhas;
        for (const int cod : codigos)
            linhas << linhaDe(browser.Abertos(), cod);
        // The update runs through a second connection after the browser read its list, so the
        // browser still shows the row open.
        if (c.baixadaPorOutro) {
            Connection outra;
            outra.open(banco.banco().params());
            Query q(outra, QStringLiteral("UPDATE FIN_CARTAO SET QUITADO = 'SIM' WHERE CODIGO = %1").arg(codigos[2]));
            q.execute();
            outra.close();
        }
        tela.clear();
        // The dialog callback picks account 1 and accepts, so a refusal does not come from the
        // dialog.
        EXPECT_FALSE(browser.BaixarLote(linhas, [](TFrmBaixarCartaoLoteLogica& d) {
            d.Conta = 1;
            return true;
        }));
        EXPECT_EQ(avisos(), QStringList{QStringLiteral("Erro ao baixar em lote")});
        EXPECT_EQ(ultimoTitulo(), QStringLiteral("Baixa em lote cancelada: 1 dos 3 títulos selecionados já estavam "
                                                 "baixados ou são de outra empresa. Atualize a lista."));
        // The only settled row is the one the other connection settled. No row is linked to a
        // movement, there are no movements, and the balance stays at 1000.
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM FIN_CARTAO WHERE QUITADO = 'SIM'")).toInt(),
                  c.baixadaPorOutro ? 1 : 0);
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM FIN_CARTAO WHERE ID_MOVIMENTO_BANCO IS NOT NULL")), u"0");
        EXPECT_EQ(quantidadeMovimentos(), 0);
        EXPECT_EQ(saldo(1), QStringLiteral("1000"));
    }
}

// Two batches settled in the same second by two companies share the document text; reversing
// one of the first company's rows reverses its batch only, removes its one movement and takes
// its value off the balance.
TEST_F(BaixaCartao, BatchReversalTakesOnlyItsBatch)
{
    // Company 1's batch is 100 + 100 with 195,5 typed. The single row is 40 with no fee. Company
    // 2's batch is one row of 70 into account 2.
    const QList<int> nossos{cartao(QStringLiteral("30/001"), QStringLiteral("100"), venda, QDate(2025, 8, 1)),
                            cartao(QStringLiteral("30/002"), QStringLiteral("100"), venda, QDate(2025, 9, 1))};
    const int avulso = cartao(QStringLiteral("31/001"), QStringLiteral("40"), venda, QDate(2025, 8, 1));
    const QList<int> deles{cartao(QStringLiteral("30/001"), QStringLiteral("70"), venda, QDate(2025, 8, 1), 2)};
    TBaixaCartao(dm.DBConexao, origem())
        .BaixarLote({{nossos[0], nossos[1]}, pagamento, 1, Currency::fromText(u"195,5")});
    ASSERT_TRUE(baixar(avulso, QStringLiteral("0")));
    TOrigemBaixaCartao filial = origem();
    filial.EMPRESA = 2;
    TBaixaCartao(dm.DBConexao, filial).BaixarLote({{deles[0]}, pagamento, 2, Currency(70)});
    // Both batches carry the same document text. Reversal therefore cannot pick a batch by
    // document alone.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(DISTINCT LOTE_DOCUMENTO) FROM FIN_CARTAO WHERE LOTE_DOCUMENTO <> ''")),
              u"1");
    // 1000 + 195,5 + 40 = 1235,5 on account 1.
    EXPECT_EQ(saldo(1), QStringLiteral("1235,5"));

    TFrmControleCartaoLogica browser(dm.DBConexao, origem());
    browser.AtualizarCartoes();
    const int linhaLote = linhaDe(browser.Quitados(), nossos[1]);
    // For a batch row, AcaoEstornar chooses a batch reversal; for a single row, it chooses a
    // single reversal.
    EXPECT_EQ(browser.AcaoEstornar(linhaLote), TAcaoCartao::Lote);
    EXPECT_EQ(browser.AcaoEstornar(linhaDe(browser.Quitados(), avulso)), TAcaoCartao::Titulo);
    tela.clear();
    // Queues a Yes for the batch question. That question states the row count and the total to
    // remove.
    tela.answer(true);
    ASSERT_TRUE(browser.EstornarLote(linhaLote));
    EXPECT_EQ(avisos(), (QStringList{QStringLiteral("Este registro faz parte de uma BAIXA EM LOTE com 2 registros.\r\n\r\n"
                                                    "Para estornar, TODOS os 2 registros serão estornados.\r\n"
                                                    "Valor total que será removido do banco: 195,50\r\n\r\nDeseja continuar?"),
                                     QStringLiteral("Estorno em lote realizado com sucesso!\r\nRegistros estornados: 2\r\n"
                                                    "Valor removido do banco: 195,50")}));
    for (const int c : nossos) {
        // After a batch reversal the chart is cleared too, unlike the single reversal that keeps
        // 1.1.
        EXPECT_EQ(linha(c), QStringLiteral("NAO|PENDENTE||||0.0000||"));
        EXPECT_EQ(movimentoDe(c), 0);
    }
    EXPECT_EQ(linha(avulso).left(4), QStringLiteral("SIM|"));
    EXPECT_EQ(linha(deles[0]).left(4), QStringLiteral("SIM|"));
    // Two movements remain, the single row's and company 2's. Account 1 goes from 1235,5 to 1040
    // (1235,5 - 195,5), and account 2 is untouched.
    EXPECT_EQ(quantidadeMovimentos(), 2);
    EXPECT_EQ(saldo(1), QStringLiteral("1040"));
    EXPECT_EQ(saldo(2), QStringLiteral("570"));
    EXPECT_EQ(diferenca(1), QStringLiteral("0"));
    EXPECT_EQ(diferenca(2), QStringLiteral("0"));

    // A batch document without its movement.
    executar(QStringLiteral("UPDATE FIN_CARTAO SET LOTE_DOCUMENTO = 'LOTE-X', QUITADO = 'SIM' WHERE CODIGO = :C"),
             {{"C", nossos[0]}});
    // The lists are re-read, so the hand-edited row appears as a settled batch row.
    browser.AtualizarCartoes();
    tela.clear();
    // A batch document with no matching movement is refused, and no movement is removed.
    EXPECT_FALSE(browser.EstornarLote(linhaDe(browser.Quitados(), nossos[0])));
    EXPECT_EQ(avisos(), QStringList{QStringLiteral("Movimento bancário não encontrado!")});
    EXPECT_EQ(quantidadeMovimentos(), 2);
}

// A failing balance update undoes the card rows and the movement, for a single and a batch
// settlement alike.
TEST_F(BaixaCartao, FailingBalanceUndoesEverything)
{
    // A trigger that raises on every change of balance, so every settlement fails at its balance
    // update. It uses the ZAVO_ERRO exception in the schema.
    executar(QStringLiteral("CREATE TRIGGER TESTE_FALHA_SALDO FOR CONTA_CORRENTE ACTIVE BEFORE UPDATE POSITION 10 AS\n"
                            "BEGIN\n"
                            "  IF (NEW.SALDO IS DISTINCT FROM OLD.SALDO) THEN\n"
                            "    EXCEPTION ZAVO_ERRO 'Falha simulada no saldo';\n"
                            "END"));
    const int a = cartao(QStringLiteral("40/001"), QStringLiteral("100"), venda, QDate(2025, 8, 1));
    const int b = cartao(QStringLiteral("40/002"), QStringLiteral("100"), venda, QDate(2025, 9, 1));
    // The single settlement returns false with the trigger's text in the title.
    EXPECT_FALSE(baixar(a, QStringLiteral("1")));
    EXPECT_TRUE(ultimoTitulo().contains(QStringLiteral("Falha simulada no saldo"))) << ultimoTitulo().toStdString();
    // The batch settlement called directly throws instead.
    EXPECT_THROW(TBaixaCartao(dm.DBConexao, origem()).BaixarLote({{a, b}, pagamento, 1, Currency(198)}), std::exception);
    // Both rows keep their unsettled state, with no movement link, batch document or account.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM FIN_CARTAO WHERE QUITADO = 'NAO' AND ID_MOVIMENTO_BANCO IS NULL"
                                   " AND LOTE_DOCUMENTO IS NULL AND CONTACAIXA IS NULL")),
              u"2");
    EXPECT_EQ(quantidadeMovimentos(), 0);
    EXPECT_EQ(saldo(1), QStringLiteral("1000"));
    // Neither failure leaves a transaction open on the shared connection.
    EXPECT_FALSE(dm.DBConexao.inTransaction());
}

// A user without the card window's rights: every action refused with its text, nothing written.
TEST_F(BaixaCartao, EachActionNeedsItsRight)
{
    const int a = cartao(QStringLiteral("50/001"), QStringLiteral("100"), venda, QDate(2025, 8, 1));
    const int b = cartao(QStringLiteral("50/002"), QStringLiteral("100"), venda, QDate(2025, 9, 1));
    const int c = cartao(QStringLiteral("51/001"), QStringLiteral("100"), venda, QDate(2025, 9, 1));
    // The batch and single settlements are made before the user changes, so there is something for
    // the reversals to reach.
    TBaixaCartao(dm.DBConexao, origem()).BaixarLote({{a, b}, pagamento, 1, Currency(200)});
    ASSERT_TRUE(baixar(c, QStringLiteral("0")));
    // A snapshot of every row's settled flag and movement link, plus the balance and the movement
    // count, compared again at the end.
    const QString antes = valor(QStringLiteral("SELECT LIST(QUITADO || COALESCE(ID_MOVIMENTO_BANCO, 0)) FROM FIN_CARTAO")) +
                          saldo(1) + QString::number(quantidadeMovimentos());

    inserirUsuario(2, QStringLiteral("CAIXA"), QStringLiteral("USUARIO"), 1);
    usuario.IniciarSessao(2, QStringLiteral("CAIXA"), QStringLiteral("caixa"));
    tela.clear();

    const QString alterar = QStringLiteral("Você não tem permissão para alterar registros.");
    const QString excluir = QStringLiteral("Você não tem permissão para excluir registros.");
    TFrmBaixarCartaoLogica unico(dm.DBConexao, origem());
    ASSERT_TRUE(unico.Abrir(c));
    TCampoBaixaCartao foco;
    EXPECT_FALSE(unico.Baixar(foco));
    EXPECT_FALSE(unico.Estornar());
    TFrmControleCartaoLogica browser(dm.DBConexao, origem());
    browser.AtualizarCartoes();
    bool dialogo = false;
    // The dialog callback sets a flag, and the flag must stay false: the rights check runs before
    // any dialog.
    EXPECT_FALSE(browser.BaixarLote({0, 1}, [&dialogo](TFrmBaixarCartaoLoteLogica&) { return dialogo = true; }));
    EXPECT_FALSE(browser.EstornarLote(linhaDe(browser.Quitados(), a)));
    EXPECT_FALSE(dialogo);
    const QList<RecordingPresenter::Call> m = tela.messages();
    QStringList textos;
    for (const auto& chamada : m)
        textos << chamada.text.section(u'\n', -1);
    // The order follows the calls: settle, reverse, batch settle, batch reverse. Settling asks for
    // the change right and reversing for the delete right.
    EXPECT_EQ(textos, (QStringList{alterar, excluir, alterar, excluir}));
    EXPECT_EQ(valor(QStringLiteral("SELECT LIST(QUITADO || COALESCE(ID_MOVIMENTO_BANCO, 0)) FROM FIN_CARTAO")) +
                  saldo(1) + QString::number(quantidadeMovimentos()),
              antes);
}

// VIEW_FIN_CARTAO's derived columns, with dates taken from the database's own CURRENT_DATE.
TEST_F(BaixaCartao, ViewDerivedColumns)
{
    // Today is read from the database, so the view's date boundaries and the test use the same
    // clock. RDB$DATABASE is Firebird's one-row table.
    const QDate hoje = QDate::fromString(valor(QStringLiteral("SELECT CAST(CURRENT_DATE AS VARCHAR(10)) FROM RDB$DATABASE")), Qt::ISODate);
    ASSERT_TRUE(hoje.isValid());
    struct Caso
    {
        int dias;
        QString status;
        QString situacao;
        QString atraso;
    };
    // Each case's number is the due date's offset in days from today. The cases sit on each side
    // of the boundaries: 0, 7 and 8, -30 and -31, -60 and -61.
    const std::vector<Caso> casos{
        {-1, QStringLiteral("VENCIDO"), QStringLiteral("VENCIDO ATÉ 30 DIAS"), QStringLiteral("1")},
        {0, QStringLiteral("VENCE HOJE"), QStringLiteral("AGUARDANDO VENCIMENTO"), QStringLiteral("0")},
        {7, QStringLiteral("VENCE EM BREVE"), QStringLiteral("AGUARDANDO VENCIMENTO"), QStringLiteral("0")},
        {8, QStringLiteral("A PAGAR"), QStringLiteral("AGUARDANDO VENCIMENTO"), QStringLiteral("0")},
        {-30, QStringLiteral("VENCIDO"), QStringLiteral("VENCIDO ATÉ 30 DIAS"), QStringLiteral("30")},
        {-31, QStringLiteral("VENCIDO"), QStringLiteral("VENCIDO ATÉ 60 DIAS"), QStringLiteral("31")},
        {-45, QStringLiteral("VENCIDO"), QStringLiteral("VENCIDO ATÉ 60 DIAS"), QStringLiteral("45")},
        {-61, QStringLiteral("VENCIDO"), QStringLiteral("VENCIDO ACIMA 60 DIAS"), QStringLiteral("61")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.dias);
        const QDate vencimento = hoje.addDays(c.dias);
        // The sale is 90 days before today, and each case gets a document of its own.
        const int cod = cartao(QStringLiteral("V/%1").arg(c.dias), QStringLiteral("100"), hoje.addDays(-90), vencimento);
        EXPECT_EQ(valor(QStringLiteral("SELECT TRIM(STATUS_PAGAMENTO) || '|' || TRIM(SITUACAO_DETALHADA) || '|' || DIAS_ATRASO || '|' ||"
                                       " TRIMESTRE_VENCIMENTO FROM VIEW_FIN_CARTAO WHERE CODIGO = :C"),
                        {{"C", cod}}),
                  QStringLiteral("%1|%2|%3|%4").arg(c.status, c.situacao, c.atraso).arg((vencimento.month() - 1) / 3 + 1));
    }
    // Net amount with the fee and the discount subtracted; the paid percentage rounded to 2.
    const int p = cartao(QStringLiteral("P/1"), QStringLiteral("300"), venda, QDate(2025, 8, 1), 1, QStringLiteral("12,5"));
    // Gross 300, fee 12,5 and discount 2 give a net of 300 - 12,5 - 2 = 285,5. Paid 100 of 300
    // gives 33,33 and a partial payment.
    executar(QStringLiteral("UPDATE FIN_CARTAO SET VALOR_PAGO = 100, DESCONTOVALOR = 2 WHERE CODIGO = :C"), {{"C", p}});
    // The column expression is spliced into the query, and the code is bound.
    const auto coluna = [this, p](const char* c) {
        return valor(QStringLiteral("SELECT %1 FROM VIEW_FIN_CARTAO WHERE CODIGO = :C").arg(QLatin1String(c)), {{"C", p}});
    };
    EXPECT_EQ(coluna("VALOR_LIQUIDO"), QStringLiteral("285,5"));
    EXPECT_EQ(coluna("PERCENTUAL_PAGO"), QStringLiteral("33,33"));
    EXPECT_EQ(coluna("TRIM(SITUACAO_DETALHADA)"), QStringLiteral("PAGAMENTO PARCIAL"));
}

} // namespace
