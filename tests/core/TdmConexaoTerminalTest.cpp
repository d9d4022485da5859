/*
 * Tests how the connection data module records the computer it runs on as a terminal of the active
 * company in CONFIG_TERMINAIS, with the computer's name, identity, address and register parameters
 * supplied by replaceable providers so every row is predictable. The first start inserts a row
 * with defaults and makes it the session's current terminal; later starts only refresh the address
 * and the update stamp, and a database failure is logged and rethrown with a prefix. The user's
 * register query is checked against company, user and terminal. A server case has two computers of
 * one host name share an older row that has no computer.
 */
#include "core/TdmConexao.h"

#include <gtest/gtest.h>

#include "platform/db/DbError.h"
#include "platform/money/Errors.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSessoes.h"
#include "tests/support/TesteServidor.h"

namespace {

// Fixture with two companies and a signed-in operator 5. The providers return FNome and FIp, so a
// test that changes those fields before InicializarTerminal changes what the row receives.
class RegistroDoTerminal : public TestSessoes
{
protected:
    // The session must start here, before any InicializarTerminal call, because the file log lines
    // and the register query expect user 5.
    void SetUp() override
    {
        inserirEmpresa(1, QStringLiteral("Matriz"));
        inserirEmpresa(2, QStringLiteral("Filial"));
        inserirUsuario(5, QStringLiteral("Bia"), QStringLiteral("CAIXA"), 1);
        usuario.IniciarSessao(5, QStringLiteral("Bia"), QStringLiteral("bia"));
        // Both lambdas capture this and read the field when they are called, not when they are
        // installed, so later assignments to FNome or FIp take effect.
        dm.DefinirProvedorNomeComputador([this] { return FNome; });
        dm.DefinirProvedorEnderecoIP([this] { return FIp; });
    }

    // The terminal's row as "COLUMN=value" texts.
    QStringList linha(const QString& nome, int codigoEmpresa)
    {
        // Returns an empty list when no row matches the name and company, which tests use to prove
        // that a row is absent. Columns come in the table's order, so two calls can be compared
        // index by index.
        Query q(dm.DBConexao, QStringLiteral("SELECT * FROM CONFIG_TERMINAIS WHERE NOME = :N AND EMPRESA = :E"));
        q.param(QStringLiteral("N")).setString(nome);
        q.param(QStringLiteral("E")).setInteger(codigoEmpresa);
        q.open();
        QStringList r;
        if (q.eof())
            return r;
        for (int i = 0; i < q.fieldCount(); ++i)
            r.append(q.fieldName(i) + u'=' + q.field(i).asString());
        return r;
    }

