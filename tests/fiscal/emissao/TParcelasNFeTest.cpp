// The rows of the NF-e payment tab on the fiscal test shop: receivables and card receivables
// with every column, the messages that stop a generation, and a generation stopped half-way
// (a failure thrown there, or the driver killed there) that leaves no row.

#include <stdexcept>

#include <gtest/gtest.h>

#include "fiscal/emissao/TParcelasNFe.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/money/Checkpoint.h"
#include "tests/support/ProgramaDriver.h"
#include "tests/support/TLojaFiscalTeste.h"

namespace {

// Fixture for the payment-tab rows: a shop with a store-credit form and a debit-card form, each
// split over three day offsets, and one sale to split, plus helpers that turn stored rows into
// comparable text.
class ParcelasNFeBanco : public TLojaFiscalTeste
{
protected:
    // The shop's store-credit form (the sale's) and debit-card form, each in 0/30/60 days; a sale
    // of 100,00 to the shop's customer, NF-e 123, issued 31/07/2025.
    void SetUp() override
    {
        // The shop comes first: the two forms' codes are read from it, and the sale update below
        // needs the sale, the customer and the store-credit form.
        montarLoja();
        prazo = formaPagamento(QStringLiteral("FPCREDITOLOJA"));
        debito = formaPagamento(QStringLiteral("FPCARTAODEBITO"));
        // Three day rows per form give three instalments. From the 31/07/2025 issue date, 0, 30
        // and 60 days fall on 31/07, 30/08 and 29/09, the due dates the tests expect.
        for (int forma : {prazo, debito})
            for (int dias : {0, 30, 60})
                executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTODIAS (CODIGO, DIAS) VALUES (:F, :D)"),
                         {{"F", forma}, {"D", dias}});
        venda = inserirVenda();
        // Each value here shows up in the rows: vendor 3 as VENDEDOR, TOTAL_NF 100 as the three
        // values, and note 123 as the card rows' NOTAFISCAL.
        executar(QStringLiteral("UPDATE VENDAS SET ID_CLIENTE = :C, ID_VENDEDOR = 3, ID_FORMAPAGTO = :F, EMISSAO = "
                                "'2025-07-31', TOTAL_NF = 100, NUMERO_NOTAFISCAL = 123 WHERE CODIGO = :V"),
                 {{"C", cliente()}, {"F", prazo}, {"V", venda}});
    }
    // Resets the checkpoint handler, so a handler that throws in one test cannot fire in a later
    // one.
    void TearDown() override { Checkpoint::setHandler({}); }

    // Runs a query whose SQL must declare :V, bound here to the sale. It returns each row's fields
    // joined by '|' and the rows joined by newlines, so a whole result compares as one string. An
    // empty result gives an empty string.
    QString linhas(const QString& sql)
    {
        Query q(dm.DBConexao, sql);
        q.param(QStringLiteral("V")).setInteger(venda);
        q.open();
        QStringList r;
        // Stops on eof, so the loop reads nothing from an empty query.
        for (; !q.eof(); q.next()) {
            QStringList c;
            for (int i = 0; i < q.fieldCount(); ++i)
                c.append(q.field(i).asString());
            r.append(c.join(u'|'));
        }
        return r.join(u'\n');
    }
    // %1 the sale, %2 the form, %3 the customer.
    QString esperado(const char* texto, int forma) const
    {
        // One arg call with three strings fills %1, %2 and %3 in a single pass, so a
        // placeholder-like text inside a value is not replaced again.
        return QString::fromUtf8(texto).arg(QString::number(venda), QString::number(forma), QString::number(cliente()));
    }

    // Zero until SetUp fills them in.
    int prazo = 0;
    int debito = 0;
    int venda = 0;
};

