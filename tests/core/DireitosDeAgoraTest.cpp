// Rights as they stand now, on one database: three wrong passwords never keep the last
// administrator out for good (he gets back in through the login's own path once his hold has
// passed), and the database keeps one row of rights in force per user, company and window.

#include <gtest/gtest.h>

#include "core/TInfFile.h"
#include "core/TfrmLoginLogica.h"
#include "core/usuarios/TGravacaoDireitos.h"
#include "platform/crypto/TSenhaUsuario.h"
#include "platform/db/DbError.h"
#include "platform/paths/DataRoot.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScopedClock.h"
#include "tests/support/TestSessoes.h"

namespace {

const QString kSenha = QStringLiteral("Certa 1");

class DireitosDeAgora : public TestSessoes
{
protected:
    void SetUp() override
    {
        TSenhaUsuario::DefinirIteracoes(1);
        inserirEmpresa(1, QStringLiteral("MATRIZ"));
    }
    void TearDown() override { TSenhaUsuario::DefinirIteracoes(0); }

    void criarUsuario(int codigo, const QString& login, const QString& nivel, const QString& ativo = QStringLiteral("SIM"))
    {
        executar(QStringLiteral("INSERT INTO CAD_USUARIO (CODIGO, NOME, USERNAME, SENHA, NIVEL, FK_EMPRESA, ATIVO, "
                                "BLOQUEADO) VALUES (:C, :N, :U, :S, :L, 1, :A, 'NAO')"),
                 {{"C", codigo}, {"N", login.toUpper()}, {"U", login}, {"S", TSenhaUsuario::GerarHashSenha(kSenha)},
                  {"L", nivel}, {"A", ativo}});
    }
    QStringList mensagens()
    {
        QStringList textos;
        for (const RecordingPresenter::Call& c : tela.messages())
            textos.append(c.text);
        tela.clear();
        return textos;
    }
    // The login as another terminal types it: a new login window's logic each time.
    TCampoLogin entrar(const QString& login, const QString& senha)
    {
        TfrmLoginLogica logica(dm.DBConexao, ini);
        const TCampoLogin campo = logica.Entrar(login, senha, 1);
        usuario.EncerrarSessao();
        return campo;
    }
    void tresErradas(const QString& login)
    {
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(entrar(login, QStringLiteral("errada")), TCampoLogin::clSenha);
    }
    // The database server's clock moves on by `segundos` as far as the hold goes: its end, written
    // by that clock, comes that much closer.
    void servidorAvanca(int segundos)
    {
        executar(QStringLiteral("UPDATE CAD_USUARIO SET RETIDO_ATE = DATEADD(%1 SECOND TO RETIDO_ATE) "
                                "WHERE RETIDO_ATE IS NOT NULL").arg(-segundos));
    }
    // The message of a hold, with its end as stored.
    QString textoRetido(int codigo)
    {
        return TfrmLoginLogica::TextoRetencao(TDateTime::fromDateTime(QDateTime::fromString(
            valor(QStringLiteral("SELECT CAST(RETIDO_ATE AS VARCHAR(30)) FROM CAD_USUARIO WHERE CODIGO = %1").arg(codigo))
                .left(19),
            QStringLiteral("yyyy-MM-dd hh:mm:ss"))));
    }
    QStringList acoesDeSeguranca()
    {
        QStringList acoes;
        for (const QString& l : linhasLogSistema())
            if (l.startsWith(QStringLiteral("SEGURANCA|")) && l.section(u'|', 2, 2).startsWith(QStringLiteral("LOGIN_")))
                acoes << l.section(u'|', 2, 2) + u'|' + l.section(u'|', 4, 4);
        return acoes;
    }

