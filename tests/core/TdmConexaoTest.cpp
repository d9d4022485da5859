/*
 * Tests the connection data module's basics on a test database: its installation as the global
 * dmConexao, transaction helpers that start only once and confirm or cancel only when a
 * transaction is active, and a disconnect that discards open work. On a server, each step that
 * fails after the module's attachment has been killed reports a prefix for that step, a lost
 * connection, and no password. Further tests cover the parameters of the register query, the
 * shared queries against the schema, the first connection that creates the embedded database, and
 * the advice given for common connection failures.
 */
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "core/TInfFile.h"
#include "core/TdmConexao.h"
#include "platform/db/DbError.h"
#include "platform/paths/DataRoot.h"
#include "tests/support/TempDataRoot.h"
#include "tests/support/TestDmConexao.h"
#include "tests/support/TestServer.h"

namespace {

void executar(Connection& c, const QString& sql)
{
    Query q(c, sql);
    q.execute();
}

int contar(Connection& c, const QString& tabela)
{
    // The count is aliased as N so that it can be read by field name.
    Query q(c, QStringLiteral("select count(*) as N from ") + tabela);
    q.open();
    return q.field(QStringLiteral("N")).asInteger();
}

// dm is a reference into the module that FTeste builds. It is declared after FTeste so the module
// already exists when the reference is bound.
class ModuloDeConexao : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Table T gives the transaction tests something to write and count.
        executar(dm.DBConexao, QStringLiteral("create table T (ID integer not null primary key)"));
    }

    TestDmConexao FTeste;
    TdmConexao& dm = FTeste.dm();
};

TEST_F(ModuloDeConexao, FicaInstaladoComoGlobal)
{
    EXPECT_EQ(dmConexao, &dm);
    EXPECT_TRUE(dm.EstaConectado());
    // The helpers act on the connection's default transaction, which is why plain queries on
    // DBConexao are committed or discarded by them.
    EXPECT_EQ(&dm.FDTransacao, &dm.DBConexao.defaultTransaction());
}

TEST_F(ModuloDeConexao, TransacaoIniciaSoUmaVezEConfirmaOuCancela)
{
    dm.IniciarTransacao();
    dm.IniciarTransacao();  // already active: nothing
    EXPECT_TRUE(dm.EmTransacao());
    executar(dm.DBConexao, QStringLiteral("insert into T values (1)"));
    // Cancelling discards insert 1, so the count below is 0.
    dm.CancelarTransacao();
    EXPECT_FALSE(dm.EmTransacao());
    EXPECT_EQ(contar(dm.DBConexao, QStringLiteral("T")), 0);

    dm.IniciarTransacao();
    executar(dm.DBConexao, QStringLiteral("insert into T values (2)"));
    dm.ConfirmarTransacao();
    EXPECT_FALSE(dm.EmTransacao());
    // With no transaction active, both calls do nothing, and the committed row 2 stays, giving a
    // count of 1.
    dm.ConfirmarTransacao();  // not active: nothing
    dm.CancelarTransacao();
    EXPECT_EQ(contar(dm.DBConexao, QStringLiteral("T")), 1);
}

TEST_F(ModuloDeConexao, DesconectarDesfazOQueEstavaAberto)
{
    dm.IniciarTransacao();
    executar(dm.DBConexao, QStringLiteral("insert into T values (1)"));
    // Disconnecting while a transaction is active rolls it back. Reopening with the same
    // parameters shows that row 1 was never kept.
    dm.Desconectar();
    EXPECT_FALSE(dm.EstaConectado());
    EXPECT_FALSE(dm.EmTransacao());
    dm.Desconectar();  // not connected: nothing
    dm.DBConexao.open(FTeste.banco().params());
    EXPECT_EQ(contar(dm.DBConexao, QStringLiteral("T")), 0);
}

// operacao is a pointer to a TdmConexao method with no arguments, called on the module under test.
// comTransacao starts a transaction first, so that confirm, cancel and disconnect have one to act
// on.
struct CasoPrefixo
{
    const char* nome;
    bool comTransacao;
    void (TdmConexao::*operacao)();
    const char* prefixo;
};

