// The sale's titles while two programs act on them: the instalment dialog's customer rewritten
// (zavo_pdv_carga "cliente") killed with SIGKILL before its commit, then on the Firebird server
// fixture racing another terminal's dialog on the same sale; and the card dialog's "Excluir
// parcelas" racing the office's settlement of one of the sale's card rows
// (zavo_postagem_financeira "lote-cartao"). The side that meets the sale's row held is seen
// waiting on it and then runs on what the holder committed: the sale and its titles name one
// customer, and the bank and the card rows agree.

#include <QFile>

#include <gtest/gtest.h>

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "pos/pagamento/TRecebiveisVenda.h"
#include "tests/pos/caixa/CaixaTeste.h"
#include "tests/support/EsperaNaTrava.h"
#include "tests/support/ProgramaDriver.h"
#include "tests/support/SituacaoDeTeste.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestServer.h"

namespace {

const QString kPdv = QStringLiteral(ZAVO_PDV_CARGA);
const QString kEscritorio = QStringLiteral(ZAVO_POSTAGEM_FINANCEIRA);
const QString kReescrita = QStringLiteral("pagamento.cliente.titulos");
const QString kConfirmar = QStringLiteral("postagem.confirmar");

// Company 1 with bank account 1, terminals CAIXA-01 and CAIXA-02, user 7, customers 50 and 60,
// method 1 (store credit at 0/30/60 days) and sale 1 of customer 50 on that method, open at the
// counter.
void preparar(Connection& c)
{
    for (const char* sql :
         {"INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Loja')",
          "INSERT INTO CONFIG_TERMINAIS (EMPRESA, NOME, IP, EH_CAIXA) VALUES (1, 'CAIXA-01', '10.0.0.1', 'SIM')",
          "INSERT INTO CONFIG_TERMINAIS (EMPRESA, NOME, IP, EH_CAIXA) VALUES (1, 'CAIXA-02', '10.0.0.2', 'SIM')",
          "INSERT INTO CAD_USUARIO (CODIGO, NOME, USERNAME, NIVEL) VALUES (7, 'OP7', 'op7', 'ADMIN')",
          "INSERT INTO CAD_CLIENTES (CODIGO, EMPRESA, NOME, CPF_CNPJ) VALUES (50, 1, 'MARIA', '52998224725')",
          "INSERT INTO CAD_CLIENTES (CODIGO, EMPRESA, NOME, CPF_CNPJ) VALUES (60, 1, 'JOSE', '11144477735')",
          "INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, NOME_CORRENTISTA, SALDOINICIAL, SALDO) "
          "VALUES (1, 1, 'LOJA', 0, 0)",
          "INSERT INTO CAD_FORMAPAGTO (CODIGO, NOME, TIPO_PAGAMENTO) VALUES (1, 'CREDIARIO 3X', 'FPCREDITOLOJA')",
          "INSERT INTO CAD_FORMAPAGTODIAS (CODIGO, DIAS) VALUES (1, 0)",
          "INSERT INTO CAD_FORMAPAGTODIAS (CODIGO, DIAS) VALUES (1, 30)",
          "INSERT INTO CAD_FORMAPAGTODIAS (CODIGO, DIAS) VALUES (1, 60)",
          "INSERT INTO VENDAS (CODIGO, EMPRESA, STATUS, OPERACAO, NOME_TERMINAL, EMISSAO, TOTAL_NF, ID_CLIENTE, "
          "ID_FORMAPAGTO) VALUES (1, 1, 'ABERTO', 'SAIDA', 'CAIXA-01', '2025-07-31', 100, 50, 1)"})
        ExecutarEm(c, QString::fromLatin1(sql));
}

// The sale's instalments of 100,00, written by the dialog's own path.
void escreverParcelas(const ConnectionParams& params)
{
    ProgramaDriver parcelas(kPdv, params,
                            {QStringLiteral("parcelas"), QStringLiteral("7"), QStringLiteral("CAIXA-01"),
                             QStringLiteral("1"), QStringLiteral("100,00")});
    ASSERT_EQ(parcelas.terminar(), QStringList{QStringLiteral("PARCELAS 1 100,00")}) << parcelas.erros().toStdString();
}

QStringList cliente(const QString& novo, const QString& terminal = QStringLiteral("CAIXA-01"))
{
    return {QStringLiteral("cliente"), QStringLiteral("7"), terminal, QStringLiteral("1"), novo};
}

// "sale's customer:each title's customer (the received ones marked *)", titles by code.
QString clientes(Connection& c)
{
    return LinhasEm(c, QStringLiteral("SELECT COALESCE(V.ID_CLIENTE, 0) || ':' || (SELECT LIST(TRIM(T), ',') FROM (SELECT "
                                      "COALESCE(R.CLIENTE, 0) || IIF(R.QUITADO = 'SIM' AND R.DATA_PAGTO IS NOT NULL, "
                                      "'*', '') AS T FROM FIN_CTARECEBER R WHERE R.IDVENDA = 1 ORDER BY R.CODIGO)) "
                                      "FROM VENDAS V WHERE V.CODIGO = 1"))
        .value(0);
}

TEST(TituloAmarradoClienteInterrompido, KilledBeforeTheCommitTheSaleAndItsTitlesKeepTheirCustomer)
{
    TestDatabase banco;
    preparar(banco.connection());
    banco.connection().close();
    escreverParcelas(banco.params());
    InterromperERepetir(
        kPdv, banco.params(), cliente(QStringLiteral("60")), kReescrita,
        [&banco] {
            banco.connection().open(banco.params());
            EXPECT_EQ(clientes(banco.connection()), QStringLiteral("50:50,50,50"));
            banco.connection().close();
        },
        QStringLiteral("CLIENTE 1 60"));
    banco.connection().open(banco.params());
    EXPECT_EQ(clientes(banco.connection()), QStringLiteral("60:60,60,60"));
}

class ServidorTituloAmarrado : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FParams = TestServer::templateCopy(
            QStringLiteral("titulo-amarrado-%1.fdb")
                .arg(QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name())));
        if (!FParams)
            GTEST_SKIP() << TestServer::motivo().toStdString();
        FConexao.open(*FParams);
        preparar(FConexao);
        escreverParcelas(*FParams);
    }
    void TearDown() override
    {
        if (!FParams)
            return;
        FConexao.close();
        QFile::remove(FParams->database);
    }
    std::optional<ConnectionParams> FParams;
    Connection FConexao;
};

