// Whole sales of zavo_pdv_carga ("concluir") killed with SIGKILL at each step of the conclusion
// and at random instants, on the embedded database and on the Firebird server fixture: after each
// kill no sale has part of its postings and open sales have none; after the next start (which
// runs the recovery and concludes the pending sale) every concluded sale has its movements
// exactly once, kind by kind, the stock replays and every NFC-e number the company took is on
// exactly one sale. Then terminals on the server concluding sales at once, half of them fiscal.

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include <QMap>
#include <QSet>
#include <QThread>

#include <gtest/gtest.h>

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "tests/pos/caixa/CaixaTeste.h"
#include "tests/pos/venda/LojaPDVTeste.h"
#include "tests/support/EsperaNaTrava.h"
#include "tests/support/ProgramaDriver.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TesteServidor.h"

namespace {

const QString kPrograma = QStringLiteral(ZAVO_PDV_CARGA);
constexpr int kEstoque = 100000;

void executar(Connection& c, const QString& sql)
{
    Query q(c, sql);
    q.execute();
}

QStringList linhas(Connection& c, const QString& sql)
{
    Query q(c, sql);
    return LinhasDaConsulta(q);
}

// Company 1 (NFC-e series 1 from number 0, PIX on account 1), fiscal terminals CAIXA-01 and
// CAIXA-02, non-fiscal CAIXA-03 and CAIXA-04, users 7..10 each with an open shift 101..104 on its
// terminal, product "A1" (barcode 789A1, 10,00) with plenty of stock.
void preparar(Connection& c)
{
    executar(c, QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL, CNPJ, CONF_ESTOQUENEGATIVO, NFCE_SERIE, "
                               "NFCE_SEQUENCIA, PIX_IDBANCO, NFE_CERTIFICADO_NUMSERIE, NFE_AMBIENTE) VALUES (1, 'Loja', "
                               "'11222333000181', 'NAO', '1', 0, 1, '1234', '1')"));
    executar(c, QStringLiteral("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, BANCO, AGENCIA, CTA_CORRENTE, CTA_CORRENTE_DIG, "
                               "NOME_CORRENTISTA, SALDO) VALUES (1, 1, 341, '0001', '12345', '6', 'LOJA', 0)"));
    TerminaisComTurnoAberto(c, 4, [](int i) { return i <= 2; });
    ProdutoA1(c, QStringLiteral("10"), kEstoque);
}

