// Every path takes its locks in one order, the sale first. On the shop's server two terminals
// meet over a sale of 90,00 in three store-credit instalments: one settles or reverses the
// first instalment in the receivables' window, the other cancels the sale in the office's NFC-e
// list. Either one is held just before its commit while the other starts, in each order: the one
// that waits finishes once the first lets go, reading the sale and the title as the first left
// them, or is refused with what happened (the title cancelled with its sale meanwhile), never a
// deadlock and never anything half-written. When the first holds past the other's lock wait, the
// other is told that another terminal is writing that sale, and writes nothing.

#include <chrono>

#include <gtest/gtest.h>

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "tests/support/SituacaoDeTeste.h"
#include "tests/support/EsperaNaTrava.h"
#include "tests/support/ProgramaDriver.h"
#include "tests/support/TesteServidor.h"

namespace {

constexpr int Venda = 50;
constexpr int Titulo = 11;

enum class TAcao { Baixar, Estornar, Cancelar };

struct CasoCorrida
{
    const char* nome;
    // The first instalment was received in the window before the race.
    bool recebidoAntes;
    // Held just before its commit while the other one starts.
    TAcao segura;
    TAcao espera;
    // The other one's lock wait runs out before the first lets go.
    bool esperaCurta;
    const char* saidaSegura;
    const char* saidaEspera;
    // A text among the other one's messages (none: "").
    const char* mensagemEspera;
    // The instalments' QUITADO in order, the sale's OPERACAO, and what the first instalment's
    // receipts left in the register.
    const char* titulos;
    const char* operacao;
    const char* caixa;
};

void PrintTo(const CasoCorrida& c, std::ostream* os)
{
    *os << c.nome;
}

class VoltaComoVeioTravas : public TesteServidor, public ::testing::WithParamInterface<CasoCorrida>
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
                 "INSERT INTO CAD_CLIENTES (CODIGO, EMPRESA, NOME, ATIVO) VALUES (7, 1, 'MARIA', 'SIM')",
                 "INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, NOME_TERMINAL, STATUS, DATA_ABRE_CAIXA)"
                 " VALUES (1, 1, 1, 'CX01', 'ABERTO', CURRENT_DATE)",
                 // A counter's non-fiscal sale in register 1, owed in three instalments written while
                 // it is open; then concluded.
                 "INSERT INTO VENDAS (CODIGO, EMPRESA, ID_CLIENTE, ID_CAIXA, ID_USUARIO, TIPO_NF, STATUS,"
                 " CUPOM, TOTAL_NF, EMISSAO) VALUES (50, 1, 7, 1, 1, 'PDV', 'ABERTO', 'SIM', 90, CURRENT_DATE - 1)",
             }) {
            Query q(FConexao, QString::fromUtf8(sql));
            q.execute();
        }
        for (int parcela = 1; parcela <= 3; ++parcela) {
            Query q(FConexao, QStringLiteral(
                "INSERT INTO FIN_CTARECEBER (CODIGO, EMPRESA, IDVENDA, CLIENTE, TIPO, ESPECIE, QUITADO, DATA, VENCIMENTO,"
                " PARCELA, DOCUMENTO, VALOR, VALOR_SALDO) VALUES (:C, 1, 50, 7, 'RECEBER', 'CREDITOLOJA', 'NAO',"
                " CURRENT_DATE - 1, DATEADD(CAST(:DIAS AS INTEGER) DAY TO CURRENT_DATE), :P, :D, 30, 30)"));
            q.param(QStringLiteral("C")).setInteger(Titulo - 1 + parcela);
            q.param(QStringLiteral("DIAS")).setInteger(30 * parcela);
            q.param(QStringLiteral("P")).setInteger(parcela);
            q.param(QStringLiteral("D")).setString(QStringLiteral("50/%1").arg(parcela, 3, 10, QLatin1Char('0')));
            q.execute();
        }
        SituacaoDeTeste::Levar(FConexao, 50,
                               {{QStringLiteral("STATUS"), QStringLiteral("FATURADO"), {}},
                                {QStringLiteral("OPERACAO"), QStringLiteral("SAIDA"), {}},
                                {QStringLiteral("NFE_TRANSMITIDO"), QStringLiteral("NAO"), {}}});
    }
    void TearDown() override
    {
        qunsetenv("ZAVO_ESPERA_TRAVA");
        TesteServidor::TearDown();
    }

    // The program of each act and its arguments; with AStop, held before its commit.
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
        switch (AAcao) {
        case TAcao::Baixar:
            return {QStringLiteral("janela-receber"), QString::number(Titulo), QStringLiteral("baixar")};
        case TAcao::Estornar:
            return {QStringLiteral("janela-receber"), QString::number(Titulo), QStringLiteral("estornar")};
        case TAcao::Cancelar:
            break;
        }
        return {QStringLiteral("cancelarvenda"), QStringLiteral("1"), QString::number(Venda), QStringLiteral("CX01"),
                QStringLiteral("--mensagens")};
    }
    // The other terminal's program runs AAcao with a lock wait of ASegundos.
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
    QString valor(const QString& sql)
    {
        Query q(FConexao, sql);
        q.open();
        return q.field(0).asString().trimmed();
    }
};

