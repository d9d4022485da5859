// Sales order items written by zavo_pdv_carga: killed with SIGKILL between the item's write and
// its commit (the items and the order's totals stay as they were, and a new run writes the step
// once), and two attachments on the Firebird server fixture adding and deleting items of one
// order at once (distinct item numbers, one item per reference, no addition lost, and header
// totals equal to the items' sums).

#include <memory>
#include <vector>

#include <QFile>

#include <gtest/gtest.h>

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "tests/pos/caixa/CaixaTeste.h"
#include "tests/support/EsperaNaTrava.h"
#include "tests/support/ProgramaDriver.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestServer.h"

namespace {

const QString kPrograma = QStringLiteral(ZAVO_PDV_CARGA);
const QString kReferencias = QStringLiteral("P1,P2,P3,P4,P5,P6");

// Company 1 in SP, terminals CAIXA-01 and CAIXA-02, users 7 and 8, customer 5, payment method 3,
// products P1..P6 (prices 1,25 to 7,50) and order 1 with item 1: 2 x P1 at 10% off, its totals
// computed.
void preparar(Connection& c)
{
    ExecutarEm(c, QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL, END_UF) VALUES (1, 'Loja', 'SP')"));
    ExecutarEm(c, QStringLiteral("INSERT INTO CONFIG_TERMINAIS (EMPRESA, NOME, IP, EH_CAIXA) VALUES (1, 'CAIXA-01', '10.0.0.1', 'SIM')"));
    ExecutarEm(c, QStringLiteral("INSERT INTO CONFIG_TERMINAIS (EMPRESA, NOME, IP, EH_CAIXA) VALUES (1, 'CAIXA-02', '10.0.0.2', 'SIM')"));
    ExecutarEm(c, QStringLiteral("INSERT INTO CAD_USUARIO (CODIGO, NOME, USERNAME, NIVEL) VALUES (7, 'ANA', 'ana', 'ADMIN')"));
    ExecutarEm(c, QStringLiteral("INSERT INTO CAD_USUARIO (CODIGO, NOME, USERNAME, NIVEL) VALUES (8, 'BIA', 'bia', 'ADMIN')"));
    ExecutarEm(c, QStringLiteral("INSERT INTO CAD_NCM (CODIGO, DESCRICAO) VALUES ('22030000', 'CERVEJA')"));
    ExecutarEm(c, QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, EMPRESA, NOME, END_UF) VALUES (5, 1, 'CLIENTE', 'SP')"));
    ExecutarEm(c, QStringLiteral("INSERT INTO CAD_FORMAPAGTO (CODIGO, NOME) VALUES (3, 'A VISTA')"));
    for (int i = 1; i <= 6; ++i)
        ExecutarEm(c, QStringLiteral("INSERT INTO CAD_PRODUTOS (EMPRESA, REFERENCIA, DESCRICAO, PRC_VENDA, ESTOQUESALDO,"
                                   " ATIVO, ID_NCM) VALUES (1, 'P%1', 'PRODUTO %1', %2, 100, 'SIM', '22030000')")
                        .arg(i)
                        .arg(QString::number(i * 1.25, 'f', 2)));
    ExecutarEm(c, QStringLiteral("INSERT INTO PEDIDOS (EMPRESA, CODIGO, DATA, TIPO, CLIENTE, FORMAPAGTO, STATUS, APROVADO,"
                               " SITUACAO) VALUES (1, 1, '2025-07-31', 'VENDA', 5, 3, 'ABERTO', 'NAO', 'NORMAL')"));
    ExecutarEm(c, QStringLiteral("INSERT INTO PEDIDOS_ITENS (EMPRESA, CODIGO, ITEM, ID_PRODUTO, REFERENCIA, DESCRICAO, QTDE,"
                               " VLR_UNIT, DESCONTO) SELECT 1, 1, 1, CODIGO, REFERENCIA, DESCRICAO, 2, PRC_VENDA, 10"
                               " FROM CAD_PRODUTOS WHERE REFERENCIA = 'P1'"));
    ExecutarEm(c, QStringLiteral("EXECUTE PROCEDURE SPPEDIDOS_CALCULA(1, 1)"));
}

// The order's items ("ITEM|REFERENCIA|QTDE|VLR_TOTAL") and its header totals.
QString estado(Connection& c)
{
    return (LinhasEm(c, QStringLiteral("SELECT ITEM, REFERENCIA, QTDE, VLR_TOTAL FROM PEDIDOS_ITENS WHERE CODIGO = 1"
                                     " ORDER BY ITEM"))
            + LinhasEm(c, QStringLiteral("SELECT QTDE_TOTAL, VLR_PRODUTOS, VLR_DESCONTO, VLR_TOTAL FROM PEDIDOS"
                                       " WHERE CODIGO = 1")))
        .join(u'\n');
}

struct CasoInterrupcao
{
    const char* nome;
    const char* argumentos;  // after <database>
    const char* passo;
    const char* saida;       // the driver's line when run to the end
    const char* depois;      // estado() after it ran
};

class PedidoInterrompido : public ::testing::TestWithParam<CasoInterrupcao>
{
protected:
    QString lerEstado()
    {
        FBanco.connection().open(FBanco.params());
        const QString r = estado(FBanco.connection());
        FBanco.connection().close();
        return r;
    }