// What must hold after any kill: a sale's movements, when it has any, are its payment columns
// kind by kind (the bank row exactly with PIX) and it is concluded; open sales have none; each
// register's sale movements equal its concluded sales' payments; the stock replays; no NFC-e
// number repeats. With `recuperado`, every concluded sale has its movements too. Empty when all
// hold, else what broke.
QStringList quebras(Connection& c, bool recuperado)
{
    QStringList r;
    const QString porEspecie = QStringLiteral(
        "(SELECT COALESCE(SUM(M.VLR_CREDITO), 0) FROM CAIXA_MOVIMENTO M WHERE M.ID_VENDA = V.CODIGO AND M.ESPECIE = '%1')");
    r << linhas(c, QStringLiteral("SELECT 'venda ' || V.CODIGO || ' ' || V.STATUS || ': movimentos diferentes dos "
                                  "pagamentos' FROM VENDAS V WHERE EXISTS (SELECT 1 FROM CAIXA_MOVIMENTO M WHERE "
                                  "M.ID_VENDA = V.CODIGO) AND (V.STATUS NOT IN ('FATURADO', 'TRANSMITIDO', 'CONTIGENCIA') "
                                  "OR V.VALORDINHEIRO <> %1 OR V.VALORCARTAODEBITO <> %2 OR V.VALORCARTAOCREDITO <> %3 "
                                  "OR V.VALORPRAZO <> %4 OR V.VALORCHEQUE <> %5 OR V.VLR_PIX <> %6 OR "
                                  "(SELECT COUNT(*) FROM CONTA_CORRENTE_MOVIMENTO B WHERE B.DOCUMENTO LIKE '%: ' || "
                                  "V.CODIGO) <> IIF(V.VLR_PIX > 0, 1, 0) OR (SELECT COUNT(*) FROM CAIXA_MOVIMENTO M "
                                  "WHERE M.ID_VENDA = V.CODIGO) <> IIF(V.VALORDINHEIRO > 0, 1, 0) + "
                                  "IIF(V.VALORCARTAODEBITO > 0, 1, 0) + IIF(V.VALORCARTAOCREDITO > 0, 1, 0) + "
                                  "IIF(V.VALORPRAZO > 0, 1, 0) + IIF(V.VALORCHEQUE > 0, 1, 0) + IIF(V.VLR_PIX > 0, 1, 0))")
                           .arg(porEspecie.arg(QStringLiteral("DINHEIRO")), porEspecie.arg(QStringLiteral("C-DEBITO")),
                                porEspecie.arg(QStringLiteral("C-CREDITO")), porEspecie.arg(QStringLiteral("PRAZO")),
                                porEspecie.arg(QStringLiteral("CHEQUE")), porEspecie.arg(QStringLiteral("PIX"))));
    r << linhas(c, QStringLiteral("SELECT 'banco sem venda ' || DOCUMENTO FROM CONTA_CORRENTE_MOVIMENTO B WHERE NOT EXISTS "
                                  "(SELECT 1 FROM CAIXA_MOVIMENTO M WHERE B.DOCUMENTO LIKE '%: ' || M.ID_VENDA)"));
    r << linhas(c, QStringLiteral("SELECT 'saldo PIX ' || SALDO FROM CONTA_CORRENTE WHERE SALDO <> (SELECT "
                                  "COALESCE(SUM(VLR_CREDITO), 0) FROM CONTA_CORRENTE_MOVIMENTO)"));
    if (recuperado)
        r << linhas(c, QStringLiteral("SELECT 'concluida sem movimentos ' || V.CODIGO FROM VENDAS V WHERE V.STATUS IN "
                                      "('FATURADO', 'TRANSMITIDO', 'CONTIGENCIA') AND NOT EXISTS (SELECT 1 FROM "
                                      "CAIXA_MOVIMENTO M WHERE M.ID_VENDA = V.CODIGO)"));
    r << linhas(c, QStringLiteral("SELECT 'caixa ' || C.ID || ': ' || (SELECT COALESCE(SUM(M.VLR_CREDITO), 0) FROM "
                                  "CAIXA_MOVIMENTO M WHERE M.ID_CAIXA = C.ID AND M.ID_VENDA IS NOT NULL) || ' <> ' || "
                                  "(SELECT COALESCE(SUM(V.VALORDINHEIRO + V.VALORCARTAODEBITO + V.VALORCARTAOCREDITO + "
                                  "V.VALORPRAZO + V.VALORCHEQUE + V.VLR_PIX), 0) FROM VENDAS V WHERE V.ID_CAIXA = C.ID AND "
                                  "EXISTS (SELECT 1 FROM CAIXA_MOVIMENTO M WHERE M.ID_VENDA = V.CODIGO)) FROM CAIXA C "
                                  "WHERE (SELECT COALESCE(SUM(M.VLR_CREDITO), 0) FROM CAIXA_MOVIMENTO M WHERE M.ID_CAIXA = "
                                  "C.ID AND M.ID_VENDA IS NOT NULL) <> (SELECT COALESCE(SUM(V.VALORDINHEIRO + "
                                  "V.VALORCARTAODEBITO + V.VALORCARTAOCREDITO + V.VALORPRAZO + V.VALORCHEQUE + V.VLR_PIX), "
                                  "0) FROM VENDAS V WHERE V.ID_CAIXA = C.ID AND EXISTS (SELECT 1 FROM CAIXA_MOVIMENTO M "
                                  "WHERE M.ID_VENDA = V.CODIGO))"));
    r << linhas(c, QStringLiteral("SELECT 'estoque ' || P.ESTOQUESALDO FROM CAD_PRODUTOS P WHERE P.ESTOQUESALDO <> %1 - "
                                  "(SELECT COALESCE(SUM(IIF(M.TIPO_MOVIMENTO = 'S', M.QUANTIDADE, -M.QUANTIDADE)), 0) FROM "
                                  "MOV_ESTOQUE M) OR P.ESTOQUESALDO <> %1 - (SELECT COALESCE(SUM(I.QUANTIDADE), 0) FROM "
                                  "VENDAS_ITENS I)")
                           .arg(kEstoque));
    r << linhas(c, QStringLiteral("SELECT 'numero repetido ' || NUMERO_NOTAFISCAL FROM VENDAS WHERE TIPO_NF = 'NFCE' AND "
                                  "NUMERO_NOTAFISCAL > 0 GROUP BY NUMERO_NOTAFISCAL HAVING COUNT(*) > 1"));
    // Every number the company took is carried by a sale: a kill loses none (the scripted
    // service never takes another one).
    QSet<int> carregados;
    for (const QString& n : linhas(c, QStringLiteral("SELECT NUMERO_NOTAFISCAL FROM VENDAS WHERE TIPO_NF = 'NFCE' "
                                                      "AND NUMERO_NOTAFISCAL > 0")))
        carregados << n.toInt();
    const int ultimo = linhas(c, QStringLiteral("SELECT NFCE_SEQUENCIA FROM CONFIG_EMPRESAS WHERE EMPRESA = 1")).value(0).toInt();
    for (int n = 1; n <= ultimo; ++n)
        if (!carregados.contains(n))
            r << QStringLiteral("numero sem venda %1").arg(n);
    return r;
}

