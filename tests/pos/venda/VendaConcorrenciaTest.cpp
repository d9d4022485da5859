// The sale of zavo_pdv_carga killed with SIGKILL inside an item being added and inside a cancel
// (the database holds the whole item or nothing, the stock replays, and the next start offers the
// pending sale), and terminals on the Firebird server fixture selling one product at once
// (nothing lost or sold twice, an unbroken chain of balances, exactly the units in stock).

#include <memory>
#include <vector>

#include <QMap>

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

// Company 1 (negative stock refused), non-fiscal terminals CAIXA-01..04, users 7..10 each with
// an open shift on its terminal, product "A1" (barcode 789A1) with `estoque` units.
void preparar(Connection& c, int estoque)
{
    executar(c, QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL, CONF_ESTOQUENEGATIVO, NFCE_SERIE) "
                               "VALUES (1, 'Loja', 'NAO', '1')"));
    TerminaisComTurnoAberto(c, 4, [](int) { return false; });
    ProdutoA1(c, QStringLiteral("10"), estoque);
}

// What must hold after anything: each sale's exits less returns equal its items' quantities
// (a deleted sale's come to 0), the balance equals the initial stock less the items left in
// sales, each movement starts from the balance the one before left, and no receivable or card
// row belongs to a missing sale. Empty when all hold, else what broke.
QStringList quebras(Connection& c, int estoque)
{
    QStringList r;
    r << linhas(c, QStringLiteral(
        "SELECT 'venda ' || V.REF || ': saidas ' || V.MOV || ' itens ' || V.ITENS FROM (SELECT M.REFERENCIA_ID AS REF, "
        "SUM(IIF(M.TIPO_MOVIMENTO = 'S', M.QUANTIDADE, -M.QUANTIDADE)) AS MOV, (SELECT COALESCE(SUM(I.QUANTIDADE), 0) "
        "FROM VENDAS_ITENS I WHERE I.CODIGO = M.REFERENCIA_ID) AS ITENS FROM MOV_ESTOQUE M GROUP BY M.REFERENCIA_ID) V "
        "WHERE V.MOV <> V.ITENS"));
    r << linhas(c, QStringLiteral("SELECT 'venda sem saida ' || I.CODIGO FROM VENDAS_ITENS I WHERE NOT EXISTS "
                                  "(SELECT 1 FROM MOV_ESTOQUE M WHERE M.REFERENCIA_ID = I.CODIGO)"));
    r << linhas(c, QStringLiteral("SELECT 'saldo ' || P.ESTOQUESALDO || ' itens ' || (SELECT COALESCE(SUM(QUANTIDADE), 0) "
                                  "FROM VENDAS_ITENS) FROM CAD_PRODUTOS P WHERE P.ESTOQUESALDO <> %1 - (SELECT "
                                  "COALESCE(SUM(QUANTIDADE), 0) FROM VENDAS_ITENS)")
                           .arg(estoque));
    r << linhas(c, QStringLiteral("SELECT 'orfao ' || IDVENDA FROM FIN_CARTAO WHERE NOT EXISTS (SELECT 1 FROM VENDAS V "
                                  "WHERE V.CODIGO = FIN_CARTAO.IDVENDA) UNION ALL SELECT 'orfao ' || IDVENDA FROM "
                                  "FIN_CTARECEBER WHERE NOT EXISTS (SELECT 1 FROM VENDAS V WHERE V.CODIGO = "
                                  "FIN_CTARECEBER.IDVENDA)"));
    Query q(c, QStringLiteral("SELECT SALDO_ANTERIOR, SALDO_ATUAL, ID FROM MOV_ESTOQUE ORDER BY ID"));
    Currency saldo(estoque);
    for (q.open(); !q.eof(); q.next()) {
        if (q.field(0).asCurrency() != saldo)
            r << QStringLiteral("cadeia quebrada no movimento %1").arg(q.field(2).asInteger());
        saldo = q.field(1).asCurrency();
        if (saldo < Currency())
            r << QStringLiteral("saldo negativo no movimento %1").arg(q.field(2).asInteger());
    }
    return r;
}

struct CasoInterrupcao
{
    const char* nome;
    const char* antes;     // a run to the end first (after <database>), or ""
    const char* argumentos;
    const char* passo;
    const char* depois;    // items|sum of quantities|balance|sales after the kill
};

