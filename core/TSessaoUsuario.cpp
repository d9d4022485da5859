/*
 * Tracks the logged-in user, his level and his rights keys, read from CAD_USUARIO and from
 * PERMISSAO_USUARIO joined with FORMULARIO. IniciarSessao sets the identity and loads the rights.
 * After that, every rights test runs ConferirUsuario, which re-reads the user's row and then calls
 * CarregarPermissoes, which re-reads the keys through LerPermissoes. Rights are read under the
 * company that EmpresaDeTrabalho takes from the global company session. The constructor and
 * destructor swap the global SessaoUsuario and the message service's user-name provider.
 */
#include "core/TSessaoUsuario.h"

#include <exception>

#include "core/TClassificacaoErro.h"
#include "core/TGerenciadorLog.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSistemaMensagens.h"
#include "core/TTratamentoErros.h"
#include "core/TdmConexao.h"
#include "platform/db/Query.h"
#include "platform/money/Format.h"

TSessaoUsuario* SessaoUsuario = nullptr;

namespace {

const QString Modulo = QStringLiteral("SESSAO");

// One right. nome is the key suffix callers ask for, and coluna is the column that holds 'SIM'
// when the right is granted. For PODE_ALTERAR the two differ: it is read from PERMISSAO_EDITAR.
struct Direito
{
    const char* nome;
    const char* coluna;
};

// The rights and the PERMISSAO_USUARIO columns they come from.
constexpr Direito Direitos[] = {
    {"PODE_VISUALIZAR", "PERMISSAO_VISUALIZAR"}, {"PODE_INCLUIR", "PERMISSAO_INCLUIR"},
    {"PODE_ALTERAR", "PERMISSAO_EDITAR"},        {"PODE_EXCLUIR", "PERMISSAO_EXCLUIR"},
    {"PODE_IMPRIMIR", "PERMISSAO_IMPRIMIR"},     {"PODE_EXPORTAR", "PERMISSAO_EXPORTAR"},
    {"PODE_APROVAR", "PERMISSAO_APROVAR"},       {"PODE_CANCELAR", "PERMISSAO_CANCELAR"},
    {"PODE_ESPECIAL", "PERMISSAO_ESPECIAL"},
};

} // namespace

// The provider reads the global at each call instead of capturing this. It names whichever session
// is current and keeps working after this instance is replaced.
TSessaoUsuario::TSessaoUsuario() : FAnterior(SessaoUsuario)
{
    SessaoUsuario = this;
    TSistemaMensagens::DefinirProvedorNomeUsuario(
        [] { return SessaoUsuario ? SessaoUsuario->NomeUsuario() : QString(); });
}

// The provider is dropped only when no session remains. A restored earlier instance keeps it
// working because it reads the global.
TSessaoUsuario::~TSessaoUsuario()
{
    if (SessaoUsuario == this)
        SessaoUsuario = FAnterior;
    if (!SessaoUsuario)
        TSistemaMensagens::DefinirProvedorNomeUsuario({});
}