QStringList argumentos(int terminal, int n, const QString& semente = QStringLiteral("1"))
{
    return {QStringLiteral("concluir"),  QString::number(6 + terminal), QStringLiteral("CAIXA-0%1").arg(terminal),
            QStringLiteral("789A1"),     QString::number(n),           QStringLiteral("--semente"),
            semente};
}

// The random kills of one run: 20 on the server (two rounds), 10 on the embedded database (where
// a start after a kill costs far more, the steps above already cover it); a longer run sets the
// count for both:
// ZAVO_MORTES_CONCLUSAO=1000 ctest --test-dir build -R KilledAtRandom
int mortes(int padrao)
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("ZAVO_MORTES_CONCLUSAO", &ok);
    return ok && n > 0 ? n : padrao;
}

struct CasoPasso
{
    const char* passo;
    int terminal;   // 1 fiscal, 3 non-fiscal
};

const CasoPasso kPassos[] = {
    {"pdv.numero.tomado", 1},  {"pdv.numero", 1},         {"pdv.pagamento", 1},          {"pdv.nfce", 1},        {"pdv.postagem.linha", 1},
    {"pdv.postagem.banco", 1}, {"pdv.final.antes_commit", 1}, {"pdv.final.commit", 1}, {"pdv.pagamento", 3},
    {"pdv.postagem.linha", 3}, {"pdv.final.antes_commit", 3}, {"pdv.final.commit", 3}, {"pdv.cupom", 3},
};

// The drivers' database, embedded or on the server.
class Conclusao
{
protected:
    virtual ConnectionParams params() = 0;
    virtual Connection& conexao() = 0;
    virtual void abrir() {}
    virtual void fechar() {}

    void verificar(bool recuperado, const std::string& onde)
    {
        abrir();
        const QStringList q = quebras(conexao(), recuperado);
        EXPECT_TRUE(q.isEmpty()) << onde << ": " << q.join(u'\n').toStdString();
        fechar();
    }
    QStringList rodar(const QStringList& args)
    {
        ProgramaDriver driver(kPrograma, params(), args);
        const QStringList saida = driver.terminar();
        EXPECT_EQ(driver.codigoSaida(), 0) << driver.erros().toStdString();
        return saida;
    }

    // Each step of the conclusion: killed there, checked, started again (the pending sale
    // restored and concluded, an issued one recovered), checked with everything posted.
    void cadaPasso()
    {
        for (const CasoPasso& caso : kPassos) {
            const std::string onde = std::string(caso.passo) + " terminal " + std::to_string(caso.terminal);
            SCOPED_TRACE(onde);
            {
                ProgramaDriver driver(kPrograma, params(),
                                      argumentos(caso.terminal, 1) +
                                          QStringList{QStringLiteral("--misto"), QStringLiteral("--parar-em"),
                                                      QString::fromLatin1(caso.passo)});
                ASSERT_TRUE(driver.esperarParada(QString::fromLatin1(caso.passo)));
                driver.matar();
            }
            verificar(false, onde);
            const QStringList saida = rodar(argumentos(caso.terminal, 1));
            ASSERT_EQ(saida.size(), 1) << saida.join(u'\n').toStdString();
            EXPECT_TRUE(saida.at(0).startsWith(QStringLiteral("CONCLUIDA "))) << saida.at(0).toStdString();
            verificar(true, onde);
        }
    }