    // Tests overwrite these. The name becomes NomeTerminal and part of the row's key, and the
    // address goes into the IP column.
    QString FNome = QStringLiteral("PDV-LOJA-CENTRO-01");
    QString FIp = QStringLiteral("192.168.0.10");
};

// With no terminal for company 1, one call must insert the row, select it in the session, write
// two file log lines and show no message.
TEST_F(RegistroDoTerminal, PrimeiraVezInsereComOsPadroesETornaAtual)
{
    empresa.DefinirEmpresaAtiva(1);
    ASSERT_TRUE(empresa.TerminaisDisponiveis().isEmpty());
    dm.InicializarTerminal();

    EXPECT_EQ(dm.NomeTerminal, FNome);
    const QStringList l = linha(FNome, 1);
    // contains is used because the row has more columns than are checked. The last two values are
    // not written by InicializarTerminal and come from the column defaults.
    for (const char* esperado :
         {"IP=192.168.0.10", "IMPRIME=NAO", "USAGAVETA=NAO", "TIPOIMPRESSORA=1", "SERIE=1", "NVIAS=1",
          "VERSAO=001", "NUMERACAO_INICIAL=1", "MODELO=BEMATECH", "PORTA=COM2", "VELOCIDADE=115200",
          "EH_CAIXA=SIM", "DT_ULTIMA_ATUALIZACAO=31/07/2025 10:20:30", "DATA_SISTEMA=31/07/2025",
          // the rest from the table's defaults
          "PAGINA_CODIGO=CP850", "TIPO_PDV=NORMAL"})
        EXPECT_TRUE(l.contains(QString::fromLatin1(esperado))) << esperado << "\n" << l.join(u'\n').toStdString();

    // The session sees the new row at once, and its list of terminals grows from empty to one.
    ASSERT_TRUE(empresa.TerminalSelecionado());
    const TDadosTerminal& t = empresa.TerminalAtual();
    EXPECT_EQ(t.NOME, FNome);
    EXPECT_EQ(t.EMPRESA, 1);
    EXPECT_EQ(t.MODELO, QStringLiteral("BEMATECH"));
    EXPECT_EQ(t.VELOCIDADE, 115200);
    EXPECT_TRUE(t.EhCaixa());
    EXPECT_EQ(empresa.TerminaisDisponiveis().size(), 1);
    EXPECT_TRUE(tela.messages().isEmpty());

    const QStringList arquivo = linhasArquivoSistema();
    // Each file line has a leading part the test does not pin, so only the ending is matched.
    const QStringList esperadas = {
        QStringLiteral("User:5 Modulo:TERMINAL Form:CRIACAO Acao:TERMINAL_CRIADO - Terminal criado: "
                       "PDV-LOJA-CENTRO-01 - Empresa: 1 - IP: 192.168.0.10"),
        QStringLiteral("User:5 Modulo:TERMINAL Form:INICIALIZACAO Acao:TERMINAL_INICIALIZADO - Terminal: "
                       "PDV-LOJA-CENTRO-01 - Empresa: 1 (Matriz) - Usuário: 5")};
    for (const QString& e : esperadas)
        EXPECT_TRUE(std::any_of(arquivo.begin(), arquivo.end(), [&e](const QString& a) { return a.endsWith(e); }))
            << e.toStdString();
}

// A second start may change only the address and the update stamp. Columns edited by hand in
// between must survive it.
TEST_F(RegistroDoTerminal, SegundaVezMudaSoIpEDataDeAtualizacao)
{
    empresa.DefinirEmpresaAtiva(1);
    dm.InicializarTerminal();
    // No WHERE clause is needed because the table holds only the one row inserted above.
    executar(QStringLiteral("UPDATE CONFIG_TERMINAIS SET MODELO = 'EPSON', EH_CAIXA = 'NAO'"));
    const QStringList antes = linha(FNome, 1);

    FIp = QStringLiteral("192.168.0.77");
    // One hour later, so the expected stamp is the first one plus 3600 seconds.
    relogio.advanceSecs(3600);
    // The company is made active again, as it would be on a new start, before the terminal is
    // initialised.
    empresa.DefinirEmpresaAtiva(1);
    dm.InicializarTerminal();

    const QStringList depois = linha(FNome, 1);
    ASSERT_EQ(antes.size(), depois.size());
    QStringList mudaram;
    // This comparison relies on linha keeping the column order between the two reads.
    for (qsizetype i = 0; i < antes.size(); ++i)
        if (antes[i] != depois[i])
            mudaram.append(depois[i]);
    EXPECT_EQ(mudaram, QStringList({QStringLiteral("IP=192.168.0.77"),
                                    QStringLiteral("DT_ULTIMA_ATUALIZACAO=31/07/2025 11:20:30")}));
    // The session shows the model edited by hand, so it reloaded the row instead of keeping the
    // defaults from the insert.
    EXPECT_EQ(empresa.TerminalAtual().MODELO, QStringLiteral("EPSON"));
    EXPECT_TRUE(linhasArquivoSistema().join(u'\n').contains(
        QStringLiteral("Form:ATUALIZACAO Acao:IP_ATUALIZADO - Terminal: PDV-LOJA-CENTRO-01 - IP: 192.168.0.77")));
}

// Rows are keyed by name and company, so the same computer gets a second row in company 2, and the
// current terminal follows the company activated last.
TEST_F(RegistroDoTerminal, MesmoComputadorEmDuasEmpresasTemDuasLinhas)
{
    empresa.DefinirEmpresaAtiva(1);
    dm.InicializarTerminal();
    empresa.DefinirEmpresaAtiva(2);
    dm.InicializarTerminal();
    EXPECT_FALSE(linha(FNome, 1).isEmpty());
    EXPECT_FALSE(linha(FNome, 2).isEmpty());
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CONFIG_TERMINAIS")), QStringLiteral("2"));
    EXPECT_EQ(empresa.TerminalAtual().EMPRESA, 2);
}

// With no active company the call throws PlatformError before writing anything: the name stays
// empty and the table stays empty.
TEST_F(RegistroDoTerminal, SemEmpresaRecusa)
{
    try {
        dm.InicializarTerminal();
        ADD_FAILURE();
    } catch (const PlatformError& e) {
        EXPECT_EQ(e.mensagem(),
                  QStringLiteral("Empresa não selecionada. Selecione uma empresa antes de inicializar o terminal."));
    }
    EXPECT_TRUE(dm.NomeTerminal.isEmpty());
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CONFIG_TERMINAIS")), QStringLiteral("0"));
}

// A 300-character name overflows the column. The DbError keeps the server's nonzero code, its
// message gains the prefix, and one pipe-separated log line ends with terminal, company and user
// 5.
TEST_F(RegistroDoTerminal, FalhaDoBancoELogadaERelancadaComPrefixo)
{
    empresa.DefinirEmpresaAtiva(1);
    // A name longer than the column: the database refuses the statement.
    FNome = QString(300, u'X');
    try {
        dm.InicializarTerminal();
        ADD_FAILURE();
    } catch (const DbError& e) {
        EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("Erro ao inicializar terminal: "))) << e.mensagem().toStdString();
        EXPECT_NE(e.code(), 0);
    }
    const QStringList log = linhasLogSistema();
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("TERMINAL|INICIALIZACAO|ERRO_INICIALIZAR_TERMINAL|Erro: ")))
        << log[0].toStdString();
    EXPECT_TRUE(log[0].endsWith(QStringLiteral(" - Terminal: ") + FNome + QStringLiteral(" - Empresa: 1|5")));
    // After the failure no terminal is selected, because the row was never written.
    EXPECT_FALSE(empresa.TerminalSelecionado());
}