// Sales order 300 of two A1 items, 2 and 3 units, for the import.
void pedidoImportavel(Connection& c)
{
    executar(c, QStringLiteral("INSERT INTO PEDIDOS (CODIGO, EMPRESA, DATA, TIPO, STATUS, VLR_TOTAL) "
                               "VALUES (300, 1, '2025-07-30', 'VENDA', 'ABERTO', 50)"));
    executar(c, QStringLiteral("INSERT INTO PEDIDOS_ITENS (CODIGO, ITEM, EMPRESA, REFERENCIA, QTDE, VLR_UNIT, VLR_TOTAL) "
                               "VALUES (300, 1, 1, 'A1', 2, 10, 20)"));
    executar(c, QStringLiteral("INSERT INTO PEDIDOS_ITENS (CODIGO, ITEM, EMPRESA, REFERENCIA, QTDE, VLR_UNIT, VLR_TOTAL) "
                               "VALUES (300, 2, 1, 'A1', 3, 10, 30)"));
}

// The drivers' database after a run: checked (quebras, 50 units at first), then
// items|sum of quantities|balance|sales|sales linked to order 300.
class InterrupcaoVenda
{
protected:
    QString estado()
    {
        FBanco.connection().open(FBanco.params());
        const QStringList q = quebras(FBanco.connection(), 50);
        EXPECT_TRUE(q.isEmpty()) << q.join(u'\n').toStdString();
        const QStringList r = linhas(FBanco.connection(),
                                     QStringLiteral("SELECT (SELECT COUNT(*) FROM VENDAS_ITENS), (SELECT COALESCE(SUM("
                                                    "QUANTIDADE), 0) FROM VENDAS_ITENS), (SELECT ESTOQUESALDO FROM "
                                                    "CAD_PRODUTOS), (SELECT COUNT(*) FROM VENDAS) FROM RDB$DATABASE"));
        const QStringList ligadas = linhas(FBanco.connection(),
                                           QStringLiteral("SELECT COUNT(*) FROM VENDAS WHERE ID_PEDIDO = 300"));
        FBanco.connection().close();
        return r.join(u'\n') + (ligadas.value(0) == u"0" ? QString() : u'|' + ligadas.value(0));
    }
    QStringList rodar(const QString& argumentos)
    {
        ProgramaDriver driver(kPrograma, FBanco.params(), argumentos.split(u' '));
        const QStringList saida = driver.terminar();
        EXPECT_EQ(driver.codigoSaida(), 0) << driver.erros().toStdString();
        return saida;
    }

    TestDatabase FBanco;
};

class VendaInterrompida : public ::testing::TestWithParam<CasoInterrupcao>, protected InterrupcaoVenda
{
};

TEST_P(VendaInterrompida, WholeItemOrNothing)
{
    const CasoInterrupcao& c = GetParam();
    preparar(FBanco.connection(), 50);
    FBanco.connection().close();
    if (*c.antes)
        rodar(QString::fromLatin1(c.antes));
    {
        ProgramaDriver driver(kPrograma, FBanco.params(),
                              QString::fromLatin1(c.argumentos).split(u' ') +
                                  QStringList{QStringLiteral("--parar-em"), QString::fromLatin1(c.passo)});
        QString linha = driver.proximaLinha();
        ASSERT_TRUE(linha.startsWith(QStringLiteral("VENDA "))) << linha.toStdString() << driver.erros().toStdString();
        while (linha.startsWith(QStringLiteral("VENDA ")) || linha.startsWith(QStringLiteral("ITEM ")))
            linha = driver.proximaLinha();
        ASSERT_EQ(linha, QStringLiteral("PARADO ") + QString::fromLatin1(c.passo)) << driver.erros().toStdString();
        driver.matar();
    }
    EXPECT_EQ(estado(), QString::fromLatin1(c.depois));
    // The next start offers the pending sale, which goes on.
    const QStringList saida = rodar(QStringLiteral("venda 7 CAIXA-01 789A1 1"));
    ASSERT_EQ(saida.size(), 2);
    EXPECT_TRUE(saida.at(0).startsWith(QStringLiteral("VENDA "))) << saida.at(0).toStdString();
    EXPECT_TRUE(saida.at(1).startsWith(QStringLiteral("ITEM "))) << saida.at(1).toStdString();
    estado();
}

INSTANTIATE_TEST_SUITE_P(
    Passos, VendaInterrompida,
    ::testing::Values(
        CasoInterrupcao{"AfterTheStockExit", "", "venda 7 CAIXA-01 789A1 3", "venda.item.estoque", "0|0|50|1"},
        CasoInterrupcao{"AfterTheItemRow", "venda 7 CAIXA-01 789A1 2", "venda 7 CAIXA-01 789A1 3",
                        "venda.item.inserido", "1|2|48|1"},
        CasoInterrupcao{"DuringACancel", "venda 7 CAIXA-01 789A1 2", "venda 7 CAIXA-01 789A1 3 cancelar",
                        "cancelamento.item", "2|5|45|1"},
        CasoInterrupcao{"ACancelNotCommitted", "venda 7 CAIXA-01 789A1 2", "venda 7 CAIXA-01 789A1 3 cancelar",
                        "venda.cancelamento.excluida", "2|5|45|1"}),
    [](const auto& caso) { return std::string(caso.param.nome); });