    TestDatabase FBanco;
};

TEST_P(PedidoInterrompido, ItemsAndTotalsAllOrNothing)
{
    const CasoInterrupcao& c = GetParam();
    preparar(FBanco.connection());
    FBanco.connection().close();
    const QString antes = lerEstado();
    InterromperERepetir(kPrograma, FBanco.params(), QString::fromLatin1(c.argumentos).split(u' '),
                        QString::fromLatin1(c.passo), [&] { EXPECT_EQ(lerEstado(), antes); }, QString::fromLatin1(c.saida));
    EXPECT_EQ(lerEstado(), QString::fromUtf8(c.depois));
}

INSTANTIATE_TEST_SUITE_P(
    Passos, PedidoInterrompido,
    ::testing::Values(
        CasoInterrupcao{"NovoItemSemOsTotais", "pedido 7 CAIXA-01 1 adicionar P2", "pedido.item", "ADICIONADO P2",
                        "1|P1|2|2,25\n2|P2|1|2,5\n3|5|0,25|4,75"},
        CasoInterrupcao{"MaisUmComOsTotais", "pedido 7 CAIXA-01 1 adicionar P1", "pedido.totais", "ADICIONADO P1",
                        "1|P1|3|3,37\n3|3,75|0,38|3,37"},
        CasoInterrupcao{"UltimoItemExcluido", "pedido 7 CAIXA-01 1 excluir 1", "pedido.totais", "EXCLUIDO 1",
                        "0|0|0|0"}),
    [](const auto& caso) { return std::string(caso.param.nome); });

// A few steps here; a longer run sets the size: ZAVO_CARGA_PEDIDO=300 ctest -R ServidorPedido
int tamanho()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("ZAVO_CARGA_PEDIDO", &ok);
    return ok && n > 0 ? n : 24;
}