void TSessaoUsuario::IniciarSessao(int AUsuarioID, const QString& ANome, const QString& ALogin)
{
    FUsuarioID = AUsuarioID;
    FNomeUsuario = ANome;
    FLoginUsuario = ALogin;
    FDataLogin = TDateTime::agora();
    // Nothing of a previous user survives: neither his level nor his rights.
    FNivelUsuario.clear();
    FEmpresaID = 0;
    LimparPermissoes();
    try {
        // Only an active row is read. An inactive or missing user returns here with id, name and
        // login kept, an empty level, company 0 and no rights loaded. User 1 still passes
        // SuperUsuario by its code.
        Query q(ConexaoDoPrograma(), QStringLiteral("SELECT NIVEL, FK_EMPRESA FROM CAD_USUARIO WHERE "
                                                    "CODIGO = :CODIGO   AND ATIVO = 'SIM'"));
        q.param(QStringLiteral("CODIGO")).setInteger(AUsuarioID);
        q.open();
        if (q.eof())
            return;
        // Trimmed and upper-cased, so ' admin ' on the row still equals 'ADMIN' in SuperUsuario.
        FNivelUsuario = q.field(QStringLiteral("NIVEL")).asString().trimmed().toUpper();
        FEmpresaID = q.field(QStringLiteral("FK_EMPRESA")).asInteger();
        q.close();

        // Super-users get the loaded flag with an empty key set. Their tests answer true before
        // any key lookup.
        if (SuperUsuario()) {
            FPermissoesCarregadas = true;
            FDataCarregamento = TDateTime::agora();
        } else {
            CarregarPermissoes();
        }
        // User 1 is logged apart from other administrators; an ordinary user's login is not logged
        // here.
        if (FUsuarioID == 1)
            TGerenciadorLog::LogarSeguranca(
                FUsuarioID, QStringLiteral("SUPER_ADMIN_LOGIN"),
                Format(u"SUPER ADMINISTRADOR logado: %s (ID: %d) - ACESSO TOTAL", {FNomeUsuario, FUsuarioID}),
                false);
        else if (SuperUsuario())
            TGerenciadorLog::LogarSeguranca(FUsuarioID, QStringLiteral("ADMIN_LOGIN"),
                                            Format(u"Administrador logado: %s (ID: %d)", {FNomeUsuario, FUsuarioID}),
                                            false);
        AtualizarUltimoAcesso();
    } catch (const std::exception& erro) {
        // A failure keeps the identity and whatever level and company were read before it.
        TGerenciadorLog::LogarSistema(FUsuarioID, Modulo, QStringLiteral("LOGIN"),
                                      QStringLiteral("ERRO_INICIAR_SESSAO"),
                                      TClassificacaoErro::Mensagem(erro), TNivelLog::nlCritico);
        TTratamentoErros::TratarErro(erro, QStringLiteral("Erro ao iniciar sessão"));
    }
}

void TSessaoUsuario::EncerrarSessao()
{
    FUsuarioID = 0;
    FNomeUsuario.clear();
    FLoginUsuario.clear();
    FNivelUsuario.clear();
    FDataLogin = TDateTime();
    FEmpresaID = 0;
    LimparPermissoes();
}

bool TSessaoUsuario::SuperUsuario() const
{
    return FUsuarioID == 1 || FNivelUsuario == QLatin1String("ADMIN");
}

bool TSessaoUsuario::EhAdministrador()
{
    return ConferirUsuario() && SuperUsuario();
}