// An order import killed inside its first item and after an item, before the import's one
// commit: the whole order or nothing of it, never a sale linked to part of the order; the next
// import discards the empty sale and links the new one.
class ImportacaoInterrompida : public ::testing::Test, protected InterrupcaoVenda
{
};

TEST_F(ImportacaoInterrompida, WholeItemsOnlyAndTheNextImportStartsAgain)
{
    preparar(FBanco.connection(), 50);
    pedidoImportavel(FBanco.connection());
    FBanco.connection().close();
    const QStringList importar{QStringLiteral("importar"), QStringLiteral("7"), QStringLiteral("CAIXA-01"),
                               QStringLiteral("300")};
    const struct
    {
        const char* passo;
        const char* depois;
    } casos[] = {{"venda.item.inserido", "0|0|50|1"}, {"importacao.item", "0|0|50|1"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.passo);
        ProgramaDriver driver(kPrograma, FBanco.params(),
                              importar + QStringList{QStringLiteral("--parar-em"), QString::fromLatin1(c.passo)});
        ASSERT_TRUE(driver.esperarParada(QString::fromLatin1(c.passo)));
        driver.matar();
        EXPECT_EQ(estado(), QString::fromLatin1(c.depois));
    }
    const QStringList saida = rodar(importar.join(u' '));
    ASSERT_EQ(saida.size(), 1);
    EXPECT_TRUE(saida.at(0).startsWith(QStringLiteral("IMPORTADO "))) << saida.at(0).toStdString();
    EXPECT_TRUE(saida.at(0).endsWith(QStringLiteral(" 2"))) << saida.at(0).toStdString();
    EXPECT_EQ(estado(), QStringLiteral("2|5|45|1|1"));
}

// An order import killed at each of its steps, then the next start answering "Sim" to the pending
// sale (restored and concluded as it stands) or "Não" (discarded, the order imported again and
// concluded): the order is billed once or not at all, its goods leave once, and F12 never lists
// the order while a sale holds it.
struct CasoImportacao
{
    const char* nome;
    const char* passo;
    bool sim;
    const char* depois;  // the database after the kill, as InterrupcaoVenda::estado reads it
};

class ImportacaoPedidoInterrompida : public ::testing::TestWithParam<CasoImportacao>, protected InterrupcaoVenda
{
protected:
    // Orders F12 lists now.
    QString listados() { return rodar(QStringLiteral("f12 7 CAIXA-01")).value(0); }
    QString pedido()
    {
        FBanco.connection().open(FBanco.params());
        const QString r = linhas(FBanco.connection(),
                                 QStringLiteral("SELECT P.STATUS || '|' || (SELECT COUNT(*) FROM VIEW_VENDAS_VIGENTES G JOIN "
                                                "VENDAS V ON V.CODIGO = G.CODIGO WHERE V.ID_PEDIDO = P.CODIGO) FROM PEDIDOS P "
                                                "WHERE P.CODIGO = 300"))
                              .value(0);
        FBanco.connection().close();
        return r;
    }
};