// Empty providers make the module use the system. The name is the host name up to its first dot,
// and the address is a dotted one with four parts.
TEST_F(RegistroDoTerminal, NomeDoComputadorELocalDoSistema)
{
    dm.DefinirProvedorNomeComputador({});
    dm.DefinirProvedorEnderecoIP({});
    const QString nome = dm.Getcomputer();
    EXPECT_FALSE(nome.isEmpty());
    EXPECT_FALSE(nome.contains(u'.'));
    EXPECT_EQ(nome, QSysInfo::machineHostName().section(u'.', 0, 0));
    const QString ip = dm.EnderecoIPLocal();
    EXPECT_EQ(ip.count(u'.'), 3) << ip.toStdString();
}

// QryCaixaUsuario must return the open register that matches user, company and terminal together.
// Of the six rows only ID 2 meets all three.
TEST_F(RegistroDoTerminal, CaixaDoUsuarioVemDasSessoes)
{
    empresa.DefinirEmpresaAtiva(1);
    dm.InicializarTerminal();
    const auto caixa = [this](int id, int usuarioCaixa, int codigoEmpresa, const QString& terminal,
                              const char* status, int dia) {
        executar(QStringLiteral("INSERT INTO CAIXA (ID, ID_USUARIO, EMPRESA, NOME_TERMINAL, STATUS, DATA_ABRE_CAIXA) "
                                "VALUES (:I, :U, :E, :T, :S, :D)"),
                 {{"I", id}, {"U", usuarioCaixa}, {"E", codigoEmpresa}, {"T", terminal},
                  {"S", QString::fromLatin1(status)},
                  {"D", QVariant::fromValue(TDateTime::fromDate(QDate(2025, 7, dia)))}});
    };
    // One open shift per operator and terminal (the database refuses a second).
    caixa(1, 5, 1, FNome, "FECHADO", 28);
    caixa(2, 5, 1, FNome, "ABERTO", 30);   // the open one
    caixa(3, 5, 1, FNome, "FECHADO", 31);
    caixa(4, 6, 1, FNome, "ABERTO", 31);   // another operator
    caixa(5, 5, 2, FNome, "ABERTO", 31);   // another company
    caixa(6, 5, 1, QStringLiteral("OUTRO-PDV"), "ABERTO", 31);

    dm.QryCaixaUsuario.open();
    ASSERT_FALSE(dm.QryCaixaUsuario.eof());
    EXPECT_EQ(dm.QryCaixaUsuario.field(QStringLiteral("ID")).asInteger(), 2);
    dm.QryCaixaUsuario.close();

    // Ending the session takes the user away from the query's parameters, so it then finds
    // nothing.
    usuario.EncerrarSessao();
    dm.QryCaixaUsuario.open();
    EXPECT_TRUE(dm.QryCaixaUsuario.eof());
    dm.QryCaixaUsuario.close();
}

