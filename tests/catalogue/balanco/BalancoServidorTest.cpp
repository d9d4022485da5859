// Two terminals on the Firebird server (the ctest fixture) reversing the same closed stock count
// at the same time: one posts, the other is refused, and the stock moves back once; entries
// beside a finalisation, two F2 at once, and a reversal beside another terminal's F2.

#include <utility>

#include <QFile>

#include <gtest/gtest.h>

#include "catalogue/balanco/TBalancoEstoqueLogica.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "tests/catalogue/estoque/ProgramaCarga.h"
#include "tests/support/EsperaNaTrava.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestServer.h"

namespace {

class ServidorBalanco : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (FConexao.isOpen())
            FConexao.close();
        if (!FParams.database.isEmpty())
            QFile::remove(FParams.database);
    }
    void executar(const QString& sql)
    {
        Query q(FConexao, sql);
        q.execute();
    }
    QString texto(const QString& sql)
    {
        Query q(FConexao, sql);
        q.open();
        return q.field(0).asString();
    }

    ConnectionParams FParams;
    Connection FConexao;
};

TEST_F(ServidorBalanco, TwoTerminalsReversingOneCountMoveTheStockOnce)
{
    const auto p = TestServer::templateCopy(QStringLiteral("balanco-corrida.fdb"));
    if (!p)
        GTEST_SKIP() << TestServer::motivo().toStdString();
    FParams = *p;
    FConexao.open(FParams);
    executar(QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Loja')"));
    executar(QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, DESCRICAO, ESTOQUESALDO) VALUES (1, 1, 'A', 7)"));
    // The count as its finalisation leaves it: the row written while it was open.
    executar(QStringLiteral("INSERT INTO BALANCO_ESTOQUE (CODIGO, FK_EMPRESA, STATUS, TIPO) VALUES (1, 1, 'ABERTO', 'BASICO')"));
    executar(QStringLiteral("INSERT INTO BALANCO_ESTOQUE_ITENS (FK_BALANCO, FK_PRODUTO, QTD_ATUAL, QTD_NOVO) VALUES (1, 1, 10, 7)"));
    executar(QStringLiteral("UPDATE BALANCO_ESTOQUE SET STATUS = 'FECHADO' WHERE CODIGO = 1"));

    const QStringList estornar{QStringLiteral("balanco"), QStringLiteral("1"), QStringLiteral("estornar")};
    // The first holds the header, uncommitted; the second comes while it does.
    ProgramaCarga primeiro(FParams, estornar + QStringList{QStringLiteral("--parar-em"), QStringLiteral("balanco.movimento")});
    ASSERT_TRUE(primeiro.esperarParada(QStringLiteral("balanco.movimento")));
    // The second waits on the header's row, and outlasts the first's commit.
    ProgramaCarga segundo(FParams, estornar, EsperaNaTrava::Longa);
    ASSERT_TRUE(EsperaNaTrava::EsperarNaLinha(FConexao, EsperaNaTrava::DoProcesso(segundo.pid()),
                                              QStringLiteral("BALANCO_ESTOQUE")))
        << "the second never came to the header's row";
    primeiro.continuar();
    const QString r1 = primeiro.proximaLinha();
    const QString r2 = segundo.proximaLinha();
    primeiro.terminar();
    segundo.terminar();
    EXPECT_EQ(r1, QStringLiteral("BALANCO 1")) << primeiro.erros().toStdString();
    EXPECT_EQ(r2, QStringLiteral("BALANCO 0")) << segundo.erros().toStdString();
    EXPECT_EQ(texto(QStringLiteral("SELECT COUNT(*) FROM MOV_ESTOQUE")), QStringLiteral("1"));
    EXPECT_EQ(texto(QStringLiteral("SELECT ESTOQUESALDO FROM CAD_PRODUTOS WHERE CODIGO = 1")), QStringLiteral("10"));
    EXPECT_EQ(texto(QStringLiteral("SELECT STATUS FROM BALANCO_ESTOQUE")), QStringLiteral("ABERTO"));
}

// A complete count finalised on one terminal while the stockroom's terminals still enter into
// it: an entry that comes while the finalisation holds the count waits and is refused, as is one
// made from a window that saw the count open before it was finalised. Afterwards no entry belongs
// to the finalised count beyond its one row per product, and each product's stock is what was
// counted plus what moved since it was counted (A: 9 counted of 10, then 2 sold: 7). Killed
// before its commit, the finalisation leaves nothing.
TEST_F(ServidorBalanco, ServidorEstoqueComoLancadoNoEntryAfterFinalising)
{
    const auto p = TestServer::templateCopy(QStringLiteral("balanco-entradas.fdb"));
    if (!p)
        GTEST_SKIP() << TestServer::motivo().toStdString();
    FParams = *p;
    FConexao.open(FParams);
    executar(QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Loja')"));
    executar(QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO, ESTOQUESALDO, ATIVO) VALUES "
                            "(1, 1, '101', 'A', 10, 'SIM')"));
    executar(QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO, ESTOQUESALDO, ATIVO) VALUES "
                            "(2, 1, '202', 'B', 5, 'SIM')"));
    executar(QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO, ESTOQUESALDO, ATIVO) VALUES "
                            "(3, 1, '303', 'C', 7, 'SIM')"));
    executar(QStringLiteral("INSERT INTO BALANCO_ESTOQUE (CODIGO, FK_EMPRESA, STATUS, TIPO) VALUES (1, 1, 'ABERTO', 'COMPLETO')"));
    auto rodar = [this](const QStringList& args) {
        ProgramaCarga programa(FParams, args);
        const QString r = programa.proximaLinha();
        programa.terminar();
        return r;
    };
    auto contar = [](const char* ref, const char* qtd) {
        return QStringList{QStringLiteral("balanco"), QStringLiteral("1"), QStringLiteral("contar"), QString::fromLatin1(ref),
                           QString::fromLatin1(qtd)};
    };
    const QStringList fechar{QStringLiteral("balanco"), QStringLiteral("1"), QStringLiteral("fechar")};
    // "rows of the count|A|B|C|status".
    const QString estado = QStringLiteral(
        "SELECT (SELECT COUNT(*) FROM BALANCO_ESTOQUE_ITENS WHERE FK_BALANCO = 1) || '|' || LIST(CAST(ESTOQUESALDO AS "
        "INTEGER), '|') || '|' || (SELECT STATUS FROM BALANCO_ESTOQUE WHERE CODIGO = 1) FROM (SELECT ESTOQUESALDO FROM "
        "CAD_PRODUTOS ORDER BY CODIGO)");

    ASSERT_EQ(rodar(contar("101", "9")), QStringLiteral("CONTAGEM 1"));
    ASSERT_EQ(rodar({QStringLiteral("movimento"), QStringLiteral("1"), QStringLiteral("S"), QStringLiteral("2")}).left(3),
              QStringLiteral("MOV"));
    ASSERT_EQ(texto(estado), QStringLiteral("1|8|5|7|ABERTO"));
    {
        ProgramaCarga morto(FParams, fechar + QStringList{QStringLiteral("--parar-em"), QStringLiteral("balanco.movimento")});
        ASSERT_TRUE(morto.esperarParada(QStringLiteral("balanco.movimento")));
        morto.matar();
    }
    EXPECT_EQ(texto(estado), QStringLiteral("1|8|5|7|ABERTO"));

    // B is scanned for the first time while the finalisation, its movements written, holds the
    // count with its zero rows.
    ProgramaCarga finaliza(FParams, fechar + QStringList{QStringLiteral("--parar-em"), QStringLiteral("balanco.cabecalho")});
    ASSERT_TRUE(finaliza.esperarParada(QStringLiteral("balanco.cabecalho")));
    // The scan is seen waiting on the count's header (BALANCO_ESTOQUE, code 1) the finalisation
    // holds, and outlasts its commit.
    ProgramaCarga tarde(FParams, contar("202", "4"), EsperaNaTrava::Longa);
    ASSERT_TRUE(EsperaNaTrava::EsperarNaLinha(FConexao, EsperaNaTrava::DoProcesso(tarde.pid()),
                                              QStringLiteral("BALANCO_ESTOQUE")))
        << "the late scan never waited on the count's header";
    // And C from a window that saw the count open, writing once the finalisation committed.
    ProgramaCarga vista(FParams, contar("303", "6") + QStringList{QStringLiteral("--parar-em"), QStringLiteral("balanco.entrada")});
    ASSERT_TRUE(vista.esperarParada(QStringLiteral("balanco.entrada")));
    finaliza.continuar();
    EXPECT_EQ(finaliza.proximaLinha(), QStringLiteral("BALANCO 1")) << finaliza.erros().toStdString();
    finaliza.terminar();
    EXPECT_EQ(tarde.proximaLinha(), QStringLiteral("CONTAGEM 0")) << tarde.erros().toStdString();
    tarde.terminar();
    vista.continuar();
    EXPECT_EQ(vista.proximaLinha(), QStringLiteral("CONTAGEM 0")) << vista.erros().toStdString();
    vista.terminar();
    EXPECT_EQ(texto(estado), QStringLiteral("3|7|0|0|FECHADO"));
    EXPECT_EQ(texto(QStringLiteral("SELECT LIST(FK_PRODUTO || ':' || CAST(QTD_ATUAL AS INTEGER) || ':' || CAST(QTD_NOVO AS "
                                   "INTEGER), ' ') FROM (SELECT * FROM BALANCO_ESTOQUE_ITENS ORDER BY FK_PRODUTO)")),
              QStringLiteral("1:10:9 2:5:0 3:7:0"));
}