TEST_P(VoltaComoVeioTravas, ServidorEachFinishesOrIsRefusedWithWhatHappened)
{
    const CasoCorrida& caso = GetParam();
    if (caso.recebidoAntes) {
        const auto recebimento = iniciar(TAcao::Baixar, 10);
        ASSERT_EQ(recebimento->terminar().value(0), QStringLiteral("BAIXADO")) << recebimento->erros().toStdString();
    }

    const auto primeiro = iniciar(caso.segura, 60, true);
    ASSERT_TRUE(primeiro->esperarParada(passo(caso.segura)));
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

    // Whole or nothing: the sale, its instalments (no remainder written), and the register.
    EXPECT_EQ(valor(QStringLiteral("SELECT OPERACAO FROM VENDAS WHERE CODIGO = 50")), QString::fromUtf8(caso.operacao));
    EXPECT_EQ(valor(QStringLiteral("SELECT LIST(TRIM(QUITADO), ',') FROM (SELECT QUITADO FROM FIN_CTARECEBER"
                                   " WHERE IDVENDA = 50 ORDER BY PARCELA, CODIGO)")),
              QString::fromUtf8(caso.titulos));
    EXPECT_EQ(valor(QStringLiteral("SELECT CAST(COALESCE(SUM(VLR_CREDITO - VLR_DEBITO), 0) AS INTEGER) FROM CAIXA_MOVIMENTO"
                                   " WHERE DOCUMENTO = 'CTARECEBER:11'")),
              QString::fromUtf8(caso.caixa));
}

const char* const Ocupada = "Outro terminal está gravando a venda 50; tente de novo.";

INSTANTIATE_TEST_SUITE_P(
    VoltaComoVeio, VoltaComoVeioTravas,
    ::testing::Values(
        // The settlement holds the sale, the title and the register; the cancellation waits, then
        // cancels the open instalments and keeps the one received with its money.
        CasoCorrida{"BaixaSeguraCancelamentoEspera", false, TAcao::Baixar, TAcao::Cancelar, false, "BAIXADO",
                    "CANCELADA", "", "SIM,CENCELADO,CENCELADO", "CANCELADO", "30"},
        // The cancellation holds; the settlement waits and finds the title cancelled with its sale.
        CasoCorrida{"CancelamentoSeguraBaixaEspera", false, TAcao::Cancelar, TAcao::Baixar, false, "CANCELADA",
                    "RECUSADO", "agora está cancelado com a sua venda", "CENCELADO,CENCELADO,CENCELADO", "CANCELADO",
                    "0"},
        // The reversal holds (the title open again, its cash out of the register); the
        // cancellation waits, then cancels it with the others.
        CasoCorrida{"EstornoSeguraCancelamentoEspera", true, TAcao::Estornar, TAcao::Cancelar, false, "ESTORNADO",
                    "CANCELADA", "", "CENCELADO,CENCELADO,CENCELADO", "CANCELADO", "0"},
        // The cancellation holds (the received instalment kept); the reversal waits, hands its cash
        // back and leaves it cancelled, never owed.
        CasoCorrida{"CancelamentoSeguraEstornoEspera", true, TAcao::Cancelar, TAcao::Estornar, false, "CANCELADA",
                    "ESTORNADO", "ficou cancelado", "CENCELADO,CENCELADO,CENCELADO", "CANCELADO", "0"},
        // Held past the other's wait: told which row another terminal writes, nothing written.
        CasoCorrida{"BaixaSeguraAlemDaEspera", false, TAcao::Baixar, TAcao::Cancelar, true, "BAIXADO", "RECUSADA",
                    Ocupada, "SIM,NAO,NAO", "SAIDA", "30"},
        CasoCorrida{"CancelamentoSeguraBaixaAlemDaEspera", false, TAcao::Cancelar, TAcao::Baixar, true, "CANCELADA",
                    "RECUSADO", Ocupada, "CENCELADO,CENCELADO,CENCELADO", "CANCELADO", "0"},
        CasoCorrida{"CancelamentoSeguraEstornoAlemDaEspera", true, TAcao::Cancelar, TAcao::Estornar, true, "CANCELADA",
                    "RECUSADO", Ocupada, "SIM,CENCELADO,CENCELADO", "CANCELADO", "30"}),
    [](const ::testing::TestParamInfo<CasoCorrida>& p) { return std::string(p.param.nome); });

} // namespace