    TInfFile ini{DataRoot::path(QStringLiteral("config.ini"))};
};

struct CasoTentativas
{
    const char* nome;
    // The users besides "alvo" (code 10, of level `nivelAlvo`): "admin" adds active
    // administrator 11, "inativo" an inactive one, "" none.
    const char* outro;
    const char* nivelAlvo;
    // After three wrong passwords: held for a while, or blocked until an administrator lifts it.
    bool retido;
};

void PrintTo(const CasoTentativas& c, std::ostream* os)
{
    *os << c.nome;
}

class DireitosDeAgoraTentativas : public DireitosDeAgora, public ::testing::WithParamInterface<CasoTentativas>
{};

TEST_P(DireitosDeAgoraTentativas, SoOUltimoAdministradorEhRetidoEVoltaPeloTempo)
{
    const CasoTentativas& c = GetParam();
    criarUsuario(10, QStringLiteral("alvo"), QString::fromLatin1(c.nivelAlvo));
    if (QLatin1String(c.outro) == QLatin1String("admin"))
        criarUsuario(11, QStringLiteral("outro"), QStringLiteral("ADMIN"));
    else if (QLatin1String(c.outro) == QLatin1String("inativo"))
        criarUsuario(11, QStringLiteral("outro"), QStringLiteral("ADMIN"), QStringLiteral("NAO"));

    tresErradas(QStringLiteral("alvo"));
    const QString bloqueado = QStringLiteral("Usuário bloqueado por excesso de tentativas.\r\nContate o administrador");
    EXPECT_EQ(mensagens().mid(2, 1), QStringList{c.retido ? textoRetido(10) : QStringLiteral("Usuário bloqueado após 3 tentativas.\r\nContate o administrador.")});
    EXPECT_EQ(valor(QStringLiteral("SELECT BLOQUEADO FROM CAD_USUARIO WHERE CODIGO = 10")),
              c.retido ? QStringLiteral("NAO") : QStringLiteral("SIM"));

    // The right password, before the hold ends (by the server's clock): refused, and not counted.
    servidorAvanca(TfrmLoginLogica::MinutosRetencao * 60 - 60);
    EXPECT_EQ(entrar(QStringLiteral("alvo"), kSenha), TCampoLogin::clSenha);
    EXPECT_EQ(mensagens(), QStringList{c.retido ? textoRetido(10) : bloqueado});

    // Once it has passed the administrator logs in by the same login; a blocked user stays blocked.
    servidorAvanca(60);
    EXPECT_EQ(entrar(QStringLiteral("alvo"), kSenha), c.retido ? TCampoLogin::clNenhum : TCampoLogin::clSenha);
    if (!c.retido) {
        EXPECT_EQ(mensagens(), QStringList{bloqueado});
        EXPECT_EQ(acoesDeSeguranca(), QStringList{QStringLiteral("LOGIN_BLOQUEADO|10")});
        return;
    }
    EXPECT_TRUE(mensagens().isEmpty());
    EXPECT_EQ(valor(QStringLiteral("SELECT COALESCE(CAST(RETIDO_ATE AS VARCHAR(30)), 'NENHUMA') || '|' || TENTATIVAS_LOGIN"
                                   " FROM CAD_USUARIO WHERE CODIGO = 10")),
              QStringLiteral("NENHUMA|0"));

    // Typed again and again after each hold: held again each time, never blocked for good.
    tresErradas(QStringLiteral("alvo"));
    EXPECT_EQ(valor(QStringLiteral("SELECT BLOQUEADO FROM CAD_USUARIO WHERE CODIGO = 10")), QStringLiteral("NAO"));
    servidorAvanca(TfrmLoginLogica::MinutosRetencao * 60);
    EXPECT_EQ(entrar(QStringLiteral("alvo"), kSenha), TCampoLogin::clNenhum);
    EXPECT_EQ(acoesDeSeguranca(),
              (QStringList{QStringLiteral("LOGIN_RETIDO|10"), QStringLiteral("LOGIN_RETENCAO_ENCERRADA|10"),
                           QStringLiteral("LOGIN_RETIDO|10"), QStringLiteral("LOGIN_RETENCAO_ENCERRADA|10")}));
}

INSTANTIATE_TEST_SUITE_P(
    Casos, DireitosDeAgoraTentativas,
    ::testing::Values(CasoTentativas{"UnicoAdministrador", "", "ADMIN", true},
                      CasoTentativas{"OutroAdministradorInativo", "inativo", "ADMIN", true},
                      CasoTentativas{"HaOutroAdministrador", "admin", "ADMIN", false},
                      CasoTentativas{"Operador", "admin", "OPERADOR", false},
                      CasoTentativas{"OperadorSemAdministrador", "", "OPERADOR", false}),
    [](const auto& caso) { return std::string(caso.param.nome); });

// The last administrator's hold keeps the database server's clock: three wrong passwords typed
// at a terminal whose clock runs a month ahead hold him for the stated time from the server's
// now; that terminal's clock neither ends it early nor carries it a month on, and an end an older
// version wrote from such a clock is brought back to the stated time.
using RecusaComoERetencao = DireitosDeAgora;

TEST_F(RecusaComoERetencao, TheHoldEndsAtTheStatedTimeByTheServersClock)
{
    criarUsuario(10, QStringLiteral("alvo"), QStringLiteral("ADMIN"));
    const int prazo = TfrmLoginLogica::MinutosRetencao * 60;
    const QString restante = QStringLiteral("SELECT DATEDIFF(SECOND FROM CURRENT_TIMESTAMP TO RETIDO_ATE) FROM CAD_USUARIO "
                                            "WHERE CODIGO = 10");
    {
        ScopedClock adiantado(QDateTime::currentDateTime().addMonths(1));
        tresErradas(QStringLiteral("alvo"));
        const int segundos = valor(restante).toInt();
        EXPECT_GT(segundos, prazo - 60);
        EXPECT_LE(segundos, prazo);
        EXPECT_EQ(mensagens().mid(2, 1), QStringList{textoRetido(10)});
        // Past the end by its own clock, still held by the server's.
        EXPECT_EQ(entrar(QStringLiteral("alvo"), kSenha), TCampoLogin::clSenha);
        EXPECT_EQ(mensagens(), QStringList{textoRetido(10)});
    }
    // A terminal on the right time is held to the same end, and let in once the server's clock
    // passed it.
    ScopedClock certo(QDateTime::currentDateTime());
    EXPECT_EQ(entrar(QStringLiteral("alvo"), kSenha), TCampoLogin::clSenha);
    EXPECT_EQ(mensagens(), QStringList{textoRetido(10)});
    servidorAvanca(prazo);
    EXPECT_EQ(entrar(QStringLiteral("alvo"), kSenha), TCampoLogin::clNenhum);
    EXPECT_TRUE(mensagens().isEmpty());

    // An end a month away, as an older version wrote it from such a terminal's clock.
    executar(QStringLiteral("UPDATE CAD_USUARIO SET RETIDO_ATE = DATEADD(30 DAY TO CURRENT_TIMESTAMP) WHERE CODIGO = 10"));
    EXPECT_EQ(entrar(QStringLiteral("alvo"), kSenha), TCampoLogin::clSenha);
    EXPECT_EQ(mensagens(), QStringList{textoRetido(10)});
    EXPECT_LE(valor(restante).toInt(), prazo);
    servidorAvanca(prazo);
    EXPECT_EQ(entrar(QStringLiteral("alvo"), kSenha), TCampoLogin::clNenhum);
}

// The key over the rows in force: a second row of one user, company and window is refused by
// the database itself; a row whose end date passed is retired by the next grant, which then
// holds alone.
TEST_F(DireitosDeAgora, UmaLinhaEmVigorPorJanela)
{
    // A grant locks its user's row first: user 5 exists.
    criarUsuario(5, QStringLiteral("caixa5"), QStringLiteral("OPERADOR"));
    const QString inserir = QStringLiteral(
        "INSERT INTO PERMISSAO_USUARIO (IDUSUARIO, IDEMPRESA, IDFORMULARIO, PERMISSAO_VISUALIZAR, DATA_FIM)"
        " VALUES (5, 1, 7, 'SIM', :FIM)");
    executar(inserir, {{"FIM", QVariant()}});
    try {
        executar(inserir, {{"FIM", QVariant()}});
        ADD_FAILURE() << "a second row in force was written";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.isUniqueKeyViolation()) << e.what();
    }
    // Another company, or a row no longer 'ATIVA', is no second row.
    executar(QStringLiteral("INSERT INTO PERMISSAO_USUARIO (IDUSUARIO, IDEMPRESA, IDFORMULARIO) VALUES (5, 2, 7)"));
    executar(QStringLiteral("INSERT INTO PERMISSAO_USUARIO (IDUSUARIO, IDEMPRESA, IDFORMULARIO, STATUS_PERMISSAO)"
                            " VALUES (5, 1, 7, 'SUSPENSA')"));