// 100,00 over three day rows: 100 / 3 is 33,33, and three of those make 99,99. The leftover 0,01
// goes to instalment 1 (33,34), and the documents are numbered sale/001 to sale/003.
TEST_F(ParcelasNFeBanco, ReceivablesCarryEveryColumn)
{
    TParcelasNFe parcelas(dm.DBConexao);
    const TResultadoGeracao r = parcelas.GerarContasReceber(venda);
    ASSERT_TRUE(r.Gerou) << r.Mensagem.toStdString();
    EXPECT_EQ(linhas(QStringLiteral(
                  "SELECT EMPRESA, IDOPERADOR, CLIENTE, NOTAFISCAL, DATA, HISTORICO, VALOR, VALOR_SALDO, FORMA_PAGTO, "
                  "VENDEDOR, PARCELA, DOCUMENTO, VENCIMENTO, QUITADO, ESPECIE, TIPO FROM FIN_CTARECEBER WHERE "
                  "IDVENDA = :V ORDER BY PARCELA")),
              esperado("1|7|%3|%1|31/07/2025|ORIGEM: NF-e | CÓDIGO DA VENDA: %1|33,34|33,34|%2|3|1|%1/001|"
                       "31/07/2025|NAO|CREDITOLOJA|RECEBER\n"
                       "1|7|%3|%1|31/07/2025|ORIGEM: NF-e | CÓDIGO DA VENDA: %1|33,33|33,33|%2|3|2|%1/002|"
                       "30/08/2025|NAO|CREDITOLOJA|RECEBER\n"
                       "1|7|%3|%1|31/07/2025|ORIGEM: NF-e | CÓDIGO DA VENDA: %1|33,33|33,33|%2|3|3|%1/003|"
                       "29/09/2025|NAO|CREDITOLOJA|RECEBER",
                       prazo));
    // The sum comes back to exactly 100, so the rounding cent is neither lost nor counted twice.
    EXPECT_EQ(parcelas.SomarParcelas(venda), Currency(100));

    // A second generation for the same sale is refused and writes nothing more.
    const TResultadoGeracao outra = parcelas.GerarContasReceber(venda);
    EXPECT_FALSE(outra.Gerou);
    EXPECT_EQ(outra.Mensagem, QStringLiteral("Fatura já existe"));
}