TEST_F(ServidorTituloAmarrado, TwoTerminalsTypingACustomerLeaveTheSaleAndItsTitlesWithOne)
{
    // The first holds the sale and its titles rewritten, uncommitted; the second types the sale's
    // first customer back meanwhile and is seen waiting on the sale's row. Once the first commits,
    // the second writes again from the start over what the first left: its customer is the one
    // the sale and every title name.
    ProgramaDriver primeiro(kPdv, *FParams, cliente(QStringLiteral("60")) + QStringList{QStringLiteral("--parar-em"), kReescrita});
    ASSERT_TRUE(primeiro.esperarParada(kReescrita)) << primeiro.erros().toStdString();
    ProgramaDriver segundo(kPdv, *FParams, cliente(QStringLiteral("50"), QStringLiteral("CAIXA-02")), EsperaNaTrava::Longa);
    const bool esperou = EsperaNaTrava::EsperarNaVenda(FConexao, EsperaNaTrava::DoProcesso(segundo.pid()));
    primeiro.continuar();
    EXPECT_TRUE(esperou) << "the second terminal never waited on the sale";
    EXPECT_EQ(primeiro.terminar(), QStringList{QStringLiteral("CLIENTE 1 60")}) << primeiro.erros().toStdString();
    EXPECT_EQ(segundo.terminar(), QStringList{QStringLiteral("CLIENTE 1 50")}) << segundo.erros().toStdString();
    EXPECT_EQ(clientes(FConexao), QStringLiteral("50:50,50,50"));
}

// Two terminals paying one sale of 100,00 at once, on the server: one dialog writes its rows and
// is held before its commit (the sale's row locked), the other types 60,00 meanwhile and is seen
// waiting on the sale. Whichever commits first, the other then writes again from the start, reads
// its rows under the lock and is refused: the sale's payments other than cash never pass its
// total.
class ServidorBalcaoCobraODevido : public ServidorTituloAmarrado
{
protected:
    void SetUp() override
    {
        ServidorTituloAmarrado::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ExecutarEm(FConexao, QStringLiteral("DELETE FROM FIN_CTARECEBER"));
    }
    static QStringList pagar(const char* modo, const char* terminal)
    {
        return {QString::fromLatin1(modo), QStringLiteral("7"), QString::fromLatin1(terminal), QStringLiteral("1"),
                QStringLiteral("60,00")};
    }
    QString recebiveis()
    {
        return LinhasEm(FConexao, QStringLiteral("SELECT TRIM(ESPECIE) || ' ' || CAST(SUM(VALOR) AS NUMERIC(18,2)) FROM "
                                                 "FIN_CTARECEBER WHERE IDVENDA = 1 GROUP BY ESPECIE"))
            .join(u',');
    }
};