class ServidorPedido : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (FConexao.isOpen())
            FConexao.close();
        if (!FParams.database.isEmpty())
            QFile::remove(FParams.database);
    }
    // Both terminals run `n` steps on order 1 at once; returns their lines.
    QStringList correr(int n, bool excluir)
    {
        std::vector<std::unique_ptr<ProgramaDriver>> programas;
        for (const char* quem : {"7 CAIXA-01 1", "8 CAIXA-02 2"}) {
            const QStringList q = QString::fromLatin1(quem).split(u' ');
            QStringList argumentos{QStringLiteral("pedidos"), q.at(0), q.at(1), QStringLiteral("1"), QString::number(n),
                                   kReferencias, QStringLiteral("--semente"), q.at(2)};
            if (excluir)
                argumentos << QStringLiteral("--excluir");
            programas.push_back(std::make_unique<ProgramaDriver>(kPrograma, FParams, argumentos, EsperaNaTrava::Longa));
        }
        QStringList saida;
        for (auto& programa : programas) {
            saida += programa->terminar();
            EXPECT_EQ(programa->codigoSaida(), 0) << programa->erros().toStdString();
        }
        return saida;
    }
    // Distinct item numbers, one item per reference, and the header's totals equal the items'
    // sums: "items|distinct numbers|distinct references|0|0|0|0".
    QString coerencia()
    {
        return LinhasEm(FConexao,
                      QStringLiteral("SELECT COUNT(I.ITEM), COUNT(DISTINCT I.ITEM), COUNT(DISTINCT I.REFERENCIA),"
                                     " MAX(P.QTDE_TOTAL) - COALESCE(SUM(I.QTDE), 0),"
                                     " MAX(P.VLR_PRODUTOS) - COALESCE(SUM(I.VLR_TOTAL + I.VLR_DESCONTO), 0),"
                                     " MAX(P.VLR_DESCONTO) - COALESCE(SUM(I.VLR_DESCONTO), 0),"
                                     " MAX(P.VLR_TOTAL) - COALESCE(SUM(I.VLR_TOTAL), 0)"
                                     " FROM PEDIDOS P LEFT JOIN PEDIDOS_ITENS I ON I.CODIGO = P.CODIGO WHERE P.CODIGO = 1"))
            .value(0);
    }

    ConnectionParams FParams;
    Connection FConexao;
};

TEST_F(ServidorPedido, TwoEditorsOfOneOrderLoseNothing)
{
    const auto p = TestServer::templateCopy(QStringLiteral("pedido-carga.fdb"));
    if (!p)
        GTEST_SKIP() << TestServer::motivo().toStdString();
    FParams = *p;
    FConexao.open(FParams);
    preparar(FConexao);
    const int n = tamanho();

    // Additions only: every one counted, once.
    const QStringList adicoes = correr(n, false);
    EXPECT_EQ(adicoes.size(), 2 * n);
    EXPECT_EQ(adicoes.filter(QStringLiteral("ADICIONADO ")).size(), 2 * n) << adicoes.join(u'\n').toStdString();
    const QString itens = LinhasEm(FConexao, QStringLiteral("SELECT COUNT(*) FROM PEDIDOS_ITENS WHERE CODIGO = 1")).value(0);
    EXPECT_EQ(coerencia(), itens + u'|' + itens + u'|' + itens + QStringLiteral("|0|0|0|0"));
    EXPECT_EQ(LinhasEm(FConexao, QStringLiteral("SELECT SUM(QTDE) FROM PEDIDOS_ITENS WHERE CODIGO = 1")),
              QStringList{QString::number(2 + 2 * n)});

    // Additions and deletions: nothing refused but deleting what the other already deleted.
    for (const QString& l : correr(n, true))
        EXPECT_TRUE(l.startsWith(QStringLiteral("ADICIONADO ")) || l.startsWith(QStringLiteral("EXCLUIDO "))
                    || l.startsWith(QStringLiteral("RECUSADO sem item ")))
            << l.toStdString();
    const QString resto = LinhasEm(FConexao, QStringLiteral("SELECT COUNT(*) FROM PEDIDOS_ITENS WHERE CODIGO = 1")).value(0);
    EXPECT_EQ(coerencia(), resto + u'|' + resto + u'|' + resto + QStringLiteral("|0|0|0|0"));
}

// One terminal opened the editor and read the order (2 x P1 at 10 % off); another adds one P1
// and is held before its commit; then the first writes its grid's change. Under the order's lock
// it reads the item as stored: the unit added stays beside the new discount (or the new price),
// and the header's totals are the items'.
struct CasoEdicaoConcorrente
{
    const char* nome;
    const char* passo;       // the first terminal's step, after "pedido 8 CAIXA-02 1"
    const char* saida;
    const char* item;        // "QTDE|VLR_UNIT|DESCONTO" of item 1 afterwards
};