// Each refusal returns its message and title with Gerou and SomenteLeitura both false, and writes
// no row.
TEST_F(ParcelasNFeBanco, MessagesStopWithoutRows)
{
    TParcelasNFe parcelas(dm.DBConexao);
    // Each case changes the stored sale, which the generation reads under the draft's lock.
    struct Caso
    {
        const char* alteracao;
        const char* mensagem;
    };
    for (const Caso& c : {Caso{"TOTAL_NF = 0", "Não há saldo disponivel para gerar faturas."},
                          Caso{"TOTAL_NF = -5", "Não há saldo disponivel para gerar faturas."},
                          Caso{"ID_FORMAPAGTO = NULL", "É necessário informar a forma de pagamento"},
                          Caso{"ID_CLIENTE = NULL", "É necessário informar um cliente"}}) {
        SCOPED_TRACE(c.alteracao);
        // Restores a valid sale before every case, so only one field is broken at a time. Without
        // it, one case's change would carry into the next and the message could come from the
        // earlier change.
        executar(QStringLiteral("UPDATE VENDAS SET ID_CLIENTE = :C, ID_FORMAPAGTO = :F, TOTAL_NF = 100 WHERE CODIGO = :V"),
                 {{"C", cliente()}, {"F", prazo}, {"V", venda}});
        // The change is spliced into the SQL text, so each alteracao must be a valid SET clause.
        executar(QStringLiteral("UPDATE VENDAS SET %1 WHERE CODIGO = :V").arg(QLatin1String(c.alteracao)), {{"V", venda}});
        const TResultadoGeracao r = parcelas.GerarContasReceber(venda);
        EXPECT_FALSE(r.Gerou);
        EXPECT_FALSE(r.SomenteLeitura);
        EXPECT_EQ(r.Mensagem, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(r.Titulo, QStringLiteral("Contas a Receber"));
    }
    // Counts the whole table, not just this sale: none of the four refusals wrote anything.
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM FIN_CTARECEBER")), 0);
}

TEST_F(ParcelasNFeBanco, AFailureHalfWayLeavesNoRow)
{
    TParcelasNFe parcelas(dm.DBConexao);
    int vistos = 0;
    // Counts only checkpoints whose names start with "parcelasnfe." and throws on the second one.
    // The generation has then passed one step, so some writing may already have happened.
    Checkpoint::setHandler([&vistos](const QString& passo) {
        if (passo.startsWith(u"parcelasnfe.") && ++vistos == 2)
            throw std::runtime_error("falha forçada");
    });
    // The result is discarded; only the exception matters.
    EXPECT_THROW((void)parcelas.GerarContasReceber(venda), std::runtime_error);
    TCartaoParcelas cartao{debito, 4, QStringLiteral("NSU1"), false};
    // Reset so the card generation also fails at its own second checkpoint, rather than at once on
    // a count already past 2.
    vistos = 0;
    EXPECT_THROW((void)parcelas.GerarParcelasCartao(venda, cartao), std::runtime_error);
    // Both tables are empty, so whatever was written before each throw was undone.
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM FIN_CTARECEBER")), 0);
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM FIN_CARTAO")), 0);
}

TEST_F(ParcelasNFeBanco, CardRowsCarryTheBrandCodeAndTheNsu)
{
    TParcelasNFe parcelas(dm.DBConexao);
    // Card rows use the same 33,34 / 33,33 / 33,33 split and due dates as the receivables. The 4
    // becomes CARTAO_BANDEIRA, and the sale's NF-e number 123 becomes NOTAFISCAL.
    const TResultadoGeracao r = parcelas.GerarParcelasCartao(venda, {debito, 4, QStringLiteral("NSU1"), true});
    ASSERT_TRUE(r.Gerou) << r.Mensagem.toStdString();
    EXPECT_EQ(linhas(QStringLiteral("SELECT VALOR, FORMA_PAGTO, PARCELA, VENCIMENTO, TIPO, TIPO_CARTAO, QUITADO, "
                                    "ESPECIE, CARTAO_NSU, CARTAO_BANDEIRA, DOCUMENTO, VENDEDOR, CLIENTE, NOTAFISCAL, "
                                    "DATA, HISTORICO, IDOPERADOR FROM FIN_CARTAO WHERE IDVENDA = :V ORDER BY PARCELA")),
              esperado("33,34|%2|1|31/07/2025|RECEBER|DEBITO|NAO|CARTAO DEBITO|NSU1|4|%1/001|3|%3|123|31/07/2025|"
                       "ORIGEM: NF-e | CÓDIGO DA VENDA: %1|7\n"
                       "33,33|%2|2|30/08/2025|RECEBER|DEBITO|NAO|CARTAO DEBITO|NSU1|4|%1/002|3|%3|123|31/07/2025|"
                       "ORIGEM: NF-e | CÓDIGO DA VENDA: %1|7\n"
                       "33,33|%2|3|29/09/2025|RECEBER|DEBITO|NAO|CARTAO DEBITO|NSU1|4|%1/003|3|%3|123|31/07/2025|"
                       "ORIGEM: NF-e | CÓDIGO DA VENDA: %1|7",
                       debito));
    // The sum is taken per sale and NSU.
    EXPECT_EQ(parcelas.SomarParcelasCartao(venda, QStringLiteral("NSU1")), Currency(100));

    // The same NSU on the same sale is refused, even with the last flag changed.
    const TResultadoGeracao outra = parcelas.GerarParcelasCartao(venda, {debito, 4, QStringLiteral("NSU1"), false});
    EXPECT_EQ(outra.Mensagem, QStringLiteral("Já foi gerado a parcela para esse cartão."));
    EXPECT_EQ(outra.Titulo, QStringLiteral("Cartão de Credito ou Debito"));
    // Form 0 stands for no form and gets the payment-form message.
    const TResultadoGeracao semForma = parcelas.GerarParcelasCartao(venda, {0, 4, QStringLiteral("NSU2"), false});
    EXPECT_EQ(semForma.Mensagem, QStringLiteral("É necessário informar a forma de pagamento"));
}

TEST_F(ParcelasNFeBanco, CardGroupsJoinTheBrandWhoseIdIsItsFiscalCode)
{
    // The sale keeps the brand's ID, the card rows its IDFIS: the seeded brands have both equal.
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM CAD_BANDEIRACARTAO WHERE ID IS DISTINCT FROM IDFIS")),
              0);
    EXPECT_GT(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM CAD_BANDEIRACARTAO")), 0);
    // MIN(IDFIS) picks one seeded brand. Since ID equals IDFIS, looking it up by ID gives the name
    // the group must show.
    const int bandeira = valorInteiro(QStringLiteral("SELECT MIN(IDFIS) FROM CAD_BANDEIRACARTAO"));
    const QString nome = valor(QStringLiteral("SELECT BANDEIRA FROM CAD_BANDEIRACARTAO WHERE ID = :B"), {{"B", bandeira}});

    TParcelasNFe parcelas(dm.DBConexao);
    ASSERT_TRUE(parcelas.GerarParcelasCartao(venda, {debito, bandeira, QStringLiteral("NSU1"), false}).Gerou);
    Query grupos(dm.DBConexao, QString::fromUtf8(TParcelasNFe::QryFaturaCartao));
    grupos.param(QStringLiteral("EMPRESA")).setInteger(1);
    grupos.param(QStringLiteral("IDVENDA")).setInteger(venda);
    grupos.open();
    ASSERT_FALSE(grupos.isEmpty());
    EXPECT_EQ(grupos.field(QStringLiteral("CARTAO_NSU")).asString(), QStringLiteral("NSU1"));
    // Three transactions, one per day row of the debit form, and their total is the sale's 100.
    EXPECT_EQ(grupos.field(QStringLiteral("QTD_TRANSACOES")).asInteger(), 3);
    EXPECT_EQ(grupos.field(QStringLiteral("NOME_BANDEIRA")).asString(), nome);
    EXPECT_EQ(grupos.field(QStringLiteral("NOME_FORMA_PAGTO")).asString(), QStringLiteral("FPCARTAODEBITO"));
    EXPECT_EQ(grupos.field(QStringLiteral("VALOR_TOTAL")).asCurrency(), Currency(100));

    // QryCartao lists the rows of one NSU group; it must return the same three rows the group
    // counted.
    Query linhasGrupo(dm.DBConexao, QString::fromUtf8(TParcelasNFe::QryCartao));
    linhasGrupo.param(QStringLiteral("EMPRESA")).setInteger(1);
    linhasGrupo.param(QStringLiteral("IDVENDA")).setInteger(venda);
    linhasGrupo.param(QStringLiteral("CARTAO_NSU")).setString(QStringLiteral("NSU1"));
    linhasGrupo.open();
    int n = 0;
    for (; !linhasGrupo.eof(); linhasGrupo.next())
        ++n;
    EXPECT_EQ(n, 3);
}

TEST_F(ParcelasNFeBanco, ChangingTheKindRemovesTheRowsItDoesNotUse)
{
    TParcelasNFe parcelas(dm.DBConexao);
    ASSERT_TRUE(parcelas.GerarContasReceber(venda).Gerou);
    ASSERT_TRUE(parcelas.GerarParcelasCartao(venda, {debito, 4, QStringLiteral("NSU1"), true}).Gerou);
    // Counts one table's rows for this sale; the table name is spliced into the SQL.
    auto contagem = [this](const char* tabela) {
        return valorInteiro(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE IDVENDA = :V").arg(QString::fromLatin1(tabela)),
                            {{"V", venda}});
    };
    // Starts true, so a false result proves the call wrote it.
    bool removeu = true;
    // Boleto keeps the receivables and drops the card rows.
    EXPECT_EQ(parcelas.LimparParcelasPagamento(venda, QStringLiteral("FBOLETO"), &removeu), QString());
    EXPECT_TRUE(removeu);
    EXPECT_EQ(contagem("FIN_CTARECEBER"), 3);
    EXPECT_EQ(contagem("FIN_CARTAO"), 0);
    // Cash drops the receivables.
    EXPECT_EQ(parcelas.LimparParcelasPagamento(venda, QStringLiteral("FPDINHEIRO"), &removeu), QString());
    EXPECT_TRUE(removeu);
    EXPECT_EQ(contagem("FIN_CTARECEBER"), 0);
    // Nothing left: nothing removed; an unsaved sale is left alone.
    EXPECT_EQ(parcelas.LimparParcelasPagamento(venda, QStringLiteral("FPDINHEIRO"), &removeu), QString());
    EXPECT_FALSE(removeu);
    EXPECT_EQ(parcelas.LimparParcelasPagamento(0, QStringLiteral("FPDINHEIRO"), &removeu), QString());
    EXPECT_FALSE(removeu);
}

TEST_F(ParcelasNFeBanco, ValidationOnTheStoredRows)
{
    TParcelasNFe parcelas(dm.DBConexao);
    // v is read once, before any rows exist, and later changed only in memory.
    TVendaParcelas v = parcelas.LerVenda(venda);
    // Validation reads the stored rows, so none at all is its own message.
    EXPECT_EQ(parcelas.ValidarParcelas(v), QStringLiteral("Nenhuma parcela encontrada para validação"));
    // A form's 10 % surcharge, which the NF-e cannot carry: the rows split the document's 100,00.
    executar(QStringLiteral("UPDATE CAD_FORMAPAGTO SET ACRESCIMO = 10 WHERE CODIGO = :F"), {{"F", prazo}});
    // With the 10 % surcharge on the form, the rows still sum to 100, matching TOTAL_NF, so
    // validation passes.
    ASSERT_TRUE(parcelas.GerarContasReceber(venda).Gerou);
    EXPECT_EQ(parcelas.SomarParcelas(venda), Currency(100));
    EXPECT_EQ(parcelas.ValidarParcelas(v), QString());
    // The sale's total changed after the rows were made.
    v.TOTAL_NF = Currency(90);
    EXPECT_EQ(parcelas.ValidarParcelas(v), QStringLiteral("Divergência nos valores:\r\nTotal Parcelas: R$ 100.00\r\n"
                                                          "Total NFe: R$ 90.00\r\nDiferença: R$ 10.00"));
}

TEST_F(ParcelasNFeBanco, DeletionsAskFirst)
{
    TParcelasNFe parcelas(dm.DBConexao);
    QStringList perguntas;
    bool resposta = false;
    // Records each question as title:text and answers with whatever resposta holds at that moment.
    auto confirmar = [&](const QString& texto, const QString& titulo) {
        perguntas.append(titulo + u':' + texto);
        return resposta;
    };
    // With nothing stored, both deletions return "não há dados para excluir" without asking, so no
    // question is recorded.
    EXPECT_EQ(parcelas.ExcluirContasReceber(venda, confirmar), QStringLiteral("não há dados para excluir"));
    EXPECT_EQ(parcelas.ExcluirParcelasCartao(venda, QStringLiteral("NSU1"), confirmar),
              QStringLiteral("não há dados para excluir"));
    ASSERT_TRUE(parcelas.GerarContasReceber(venda).Gerou);
    ASSERT_TRUE(parcelas.GerarParcelasCartao(venda, {debito, 4, QStringLiteral("NSU1"), false}).Gerou);
    // Asked and answered no: an empty return, and the receivables still sum to 100.
    EXPECT_EQ(parcelas.ExcluirContasReceber(venda, confirmar), QString());
    EXPECT_EQ(parcelas.SomarParcelas(venda), Currency(100));
    resposta = true;
    EXPECT_EQ(parcelas.ExcluirContasReceber(venda, confirmar), QString());
    EXPECT_EQ(parcelas.ExcluirParcelasCartao(venda, QStringLiteral("NSU1"), confirmar), QString());
    EXPECT_EQ(parcelas.SomarParcelas(venda), Currency());
    EXPECT_EQ(parcelas.SomarParcelasCartao(venda, QStringLiteral("NSU1")), Currency());
    // Three questions in all: the declined one, then the two confirmed deletions.
    EXPECT_EQ(perguntas, QStringList({QStringLiteral("Confirmação:Excluir Fatura\rDeseja Excluir as faturas?"),
                                      QStringLiteral("Confirmação:Excluir Fatura\rDeseja Excluir as faturas?"),
                                      QStringLiteral("Confirmação:Tem certeza de que deseja excluir parcelas?")}));
}

// The driver killed with SIGKILL after the first row of a set is written: no row of either kind
// stays, and the sale is not left locked, so the run let go on writes the whole set.
struct CasoInterrupcao
{
    const char* nome;
    const char* argumentos; // %1 the sale, %2 the debit-card form
    // Name of the checkpoint at which the driver is killed.
    const char* passo;
};

// Reuses the fixture's shop and sale, with one driver run per case.
class ParcelasNFeInterrompidas : public ParcelasNFeBanco, public ::testing::WithParamInterface<CasoInterrupcao>
{
};

TEST_P(ParcelasNFeInterrompidas, KilledMidSetLeavesNoRow)
{
    const CasoInterrupcao& c = GetParam();
    // Saved so each count can open its own connection while dm.DBConexao is closed.
    const ConnectionParams params = banco.banco().params();
    auto contar = [&params, this] {
        Connection conexao;
        conexao.open(params);
        // The two subqueries add both tables' rows for the sale into one number, read from
        // Firebird's one-row RDB$DATABASE.
        Query q(conexao, QStringLiteral("SELECT (SELECT COUNT(*) FROM FIN_CTARECEBER WHERE IDVENDA = :V) + "
                                        "(SELECT COUNT(*) FROM FIN_CARTAO WHERE IDVENDA = :V) FROM RDB$DATABASE"));
        q.param(QStringLiteral("V")).setInteger(venda);
        q.open();
        const int n = q.field(0).asInteger();
        q.close();
        conexao.close();
        return n;
    };
    dm.DBConexao.close();  // the driver attaches to the embedded file alone
    // For example, with sale 5 and debit form 9, the card case becomes the seven words "cartao 7 5
    // 9 4 NSU1 debito".
    const QStringList argumentos =
        QString::fromLatin1(c.argumentos).arg(venda).arg(debito).split(u' ');
    // The lambda runs after the kill and expects no row of either kind. The text is what the
    // resumed run must print: 3 rows totalling 100.00.
    InterromperERepetir(QStringLiteral(ZAVO_FISCAL_CARGA), params, argumentos, QString::fromLatin1(c.passo),
                        [&] { EXPECT_EQ(contar(), 0); }, QStringLiteral("GERADAS 3 100.00"));
    // After the full run, exactly the three rows of the one kind exist.
    EXPECT_EQ(contar(), 3);
    // Reopens the fixture's connection, closed above for the driver.
    dm.DBConexao.open(params);
}

// Each case's nome becomes its test name.
INSTANTIATE_TEST_SUITE_P(
    Passos, ParcelasNFeInterrompidas,
    ::testing::Values(CasoInterrupcao{"Receivables", "receber 7 %1", "parcelasnfe.receber.linha"},
                      CasoInterrupcao{"CardRows", "cartao 7 %1 %2 4 NSU1 debito", "parcelasnfe.cartao.linha"}),
    [](const auto& caso) { return std::string(caso.param.nome); });

} // namespace