// On the server fixture: the data module's attachment is ended from a second one (as the
// server's administrator would), so the next step fails as on a lost connection.
class ServidorPrefixos : public ::testing::TestWithParam<CasoPrefixo>
{
protected:
    void SetUp() override
    {
        // Each case gets its own database file named after it, and a leftover file from an earlier
        // run is removed before the database is created.
        const auto p = TestServer::params(QStringLiteral("prefixos-%1.fdb").arg(QString::fromUtf8(GetParam().nome)));
        if (!p)
            GTEST_SKIP() << TestServer::motivo().toStdString();
        FParams = *p;
        QFile::remove(FParams.database);
        Connection criar;
        criar.createDatabase(FParams);
        criar.close();
        dm.DBConexao.open(FParams);
    }

    void TearDown() override
    {
        // Closing may throw once the attachment has been killed, and the error is ignored so that
        // the file can still be removed.
        try {
            dm.DBConexao.close();
        } catch (const DbError&) {
        }
        if (!FParams.database.isEmpty())
            QFile::remove(FParams.database);
    }

    ConnectionParams FParams;
    TdmConexao dm;
};

TEST_P(ServidorPrefixos, FalhaLevaOPrefixoDoPassoEOCodigo)
{
    const CasoPrefixo& caso = GetParam();
    if (caso.comTransacao)
        dm.IniciarTransacao();
    // Reads the module's own attachment id, so that the second connection can end exactly that
    // attachment.
    dm.QryConsulta.setSql(QStringLiteral("select current_connection as ID from rdb$database"));
    dm.QryConsulta.open();
    const int id = dm.QryConsulta.field(QStringLiteral("ID")).asInteger();
    dm.QryConsulta.close();
    {
        Connection outra;
        outra.open(FParams);
        // Deleting the row from mon$attachments ends that attachment on the server, so the
        // module's next call fails as if the network had been lost.
        Query fim(outra, QStringLiteral("delete from mon$attachments where mon$attachment_id = :ID"));
        fim.param(QStringLiteral("ID")).setInteger(id);
        fim.execute();
        outra.close();
    }
    try {
        (dm.*caso.operacao)();
        FAIL() << "deveria falhar";
    } catch (const DbError& e) {
        // The message must start with the step's prefix, the error must be flagged as a lost
        // connection, and the password must not appear in the text.
        EXPECT_TRUE(e.mensagem().startsWith(QString::fromUtf8(caso.prefixo))) << e.what();
        EXPECT_TRUE(e.isConnectionLost()) << e.what();
        EXPECT_FALSE(e.mensagem().contains(FParams.password));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Passos, ServidorPrefixos,
    ::testing::Values(CasoPrefixo{"iniciar", false, &TdmConexao::IniciarTransacao, "Erro ao iniciar transação: "},
                      CasoPrefixo{"confirmar", true, &TdmConexao::ConfirmarTransacao, "Erro ao confirmar transação: "},
                      CasoPrefixo{"cancelar", true, &TdmConexao::CancelarTransacao, "Erro ao cancelar transação: "},
                      CasoPrefixo{"desconectar", true, &TdmConexao::Desconectar, "Erro ao desconectar do banco: "}),
    [](const auto& caso) { return std::string(caso.param.nome); });

// The query takes company and user from the provider and the terminal from NomeTerminal. With no
// provider installed both values are 0, so it finds nothing.
TEST_F(ModuloDeConexao, CaixaDoUsuarioLigaEmpresaUsuarioETerminalAntesDeAbrir)
{
    const char* const caixas[] = {
        "insert into CAIXA (ID, ID_USUARIO, EMPRESA, NOME_TERMINAL, STATUS, DATA_ABRE_CAIXA, HORA_ABRE_CAIXA, "
        "VLR_ABRE_CAIXA) values (1, 5, 2, 'CAIXA01', 'FECHADO', '2024-05-01', '08:00:00', 100)",
        "insert into CAIXA (ID, ID_USUARIO, EMPRESA, NOME_TERMINAL, STATUS, DATA_ABRE_CAIXA, HORA_ABRE_CAIXA, "
        "VLR_ABRE_CAIXA) values (2, 5, 2, 'CAIXA01', 'ABERTO', '2024-05-02', '08:00:00', 50)",
        "insert into CAIXA (ID, ID_USUARIO, EMPRESA, NOME_TERMINAL, STATUS, DATA_ABRE_CAIXA, HORA_ABRE_CAIXA, "
        "VLR_ABRE_CAIXA) values (3, 5, 2, 'CAIXA02', 'ABERTO', '2024-05-03', '08:00:00', 70)",
    };
    for (const char* sql : caixas)
        executar(dm.DBConexao, QString::fromLatin1(sql));

    dm.QryCaixaUsuario.open();
    EXPECT_TRUE(dm.QryCaixaUsuario.isEmpty());  // no session yet: company and user 0

    dm.NomeTerminal = QStringLiteral("CAIXA01");
    TParametrosCaixaUsuario sessao{2, 5};
    // sessao is captured by reference, so the later change to ID_USUARIO reaches the next open.
    dm.DefinirProvedorCaixaUsuario([&] { return sessao; });
    dm.QryCaixaUsuario.close();
    // Closing and reopening makes the new provider and terminal apply. Register 1 is closed, so ID
    // 2 is the match.
    dm.QryCaixaUsuario.open();
    EXPECT_EQ(dm.QryCaixaUsuario.field(QStringLiteral("ID")).asInteger(), 2);
    EXPECT_EQ(dm.QryCaixaUsuario.field(QStringLiteral("VLR_ABRE_CAIXA")).asCurrency(), Currency(50));

    // Under CAIXA02 the match is register 3. With user 6 no row matches.
    dm.NomeTerminal = QStringLiteral("CAIXA02");
    dm.QryCaixaUsuario.open();
    EXPECT_EQ(dm.QryCaixaUsuario.field(QStringLiteral("ID")).asInteger(), 3);
    sessao.ID_USUARIO = 6;
    dm.QryCaixaUsuario.open();
    EXPECT_TRUE(dm.QryCaixaUsuario.isEmpty());
}

// The shared queries' SQL holds against the program's own schema.
TEST_F(ModuloDeConexao, ConsultasCompartilhadasAbremNoEsquemaDoPrograma)
{
    // Each shared query is opened with its parameters set, so that a column or table missing from
    // the schema makes the test fail.
    dm.QryNFCe_OFF.param(QStringLiteral("EMPRESA")).setInteger(1);
    dm.QryNFCe_OFF.open();
    EXPECT_TRUE(dm.QryNFCe_OFF.hasField(QStringLiteral("NUMERO_NOTAFISCAL")));
    dm.QryTerminal.open();
    dm.QryConfiguraPermissao.param(QStringLiteral("IDUSUARIO")).setInteger(1);
    dm.QryConfiguraPermissao.open();
    EXPECT_TRUE(dm.QryConfiguraPermissao.hasField(QStringLiteral("TITULO_FORMULARIO")));
    dm.QryFormularios.open();
    ASSERT_FALSE(dm.QryFormularios.isEmpty());
    EXPECT_EQ(dm.QryFormularios.field(QStringLiteral("STATUS_FORMULARIO")).asString(), QStringLiteral("ATIVO"));
}

// With an empty data root the blank address means an embedded database. It is created at
// DB/Zavo.FDB as UTF8, with forced writes on and the schema in place, and its temporary name is
// gone.
TEST(PrimeiraConexao, RaizVaziaCriaOBancoEmbutido)
{
    TempDataRoot raiz;
    const TInfFile ini(DataRoot::path(QStringLiteral("config.ini")));
    const TDadosBancoDados dados = ini.CarregarConfigBancoDados();
    ASSERT_TRUE(dados.Endereco.isEmpty());
    TdmConexao dm;
    dm.Conectar(dados, ini.LerSenhaBancoDados());
    EXPECT_TRUE(dm.EstaConectado());
    EXPECT_TRUE(QFileInfo::exists(raiz.file(QStringLiteral("DB/Zavo.FDB"))));
    dm.QryConsulta.setSql(QStringLiteral("select rdb$character_set_name as CS from rdb$database"));
    dm.QryConsulta.open();
    EXPECT_EQ(dm.QryConsulta.field(QStringLiteral("CS")).asString(), QStringLiteral("UTF8"));
    dm.QryConsulta.close();
    // Built fast under another name, then whole, in the safe write mode, under its own.
    dm.QryConsulta.setSql(QStringLiteral("select mon$forced_writes as FW from mon$database"));
    dm.QryConsulta.open();
    EXPECT_EQ(dm.QryConsulta.field(QStringLiteral("FW")).asInteger(), 1);
    dm.QryConsulta.close();
    dm.QryConsulta.setSql(QStringLiteral("select count(*) as N from rdb$relations where rdb$relation_name = 'CONFIG_VERSAO'"));
    dm.QryConsulta.open();
    EXPECT_EQ(dm.QryConsulta.field(QStringLiteral("N")).asInteger(), 1);
    dm.QryConsulta.close();
    EXPECT_FALSE(QFileInfo::exists(raiz.file(QStringLiteral("DB/Zavo.FDB.criando"))));
    dm.Desconectar();

    // The empty password shows that the second connection needs no password to open the file the
    // first created.
    dm.Conectar(dados, QString());  // the second start opens the same file
    EXPECT_TRUE(dm.EstaConectado());
    dm.Desconectar();
}

TEST(PrimeiraConexao, EnderecoEmBrancoEEmbutidoECaminhoRelativoVemDaRaiz)
{
    TempDataRoot raiz;
    TdmConexao dm;
    // An address of spaces counts as blank and so as embedded, and the relative file name is
    // resolved under the data root.
    dm.Conectar({QStringLiteral("Loja.FDB"), QStringLiteral("   "), 0, QStringLiteral("LOCAL"), QString()}, QString());
    EXPECT_TRUE(dm.DBConexao.params().isEmbedded());
    EXPECT_TRUE(QFileInfo::exists(raiz.file(QStringLiteral("Loja.FDB"))));
    dm.Desconectar();
}

// ExplicarFalhaConexao turns two known server texts into advice that names the database or its
// folder. For any other text it returns an empty string, so the caller keeps the original message.
TEST(PrimeiraConexao, FalhasComunsGanhamOQueFazer)
{
    const QString banco = QStringLiteral("/home/loja/Zavo/DB/Zavo.FDB");
    const struct
    {
        const char* erro;
        const char* inicio;  // nullptr: no explanation, Firebird's text stays
    } casos[] = {
        {"I/O error during \"lock\" operation for file \"/home/loja/Zavo/DB/Zavo.FDB\"\n-Database already opened with "
         "engine instance, incompatible with current",
         "O banco de dados /home/loja/Zavo/DB/Zavo.FDB já está aberto por outro programa"},
        {"no permission for read-write access to database /home/loja/Zavo/DB/Zavo.FDB",
         "Sem permissão para gravar no banco de dados /home/loja/Zavo/DB/Zavo.FDB.\r\nDê ao usuário que abre o Zavo "
         "permissão de leitura e escrita na pasta /home/loja/Zavo/DB "},
        {"I/O error during \"open\" operation for file \"/x.fdb\"\n-Error while trying to open file", nullptr},
        {"Your user name and password are not defined.", nullptr},
    };
    for (const auto& caso : casos) {
        const QString texto = TdmConexao::ExplicarFalhaConexao(QString::fromUtf8(caso.erro), banco);
        if (caso.inicio == nullptr)
            EXPECT_EQ(texto, QString()) << caso.erro;
        else
            EXPECT_TRUE(texto.startsWith(QString::fromUtf8(caso.inicio))) << texto.toStdString();
    }
}

} // namespace