TEST_F(ServidorBalcaoCobraODevido, TwoTerminalsPayingOneSaleNeverPassItsTotal)
{
    const QString acima = QStringLiteral("Os pagamentos que não são em dinheiro somariam R$ 120,00, acima do total da "
                                         "venda (R$ 100,00).");
    struct Ordem
    {
        const char* primeiro;
        const char* passo;
        const char* segundo;
        const char* gravado;
        const char* ficou;
    };
    for (const Ordem& o : {Ordem{"parcelas", "pagamento.parcela.gravada", "cheque", "PARCELAS 1 60,00", "CREDITOLOJA 60.00"},
                           Ordem{"cheque", "pagamento.cheque.gravado", "parcelas", "CHEQUE 1 60,00", "CHEQUE 60.00"}}) {
        SCOPED_TRACE(o.primeiro);
        ExecutarEm(FConexao, QStringLiteral("DELETE FROM FIN_CTARECEBER"));
        ProgramaDriver primeiro(kPdv, *FParams,
                                pagar(o.primeiro, "CAIXA-01") +
                                    QStringList{QStringLiteral("--parar-em"), QString::fromLatin1(o.passo)});
        ASSERT_TRUE(primeiro.esperarParada(QString::fromLatin1(o.passo))) << primeiro.erros().toStdString();
        ProgramaDriver segundo(kPdv, *FParams, pagar(o.segundo, "CAIXA-02"), EsperaNaTrava::Longa);
        const bool esperou = EsperaNaTrava::EsperarNaVenda(FConexao, EsperaNaTrava::DoProcesso(segundo.pid()));
        primeiro.continuar();
        EXPECT_TRUE(esperou) << "the second terminal never waited on the sale";
        const QStringList gravou = primeiro.terminar();
        EXPECT_EQ(gravou.value(gravou.size() - 1), QString::fromLatin1(o.gravado)) << primeiro.erros().toStdString();
        const QStringList saida = segundo.terminar();
        ASSERT_EQ(saida.size(), 1) << segundo.erros().toStdString();
        EXPECT_TRUE(saida.first().contains(QStringLiteral("RECUSADO ")) && saida.first().contains(acima))
            << saida.first().toStdString();
        EXPECT_EQ(recebiveis(), QString::fromLatin1(o.ficou));
    }
}

// The sale's card rows as the card dialog writes them (three of 10,00 on one NSU), the sale in
// force so that the office may settle them. The counter's deletion asks the sale's situation
// first: a sale in force lets no payment row go, whatever the office does with its rows; a sale
// still open at the counter lets them go, and the office settles none of its rows.
class ServidorTituloAmarradoCartao : public ServidorTituloAmarrado
{
protected:
    void SetUp() override
    {
        ServidorTituloAmarrado::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ExecutarEm(FConexao, QStringLiteral("DELETE FROM FIN_CTARECEBER"));
        for (int parcela = 1; parcela <= 3; ++parcela)
            ExecutarEm(FConexao,
                       QStringLiteral("INSERT INTO FIN_CARTAO (EMPRESA, IDVENDA, IDOPERADOR, VALOR, PARCELA, VENCIMENTO, "
                                      "TIPO, TIPO_CARTAO, ESPECIE, QUITADO, CARTAO_NSU, DOCUMENTO, VENDEDOR, CLIENTE, "
                                      "NOTAFISCAL, DATA, HISTORICO) VALUES (1, 1, 7, 10, %1, DATE '2025-07-31' + 30 * %1, "
                                      "'RECEBER', 'CREDITO', 'CARTAO CREDITO', 'NAO', '4242', '1/00%1', NULL, 50, '0', "
                                      "'2025-07-31', 'ORIGEM: NFC-e | CÓDIGO DA VENDA: 1')")
                           .arg(parcela));
        // Concluded at the counter, through the program's moves.
        SituacaoDeTeste::Levar(FConexao, 1,
                               {{QStringLiteral("STATUS"), QStringLiteral("FATURADO"), {}},
                                {QStringLiteral("NFE_TRANSMITIDO"), QStringLiteral("NAO"), {}}});
        FPrimeira = LinhasEm(FConexao, QStringLiteral("SELECT MIN(CODIGO) FROM FIN_CARTAO")).value(0);
    }
    QStringList baixar() const
    {
        return {QStringLiteral("lote-cartao"), QStringLiteral("1"), QStringLiteral("10"), FPrimeira};
    }
    static QStringList excluir()
    {
        return {QStringLiteral("excluir-cartao"), QStringLiteral("7"), QStringLiteral("CAIXA-01"), QStringLiteral("1")};
    }
    // "rows (settled)|bank movements|account balance" (the account starts empty; a row is 10,00).
    QString livros()
    {
        return LinhasEm(FConexao,
                        QStringLiteral("SELECT (SELECT COUNT(*) || ' (' || COALESCE(SUM(IIF(QUITADO = 'SIM', 1, 0)), 0) || "
                                       "')' FROM FIN_CARTAO), (SELECT COUNT(*) FROM CONTA_CORRENTE_MOVIMENTO), "
                                       "(SELECT CAST(SALDO AS INTEGER) FROM CONTA_CORRENTE WHERE CODIGO = 1) "
                                       "FROM RDB$DATABASE"))
            .value(0);
    }