    // Sales killed at random instants after the first one of each run concluded, each kill
    // checked. The kills come in rounds of at most 100 (a check reads every sale, so a long run
    // on one database would slow down kill after kill): each round ends with a run to the end on
    // both terminals, which recovers, and everything posted; the next round starts on a fresh
    // database.
    void mortesAleatorias(int n)
    {
        std::mt19937 aleatorio(44);
        const int porRodada = std::min(100, std::max(10, n / 2));
        for (int i = 0; i < n; ++i) {
            if (i > 0 && i % porRodada == 0) {
                concluirRodada("rodada " + std::to_string(i / porRodada));
                if (::testing::Test::HasFailure())
                    return;
                renovar();
            }
            const int terminal = i % 2 == 0 ? 1 : 3;
            {
                ProgramaDriver driver(kPrograma, params(), argumentos(terminal, 1000, QString::number(i)));
                const QString primeira = driver.proximaLinha();
                ASSERT_FALSE(primeira.isEmpty()) << driver.erros().toStdString();
                QThread::msleep(aleatorio() % 400);
                driver.matar();
            }
            verificar(false, "morte " + std::to_string(i));
            if (::testing::Test::HasFailure())
                return;
        }
        concluirRodada("fim");
    }

private:
    void concluirRodada(const std::string& onde)
    {
        for (const int terminal : {1, 3})
            rodar(argumentos(terminal, 1));
        verificar(true, onde);
    }
    // A fresh database with the shop's rows.
    virtual void renovar() = 0;
};

class ConclusaoInterrompida : public ::testing::Test, protected Conclusao
{
protected:
    void SetUp() override { renovar(); }
    ConnectionParams params() override { return FBanco->params(); }
    Connection& conexao() override { return FBanco->connection(); }
    void abrir() override { FBanco->connection().open(FBanco->params()); }
    void fechar() override { FBanco->connection().close(); }
    void renovar() override
    {
        FBanco.reset();
        FBanco = std::make_unique<TestDatabase>();
        preparar(FBanco->connection());
        FBanco->connection().close();
    }

    std::unique_ptr<TestDatabase> FBanco;
};

class ServidorConclusao : public TesteServidor, protected Conclusao
{
protected:
    void SetUp() override
    {
        TesteServidor::SetUp();
        if (IsSkipped())
            return;
        preparar(FConexao);
    }
    ConnectionParams params() override { return FParams; }
    Connection& conexao() override { return FConexao; }
    void renovar() override
    {
        TesteServidor::TearDown();
        TesteServidor::SetUp();
        ASSERT_FALSE(IsSkipped());
        preparar(FConexao);
    }
};

} // namespace

TEST_F(ConclusaoInterrompida, MorteEEntradaHostil_KilledAtEachStepLeavesAnOpenSaleOrAConcludedOne) { cadaPasso(); }

TEST_F(ConclusaoInterrompida, KilledAtRandomInstants) { mortesAleatorias(mortes(10)); }