TEST_P(ImportacaoPedidoInterrompida, PedidoFaturadoUmaVezOuNenhuma)
{
    const CasoImportacao& c = GetParam();
    preparar(FBanco.connection(), 50);
    pedidoImportavel(FBanco.connection());
    // The company's PIX account: the sales are paid with every kind.
    executar(FBanco.connection(), QStringLiteral("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, SALDO) VALUES (1, 1, 0)"));
    executar(FBanco.connection(), QStringLiteral("UPDATE CONFIG_EMPRESAS SET PIX_IDBANCO = 1 WHERE EMPRESA = 1"));
    FBanco.connection().close();
    {
        ProgramaDriver driver(kPrograma, FBanco.params(),
                              {QStringLiteral("importar"), QStringLiteral("7"), QStringLiteral("CAIXA-01"),
                               QStringLiteral("300"), QStringLiteral("--parar-em"), QString::fromLatin1(c.passo)});
        ASSERT_TRUE(driver.esperarParada(QString::fromLatin1(c.passo))) << driver.erros().toStdString();
        driver.matar();
    }
    const QString depois = estado();
    EXPECT_EQ(depois, QString::fromLatin1(c.depois));
    // A sale holding the order (linked with its first item) keeps it out of F12's list.
    const bool vinculado = depois.count(u'|') == 4;
    EXPECT_EQ(listados(), vinculado ? QStringLiteral("LISTADOS ") : QStringLiteral("LISTADOS 300"));

    const QString concluir = QStringLiteral("concluir 7 CAIXA-01 A1 1 --itens 0");
    if (c.sim) {
        // The sale as it was left: concluded when it holds items, and then it bills its order.
        const QStringList saida = rodar(concluir);
        ASSERT_EQ(saida.size(), 1);
        EXPECT_EQ(saida.at(0).startsWith(QStringLiteral("CONCLUIDA ")), vinculado) << saida.at(0).toStdString();
        EXPECT_EQ(pedido(), vinculado ? QStringLiteral("FATURADO|1") : QStringLiteral("ABERTO|0"));
    } else {
        // Discarded with its stock back; the order is free, imported again and billed once.
        const QStringList saida = rodar(concluir + QStringLiteral(" --nao"));
        ASSERT_EQ(saida.size(), 1);
        EXPECT_TRUE(saida.at(0).startsWith(QStringLiteral("PENDENTE "))) << saida.at(0).toStdString();
        EXPECT_EQ(listados(), QStringLiteral("LISTADOS 300"));
        ASSERT_TRUE(rodar(QStringLiteral("importar 7 CAIXA-01 300")).value(0).startsWith(QStringLiteral("IMPORTADO ")));
        EXPECT_EQ(listados(), QStringLiteral("LISTADOS "));
        EXPECT_TRUE(rodar(concluir).value(0).startsWith(QStringLiteral("CONCLUIDA ")));
        EXPECT_EQ(pedido(), QStringLiteral("FATURADO|1"));
    }
    // Billed once or not at all; a billed order is never imported again.
    const QString fim = pedido();
    EXPECT_EQ(fim.section(u'|', 1), fim.startsWith(QStringLiteral("FATURADO")) ? QStringLiteral("1") : QStringLiteral("0"));
    if (fim.startsWith(QStringLiteral("FATURADO")))
        EXPECT_FALSE(rodar(QStringLiteral("importar 7 CAIXA-01 300")).value(0).startsWith(QStringLiteral("IMPORTADO ")));
    estado();
}

INSTANTIATE_TEST_SUITE_P(
    VendaSoAberta, ImportacaoPedidoInterrompida,
    ::testing::Values(CasoImportacao{"VinculoNaoGravadoSim", "importacao.vinculo", true, "0|0|50|1"},
                      CasoImportacao{"VinculoNaoGravadoNao", "importacao.vinculo", false, "0|0|50|1"},
                      CasoImportacao{"PrimeiroItemNaoGravadoSim", "venda.item.inserido", true, "0|0|50|1"},
                      CasoImportacao{"PrimeiroItemNaoGravadoNao", "venda.item.inserido", false, "0|0|50|1"},
                      CasoImportacao{"PrimeiroItemSemOsDemaisSim", "importacao.item", true, "0|0|50|1"},
                      CasoImportacao{"PrimeiroItemSemOsDemaisNao", "importacao.item", false, "0|0|50|1"},
                      CasoImportacao{"TodosOsItensSim", "importacao.itens", true, "2|5|45|1|1"},
                      CasoImportacao{"TodosOsItensNao", "importacao.itens", false, "2|5|45|1|1"}),
    [](const auto& caso) { return std::string(caso.param.nome); });

// A few trials here; a longer run sets the size: ZAVO_CARGA_VENDAS=500 ctest -R ServidorVendas
int tamanho()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("ZAVO_CARGA_VENDAS", &ok);
    return ok && n > 0 ? n : 30;
}

class ServidorVendas : public TesteServidor
{
protected:
    std::vector<std::unique_ptr<ProgramaDriver>> terminais(const QString& modo, const QString& n)
    {
        std::vector<std::unique_ptr<ProgramaDriver>> r;
        for (int i = 1; i <= 4; ++i)
            r.push_back(std::make_unique<ProgramaDriver>(
                kPrograma, FParams,
                QStringList{modo, QString::number(6 + i), QStringLiteral("CAIXA-0%1").arg(i), QStringLiteral("789A1"), n,
                            QStringLiteral("--semente"), QString::number(i)},
                EsperaNaTrava::Longa));
        return r;
    }
};