    QString FPrimeira;
};

TEST_F(ServidorTituloAmarradoCartao, ASettlementHeldInTheOfficeKeepsTheCounterFromDeletingTheRows)
{
    ProgramaDriver escritorio(kEscritorio, *FParams, baixar() + QStringList{QStringLiteral("--parar-em"), kConfirmar});
    ASSERT_TRUE(escritorio.esperarParada(kConfirmar)) << escritorio.erros().toStdString();
    // The counter meets the sale's row the settlement holds and waits for it; then it asks the
    // sale's situation again, and a sale in force lets no row go.
    ProgramaDriver balcao(kPdv, *FParams, excluir(), EsperaNaTrava::Longa);
    const bool esperou = EsperaNaTrava::EsperarNaVenda(FConexao, EsperaNaTrava::DoProcesso(balcao.pid()));
    escritorio.continuar();
    EXPECT_TRUE(esperou) << "the counter never waited on the sale";
    EXPECT_EQ(escritorio.terminar().filter(QStringLiteral("LOTE ")).size(), 1) << escritorio.erros().toStdString();
    const QStringList saida = balcao.terminar();
    ASSERT_EQ(saida.size(), 1) << balcao.erros().toStdString();
    EXPECT_TRUE(saida.first().contains(QStringLiteral("A venda 1 não recebe mais pagamentos"))) << saida.first().toStdString();
    EXPECT_EQ(livros(), QStringLiteral("3 (1)|1|10"));
}

TEST_F(ServidorTituloAmarradoCartao, ADeletionHeldAtTheCounterLeavesTheOfficeNothingToSettle)
{
    // The counter deletes while its sale is open there: the fixture's conclusion taken back (no
    // move of the program reopens a sale).
    SituacaoDeTeste::ComoVersaoAntiga(FConexao, [this] {
        ExecutarEm(FConexao, QStringLiteral("UPDATE VENDAS SET STATUS = 'ABERTO', NFE_TRANSMITIDO = NULL WHERE CODIGO = 1"));
    });
    ProgramaDriver balcao(kPdv, *FParams, excluir() + QStringList{QStringLiteral("--parar-em"),
                                                                  QStringLiteral("pagamento.cartao.excluida")});
    ASSERT_TRUE(balcao.esperarParada(QStringLiteral("pagamento.cartao.excluida"))) << balcao.erros().toStdString();
    // The office meets the sale's row the deletion holds and waits for it; then it finds no row.
    ProgramaDriver escritorio(kEscritorio, *FParams, baixar(), EsperaNaTrava::Longa);
    const bool esperou = EsperaNaTrava::EsperarNaVenda(FConexao, EsperaNaTrava::DoProcesso(escritorio.pid()));
    balcao.continuar();
    EXPECT_TRUE(esperou) << "the office never waited on the sale";
    EXPECT_EQ(balcao.terminar(), QStringList{QStringLiteral("EXCLUIDAS 1")}) << balcao.erros().toStdString();
    const QStringList saida = escritorio.terminar();
    EXPECT_TRUE(saida.filter(QStringLiteral("LOTE ")).isEmpty()) << saida.join(u'/').toStdString();
    EXPECT_EQ(livros(), QStringLiteral("0 (0)|0|0"));
}

} // namespace