class ServidorPedidoEdicao : public ServidorPedido, public ::testing::WithParamInterface<CasoEdicaoConcorrente>
{
};

TEST_P(ServidorPedidoEdicao, DocumentoSomaAsDuasMudancasFicam)
{
    const CasoEdicaoConcorrente& c = GetParam();
    const auto p = TestServer::templateCopy(QStringLiteral("pedido-edicao-%1.fdb").arg(QString::fromLatin1(c.nome)));
    if (!p)
        GTEST_SKIP() << TestServer::motivo().toStdString();
    FParams = *p;
    FConexao.open(FParams);
    preparar(FConexao);
    // The price table of "Recalcular": P1 at 2,00.
    ExecutarEm(FConexao, QStringLiteral("INSERT INTO TPRECO (CODIGO, NOME) VALUES (4, 'ATACADO')"));
    ExecutarEm(FConexao, QStringLiteral("INSERT INTO TPRECO_REFERENCIAS (CODIGO, REFERENCIA, PRC_VENDA) VALUES (4, 'P1', 2)"));
    ExecutarEm(FConexao, QStringLiteral("UPDATE PEDIDOS SET TABELA = 4 WHERE CODIGO = 1"));

    QStringList passo{QStringLiteral("pedido"), QStringLiteral("8"), QStringLiteral("CAIXA-02"), QStringLiteral("1")};
    passo += QString::fromLatin1(c.passo).split(u' ');
    ProgramaDriver editor(kPrograma, FParams, passo + QStringList{QStringLiteral("--parar-em"), QStringLiteral("pedido.aberto")},
                          EsperaNaTrava::Longa);
    ASSERT_TRUE(editor.esperarParada(QStringLiteral("pedido.aberto")));
    ProgramaDriver outro(kPrograma, FParams,
                         {QStringLiteral("pedido"), QStringLiteral("7"), QStringLiteral("CAIXA-01"), QStringLiteral("1"),
                          QStringLiteral("adicionar"), QStringLiteral("P1"), QStringLiteral("--parar-em"),
                          QStringLiteral("pedido.item")});
    ASSERT_TRUE(outro.esperarParada(QStringLiteral("pedido.item")));
    // The editor writes while the other holds the order: it is seen waiting on the order's row,
    // then the other commits, and the editor reads the order as the other left it.
    editor.continuar();
    const bool esperou = EsperaNaTrava::EsperarNaLinha(FConexao, EsperaNaTrava::DoProcesso(editor.pid()),
                                                       QStringLiteral("PEDIDOS"));
    outro.continuar();
    EXPECT_TRUE(esperou) << "the editor never waited on the order the other holds";
    EXPECT_EQ(outro.terminar(), QStringList{QStringLiteral("ADICIONADO P1")}) << outro.erros().toStdString();
    EXPECT_EQ(editor.terminar(), QStringList{QString::fromLatin1(c.saida)}) << editor.erros().toStdString();

    EXPECT_EQ(LinhasEm(FConexao, QStringLiteral("SELECT QTDE, VLR_UNIT, DESCONTO FROM PEDIDOS_ITENS WHERE CODIGO = 1")),
              QStringList{QString::fromLatin1(c.item)});
    EXPECT_EQ(coerencia(), QStringLiteral("1|1|1|0|0|0|0"));
}

INSTANTIATE_TEST_SUITE_P(
    ServidorEdicoes, ServidorPedidoEdicao,
    ::testing::Values(CasoEdicaoConcorrente{"Desconto", "desconto 1 20", "ALTERADO 1", "3|2|20"},
                      CasoEdicaoConcorrente{"Recalcular", "recalcular", "RECALCULADO", "3|2|10"}),
    [](const auto& caso) { return std::string(caso.param.nome); });

} // namespace