// F2 on two terminals at once: each saw no open count, the first wrote its header and is held
// before its commit, the second then writes its own. The database's unique key refuses the
// second, which tells the user and loads the first's count: one count is open, on both.
TEST_F(ServidorBalanco, ServidorCompraComoNotaTwoTerminalsOpenOneCount)
{
    const auto p = TestServer::templateCopy(QStringLiteral("balanco-novo.fdb"));
    ASSERT_TRUE(p.has_value()) << TestServer::motivo().toStdString();
    FParams = *p;
    FConexao.open(FParams);
    executar(QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Loja')"));
    const QStringList novo{QStringLiteral("balanco"), QStringLiteral("1"), QStringLiteral("novo"),
                           QStringLiteral("--parar-em"), QStringLiteral("balanco.novo.visto"), QStringLiteral("--parar-em"),
                           QStringLiteral("balanco.novo")};
    ProgramaCarga primeiro(FParams, novo);
    ASSERT_TRUE(primeiro.esperarParada(QStringLiteral("balanco.novo.visto"))) << primeiro.erros().toStdString();
    ProgramaCarga segundo(FParams, novo, EsperaNaTrava::Longa);
    ASSERT_TRUE(segundo.esperarParada(QStringLiteral("balanco.novo.visto"))) << segundo.erros().toStdString();
    primeiro.continuar();
    ASSERT_TRUE(primeiro.esperarParada(QStringLiteral("balanco.novo"))) << primeiro.erros().toStdString();
    // The second's header meets the first's, uncommitted, in the unique key, and waits on it.
    segundo.continuar();
    ASSERT_TRUE(EsperaNaTrava::EsperarNaLinha(FConexao, EsperaNaTrava::DoProcesso(segundo.pid()),
                                              QStringLiteral("BALANCO_ESTOQUE")))
        << "the second header never waited on the first's in the unique key";
    primeiro.continuar();
    const QString r1 = primeiro.proximaLinha();
    const QString r2 = segundo.proximaLinha();
    primeiro.terminar();
    segundo.terminar();
    const QString aberto = texto(QStringLiteral("SELECT CODIGO FROM BALANCO_ESTOQUE WHERE STATUS = 'ABERTO'"));
    EXPECT_EQ(texto(QStringLiteral("SELECT COUNT(*) FROM BALANCO_ESTOQUE")), QStringLiteral("1"));
    EXPECT_EQ(r1, QStringLiteral("NOVO ") + aberto) << primeiro.erros().toStdString();
    EXPECT_EQ(r2, QStringLiteral("NOVO ") + aberto) << segundo.erros().toStdString();
    EXPECT_TRUE(segundo.erros().contains(QStringLiteral("Outro terminal abriu um balanço desta empresa")))
        << segundo.erros().toStdString();
}

// "Estornar" on one terminal while another's F2 has written its new count and not committed
// it: the reversal saw no other count open, and its header meets the new one in the company's
// one-open-count key (UNQ_BALANCO_ABERTO_EMPRESA) and waits for it. The new count committed, the
// reversal is refused by name and nothing moves; the opener killed, the reversal posts.
struct OrdemEstornoAoLado
{
    const char* nome;
    bool abridorConfirma;
};

class CompraComoChegouBalancoServidor : public ServidorBalanco, public testing::WithParamInterface<OrdemEstornoAoLado>
{
};

TEST_P(CompraComoChegouBalancoServidor, EstornoAoLadoDeUmNovoNaChave)
{
    const OrdemEstornoAoLado& ordem = GetParam();
    const auto p = TestServer::templateCopy(QStringLiteral("balanco-chave-%1.fdb").arg(QString::fromLatin1(ordem.nome)));
    ASSERT_TRUE(p.has_value()) << TestServer::motivo().toStdString();
    FParams = *p;
    FConexao.open(FParams);
    executar(QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Loja')"));
    executar(QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO, ESTOQUESALDO, ATIVO) VALUES "
                            "(1, 1, '101', 'A', 10, 'SIM')"));
    // The closed count as the stockroom makes it: opened (its code from the count's generator, so
    // that the new one takes the next), 7 counted, finalised.
    executar(QStringLiteral("INSERT INTO BALANCO_ESTOQUE (FK_EMPRESA, STATUS, TIPO) VALUES (1, 'ABERTO', 'BASICO')"));
    const QString fechado = texto(QStringLiteral("SELECT MAX(CODIGO) FROM BALANCO_ESTOQUE"));
    for (const auto& [argumentos, resposta] :
         {std::pair{QStringList{QStringLiteral("contar"), QStringLiteral("101"), QStringLiteral("7")}, QStringLiteral("CONTAGEM 1")},
          std::pair{QStringList{QStringLiteral("fechar")}, QStringLiteral("BALANCO 1")}}) {
        ProgramaCarga passo(FParams, QStringList{QStringLiteral("balanco"), QStringLiteral("1")} + argumentos);
        ASSERT_EQ(passo.proximaLinha(), resposta) << passo.erros().toStdString();
        passo.terminar();
    }
    ASSERT_EQ(texto(QStringLiteral("SELECT STATUS || '|' || (SELECT CAST(ESTOQUESALDO AS INTEGER) FROM CAD_PRODUTOS) FROM "
                                   "BALANCO_ESTOQUE WHERE CODIGO = %1")
                        .arg(fechado)),
              QStringLiteral("FECHADO|7"));

    ProgramaCarga abre(FParams, {QStringLiteral("balanco"), QStringLiteral("1"), QStringLiteral("novo"),
                                 QStringLiteral("--parar-em"), QStringLiteral("balanco.novo")});
    ASSERT_TRUE(abre.esperarParada(QStringLiteral("balanco.novo"))) << abre.erros().toStdString();
    ProgramaCarga estorna(FParams, {QStringLiteral("balanco"), QStringLiteral("1"), QStringLiteral("estornar")},
                          EsperaNaTrava::Longa);
    ASSERT_TRUE(EsperaNaTrava::EsperarNaChave(FConexao, EsperaNaTrava::DoProcesso(estorna.pid()),
                                              EsperaNaTrava::DoProcesso(abre.pid()), QStringLiteral("BALANCO_ESTOQUE")))
        << "the reversal never waited on the new count's key";
    QString aberto;
    if (ordem.abridorConfirma) {
        abre.continuar();
        aberto = abre.proximaLinha();
        abre.terminar();
    } else {
        abre.matar();
    }
    const QString r = estorna.proximaLinha();
    estorna.terminar();
    // "status of the closed count|other counts|stock".
    const QString estado = texto(
        QStringLiteral("SELECT (SELECT STATUS FROM BALANCO_ESTOQUE WHERE CODIGO = %1) || '|' || (SELECT COUNT(*) FROM "
                       "BALANCO_ESTOQUE WHERE CODIGO <> %1) || '|' || CAST(ESTOQUESALDO AS INTEGER) FROM CAD_PRODUTOS")
            .arg(fechado));
    if (ordem.abridorConfirma) {
        EXPECT_EQ(aberto, QStringLiteral("NOVO %1").arg(fechado.toInt() + 1)) << abre.erros().toStdString();
        EXPECT_EQ(r, QStringLiteral("BALANCO 0")) << estorna.erros().toStdString();
        // Told once, by name: no generic box after it.
        EXPECT_EQ(estorna.erros().split(u'\n', Qt::SkipEmptyParts),
                  QStringList{QStringLiteral("Erro ao atualizar estoque do balanço: ")
                              + TBalancoEstoqueLogica::MsgEstornoComOutroAberto(0)})
            << estorna.erros().toStdString();
        EXPECT_EQ(estado, QStringLiteral("FECHADO|1|7"));
    } else {
        EXPECT_EQ(r, QStringLiteral("BALANCO 1")) << estorna.erros().toStdString();
        EXPECT_EQ(estado, QStringLiteral("ABERTO|0|10"));
    }
}

INSTANTIATE_TEST_SUITE_P(ServidorOrdens, CompraComoChegouBalancoServidor,
                         testing::Values(OrdemEstornoAoLado{"NovoConfirmado", true}, OrdemEstornoAoLado{"NovoMorto", false}),
                         [](const testing::TestParamInfo<OrdemEstornoAoLado>& i) { return std::string(i.param.nome); });

} // namespace
