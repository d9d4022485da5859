// A card batch's reversal and the cancellation of a sale in the batch take their locks in the one
// order (the sale, its card rows, the register, the bank account), so two terminals never wait on
// each other crosswise. On the shop's server: sale 50 paid 40,00 by PIX into account 3 and 60,00 by
// credit card in two instalments, sale 51 paid 50,00 by card; the three card rows were settled in
// one batch into the same account 3. One terminal reverses the batch in the card browser, the
// other cancels sale 50 in the office's NFC-e list; either one is held just before its commit
// while the other starts. Held past the other's lock wait, the other is told which row another
// terminal writes (the sale, the first row both take) and writes nothing; waited for, it finishes
// on what the first left.

#include <chrono>

#include <gtest/gtest.h>

#include "finance/cartao/TBaixaCartao.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/money/Clock.h"
#include "tests/support/EsperaNaTrava.h"
#include "tests/support/ProgramaDriver.h"
#include "tests/support/SituacaoDeTeste.h"
#include "tests/support/TesteServidor.h"

namespace {

enum class TAcao { EstornarLote, Cancelar };

struct CasoCartao
{
    const char* nome;
    // Held just before its commit while the other one starts.
    TAcao segura;
    TAcao espera;
    // The other one's lock wait runs out before the first lets go.
    bool esperaCurta;
    const char* saidaSegura;
    const char* saidaEspera;
    // A text among the other one's messages (none: "").
    const char* mensagemEspera;
    // "balance|card rows (code:QUITADO)|sale 50's OPERACAO|bank movements" afterwards.
    const char* estado;
};

void PrintTo(const CasoCartao& c, std::ostream* os)
{
    *os << c.nome;
}

class NadaPresoNaEsperaTravasCartao : public TesteServidor, public ::testing::WithParamInterface<CasoCartao>
{
protected:
    void SetUp() override
    {
        TesteServidor::SetUp();
        if (IsSkipped())
            return;
        for (const char* sql : {
                 "INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Loja')",
                 "INSERT INTO CONFIG_TERMINAIS (NOME, EMPRESA) VALUES ('CX01', 1)",
                 // The card browser's user: the session rereads his row at each right it checks.
                 "INSERT INTO CAD_USUARIO (CODIGO, NOME, USERNAME, NIVEL, FK_EMPRESA, ATIVO)"
                 " VALUES (1, 'ADMIN', 'ADMIN', 'ADMIN', 1, 'SIM')",
                 "INSERT INTO CAD_CLIENTES (CODIGO, EMPRESA, NOME, ATIVO) VALUES (7, 1, 'MARIA', 'SIM')",
                 "INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, NOME_TERMINAL, STATUS, DATA_ABRE_CAIXA)"
                 " VALUES (1, 1, 1, 'CX01', 'ABERTO', CURRENT_DATE)",
                 "INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, NOME_CORRENTISTA, SALDOINICIAL, SALDO, ATIVO)"
                 " VALUES (3, 1, 'LOJA', 1000, 1000, 'SIM')",
                 "INSERT INTO VENDAS (CODIGO, EMPRESA, ID_CLIENTE, ID_CAIXA, ID_USUARIO, TIPO_NF, STATUS, CUPOM, TOTAL_NF,"
                 " VLR_PIX, VALORCARTAOCREDITO, EMISSAO) VALUES (50, 1, 7, 1, 1, 'PDV', 'ABERTO', 'SIM', 100, 40, 60,"
                 " CURRENT_DATE - 1)",
                 "INSERT INTO VENDAS (CODIGO, EMPRESA, ID_CLIENTE, ID_CAIXA, ID_USUARIO, TIPO_NF, STATUS, CUPOM, TOTAL_NF,"
                 " VALORCARTAOCREDITO, EMISSAO) VALUES (51, 1, 7, 1, 1, 'PDV', 'ABERTO', 'SIM', 50, 50, CURRENT_DATE - 1)",
                 // The card rows written while the sales are open, as the payment dialog writes them.
                 "INSERT INTO FIN_CARTAO (CODIGO, EMPRESA, IDVENDA, DOCUMENTO, VALOR, ESPECIE, QUITADO, DATA, VENCIMENTO)"
                 " VALUES (21, 1, 50, '50/001', 30, 'CARTAO CREDITO', 'NAO', CURRENT_DATE - 1, CURRENT_DATE + 29)",
                 "INSERT INTO FIN_CARTAO (CODIGO, EMPRESA, IDVENDA, DOCUMENTO, VALOR, ESPECIE, QUITADO, DATA, VENCIMENTO)"
                 " VALUES (22, 1, 50, '50/002', 30, 'CARTAO CREDITO', 'NAO', CURRENT_DATE - 1, CURRENT_DATE + 59)",
                 "INSERT INTO FIN_CARTAO (CODIGO, EMPRESA, IDVENDA, DOCUMENTO, VALOR, ESPECIE, QUITADO, DATA, VENCIMENTO)"
                 " VALUES (23, 1, 51, '51/001', 50, 'CARTAO CREDITO', 'NAO', CURRENT_DATE - 1, CURRENT_DATE + 29)",
             }) {
            Query q(FConexao, QString::fromUtf8(sql));
            q.execute();
        }
        for (const int venda : {50, 51})
            SituacaoDeTeste::Levar(FConexao, venda,
                                   {{QStringLiteral("STATUS"), QStringLiteral("FATURADO"), {}},
                                    {QStringLiteral("OPERACAO"), QStringLiteral("SAIDA"), {}},
                                    {QStringLiteral("NFE_TRANSMITIDO"), QStringLiteral("NAO"), {}}});
        // The counter's postings: the register's lines of both payments and sale 50's PIX credit.
        for (const char* sql : {
                 "INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, DATA, TIPO_MOVIMENTO, ESPECIE, DC, VLR_CREDITO, VLR_DEBITO,"
                 " HISTORICO, EFETIVADO, DOCUMENTO, ID_VENDA, ID_USUARIO) VALUES (1, 1, CURRENT_DATE, 'VENDA', 'PIX',"
                 " 'CREDITO', 40, 0, 'VENDA', 'SIM', '50', 50, 1)",
                 "INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, DATA, TIPO_MOVIMENTO, ESPECIE, DC, VLR_CREDITO, VLR_DEBITO,"
                 " HISTORICO, EFETIVADO, DOCUMENTO, ID_VENDA, ID_USUARIO) VALUES (1, 1, CURRENT_DATE, 'VENDA', 'C-CREDITO',"
                 " 'CREDITO', 60, 0, 'VENDA', 'SIM', '50', 50, 1)",
                 "INSERT INTO CONTA_CORRENTE_MOVIMENTO (EMPRESA, CTA_CORRENTE, DATA, DC, VLR_CREDITO, VLR_DEBITO, DOCUMENTO,"
                 " HISTORICO, EFETIVADO, MES, ANO, ID_VENDA) VALUES (1, 3, CURRENT_DATE, 'CREDITO', 40, 0, 'PDV: 50',"
                 " 'PIX VENDA 50', 'SIM', 1, 2025, 50)",
                 "UPDATE CONTA_CORRENTE SET SALDO = SALDO + 40 WHERE CODIGO = 3",
             }) {
            Query q(FConexao, QString::fromUtf8(sql));
            q.execute();
        }
        // The card company's deposit of the three rows, settled in one batch into account 3.
        TOrigemBaixaCartao origem;
        origem.EMPRESA = 1;
        origem.ID_USUARIO = 1;
        origem.NOME_TERMINAL = QStringLiteral("CX02");
        TBaixaLoteCartao lote;
        lote.Codigos = {21, 22, 23};
        lote.DATA_PAGTO = Clock::today();
        lote.CONTACAIXA = 3;
        lote.ValorBanco = Currency(110);
        (void)TBaixaCartao(FConexao, origem).BaixarLote(lote);
        ASSERT_EQ(estado(), QStringLiteral("1150|21:SIM 22:SIM 23:SIM|SAIDA|2"));
    }
    void TearDown() override
    {
        qunsetenv("ZAVO_ESPERA_TRAVA");
        TesteServidor::TearDown();
    }

