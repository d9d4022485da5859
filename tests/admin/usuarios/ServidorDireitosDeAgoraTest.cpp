// Rights as they stand now, on the shop's Firebird server: terminal A (an administrator, or
// anyone at the login) demotes, blocks, deactivates or takes rights from user B while B is
// logged in at terminal B; B's next window, action or self-promotion is refused there, and a B
// blocked or made inactive is told and sent back to the login. Two terminals granting one
// window at once leave one row, so one revocation takes the right away.

#include <memory>

#include <gtest/gtest.h>

#include "core/TEstadoMensagensLog.h"
#include "core/TInfFile.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSessaoUsuario.h"
#include "core/TdmConexao.h"
#include "core/TfrmLoginLogica.h"
#include "core/TfrmUniversal.h"
#include "core/usuarios/TGravacaoDireitos.h"
#include "core/usuarios/TGuardaAdministradores.h"
#include "core/usuarios/TPermissoesUsuario.h"
#include "platform/crypto/TSenhaUsuario.h"
#include "platform/db/EditBuffer.h"
#include "platform/db/Query.h"
#include "platform/paths/DataRoot.h"
#include "tests/support/AoMesmoTempo.h"
#include "tests/support/RecordingPresenter.h"
#include "tests/support/ScopedClock.h"
#include "tests/support/TempDataRoot.h"
#include "tests/support/TesteServidor.h"

namespace {

constexpr int kB = 20;

class ServidorDireitosDeAgoraBase : public TesteServidor
{
protected:
    void SetUp() override
    {
        TesteServidor::SetUp();
        if (IsSkipped())
            return;
        TSenhaUsuario::DefinirIteracoes(1);
        executar(QStringLiteral("UPDATE OR INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL, CNPJ) VALUES (1, 'MATRIZ',"
                                " '12345678000199') MATCHING (EMPRESA)"));
        executar(QStringLiteral("UPDATE OR INSERT INTO CAD_USUARIO (CODIGO, NOME, USERNAME, NIVEL, ATIVO, BLOQUEADO) VALUES"
                                " (1, 'DONO', 'dono', 'ADMIN', 'SIM', 'NAO') MATCHING (CODIGO)"));
        FClientes = valor(QStringLiteral("SELECT IDFORMULARIO FROM FORMULARIO WHERE NOME_FORMULARIO = 'FrmCadClientes'")).toInt();
        ASSERT_GT(FClientes, 0);
        // Terminal B: its own attachment is the program's connection there.
        FDmB = std::make_unique<TdmConexao>();
        FDmB->DBConexao.open(FParams);
        FAnterior = dmConexao;
        dmConexao = FDmB.get();
    }
    void TearDown() override
    {
        TSenhaUsuario::DefinirIteracoes(0);
        if (FDmB) {
            dmConexao = FAnterior;
            FDmB->DBConexao.close();
            FDmB.reset();
        }
        TesteServidor::TearDown();
    }

    void executar(const QString& sql)
    {
        Query q(FConexao, sql);
        q.execute();
    }
    QString valor(const QString& sql)
    {
        Query q(FConexao, sql);
        q.open();
        return q.field(0).asString();
    }
    void criarB(const QString& nivel)
    {
        Query q(FConexao, QStringLiteral("INSERT INTO CAD_USUARIO (CODIGO, NOME, USERNAME, SENHA, NIVEL, FK_EMPRESA, ATIVO, "
                                         "BLOQUEADO) VALUES (:C, 'BIA', 'bia', :S, :N, 1, 'SIM', 'NAO')"));
        q.param(QStringLiteral("C")).setInteger(kB);
        q.param(QStringLiteral("S")).setString(TSenhaUsuario::GerarHashSenha(QStringLiteral("Senha B")));
        q.param(QStringLiteral("N")).setString(nivel);
        q.execute();
    }
    void entrarB()
    {
        empresa.DefinirEmpresaAtiva(1);
        usuario.IniciarSessao(kB, QStringLiteral("BIA"), QStringLiteral("bia"));
        usuario.DefinirAoPerderAcesso([this] { ++FVoltasAoLogin; });
        tela.clear();
    }