    executar(QStringLiteral("UPDATE PERMISSAO_USUARIO SET DATA_FIM = DATEADD(-1 DAY TO CURRENT_DATE)"
                            " WHERE IDEMPRESA = 1 AND STATUS_PERMISSAO = 'ATIVA'"));
    TGravacaoDireitos(dm.DBConexao).Definir(5, 1, 7, {QStringLiteral("PERMISSAO_INCLUIR")}, true);
    EXPECT_EQ(valor(QStringLiteral("SELECT LIST(STATUS_PERMISSAO || ':' || PERMISSAO_VISUALIZAR || PERMISSAO_INCLUIR, ' ')"
                                   " FROM (SELECT * FROM PERMISSAO_USUARIO WHERE IDEMPRESA = 1"
                                   " ORDER BY IDPERMISSAO_USUARIO)")),
              QStringLiteral("EXPIRADA:SIMNAO SUSPENSA:NAONAO ATIVA:NAOSIM"));
    // A revocation with no row in force writes nothing.
    TGravacaoDireitos(dm.DBConexao).Definir(5, 1, 8, {QStringLiteral("PERMISSAO_INCLUIR")}, false);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM PERMISSAO_USUARIO WHERE IDFORMULARIO = 8")), QStringLiteral("0"));
}

} // namespace