bool TSessaoUsuario::ConferirUsuario()
{
    if (!EstaLogado())
        return false;
    QString motivo;
    try {
        Query q(ConexaoDoPrograma(), QStringLiteral("SELECT NIVEL, FK_EMPRESA, ATIVO, BLOQUEADO FROM CAD_USUARIO "
                                                    "WHERE CODIGO = :CODIGO"));
        q.param(QStringLiteral("CODIGO")).setInteger(FUsuarioID);
        q.open();
        if (!q.eof()) {
            // Any ATIVO other than 'SIM' counts as deactivated, and it is checked before
            // BLOQUEADO, so an inactive, blocked user is told 'desativado'. BLOQUEADO blocks only
            // when it is exactly 'SIM'.
            if (q.field(QStringLiteral("ATIVO")).asString() != QLatin1String("SIM"))
                motivo = QStringLiteral("desativado");
            else if (q.field(QStringLiteral("BLOQUEADO")).asString() == QLatin1String("SIM"))
                motivo = QStringLiteral("bloqueado");
            // Level and company are refreshed even when a reason was found; EncerrarSessao below
            // clears them again. For a user who stays, a level changed to ADMIN elsewhere makes
            // him a super-user at once.
            FNivelUsuario = q.field(QStringLiteral("NIVEL")).asString().trimmed().toUpper();
            FEmpresaID = q.field(QStringLiteral("FK_EMPRESA")).asInteger();
        } else {
            // Deleted at another terminal: out at once, as a deactivated user is. User 1 too,
            // whose code alone would otherwise keep every right.
            motivo = QStringLiteral("excluído");
            FNivelUsuario.clear();
        }
    } catch (const std::exception& erro) {
        // Nothing read: no level and no right until the next check reads them.
        FNivelUsuario.clear();
        LimparPermissoes();
        TGerenciadorLog::LogarSistema(FUsuarioID, Modulo, QStringLiteral("PERMISSOES"),
                                      QStringLiteral("ERRO_CARREGAR"),
                                      TClassificacaoErro::Mensagem(erro), TNivelLog::nlCritico);
        TTratamentoErros::TratarErro(erro, QStringLiteral("Erro ao carregar permissões"));
        // The session is kept: a failed read is not treated as a lost user, so no warning is shown
        // and the hook does not run.
        return false;
    }
    if (!motivo.isEmpty()) {
        TGerenciadorLog::LogarSeguranca(
            FUsuarioID, QStringLiteral("SESSAO_ENCERRADA"),
            Format(u"Usuário %s (ID: %d) %s em outro terminal: sessão encerrada", {FNomeUsuario, FUsuarioID, motivo}),
            true);
        // Ends the session before the warning and the hook, so the hook finds nobody logged in.
        EncerrarSessao();
        TSistemaMensagens::Avisar(
            Format(u"Seu usuário foi %s.\r\nEntre novamente ou contate o administrador.", {motivo}));
        if (FAoPerderAcesso)
            FAoPerderAcesso();
        return false;
    }
    // Runs only once the row checks out. For a super-user it only sets the loaded flag, with no
    // query.
    CarregarPermissoes();
    return true;
}

std::set<QString> TSessaoUsuario::LerPermissoes(int AEmpresa) const
{
    // Counts only rights marked ATIVA, on forms marked ATIVO, whose DATA_FIM is unset or is today
    // or later.
    Query q(ConexaoDoPrograma(),
            QStringLiteral("SELECT     F.NOME_FORMULARIO,     P.PERMISSAO_VISUALIZAR,     "
                           "P.PERMISSAO_INCLUIR,     P.PERMISSAO_EDITAR,     P.PERMISSAO_EXCLUIR,     "
                           "P.PERMISSAO_IMPRIMIR,     P.PERMISSAO_EXPORTAR,     P.PERMISSAO_APROVAR,     "
                           "P.PERMISSAO_CANCELAR,     P.PERMISSAO_ESPECIAL FROM PERMISSAO_USUARIO P "
                           "INNER JOIN FORMULARIO F ON F.IDFORMULARIO = P.IDFORMULARIO WHERE "
                           "P.IDUSUARIO = :USUARIO   AND P.IDEMPRESA = :EMPRESA   AND "
                           "P.STATUS_PERMISSAO = 'ATIVA'   AND F.STATUS_FORMULARIO = 'ATIVO'   AND "
                           "(P.DATA_FIM IS NULL OR P.DATA_FIM >= CURRENT_DATE)"));
    q.param(QStringLiteral("USUARIO")).setInteger(FUsuarioID);
    q.param(QStringLiteral("EMPRESA")).setInteger(AEmpresa);
    q.open();
    std::set<QString> chaves;
    while (!q.eof()) {
        // Example: form 'Clientes ' with PERMISSAO_EDITAR 'SIM' gives 'CLIENTES|PODE_ALTERAR'. A
        // right is granted only by exactly 'SIM', and duplicate rows collapse into one key in the
        // set.
        const QString formulario = q.field(QStringLiteral("NOME_FORMULARIO")).asString().trimmed().toUpper() + u'|';
        for (const Direito& d : Direitos)
            if (q.field(QString::fromLatin1(d.coluna)).asString() == QLatin1String("SIM"))
                chaves.insert(formulario + QLatin1String(d.nome));
        q.next();
    }
    return chaves;
}