    TempDataRoot raiz;
    ScopedClock relogio{QDateTime(QDate(2025, 7, 31), QTime(10, 0, 0))};
    TEstadoMensagensLog estado;
    RecordingPresenter tela;
    TSessaoUsuario usuario;
    TSessaoEmpresa empresa;
    std::unique_ptr<TdmConexao> FDmB;
    TdmConexao* FAnterior = nullptr;
    int FClientes = 0;
    int FVoltasAoLogin = 0;
};

struct CasoMudanca
{
    const char* nome;
    const char* nivelB;
    // What terminal A does: "rebaixar", "desativar" (as administrator 1 in "Usuários"),
    // "bloquear" (three wrong passwords for B's name at A's login), "revogar" (the rights editor).
    const char* mudanca;
    // What B does next: "janela" (opens "Clientes"), "acao" (includes there), "promover" (saves
    // himself as an administrator in "Usuários").
    const char* tentativa;
    // B is told so and sent back to the login.
    const char* aviso;
};

void PrintTo(const CasoMudanca& c, std::ostream* os)
{
    *os << c.nome;
}

class ServidorDireitosDeAgora : public ServidorDireitosDeAgoraBase,
                                public ::testing::WithParamInterface<CasoMudanca>
{
protected:
    void mudarEmA(const QString& mudanca)
    {
        if (mudanca == u"bloquear") {
            TInfFile ini(DataRoot::path(QStringLiteral("config.ini")));
            for (int i = 0; i < 3; ++i)
                (void)TfrmLoginLogica(FConexao, ini).Entrar(QStringLiteral("bia"), QStringLiteral("errada"), 1);
        } else if (mudanca == u"revogar") {
            TGravacaoDireitos(FConexao).Definir(kB, 1, FClientes,
                                                {QStringLiteral("PERMISSAO_VISUALIZAR"), QStringLiteral("PERMISSAO_INCLUIR")},
                                                false);
        } else {
            ASSERT_EQ(salvarB(FConexao, 1, mudanca == u"rebaixar" ? QStringLiteral("NIVEL") : QStringLiteral("ATIVO"),
                              mudanca == u"rebaixar" ? QStringLiteral("OPERADOR") : QStringLiteral("NAO")),
                      QString());
        }
    }
    // "Usuários" saving B's record with one column changed, by user AAutor on that attachment.
    static QString salvarB(Connection& AConexao, int AAutor, const QString& AColuna, const QString& AValor)
    {
        EditBuffer registro(AConexao);
        registro.setSql(QStringLiteral("SELECT CODIGO, NIVEL, ATIVO FROM CAD_USUARIO WHERE CODIGO = :C"));
        registro.setTable(QStringLiteral("CAD_USUARIO"), QStringLiteral("CODIGO"));
        registro.param(QStringLiteral("C")).setInteger(kB);
        registro.open();
        registro.edit();
        registro.setValue(AColuna, AValor);
        const bool ativo = registro.field(QStringLiteral("ATIVO")).asString() == u"SIM";
        const bool administrador = registro.field(QStringLiteral("NIVEL")).asString() == u"ADMIN";
        TGuardaAdministradores guarda(AConexao);
        guarda.DefinirAutor(AAutor);
        return guarda.Alterar(kB, ativo, administrador, [&registro] { registro.post(); });
    }
    // B's attempt at terminal B: True when it went through.
    bool tentarEmB(const QString& tentativa)
    {
        if (tentativa == u"janela")
            return TfrmUniversal::TemPermissaoCodigo(QStringLiteral("FrmCadClientes"), QStringLiteral("VISUALIZAR"));
        if (tentativa == u"acao")
            return TfrmUniversal::TemPermissaoCodigo(QStringLiteral("FrmCadClientes"), QStringLiteral("INCLUIR"));
        // The window's own check first, then the save under the administrators' locks.
        if (!TPermissoesUsuario::VerificarAdministrador())
            return false;
        return salvarB(FDmB->DBConexao, kB, QStringLiteral("NIVEL"), QStringLiteral("ADMIN")).isEmpty();
    }
};

TEST_P(ServidorDireitosDeAgora, AMudaBEmSuaSessaoEAProximaTentativaDeBEhRecusada)
{
    const CasoMudanca& c = GetParam();
    criarB(QString::fromLatin1(c.nivelB));
    // An operator works by his rights; an administrator needs none, and a demoted one has none.
    if (QLatin1String(c.nivelB) != QLatin1String("ADMIN"))
        TGravacaoDireitos(FConexao).Definir(
            kB, 1, FClientes, {QStringLiteral("PERMISSAO_VISUALIZAR"), QStringLiteral("PERMISSAO_INCLUIR")}, true);
    entrarB();
    const QString tentativa = QString::fromLatin1(c.tentativa);
    ASSERT_TRUE(tentarEmB(tentativa));
    ASSERT_TRUE(tela.messages().isEmpty());

    mudarEmA(QString::fromLatin1(c.mudanca));
    tela.clear();

    EXPECT_FALSE(tentarEmB(tentativa));
    // A demoted B never got the level back.
    if (QLatin1String(c.mudanca) == QLatin1String("rebaixar"))
        EXPECT_EQ(valor(QStringLiteral("SELECT NIVEL FROM CAD_USUARIO WHERE CODIGO = 20")), QStringLiteral("OPERADOR"));
    QStringList textos;
    for (const RecordingPresenter::Call& m : tela.messages())
        textos << m.text;
    if (c.aviso) {
        EXPECT_FALSE(usuario.EstaLogado());
        EXPECT_EQ(FVoltasAoLogin, 1);
        EXPECT_EQ(textos, QStringList{QString::fromUtf8(c.aviso)});
    } else {
        EXPECT_TRUE(usuario.EstaLogado());
        EXPECT_EQ(FVoltasAoLogin, 0);
    }
}

const char* const kBloqueadoB = "Seu usuário foi bloqueado.\r\nEntre novamente ou contate o administrador.";
const char* const kDesativadoB = "Seu usuário foi desativado.\r\nEntre novamente ou contate o administrador.";

INSTANTIATE_TEST_SUITE_P(
    Casos, ServidorDireitosDeAgora,
    ::testing::Values(CasoMudanca{"RebaixadoNaoAbreJanela", "ADMIN", "rebaixar", "janela", nullptr},
                      CasoMudanca{"RebaixadoNaoAge", "ADMIN", "rebaixar", "acao", nullptr},
                      CasoMudanca{"RebaixadoNaoSePromove", "ADMIN", "rebaixar", "promover", nullptr},
                      CasoMudanca{"AdministradorBloqueadoNaoSePromove", "ADMIN", "bloquear", "promover", kBloqueadoB},
                      CasoMudanca{"BloqueadoVoltaAoLogin", "OPERADOR", "bloquear", "janela", kBloqueadoB},
                      CasoMudanca{"DesativadoVoltaAoLogin", "OPERADOR", "desativar", "acao", kDesativadoB},
                      CasoMudanca{"AdministradorDesativadoNaoSePromove", "ADMIN", "desativar", "promover", kDesativadoB},
                      CasoMudanca{"DireitoRetiradoNaoAbreJanela", "OPERADOR", "revogar", "janela", nullptr},
                      CasoMudanca{"DireitoRetiradoNaoAge", "OPERADOR", "revogar", "acao", nullptr}),
    [](const auto& caso) { return std::string(caso.param.nome); });

// Two administrators granting B the same window at the same moment, the first held just before
// its commit: one row in force is left, and one revocation then takes the right away, also from
// B's session.
TEST_F(ServidorDireitosDeAgoraBase, DuasConcessoesAoMesmoTempoEUmaRevogacao)
{
    criarB(QStringLiteral("OPERADOR"));
    const int janela = FClientes;
    const auto conceder = [janela](TGravacaoDireitos& g) {
        g.Definir(kB, 1, janela, {QStringLiteral("PERMISSAO_VISUALIZAR")}, true);
    };
    const auto [a, b] = AoMesmoTempo<TGravacaoDireitos>(FParams, conceder, conceder);
    EXPECT_EQ(a, QStringLiteral("OK"));
    EXPECT_EQ(b, QStringLiteral("OK"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) || ':' || LIST(PERMISSAO_VISUALIZAR) FROM PERMISSAO_USUARIO"
                                   " WHERE IDUSUARIO = 20")),
              QStringLiteral("1:SIM"));
    entrarB();
    ASSERT_TRUE(TfrmUniversal::TemPermissaoCodigo(QStringLiteral("FrmCadClientes"), QStringLiteral("VISUALIZAR")));

    TGravacaoDireitos(FConexao).Definir(kB, 1, FClientes, {QStringLiteral("PERMISSAO_VISUALIZAR")}, false);
    EXPECT_FALSE(TfrmUniversal::TemPermissaoCodigo(QStringLiteral("FrmCadClientes"), QStringLiteral("VISUALIZAR")));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM PERMISSAO_USUARIO WHERE IDUSUARIO = 20"
                                   " AND PERMISSAO_VISUALIZAR = 'SIM'")),
              QStringLiteral("0"));
}

} // namespace