// A sale of 30,00 on store credit 0/30/60, its down payment of 10,00 paid in cash, killed at each
// step of its conclusion on a non-fiscal terminal: the down payment is posted whole with the rest
// of the store credit, as cash of the drawer, or not at all (its payment date with it); the next
// start concludes the sale and posts it once.
TEST_F(ConclusaoInterrompida, BalcaoCobraODevido_TheDownPaymentIsPostedWholeOrNotAtAll)
{
    abrir();
    executar(FBanco->connection(), QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, EMPRESA, NOME, ATIVO) VALUES "
                                                  "(50, 1, 'MARIA', 'SIM')"));
    executar(FBanco->connection(), QStringLiteral("INSERT INTO CAD_FORMAPAGTO (CODIGO, NOME, TIPO_PAGAMENTO, ACRESCIMO, "
                                                  "DESCONTO, PARCELAMINIMA, VENCIMENTO_DIA) VALUES (30, 'CREDIARIO', "
                                                  "'FPCREDITOLOJA', 0, 0, 0, 0)"));
    for (const char* dias : {"0", "30", "60"})
        executar(FBanco->connection(),
                 QStringLiteral("INSERT INTO CAD_FORMAPAGTODIAS (CODIGO, DIAS) VALUES (30, %1)").arg(QLatin1String(dias)));
    FBanco->connection().close();
    const QStringList entrada{QStringLiteral("--entrada"), QStringLiteral("30"), QStringLiteral("50")};
    // The sale's postings: "ESPECIE:value" of its movements and its down payment's date set or not.
    const auto postado = [this](int venda) {
        abrir();
        QStringList r = linhas(conexao(), QStringLiteral("SELECT TRIM(ESPECIE) || ':' || CAST(VLR_CREDITO AS NUMERIC(18,2)) "
                                                         "FROM CAIXA_MOVIMENTO WHERE ID_VENDA = %1 ORDER BY CODIGO")
                                              .arg(venda));
        r << linhas(conexao(), QStringLiteral("SELECT IIF(DATA_PAGTO IS NULL, 'entrada sem data', 'entrada com data') FROM "
                                              "FIN_CTARECEBER WHERE IDVENDA = %1 AND QUITADO = 'SIM'")
                                   .arg(venda));
        r << linhas(conexao(), QStringLiteral("SELECT STATUS FROM VENDAS WHERE CODIGO = %1").arg(venda));
        fechar();
        return r;
    };
    const QStringList inteiro{QStringLiteral("DINHEIRO:10.00"), QStringLiteral("PRAZO:20.00"),
                              QStringLiteral("entrada com data"), QStringLiteral("FATURADO")};
    int venda = 0;
    for (const char* passo : {"pdv.pagamento", "pdv.postagem.linha", "pdv.final.antes_commit", "pdv.final.commit"}) {
        SCOPED_TRACE(passo);
        {
            ProgramaDriver driver(kPrograma, params(),
                                  argumentos(3, 1) + entrada +
                                      QStringList{QStringLiteral("--itens"), QStringLiteral("3"),
                                                  QStringLiteral("--parar-em"), QString::fromLatin1(passo)});
            ASSERT_TRUE(driver.esperarParada(QString::fromLatin1(passo)));
            driver.matar();
        }
        abrir();
        venda = linhas(conexao(), QStringLiteral("SELECT MAX(CODIGO) FROM VENDAS")).value(0).toInt();
        fechar();
        const QStringList depoisDaMorte = postado(venda);
        const bool concluida = QLatin1String(passo) == QLatin1String("pdv.final.commit");
        const QStringList aberta{QStringLiteral("entrada sem data"), QStringLiteral("ABERTO")};
        EXPECT_EQ(depoisDaMorte, concluida ? inteiro : aberta);
        if (concluida)
            continue;
        const QStringList saida =
            rodar(argumentos(3, 1) + entrada + QStringList{QStringLiteral("--itens"), QStringLiteral("0")});
        ASSERT_EQ(saida.size(), 1) << saida.join(u'\n').toStdString();
        EXPECT_TRUE(saida.at(0).startsWith(QStringLiteral("CONCLUIDA %1 ").arg(venda))) << saida.at(0).toStdString();
        EXPECT_EQ(postado(venda), inteiro);
    }
}

TEST_F(ServidorConclusao, MorteEEntradaHostil_KilledAtEachStepLeavesAnOpenSaleOrAConcludedOne) { cadaPasso(); }

TEST_F(ServidorConclusao, KilledAtRandomInstants) { mortesAleatorias(mortes(20)); }

