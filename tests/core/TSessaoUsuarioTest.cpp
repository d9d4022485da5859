/*
 * Tests TSessaoUsuario. IniciarSessao reads the user's row and marks it online, and treats code 1
 * or an ADMIN level (ignoring case and spaces) as a super user with every right. For other users
 * it reads rights from PERMISSAO_USUARIO for the company active in the company session. Rights are
 * read again at check time, so database changes show up at the next check, and a failed read is
 * retried. Database failures become error boxes and message-log lines, never exceptions.
 * EncerrarSessao clears the session state, and a new IniciarSessao replaces the old one.
 */
#include "core/TSessaoUsuario.h"

#include <gtest/gtest.h>

#include "core/TSistemaMensagens.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSessoes.h"

namespace {

class SessaoUsuarioTest : public TestSessoes
{
protected:
    // The schema's own rows of the two forms.
    void SetUp() override
    {
        // Reads the id that the schema's seed data gives FrmCadClientes, and the assert stops the
        // test if it is missing.
        FClientes = valor(QStringLiteral("SELECT IDFORMULARIO FROM FORMULARIO WHERE NOME_FORMULARIO = 'FrmCadClientes'")).toInt();
        ASSERT_GT(FClientes, 0);
    }

    // The column name is joined into the SQL because it differs from case to case. Columns that
    // are not named keep their defaults.
    void direito(int idUsuario, int formulario, int idEmpresa, const QString& coluna,
                 const QString& valorColuna = QStringLiteral("SIM"))
    {
        executar(QStringLiteral("INSERT INTO PERMISSAO_USUARIO (IDUSUARIO, IDFORMULARIO, IDEMPRESA, ")
                     + coluna + QStringLiteral(") VALUES (:U, :F, :E, :V)"),
                 {{"U", idUsuario}, {"F", formulario}, {"E", idEmpresa}, {"V", valorColuna}});
    }

    // Rights being read leaves an "Acao:CARREGAMENTO" line in the system file, so its absence
    // shows that no rights were read.
    bool carregouPermissoes()
    {
        for (const QString& l : linhasArquivoSistema())
            if (l.contains(QStringLiteral("Acao:CARREGAMENTO")))
                return true;
        return false;
    }

