#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "tests/support/TestDatabase.h"

namespace {

void Executar(Connection& c, const char* sql)
{
    Query q(c, QString::fromUtf8(sql));
    q.execute();
}

QString Texto(Connection& c, const char* sql)
{
    Query q(c, QString::fromUtf8(sql));
    q.open();
    return q.eof() ? QStringLiteral("<sem linha>") : q.field(0).asString();
}

int VersaoDoBanco(Connection& c)
{
    Query q(c, QStringLiteral("SELECT MAX(VERSAO_BANCO) AS V FROM CONFIG_VERSAO WHERE ATIVO = 'SIM'"));
    q.open();
    return q.field(QStringLiteral("V")).asString().toInt();
}

// Every table, view and column, and every procedure with its parameters, that the
// specification names exists after base + upgrades (a column an upgrade adds is checked once
// the database has reached that version).
TEST(EsquemaObjetos, EverythingTheSpecificationNamesExists)
{
    TestDatabase db;
    Connection& c = db.connection();
    const int versao = VersaoDoBanco(c);

    QFile arquivo(QStringLiteral(ZAVO_SOURCE_DIR "/tests/core/dados/objetos_esquema.tsv"));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    Query coluna(c, QStringLiteral("SELECT COUNT(*) AS N FROM RDB$RELATION_FIELDS "
                                   "WHERE RDB$RELATION_NAME = :OBJETO AND RDB$FIELD_NAME = :NOME"));
    Query parametro(c, QStringLiteral("SELECT COUNT(*) AS N FROM RDB$PROCEDURE_PARAMETERS "
                                      "WHERE RDB$PROCEDURE_NAME = :OBJETO AND RDB$PARAMETER_NAME = :NOME"));
    Query visao(c, QStringLiteral("SELECT COUNT(*) AS N FROM RDB$RELATIONS "
                                  "WHERE RDB$RELATION_NAME = :OBJETO AND RDB$VIEW_BLR IS NOT NULL"));
    int conferidos = 0;
    const QStringList linhas = QString::fromUtf8(arquivo.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& linha : linhas) {
        if (linha.startsWith(QLatin1Char('#')))
            continue;
        const QStringList campos = linha.split(QLatin1Char('\t'));
        ASSERT_EQ(campos.size(), 5) << linha.toStdString();
        if (!campos[4].isEmpty() && campos[4].toInt() > versao)
            continue;
        Query& q = campos[0] == QLatin1String("PROCEDURE") ? parametro : coluna;
        q.param(QStringLiteral("OBJETO")).setString(campos[1]);
        q.param(QStringLiteral("NOME")).setString(campos[2]);
        q.open();
        EXPECT_EQ(q.field(QStringLiteral("N")).asInteger(), 1)
            << campos[0].toStdString() << ' ' << campos[1].toStdString() << '.' << campos[2].toStdString()
            << " (" << campos[3].toStdString() << ")";
        q.close();
        if (campos[0] == QLatin1String("VIEW")) {
            visao.param(QStringLiteral("OBJETO")).setString(campos[1]);
            visao.open();
            EXPECT_EQ(visao.field(QStringLiteral("N")).asInteger(), 1) << campos[1].toStdString() << " is a view";
            visao.close();
        }
        ++conferidos;
    }
    EXPECT_GT(conferidos, 900);
}

// Every view answers on a database that holds only the reference rows.
TEST(EsquemaObjetos, EveryViewAnswersOnAnEmptyDatabase)
{
    TestDatabase db;
    Connection& c = db.connection();
    Query visoes(c, QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) AS NOME FROM RDB$RELATIONS "
                                   "WHERE RDB$VIEW_BLR IS NOT NULL AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    int n = 0;
    for (visoes.open(); !visoes.eof(); visoes.next()) {
        const QString nome = visoes.field(QStringLiteral("NOME")).asString();
        Query q(c, QStringLiteral("SELECT * FROM %1").arg(nome));
        EXPECT_NO_THROW(q.open()) << nome.toStdString();
        ++n;
    }
    EXPECT_GE(n, 17);
}

// Minimal inserts: what the database fills in by itself.
TEST(EsquemaObjetos, DefaultsAndUpkeep)
{
    TestDatabase db;
    Connection& c = db.connection();
    Executar(c, "INSERT INTO CAD_USUARIO (NOME, USERNAME) VALUES ('ANA', 'ANA')");
    Executar(c, "INSERT INTO PERMISSAO_USUARIO (IDFORMULARIO, IDUSUARIO, IDEMPRESA) VALUES (1, 1, 1)");
    Executar(c, "INSERT INTO LOG_SISTEMA (ID_USUARIO, ACAO) VALUES (0, 'X')");
    Executar(c, "INSERT INTO LOG_OPERACOES (ID_USUARIO, TABELA) VALUES (0, 'X')");
    Executar(c, "INSERT INTO LOG_ACESSOS (ID_USUARIO) VALUES (0)");
    Executar(c, "INSERT INTO FIN_CTAPAGAR (EMPRESA, VALOR) VALUES (1, 10)");
    Executar(c, "INSERT INTO FIN_CTARECEBER (EMPRESA, VALOR) VALUES (1, 10)");
    Executar(c, "INSERT INTO CAIXA (EMPRESA, ID_USUARIO, NOME_TERMINAL) VALUES (1, 1, 'T1')");
    Executar(c, "INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, VLR_CREDITO) VALUES (1, 1, 5)");
    Executar(c, "INSERT INTO COFRE_MOVIMENTO (ID_COFRE, ID_EMPRESA, VL_CREDITO) VALUES (1, 1, 5)");
    Executar(c, "INSERT INTO COFRE (ID_EMPRESA) VALUES (1)");

    const struct
    {
        const char* sql;
        const char* esperado;
    } casos[] = {
        {"SELECT FK_EMPRESA FROM CAD_USUARIO", "1"},
        {"SELECT ATIVO || BLOQUEADO || TENTATIVAS_LOGIN || ONLINE FROM CAD_USUARIO", "SIMNAO0NAO"},
        {"SELECT STATUS_PERMISSAO FROM PERMISSAO_USUARIO", "ATIVA"},
        {"SELECT PERMISSAO_VISUALIZAR FROM PERMISSAO_USUARIO WHERE DATA_FIM IS NULL", "NAO"},
        {"SELECT IIF(DATA_HORA IS NOT NULL AND ID_LOG > 0, 'SIM', 'NAO') FROM LOG_SISTEMA", "SIM"},
        {"SELECT IIF(DATA_HORA IS NOT NULL AND ID_LOG > 0, 'SIM', 'NAO') FROM LOG_OPERACOES", "SIM"},
        {"SELECT IIF(DATA_HORA_LOGIN IS NOT NULL AND ID_LOG > 0 AND DATA_HORA_LOGOUT IS NULL, 'SIM', 'NAO') "
         "FROM LOG_ACESSOS", "SIM"},
        {"SELECT QUITADO FROM FIN_CTAPAGAR", "NAO"},
        {"SELECT QUITADO FROM FIN_CTARECEBER", "NAO"},
        {"SELECT CONFERIDO_COFRE || STATUS FROM CAIXA", "NAOABERTO"},
        {"SELECT CAST(VLR_SANGRIA + VLR_SUPRIMENTO + QTD_SANGRIAS + QTD_SUPRIMENTOS AS INTEGER) FROM CAIXA", "0"},
        {"SELECT STATUS_MOVIMENTO || ESTORNADO FROM CAIXA_MOVIMENTO", "ATIVONAO"},
        {"SELECT CAST(VLR_DEBITO AS INTEGER) FROM CAIXA_MOVIMENTO", "0"},
        {"SELECT CONFERIDO FROM COFRE_MOVIMENTO", "SIM"},
        {"SELECT CAST(SALDO_FINAL + TOTAL_SANGRIAS + QTD_SANGRIAS AS INTEGER) FROM COFRE", "0"},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(Texto(c, caso.sql), QString::fromUtf8(caso.esperado)) << caso.sql;
}

// An open register's takings follow its movements in force; the closing's count stays.
TEST(EsquemaObjetos, CashRegisterTotalsKeptByTheDatabase)
{
    TestDatabase db;
    Connection& c = db.connection();
    Executar(c, "INSERT INTO CAIXA (ID, EMPRESA, STATUS, VLR_ABRE_CAIXA) VALUES (7, 1, 'ABERTO', 100)");
    const char* const movimentos[] = {
        "INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, TIPO_MOVIMENTO, ESPECIE, DC, VLR_CREDITO) "
        "VALUES (7, 1, 'ABERTURA', 'DINHEIRO', 'CREDITO', 100)",
        "INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, TIPO_MOVIMENTO, ESPECIE, DC, VLR_CREDITO) "
        "VALUES (7, 1, 'A VISTA', 'DINHEIRO', 'CREDITO', 30)",
        "INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, TIPO_MOVIMENTO, ESPECIE, DC, VLR_CREDITO) "
        "VALUES (7, 1, 'A PRAZO', 'PRAZO', 'CREDITO', 20)",
        "INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, TIPO_MOVIMENTO, ESPECIE, DC, VLR_CREDITO) "
        "VALUES (7, 1, 'A PRAZO', 'PRAZO', 'CREDITO', 8)",
        "INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, TIPO_MOVIMENTO, ESPECIE, DC, VLR_DEBITO) "
        "VALUES (7, 1, 'SANGRIA', 'DINHEIRO', 'DEBITO', 40)",
    };
    for (const char* sql : movimentos)
        Executar(c, sql);
    // A reversed movement no longer counts.
    Executar(c, "UPDATE CAIXA_MOVIMENTO SET STATUS_MOVIMENTO = 'ESTORNADO', ESTORNADO = 'SIM' WHERE VLR_CREDITO = 8");
    EXPECT_EQ(Texto(c, "SELECT VLR_TOTAL_RECEBIDO || '|' || VLR_CAIXA_PRAZO FROM CAIXA"), QStringLiteral("50.0000|20.0000"));

    Executar(c, "UPDATE CAIXA SET STATUS = 'FECHADO', VLR_CAIXA_DINHEIRO = 30, VLR_CAIXA_DEBITO = 12, "
                "VLR_CAIXA_CREDITO = 3, VLR_TOTAL_RECEBIDO = 45 WHERE ID = 7");
    Executar(c, "INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, TIPO_MOVIMENTO, ESPECIE, DC, VLR_CREDITO) "
                "VALUES (7, 1, 'A VISTA', 'DINHEIRO', 'CREDITO', 1000)");
    EXPECT_EQ(Texto(c, "SELECT VLR_TOTAL_RECEBIDO || '|' || VLR_CAIXA_CARTAO FROM CAIXA"), QStringLiteral("45.0000|15.0000"));
}

} // namespace