// Two computers of one short host name ("CAIXA") on the shop's server, on a database an older
// version left: one row of CONFIG_TERMINAIS named CAIXA in each company, without a computer, and an
// open register of operator 5 under that name. The first computer to start adopts both rows with
// the register; the other gets a row of its own, CAIXA-2, and a register of its own; restarts find
// the same rows, none duplicated.
struct CasoDoisComputadores
{
    const char* nome;
    bool primeiroEhA; // computer A starts first
};

// Each computer has its own data module and connection. Both report the same host name, address
// and register parameters, so their identity is the only thing that tells them apart.
class NucleoSemPontaSoltaTerminalPorComputadorServidor : public TesteServidor,
                                                 public ::testing::WithParamInterface<CasoDoisComputadores>
{
protected:
    struct TComputadorTeste
    {
        QString identidade;
        TdmConexao dm;
    };

    void SetUp() override
    {
        TesteServidor::SetUp();
        // TesteServidor skips the test when no server is reachable, and the connections below must
        // then not be opened.
        if (IsSkipped())
            return;
        // Seeds the state described above: a CAIXA row in each company with no computer identity,
        // a BALCAO row in company 1, and register 70 open for operator 5 under the name CAIXA.
        for (const char* sql :
             {"INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL, NOME_FANTASIA) VALUES (1, 'Matriz', 'Matriz')",
              "INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL, NOME_FANTASIA) VALUES (2, 'Filial', 'Filial')",
              "INSERT INTO CONFIG_TERMINAIS (EMPRESA, NOME, EH_CAIXA, MODELO) VALUES (1, 'CAIXA', 'SIM', 'EPSON')",
              "INSERT INTO CONFIG_TERMINAIS (EMPRESA, NOME, EH_CAIXA, MODELO) VALUES (2, 'CAIXA', 'SIM', 'EPSON')",
              "INSERT INTO CONFIG_TERMINAIS (EMPRESA, NOME, EH_CAIXA, MODELO) VALUES (1, 'BALCAO', 'NAO', 'EPSON')",
              "INSERT INTO CAIXA (ID, ID_USUARIO, EMPRESA, NOME_TERMINAL, STATUS, DATA_ABRE_CAIXA) "
              "VALUES (70, 5, 1, 'CAIXA', 'ABERTO', '2025-07-30')"})
            executarNoServidor(QString::fromLatin1(sql));
        for (TComputadorTeste* c : {&FA, &FB}) {
            c->dm.DefinirProvedorNomeComputador([] { return QStringLiteral("CAIXA"); });
            // c points at FA or FB, which are fixture members that outlive every call of this
            // provider.
            c->dm.DefinirProvedorIdentidadeComputador([c] { return c->identidade; });
            c->dm.DefinirProvedorEnderecoIP([] { return QStringLiteral("192.168.0.20"); });
            c->dm.DefinirProvedorCaixaUsuario([] { return TParametrosCaixaUsuario{1, 5}; });
            c->dm.DBConexao.open(FParams);
        }
    }
    void TearDown() override
    {
        FA.dm.DBConexao.close();
        FB.dm.DBConexao.close();
        TesteServidor::TearDown();
    }

    void executarNoServidor(const QString& sql)
    {
        Query q(FConexao, sql);
        q.execute();
    }
    // Each row becomes one pipe-joined text with trimmed fields, so padding does not take part in
    // the comparison.
    QStringList linhasNoServidor(const QString& sql)
    {
        Query q(FConexao, sql);
        q.open();
        QStringList r;
        for (; !q.eof(); q.next()) {
            QStringList campos;
            for (int i = 0; i < q.fieldCount(); ++i)
                campos << q.field(i).asString().trimmed();
            r << campos.join(u'|');
        }
        return r;
    }

    // The computer starts the program into company AEmpresa: its terminal, and its operator's open
    // register as the counter finds it (0 when none).
    int iniciar(TComputadorTeste& AComputador, int AEmpresa)
    {
        // The global dmConexao is pointed at this computer's module for the terminal start, and
        // restored before the register query, which runs on the computer's own connection.
        TdmConexao* const anterior = dmConexao;
        dmConexao = &AComputador.dm;
        {
            // The session exists only inside this block. The terminal it selects must carry the
            // name the module took.
            TSessaoEmpresa sessao;
            sessao.DefinirEmpresaAtiva(AEmpresa);
            AComputador.dm.InicializarTerminal();
            EXPECT_EQ(sessao.TerminalAtual().NOME, AComputador.dm.NomeTerminal);
        }
        dmConexao = anterior;
        AComputador.dm.QryCaixaUsuario.open();
        // 0 stands for "no open register", so the callers can compare it with 70 or 71.
        const int caixa = AComputador.dm.QryCaixaUsuario.eof()
                              ? 0
                              : AComputador.dm.QryCaixaUsuario.field(QStringLiteral("ID")).asInteger();
        AComputador.dm.QryCaixaUsuario.close();
        return caixa;
    }

    TempDataRoot FRaiz;
    ScopedClock FRelogio{QDateTime(QDate(2025, 7, 31), QTime(10, 20, 30))};
    TEstadoMensagensLog FEstado;
    RecordingPresenter FTela;
    // The two identities differ in form, while the name provider returns CAIXA for both.
    TComputadorTeste FA{QStringLiteral("maquina-a@caixa.loja.local"), {}};
    TComputadorTeste FB{QStringLiteral("maquina-b@caixa"), {}};
};