// Four terminals number sales at once through the sale screen's own numbering, as fast as it
// goes: the company row held until each sale's commit makes them take turns, so every number
// from 1 on is taken once, on one sale. A numbering that gave up after its attempts (another
// terminal kept winning) leaves its sale without a number, and no number behind.
TEST_F(ServidorConclusao, MorteEEntradaHostil_QuatroTerminaisNumeramAoMesmoTempo)
{
    constexpr int N = 40;
    std::vector<std::unique_ptr<ProgramaDriver>> terminais;
    for (int t = 1; t <= 4; ++t) {
        QStringList vendas;
        for (int i = 0; i < N; ++i) {
            Query q(FConexao, QStringLiteral("INSERT INTO VENDAS (EMPRESA, STATUS, TIPO_NF, NOME_TERMINAL, NUMERO_NOTAFISCAL) "
                                             "VALUES (1, 'ABERTO', 'NFCE', :T, 0) RETURNING CODIGO"));
            q.param(QStringLiteral("T")).setString(QStringLiteral("CAIXA-0%1").arg(t));
            q.execute();
            vendas << q.field(QStringLiteral("CODIGO")).asString();
        }
        terminais.push_back(std::make_unique<ProgramaDriver>(
            kPrograma, FParams,
            QStringList{QStringLiteral("numerar"), QString::number(6 + t), QStringLiteral("CAIXA-0%1").arg(t), vendas.join(u',')},
            EsperaNaTrava::Longa));
    }
    QMap<int, int> vendaDoNumero;
    int falhas = 0;
    for (auto& t : terminais) {
        for (const QString& l : t->terminar()) {
            if (l.startsWith(QStringLiteral("FALHA "))) {
                ++falhas;
                continue;
            }
            ASSERT_TRUE(l.startsWith(QStringLiteral("NUMERO "))) << l.toStdString();
            const int numero = l.section(u' ', 2, 2).toInt();
            EXPECT_FALSE(vendaDoNumero.contains(numero)) << "número repetido " << numero;
            vendaDoNumero[numero] = l.section(u' ', 1, 1).toInt();
        }
    }
    const int tomados = static_cast<int>(vendaDoNumero.size());
    EXPECT_EQ(tomados + falhas, 4 * N);
    EXPECT_GE(tomados, 2 * N);
    EXPECT_EQ(vendaDoNumero.firstKey(), 1);
    EXPECT_EQ(vendaDoNumero.lastKey(), tomados);
    const QStringList q = quebras(FConexao, false);
    EXPECT_TRUE(q.isEmpty()) << q.join(u'\n').toStdString();
    std::printf("[ numeração ] %d números tomados por 4 terminais, %d desistências\n", tomados, falhas);
}

// Four terminals, two of them fiscal, conclude sales at once with mixed payments.
TEST_F(ServidorConclusao, FourTerminalsConcludeSalesAtOnce)
{
    constexpr int N = 15;
    std::vector<std::unique_ptr<ProgramaDriver>> terminais;
    for (int i = 1; i <= 4; ++i)
        terminais.push_back(
            std::make_unique<ProgramaDriver>(kPrograma, FParams, argumentos(i, N, QString::number(i)), EsperaNaTrava::Longa));
    int concluidas = 0;
    for (auto& t : terminais) {
        concluidas += static_cast<int>(t->terminar().filter(QStringLiteral("CONCLUIDA ")).size());
        EXPECT_EQ(t->codigoSaida(), 0) << t->erros().toStdString();
    }
    EXPECT_GT(concluidas, 0);
    // The next start of each terminal posts what a conflict left to the recovery.
    for (int i = 1; i <= 4; ++i)
        rodar(argumentos(i, 0));
    const QStringList q = quebras(FConexao, true);
    EXPECT_TRUE(q.isEmpty()) << q.join(u'\n').toStdString();
    // The fiscal numbers run from 1 without gaps; every sale reported concluded is concluded.
    const QStringList numeros = linhas(FConexao, QStringLiteral("SELECT COUNT(*), MIN(NUMERO_NOTAFISCAL), "
                                                                "MAX(NUMERO_NOTAFISCAL) FROM VENDAS WHERE TIPO_NF = "
                                                                "'NFCE' AND NUMERO_NOTAFISCAL > 0"));
    ASSERT_EQ(numeros.size(), 1);
    EXPECT_EQ(numeros.at(0).section(u'|', 1, 1), QStringLiteral("1"));
    EXPECT_EQ(numeros.at(0).section(u'|', 0, 0), numeros.at(0).section(u'|', 2, 2));
    EXPECT_GE(numeros.at(0).section(u'|', 0, 0).toInt(), 2 * N - 2);
    // (an NFC-e whose final step failed ends its screen's sale unreported and is recovered)
    EXPECT_GE(linhas(FConexao, QStringLiteral("SELECT COUNT(*) FROM VENDAS WHERE STATUS <> 'ABERTO'")).value(0).toInt(),
              concluidas);
}