TEST_F(ServidorVendas, FourTerminalsSellingOneProductLoseNothing)
{
    preparar(FConexao, 100000);
    int itens = 0;
    QMap<QString, int> terminalDaVenda;
    int terminal = 0;
    for (auto& t : terminais(QStringLiteral("vendas"), QString::number(tamanho()))) {
        ++terminal;
        for (const QString& l : t->terminar()) {
            if (!l.startsWith(QStringLiteral("ITEM ")))
                continue;
            ++itens;
            // Sale ids are distinct: a sale belongs to one terminal.
            const QString venda = l.section(u' ', 1, 1);
            EXPECT_EQ(terminalDaVenda.value(venda, terminal), terminal) << l.toStdString();
            terminalDaVenda.insert(venda, terminal);
        }
        EXPECT_EQ(t->codigoSaida(), 0) << t->erros().toStdString();
    }
    EXPECT_GT(itens, 0);
    const QStringList q = quebras(FConexao, 100000);
    EXPECT_TRUE(q.isEmpty()) << q.join(u'\n').toStdString();
    // At most one open sale per terminal.
    EXPECT_EQ(linhas(FConexao, QStringLiteral("SELECT COUNT(*) - COUNT(DISTINCT NOME_TERMINAL) FROM VENDAS")),
              QStringList{QStringLiteral("0")});
}

// Two terminals import one order at once: the first holds the order's row locked while it links
// the order with its first item; the second waits for that row, then finds the order held and is
// refused with nothing of the order in its sale, which it gives up.
TEST_F(ServidorVendas, TwoTerminalsImportingOneOrderLinkItOnce)
{
    preparar(FConexao, 100);
    pedidoImportavel(FConexao);
    const QString passo = QStringLiteral("importacao.vinculo");
    ProgramaDriver primeiro(kPrograma, FParams,
                            QStringList{QStringLiteral("importar"), QStringLiteral("7"), QStringLiteral("CAIXA-01"),
                                        QStringLiteral("300"), QStringLiteral("--parar-em"), passo});
    ASSERT_TRUE(primeiro.esperarParada(passo));
    ProgramaDriver segundo(kPrograma, FParams,
                           QStringList{QStringLiteral("importar"), QStringLiteral("8"), QStringLiteral("CAIXA-02"),
                                       QStringLiteral("300")},
                           EsperaNaTrava::Longa);
    // The second is waiting on the order's row when the first goes on, and outlasts its commit.
    ASSERT_TRUE(EsperaNaTrava::EsperarNaLinha(FConexao, EsperaNaTrava::DoProcesso(segundo.pid()), QStringLiteral("PEDIDOS")))
        << "the second never came to the order's row";
    primeiro.continuar();
    QStringList saidas = primeiro.terminar();
    EXPECT_EQ(primeiro.codigoSaida(), 0) << primeiro.erros().toStdString();
    saidas += segundo.terminar();
    EXPECT_EQ(segundo.codigoSaida(), 0) << segundo.erros().toStdString();
    ASSERT_EQ(saidas.size(), 2) << saidas.join(u'\n').toStdString();
    EXPECT_TRUE(saidas.at(0).startsWith(QStringLiteral("IMPORTADO "))) << saidas.join(u'\n').toStdString();
    EXPECT_TRUE(saidas.at(1).startsWith(QStringLiteral("RECUSADO 0 ")) &&
                saidas.at(1).endsWith(QStringLiteral("Pedido 300 já está em uma venda aberta.")))
        << saidas.at(1).toStdString();
    const QStringList q = quebras(FConexao, 100);
    EXPECT_TRUE(q.isEmpty()) << q.join(u'\n').toStdString();
    EXPECT_EQ(linhas(FConexao, QStringLiteral("SELECT (SELECT COUNT(*) FROM VENDAS WHERE ID_PEDIDO = 300), COUNT(*), "
                                              "(SELECT SUM(QUANTIDADE) FROM VENDAS_ITENS) FROM VENDAS")),
              QStringList{QStringLiteral("1|1|5")});
}

TEST_F(ServidorVendas, ExactlyTheUnitsInStockAreSold)
{
    constexpr int K = 7;
    preparar(FConexao, K);
    for (auto& t : terminais(QStringLiteral("ultimas"), QString::number(K))) {
        t->terminar();
        EXPECT_EQ(t->codigoSaida(), 0) << t->erros().toStdString();
    }
    const QStringList q = quebras(FConexao, K);
    EXPECT_TRUE(q.isEmpty()) << q.join(u'\n').toStdString();
    EXPECT_EQ(linhas(FConexao, QStringLiteral("SELECT (SELECT SUM(QUANTIDADE) FROM VENDAS_ITENS), ESTOQUESALDO FROM "
                                              "CAD_PRODUTOS")),
              QStringList{QStringLiteral("%1|0").arg(K)});
}

} // namespace