TEST_P(NucleoSemPontaSoltaTerminalPorComputadorServidor, CadaUmSuaLinhaEOPrimeiroAdotaAAntiga)
{
    // Both orders run, so the outcome cannot depend on which identity starts first.
    TComputadorTeste& primeiro = GetParam().primeiroEhA ? FA : FB;
    TComputadorTeste& segundo = GetParam().primeiroEhA ? FB : FA;

    // The first computer adopts the old CAIXA row and so finds register 70. The second gets a row
    // named CAIXA-2 and no register.
    EXPECT_EQ(iniciar(primeiro, 1), 70);
    EXPECT_EQ(primeiro.dm.NomeTerminal, QStringLiteral("CAIXA"));
    EXPECT_EQ(iniciar(segundo, 1), 0);
    EXPECT_EQ(segundo.dm.NomeTerminal, QStringLiteral("CAIXA-2"));
    // The second computer's operator opens a register there: its own, not the first's.
    executarNoServidor(QStringLiteral("INSERT INTO CAIXA (ID, ID_USUARIO, EMPRESA, NOME_TERMINAL, STATUS, "
                                      "DATA_ABRE_CAIXA) VALUES (71, 5, 1, 'CAIXA-2', 'ABERTO', '2025-07-31')"));

    // Restarted, each in its own row; in the other company the first has the row it adopted with
    // the first, the second a new one under the name it has.
    for (int vez = 0; vez < 2; ++vez) {
        // Two rounds of restarts must give the same names and registers every time, which shows
        // that a restart neither renames a row nor adopts another.
        EXPECT_EQ(iniciar(segundo, 1), 71);
        EXPECT_EQ(segundo.dm.NomeTerminal, QStringLiteral("CAIXA-2"));
        EXPECT_EQ(iniciar(primeiro, 1), 70);
        EXPECT_EQ(primeiro.dm.NomeTerminal, QStringLiteral("CAIXA"));
        // In company 2 the first computer adopts that company's CAIXA row, and the second gets a
        // new CAIXA-2 row there.
        iniciar(segundo, 2);
        EXPECT_EQ(segundo.dm.NomeTerminal, QStringLiteral("CAIXA-2"));
        iniciar(primeiro, 2);
        EXPECT_EQ(primeiro.dm.NomeTerminal, QStringLiteral("CAIXA"));
    }

    // BALCAO keeps no identity. The adopted rows keep their seeded model, the rows created for the
    // second computer carry the default model, and there are no duplicates.
    EXPECT_EQ(linhasNoServidor(QStringLiteral("SELECT EMPRESA, NOME, ID_COMPUTADOR, MODELO FROM CONFIG_TERMINAIS "
                                              "ORDER BY EMPRESA, NOME")),
              (QStringList{QStringLiteral("1|BALCAO||EPSON"), QStringLiteral("1|CAIXA|%1|EPSON").arg(primeiro.identidade),
                           QStringLiteral("1|CAIXA-2|%1|BEMATECH").arg(segundo.identidade),
                           QStringLiteral("2|CAIXA|%1|EPSON").arg(primeiro.identidade),
                           QStringLiteral("2|CAIXA-2|%1|BEMATECH").arg(segundo.identidade)}));
}

INSTANTIATE_TEST_SUITE_P(Casos, NucleoSemPontaSoltaTerminalPorComputadorServidor,
                         ::testing::Values(CasoDoisComputadores{"PrimeiroA", true},
                                           CasoDoisComputadores{"PrimeiroB", false}),
                         [](const testing::TestParamInfo<CasoDoisComputadores>& p) {
                             return std::string(p.param.nome);
                         });

} // namespace