    int FClientes = 0;
};

TEST_F(SessaoUsuarioTest, SuperUsuariosTemTudoSemLerDireitos)
{
    struct Caso
    {
        int codigo;
        const char* nivel;
    };
    // Code 1 with level CAIXA, and the levels " admin " and "Admin", must all count as super
    // users.
    for (const Caso c : {Caso{1, "CAIXA"}, Caso{7, " admin "}, Caso{8, "Admin"}})
        inserirUsuario(c.codigo, QStringLiteral("U%1").arg(c.codigo), QString::fromLatin1(c.nivel), 1);
    for (const int codigo : {1, 7, 8}) {
        usuario.IniciarSessao(codigo, QStringLiteral("U%1").arg(codigo), QStringLiteral("u"));
        EXPECT_TRUE(usuario.SuperUsuario()) << codigo;
        EXPECT_TRUE(usuario.EhAdministrador()) << codigo;
        EXPECT_TRUE(usuario.PodeExcluirForm(QStringLiteral("FrmQualquer"))) << codigo;
        EXPECT_TRUE(usuario.TemPermissao(QStringLiteral("x"), QStringLiteral("PODE_ESPECIAL"))) << codigo;
        EXPECT_TRUE(usuario.PodeIncluir()) << codigo;
        EXPECT_EQ(usuario.QuantidadePermissoes(), 0);
        usuario.EncerrarSessao();
    }
    EXPECT_FALSE(carregouPermissoes());
    EXPECT_TRUE(tela.messages().isEmpty());
}

// One row of the rights table: what is stored, what is asked, and whether the answer is yes.
struct CasoDireito
{
    const char* nome;
    const char* coluna;            // the PERMISSAO_ column written
    const char* valor;             // its value
    const char* alteracao;         // SQL run after the rows exist, or nullptr
    const char* codigoPedido;      // the form code asked
    const char* direitoPedido;     // the right asked
    int fkEmpresaUsuario;
    int empresaDireito;
    bool esperado;
    int empresaAtiva = 1;          // the company logged into
};

class TabelaDeDireitos : public SessaoUsuarioTest, public ::testing::WithParamInterface<CasoDireito>
{};

TEST_P(TabelaDeDireitos, Responde)
{
    const CasoDireito& c = GetParam();
    inserirUsuario(5, QStringLiteral("Bia"), QStringLiteral("CAIXA"), c.fkEmpresaUsuario);
    direito(5, FClientes, c.empresaDireito, QString::fromLatin1(c.coluna), QString::fromLatin1(c.valor));
    if (c.alteracao)
        executar(QString::fromLatin1(c.alteracao));
    // Rights follow the company logged into, not the user's own row.
    inserirEmpresa(1, QStringLiteral("Matriz"));
    inserirEmpresa(2, QStringLiteral("Filial"));
    // The active company is chosen before login, so the rights read belong to it.
    empresa.DefinirEmpresaAtiva(c.empresaAtiva);

    usuario.IniciarSessao(5, QStringLiteral("Bia"), QStringLiteral("bia"));
    EXPECT_FALSE(usuario.SuperUsuario());
    EXPECT_EQ(usuario.TemPermissao(QString::fromUtf8(c.codigoPedido), QString::fromLatin1(c.direitoPedido)),
              c.esperado);
    EXPECT_TRUE(tela.messages().isEmpty());
}

// Form names are compared ignoring case, with the stored name trimmed but the asked name not.
// Rights ignore case, while the stored value must be exactly 'SIM'. DATA_FIM equal to today still
// counts, yesterday does not. A non-active status or an inactive form denies the right. The
// company is the active one, not the user's FK_EMPRESA.
INSTANTIATE_TEST_SUITE_P(
    Casos, TabelaDeDireitos,
    ::testing::Values(
        CasoDireito{"EditarComCodigoMinusculo", "PERMISSAO_EDITAR", "SIM", nullptr, "frmcadclientes", "PODE_ALTERAR", 1, 1, true},
        CasoDireito{"DireitoMinusculo", "PERMISSAO_EDITAR", "SIM", nullptr, "FrmCadClientes", "pode_alterar", 1, 1, true},
        CasoDireito{"IncluirSemColuna", "PERMISSAO_EDITAR", "SIM", nullptr, "FrmCadClientes", "PODE_INCLUIR", 1, 1, false},
        CasoDireito{"OutroFormulario", "PERMISSAO_EDITAR", "SIM", nullptr, "FrmCadProdutos", "PODE_ALTERAR", 1, 1, false},
        CasoDireito{"SimMinusculoNaoDa", "PERMISSAO_EDITAR", "sim", nullptr, "FrmCadClientes", "PODE_ALTERAR", 1, 1, false},
        CasoDireito{"EspecialPorSuaColuna", "PERMISSAO_ESPECIAL", "SIM", nullptr, "FrmCadClientes", "PODE_ESPECIAL", 1, 1, true},
        CasoDireito{"VenceuOntem", "PERMISSAO_EDITAR", "SIM",
                    "UPDATE PERMISSAO_USUARIO SET DATA_FIM = DATEADD(-1 DAY TO CURRENT_DATE)",
                    "FrmCadClientes", "PODE_ALTERAR", 1, 1, false},
        CasoDireito{"VenceHoje", "PERMISSAO_EDITAR", "SIM",
                    "UPDATE PERMISSAO_USUARIO SET DATA_FIM = CURRENT_DATE",
                    "FrmCadClientes", "PODE_ALTERAR", 1, 1, true},
        CasoDireito{"StatusNaoAtiva", "PERMISSAO_EDITAR", "SIM",
                    "UPDATE PERMISSAO_USUARIO SET STATUS_PERMISSAO = 'SUSPENSA'",
                    "FrmCadClientes", "PODE_ALTERAR", 1, 1, false},
        CasoDireito{"FormularioInativo", "PERMISSAO_EDITAR", "SIM",
                    "UPDATE FORMULARIO SET STATUS_FORMULARIO = 'INATIVO' WHERE NOME_FORMULARIO = 'FrmCadClientes'",
                    "FrmCadClientes", "PODE_ALTERAR", 1, 1, false},
        CasoDireito{"BrancoNoCodigoPedido", "PERMISSAO_EDITAR", "SIM", nullptr, "FrmCadClientes ", "PODE_ALTERAR", 1, 1, false},
        CasoDireito{"BrancosNoNomeGuardado", "PERMISSAO_EDITAR", "SIM",
                    "UPDATE FORMULARIO SET NOME_FORMULARIO = '  FrmCadClientes ' WHERE NOME_FORMULARIO = 'FrmCadClientes'",
                    "FRMCADCLIENTES", "PODE_ALTERAR", 1, 1, true},
        CasoDireito{"DireitoDeOutraEmpresa", "PERMISSAO_EDITAR", "SIM", nullptr, "FrmCadClientes", "PODE_ALTERAR", 1, 2, false, 1},
        CasoDireito{"SegueAEmpresaAtiva", "PERMISSAO_EDITAR", "SIM", nullptr, "FrmCadClientes", "PODE_ALTERAR", 1, 2, true, 2},
        CasoDireito{"NaoSegueFkEmpresa", "PERMISSAO_EDITAR", "SIM", nullptr, "FrmCadClientes", "PODE_ALTERAR", 2, 2, false, 1}),
    [](const testing::TestParamInfo<CasoDireito>& p) { return std::string(p.param.nome); });

TEST_F(SessaoUsuarioTest, UsuarioComumCarregaUmaVezEResumeASessao)
{
    // The level " caixa " is expected back trimmed and upper-cased as "CAIXA".
    inserirUsuario(5, QStringLiteral("Bia"), QStringLiteral(" caixa "), 1);
    direito(5, FClientes, 1, QStringLiteral("PERMISSAO_VISUALIZAR"));
    executar(QStringLiteral("UPDATE PERMISSAO_USUARIO SET PERMISSAO_INCLUIR = 'SIM'"));
    usuario.IniciarSessao(5, QStringLiteral("Bia"), QStringLiteral("bia"));

    EXPECT_TRUE(usuario.EstaLogado());
    EXPECT_EQ(usuario.NivelUsuario(), QStringLiteral("CAIXA"));
    EXPECT_EQ(usuario.EmpresaID(), 1);
    EXPECT_EQ(usuario.LoginUsuario(), QStringLiteral("bia"));
    EXPECT_FALSE(usuario.EhAdministrador());
    EXPECT_TRUE(usuario.PodeVisualizar());
    EXPECT_FALSE(usuario.PodeIncluir());
    EXPECT_TRUE(usuario.PodeAcessarFormulario(QStringLiteral("FrmCadClientes")));
    EXPECT_TRUE(usuario.PodeIncluirForm(QStringLiteral("FrmCadClientes")));
    EXPECT_FALSE(usuario.PodeExcluirForm(QStringLiteral("FrmCadClientes")));
    // The count of 2 matches the two columns set to 'SIM' on the single rights row.
    EXPECT_EQ(usuario.ObterResumoSessao(),
              QStringLiteral("👤 Usuário: Bia (ID: 5)\r\n🔐 Nível: CAIXA\r\n🏢 Empresa: 1\r\n"
                             "🕐 Login em: 31/07/2025 10:20:30\r\n✅ Permissões carregadas: 2"));

    // Rights hold as they stand now: a row taken away counts from the next check on.
    executar(QStringLiteral("DELETE FROM PERMISSAO_USUARIO"));
    EXPECT_FALSE(usuario.PodeVisualizarForm(QStringLiteral("FrmCadClientes")));

    // The message service puts the user's name in front of its texts.
    EXPECT_EQ(TSistemaMensagens::PrefixarUsuario(QStringLiteral("Olá")), QStringLiteral("Bia, \r\nOlá"));

    const QStringList arquivo = linhasArquivoSistema();
    EXPECT_TRUE(arquivo.contains(QStringLiteral("[31/07/2025 10:20:30] [INFO] User:5 Modulo:SESSAO "
                                                "Form:PERMISSOES Acao:CARREGAMENTO - Carregadas 2 permissões")))
        << arquivo.join(u'\n').toStdString();
}

TEST_F(SessaoUsuarioTest, EncerrarSessaoTiraTudo)
{
    inserirUsuario(5, QStringLiteral("Bia"), QStringLiteral("CAIXA"), 1);
    direito(5, FClientes, 1, QStringLiteral("PERMISSAO_VISUALIZAR"));
    usuario.IniciarSessao(5, QStringLiteral("Bia"), QStringLiteral("bia"));
    ASSERT_TRUE(usuario.PodeVisualizarForm(QStringLiteral("FrmCadClientes")));
    usuario.EncerrarSessao();

    // Every field is back to zero, empty or null, and checks are denied.
    EXPECT_FALSE(usuario.EstaLogado());
    EXPECT_EQ(usuario.UsuarioID(), 0);
    EXPECT_EQ(usuario.EmpresaID(), 0);
    EXPECT_TRUE(usuario.NomeUsuario().isEmpty());
    EXPECT_TRUE(usuario.DataLogin().isNull());
    EXPECT_FALSE(usuario.PodeVisualizarForm(QStringLiteral("FrmCadClientes")));
    EXPECT_FALSE(usuario.PodeVisualizar());
    EXPECT_EQ(usuario.ObterResumoSessao(), QStringLiteral("❌ Nenhum usuário logado"));
    // With no user logged in, the text passes through without a prefix.
    EXPECT_EQ(TSistemaMensagens::PrefixarUsuario(QStringLiteral("Olá")), QStringLiteral("Olá"));
    // The row keeps its online flag.
    EXPECT_EQ(valor(QStringLiteral("SELECT ONLINE FROM CAD_USUARIO WHERE CODIGO = 5")), QStringLiteral("SIM"));
}

TEST_F(SessaoUsuarioTest, AcessoDoUsuarioFicaNaLinha)
{
    inserirUsuario(5, QStringLiteral("Bia"), QStringLiteral("CAIXA"), 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT ONLINE FROM CAD_USUARIO WHERE CODIGO = 5")), QStringLiteral("NAO"));
    usuario.IniciarSessao(5, QStringLiteral("Bia"), QStringLiteral("bia"));
    // Login sets ONLINE to 'SIM' and the last access date to the current date.
    EXPECT_EQ(valor(QStringLiteral("SELECT ONLINE || '|' || IIF(DATA_ULTIMO_ACESSO = CURRENT_DATE, 'HOJE', 'ERRO') "
                                   "FROM CAD_USUARIO WHERE CODIGO = 5")),
              QStringLiteral("SIM|HOJE"));
}

// Only administrator logins reach the security log. Code 1 is logged as super administrator even
// with level GERENTE, user 7 with level ADMIN as administrator, and the CAIXA user not at all.
TEST_F(SessaoUsuarioTest, LoginDeAdministradoresFicaNoLogDeSeguranca)
{
    inserirUsuario(1, QStringLiteral("Ana"), QStringLiteral("GERENTE"), 1);
    inserirUsuario(7, QStringLiteral("Caio"), QStringLiteral("ADMIN"), 1);
    inserirUsuario(5, QStringLiteral("Bia"), QStringLiteral("CAIXA"), 1);
    usuario.IniciarSessao(1, QStringLiteral("Ana"), QStringLiteral("ana"));
    EXPECT_EQ(usuario.ObterResumoSessao().section(QStringLiteral("\r\n"), 1, 1),
              QStringLiteral("🔐 Nível: 🔱 SUPER ADMINISTRADOR"));
    usuario.IniciarSessao(7, QStringLiteral("Caio"), QStringLiteral("caio"));
    EXPECT_EQ(usuario.ObterResumoSessao().section(QStringLiteral("\r\n"), 1, 1),
              QStringLiteral("🔐 Nível: 👑 Administrador"));
    usuario.IniciarSessao(5, QStringLiteral("Bia"), QStringLiteral("bia"));
    EXPECT_EQ(linhasLogSistema(),
              QStringList({QStringLiteral("SEGURANCA|SISTEMA|SUPER_ADMIN_LOGIN|[ACESSO PERMITIDO] SUPER "
                                          "ADMINISTRADOR logado: Ana (ID: 1) - ACESSO TOTAL|1"),
                           QStringLiteral("SEGURANCA|SISTEMA|ADMIN_LOGIN|[ACESSO PERMITIDO] Administrador "
                                          "logado: Caio (ID: 7)|7")}));
}

TEST_F(SessaoUsuarioTest, UsuarioInativoFicaLogadoSemDireitos)
{
    inserirUsuario(7, QStringLiteral("Caio"), QStringLiteral("ADMIN"), 1);
    // ATIVO 'NAO' for user 5.
    inserirUsuario(5, QStringLiteral("Bia"), QStringLiteral("CAIXA"), 1, QStringLiteral("NAO"));
    direito(5, FClientes, 1, QStringLiteral("PERMISSAO_VISUALIZAR"));
    // An administrator before her, without logging out: nothing of his survives.
    usuario.IniciarSessao(7, QStringLiteral("Caio"), QStringLiteral("caio"));
    usuario.IniciarSessao(5, QStringLiteral("Bia"), QStringLiteral("bia"));
    // The session opens, but with no level, company 0 and no rights, and the row's ONLINE stays
    // 'NAO'.
    EXPECT_TRUE(usuario.EstaLogado());
    EXPECT_FALSE(usuario.SuperUsuario());
    EXPECT_TRUE(usuario.NivelUsuario().isEmpty());
    EXPECT_EQ(usuario.EmpresaID(), 0);
    EXPECT_FALSE(usuario.PodeVisualizarForm(QStringLiteral("FrmCadClientes")));
    EXPECT_EQ(valor(QStringLiteral("SELECT ONLINE FROM CAD_USUARIO WHERE CODIGO = 5")), QStringLiteral("NAO"));
}

TEST_F(SessaoUsuarioTest, BancoComFalhaMostraOErroENaoLanca)
{
    inserirUsuario(5, QStringLiteral("Bia"), QStringLiteral("CAIXA"), 1);
    // With the connection closed, the session still takes the id and name passed in, and reports
    // the failure instead of throwing.
    dm.Desconectar();
    EXPECT_NO_THROW(usuario.IniciarSessao(5, QStringLiteral("Bia"), QStringLiteral("bia")));
    EXPECT_EQ(usuario.UsuarioID(), 5);
    EXPECT_EQ(usuario.NomeUsuario(), QStringLiteral("Bia"));
    const auto m = tela.messages();
    ASSERT_EQ(m.size(), 1);
    EXPECT_EQ(m[0].operation, RecordingPresenter::Operation::StandardBox);
    EXPECT_EQ(m[0].iconKind, QStringLiteral("error"));
    EXPECT_EQ(m[0].text, QStringLiteral("Erro de conexão com o banco de dados. Verifique a conexão."));
    const QStringList mensagens = linhasMensagens();
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].startsWith(QStringLiteral("[31/07/2025 10:20:30] [ERRO] Erro ao iniciar sessão: ")))
        << mensagens[0].toStdString();

    // Rights that cannot be read are asked for again at the next check.
    tela.clear();
    // Each check tries to read the rights again and fails again, so two checks give two messages.
    EXPECT_FALSE(usuario.PodeVisualizarForm(QStringLiteral("FrmCadClientes")));
    EXPECT_FALSE(usuario.PodeVisualizarForm(QStringLiteral("FrmCadClientes")));
    EXPECT_EQ(tela.messages().size(), 2);
    EXPECT_TRUE(linhasMensagens().last().contains(QStringLiteral("Erro ao carregar permissões: ")));
}

} // namespace