    static QString programa(TAcao AAcao)
    {
        return AAcao == TAcao::Cancelar ? QStringLiteral(ZAVO_FISCAL_CARGA) : QStringLiteral(ZAVO_POSTAGEM_FINANCEIRA);
    }
    static QString passo(TAcao AAcao)
    {
        return AAcao == TAcao::Cancelar ? QStringLiteral("cancelamentonfce.receber") : QStringLiteral("postagem.confirmar");
    }
    static QStringList argumentos(TAcao AAcao)
    {
        if (AAcao == TAcao::EstornarLote)
            return {QStringLiteral("janela-cartao"), QStringLiteral("21"), QStringLiteral("estornar-lote")};
        return {QStringLiteral("cancelarvenda"), QStringLiteral("1"), QStringLiteral("50"), QStringLiteral("CX01"),
                QStringLiteral("--mensagens")};
    }
    // The other terminal's program runs AAcao with a lock wait of ASegundos; with AParar, held
    // before its commit.
    std::unique_ptr<ProgramaDriver> iniciar(TAcao AAcao, int ASegundos, bool AParar = false)
    {
        qputenv("ZAVO_ESPERA_TRAVA", QByteArray::number(ASegundos));
        QStringList args = argumentos(AAcao);
        if (AParar)
            args << QStringLiteral("--parar-em") << passo(AAcao);
        auto driver = std::make_unique<ProgramaDriver>(programa(AAcao), FParams, args);
        qunsetenv("ZAVO_ESPERA_TRAVA");
        return driver;
    }
    // "balance|card rows (code:QUITADO)|sale 50's OPERACAO|bank movements", read in a transaction
    // of its own.
    QString estado()
    {
        Transaction t(FConexao, Transaction::Mode::ReadOnly);
        t.start();
        Query q(FConexao, QStringLiteral(
            "SELECT CAST((SELECT SALDO FROM CONTA_CORRENTE WHERE CODIGO = 3) AS INTEGER),"
            " (SELECT LIST(L, ' ') FROM (SELECT CODIGO || ':' || TRIM(QUITADO) AS L FROM FIN_CARTAO ORDER BY CODIGO)),"
            " (SELECT TRIM(OPERACAO) FROM VENDAS WHERE CODIGO = 50),"
            " (SELECT COUNT(*) FROM CONTA_CORRENTE_MOVIMENTO WHERE CTA_CORRENTE = 3) FROM RDB$DATABASE"));
        q.setTransaction(&t);
        q.open();
        QStringList r;
        for (int i = 0; i < q.fieldCount(); ++i)
            r << q.field(i).asString();
        q.close();
        t.commit();
        return r.join(u'|');
    }
};

TEST_P(NadaPresoNaEsperaTravasCartao, ServidorUmTerminaOOutroOuveQuemGrava)
{
    const CasoCartao& caso = GetParam();
    const auto primeiro = iniciar(caso.segura, 60, true);
    ASSERT_TRUE(primeiro->esperarParada(passo(caso.segura))) << primeiro->erros().toStdString();
    std::unique_ptr<ProgramaDriver> segundo = iniciar(caso.espera, caso.esperaCurta ? 1 : 60);
    QStringList saidaSegundo;
    if (caso.esperaCurta) {
        // The other one gives up while the first still holds the sale.
        saidaSegundo = segundo->terminar();
    } else {
        EXPECT_TRUE(EsperaNaTrava::EsperarNaVenda(FConexao, EsperaNaTrava::DoProcesso(segundo->pid())))
            << "the other terminal never waited for the sale";
    }
    primeiro->continuar();
    const QStringList saidaPrimeiro = primeiro->terminar();
    if (!caso.esperaCurta)
        saidaSegundo = segundo->terminar();

    ASSERT_FALSE(saidaPrimeiro.isEmpty()) << primeiro->erros().toStdString();
    ASSERT_FALSE(saidaSegundo.isEmpty()) << segundo->erros().toStdString();
    EXPECT_EQ(saidaPrimeiro.first(), QString::fromUtf8(caso.saidaSegura)) << saidaPrimeiro.join(u'\n').toStdString();
    EXPECT_EQ(saidaSegundo.first(), QString::fromUtf8(caso.saidaEspera)) << saidaSegundo.join(u'\n').toStdString();
    if (*caso.mensagemEspera)
        EXPECT_TRUE(saidaSegundo.join(u'\n').contains(QString::fromUtf8(caso.mensagemEspera)))
            << saidaSegundo.join(u'\n').toStdString();
    EXPECT_EQ(segundo->codigoSaida(), 0) << segundo->erros().toStdString();
    // Whole or nothing: the account's balance, the card rows, the sale and the statement.
    EXPECT_EQ(estado(), QString::fromUtf8(caso.estado));
}

const char* const VendaOcupada = "Outro terminal está gravando a venda 50; tente de novo.";

INSTANTIATE_TEST_SUITE_P(
    NadaPresoNaEspera, NadaPresoNaEsperaTravasCartao,
    ::testing::Values(
        // The reversal holds the sales, the rows and the account: the cancellation meets the sale,
        // is told so and writes nothing; the batch's 110,00 leaves the account.
        CasoCartao{"EstornoSeguraCancelamentoAlemDaEspera", TAcao::EstornarLote, TAcao::Cancelar, true, "ESTORNADO",
                   "RECUSADA", VendaOcupada, "1040|21:NAO 22:NAO 23:NAO|SAIDA|1"},
        // The cancellation holds the sale, its rows, its register and the account: the reversal
        // meets the sale first, is told so and writes nothing; the PIX's 40,00 leaves the account.
        CasoCartao{"CancelamentoSeguraEstornoAlemDaEspera", TAcao::Cancelar, TAcao::EstornarLote, true, "CANCELADA",
                   "RECUSADO", VendaOcupada, "1110|21:SIM 22:SIM 23:SIM|CANCELADO|3"},
        // Waited for: the cancellation then finds sale 50's rows open again and removes them, and
        // takes its PIX out of the account.
        CasoCartao{"EstornoSeguraCancelamentoEspera", TAcao::EstornarLote, TAcao::Cancelar, false, "ESTORNADO",
                   "CANCELADA", "", "1000|23:NAO|CANCELADO|2"},
        // Waited for the other way: the reversal then reads the rows as the cancellation left them
        // (sale 50 cancelled, its settled rows kept, as a cancellation keeps what the card company
        // paid), takes the whole batch's 110,00 out of the account, after the PIX's 40,00, and
        // ends the cancelled sale's reopened rows as the cancellation ends open ones: the same
        // data as the order above.
        CasoCartao{"CancelamentoSeguraEstornoEspera", TAcao::Cancelar, TAcao::EstornarLote, false, "CANCELADA",
                   "ESTORNADO", "", "1000|23:NAO|CANCELADO|2"}),
    [](const ::testing::TestParamInfo<CasoCartao>& p) { return std::string(p.param.nome); });

} // namespace