void TSessaoUsuario::CarregarPermissoes()
{
    if (!EstaLogado())
        return;
    // Super-users: the key set is emptied and the flag set, so QuantidadePermissoes reports 0 for
    // them.
    if (SuperUsuario()) {
        LimparPermissoes();
        FPermissoesCarregadas = true;
        FDataCarregamento = TDateTime::agora();
        return;
    }
    try {
        // The company the user works in, the one the users editor keeps the rights under.
        const int empresa = EmpresaDeTrabalho();
        std::set<QString> chaves = LerPermissoes(empresa);
        // Read at every check; the log tells only what changed.
        const bool mudou = !FPermissoesCarregadas || FEmpresaPermissoes != empresa || chaves != FPermissoes;
        FPermissoes = std::move(chaves);
        FPermissoesCarregadas = true;
        FEmpresaPermissoes = empresa;
        FDataCarregamento = TDateTime::agora();
        if (mudou)
            TGerenciadorLog::LogarSistema(FUsuarioID, Modulo, QStringLiteral("PERMISSOES"),
                                          QStringLiteral("CARREGAMENTO"),
                                          Format(u"Carregadas %d permissões", {QuantidadePermissoes()}),
                                          TNivelLog::nlInfo);
    } catch (const std::exception& erro) {
        // A failed read leaves no keys and the flag off, so every key test fails until a later
        // read succeeds.
        LimparPermissoes();
        TGerenciadorLog::LogarSistema(FUsuarioID, Modulo, QStringLiteral("PERMISSOES"),
                                      QStringLiteral("ERRO_CARREGAR"),
                                      TClassificacaoErro::Mensagem(erro), TNivelLog::nlCritico);
        TTratamentoErros::TratarErro(erro, QStringLiteral("Erro ao carregar permissões"));
    }
}

bool TSessaoUsuario::TemPermissao(const QString& ACodigoFormulario, const QString& ATipoPermissao)
{
    // Each test runs the user-row query and, for a user who is not a super-user, the rights query,
    // because ConferirUsuario reloads the keys. A lost user answers false.
    if (!ConferirUsuario())
        return false;
    if (SuperUsuario())
        return true;
    // Only the arguments are upper-cased. ' clientes' with a leading space does not match the
    // stored 'CLIENTES|...' key.
    return FPermissoes.count(ACodigoFormulario.toUpper() + u'|' + ATipoPermissao.toUpper()) > 0;
}

bool TSessaoUsuario::TemPermissaoNaEmpresa(const QString& ACodigoFormulario, const QString& ATipoPermissao,
                                           int AEmpresa)
{
    if (!ConferirUsuario())
        return false;
    if (SuperUsuario())
        return true;
    const QString chave = ACodigoFormulario.toUpper() + u'|' + ATipoPermissao.toUpper();
    // ConferirUsuario has just reloaded the keys for the working company, so that set answers for
    // it. Another company is read without being stored, which keeps the working company's set in
    // place.
    if (FPermissoesCarregadas && AEmpresa == FEmpresaPermissoes)
        return FPermissoes.count(chave) > 0;
    try {
        return LerPermissoes(AEmpresa).count(chave) > 0;
    } catch (const std::exception& erro) {
        // Shown but not logged, and answered as no right.
        TTratamentoErros::TratarErro(erro, QStringLiteral("Erro ao carregar permissões"));
        return false;
    }
}

bool TSessaoUsuario::PodeVisualizarForm(const QString& ACodigo)
{
    return TemPermissao(ACodigo, QStringLiteral("PODE_VISUALIZAR"));
}

bool TSessaoUsuario::PodeAcessarFormulario(const QString& ACodigo)
{
    // Needs the same right as viewing: PODE_VISUALIZAR.
    return PodeVisualizarForm(ACodigo);
}

