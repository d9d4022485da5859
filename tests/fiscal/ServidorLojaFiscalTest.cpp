/*
 * Checks that a shop database moved from the embedded file to a server still configures the NF-e
 * engine, and that a second connection shares its rows with the fixture. levarAoServidor returns
 * the connection parameters of the server copy. The test then writes through each connection and
 * reads the result back through the other.
 */
#include <optional>

#include <QString>

#include <gtest/gtest.h>

#include "fiscal/TdmNFe.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/TCertificadosConf.h"
#include "nfe/transmission/TWebServicesConf.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "tests/support/TLojaFiscalTeste.h"
#include "tests/support/TestPki.h"
#include "tests/support/TestServer.h"

namespace {

// Adds nothing to TLojaFiscalTeste; it only gives this test its own fixture name.
class ServidorLojaFiscal : public TLojaFiscalTeste
{
};

// Opens the query on the given connection and returns the first field of the row it stands on, as
// text. A count comes back as its decimal string, for example "2".
QString lerTexto(Connection& c, const QString& sql)
{
    Query q(c, sql);
    q.open();
    return q.field(0).asString();
}

// The shop moved to the server: the data module configures the engine from it as it did from
// the embedded file, and a second attachment (another terminal) shares its rows both ways.
TEST_F(ServidorLojaFiscal, TheShopOnTheServerIsSharedByASecondTerminal)
{
    montarLoja();
    // An empty optional means the server could not take the shop. TestServer::motivo then holds
    // the reason shown with the failure.
    const auto p = levarAoServidor(QStringLiteral("loja-fiscal.fdb"));
    ASSERT_TRUE(p) << TestServer::motivo().toStdString();
    EXPECT_FALSE(p->server.isEmpty());

    // Runs after the move, so the UF and PFX checked next come from the server's rows.
    modulo().SetCertificados();
    const TWebServicesConf& ws = modulo().FisNFe1().Configuracoes().WebServices();
    EXPECT_EQ(ws.UF(), QStringLiteral("SP"));
    EXPECT_EQ(modulo().FisNFe1().Configuracoes().Certificados().ArquivoPFX(), arquivoPfx());

    Connection outro;
    outro.open(*p);
    EXPECT_EQ(lerTexto(outro, QStringLiteral("SELECT CNPJ FROM CONFIG_EMPRESAS WHERE EMPRESA = 1")),
              QString::fromLatin1(TestPki::CNPJ));
    EXPECT_EQ(lerTexto(outro, QStringLiteral("SELECT COUNT(*) FROM CAD_PRODUTOS")), QStringLiteral("2"));

    // This write goes through the fixture's connection and is read through the second one; the
    // block below does the reverse, which proves sharing in both directions.
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_SEQUENCIA = 41 WHERE EMPRESA = 1"));
    EXPECT_EQ(lerTexto(outro, QStringLiteral("SELECT NFE_SEQUENCIA FROM CONFIG_EMPRESAS WHERE EMPRESA = 1")),
              QStringLiteral("41"));
    {
        // Scoped so this Query is destroyed before the fixture reads the same row back.
        Query q(outro, QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFCE_SEQUENCIA = 7 WHERE EMPRESA = 1"));
        q.execute();
    }
    EXPECT_EQ(valor(QStringLiteral("SELECT NFCE_SEQUENCIA FROM CONFIG_EMPRESAS WHERE EMPRESA = 1")), QStringLiteral("7"));
}

} // namespace