bool TSessaoUsuario::PodeIncluirForm(const QString& ACodigo)
{
    return TemPermissao(ACodigo, QStringLiteral("PODE_INCLUIR"));
}

bool TSessaoUsuario::PodeAlterarForm(const QString& ACodigo)
{
    return TemPermissao(ACodigo, QStringLiteral("PODE_ALTERAR"));
}

bool TSessaoUsuario::PodeExcluirForm(const QString& ACodigo)
{
    return TemPermissao(ACodigo, QStringLiteral("PODE_EXCLUIR"));
}

bool TSessaoUsuario::PodeImprimirForm(const QString& ACodigo)
{
    return TemPermissao(ACodigo, QStringLiteral("PODE_IMPRIMIR"));
}

bool TSessaoUsuario::PodeExportarForm(const QString& ACodigo)
{
    return TemPermissao(ACodigo, QStringLiteral("PODE_EXPORTAR"));
}

bool TSessaoUsuario::PodeAprovarForm(const QString& ACodigo)
{
    return TemPermissao(ACodigo, QStringLiteral("PODE_APROVAR"));
}

bool TSessaoUsuario::PodeCancelarForm(const QString& ACodigo)
{
    return TemPermissao(ACodigo, QStringLiteral("PODE_CANCELAR"));
}

void TSessaoUsuario::AtualizarUltimoAcesso()
{
    if (!EstaLogado())
        return;
    try {
        Query q(ConexaoDoPrograma(), QStringLiteral("UPDATE CAD_USUARIO SET DATA_ULTIMO_ACESSO = "
                                                    "CURRENT_DATE,     ONLINE = 'SIM' WHERE CODIGO = :CODIGO"));
        q.param(QStringLiteral("CODIGO")).setInteger(FUsuarioID);
        q.execute();
    } catch (const std::exception& erro) {
        TGerenciadorLog::LogarSistema(FUsuarioID, Modulo, QStringLiteral("UPDATE"),
                                      QStringLiteral("ERRO_ATUALIZAR_ACESSO"),
                                      TClassificacaoErro::Mensagem(erro), TNivelLog::nlWarn);
    }
}

QString TSessaoUsuario::ObterResumoSessao() const
{
    if (!EstaLogado())
        return QStringLiteral("❌ Nenhum usuário logado");
    // For display only, super-users get a label in place of the stored level, and user 1 is named
    // apart from ADMIN-level users.
    QString nivel = FNivelUsuario;
    if (FUsuarioID == 1)
        nivel = QStringLiteral("🔱 SUPER ADMINISTRADOR");
    else if (SuperUsuario())
        nivel = QStringLiteral("👑 Administrador");
    // The permission count is 0 for super-users, whose key set stays empty.
    return Format(u"👤 Usuário: %s (ID: %d)\r\n🔐 Nível: %s\r\n🏢 Empresa: %d\r\n🕐 Login em: %s\r\n"
                  u"✅ Permissões carregadas: %d",
                  {FNomeUsuario, FUsuarioID, nivel, FEmpresaID,
                   FormatDateTime(u"dd/mm/yyyy hh:nn:ss", FDataLogin), QuantidadePermissoes()});
}

void TSessaoUsuario::LimparPermissoes()
{
    FPermissoes.clear();
    FPermissoesCarregadas = false;
    // The company goes back to 0 and the flag off, so the next successful CarregarPermissoes
    // counts as a change and logs.
    FEmpresaPermissoes = 0;
    FDataCarregamento = TDateTime();
}

int TSessaoUsuario::EmpresaDeTrabalho() const
{
    // Example: a user row with FK_EMPRESA 2 while company 5 is active gives 5. With no company
    // session, or none selected, it gives 2.
    if (SessaoEmpresa && SessaoEmpresa->EmpresaSelecionada())
        return SessaoEmpresa->DadosEmpresa().EMPRESA;
    return FEmpresaID;
}
