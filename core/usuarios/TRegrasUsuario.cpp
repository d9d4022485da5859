/*
 * Holds the static rules of the users register: checking and hashing the typed password, keeping
 * logins unique whatever their case, and turning the administrator box into a stored level. It
 * also refuses changes that would leave no administrator able to log in or would orphan an open
 * register, and reads and lifts the login block. The administrator checks share one SQL condition
 * (kAdministradorUtil) and one two-count query (LerAdministradores). TravarAdministradores and
 * TravarUsuario take row locks with Firebird's WITH LOCK, which last until the caller's
 * transaction ends.
 */
#include "core/usuarios/TRegrasUsuario.h"

#include "platform/crypto/TSenhaUsuario.h"
#include "platform/db/Query.h"
#include "platform/money/Format.h"

// Checks run in a fixed order and the first failure is returned. The lambda fills r and returns a
// copy of it.
TValidacaoUsuario TRegrasUsuario::Validar(const QString& AUsuario, const QString& ASenha, const QString& AConfirma,
                                          bool ANovo)
{
    TValidacaoUsuario r;
    auto falha = [&r](const QString& AMensagem, bool AFoco = false) {
        r.Valido = false;
        r.Mensagem = AMensagem;
        r.FocoSenha = AFoco;
        return r;
    };
    // A login of blanks alone counts as empty.
    if (AUsuario.trimmed().isEmpty())
        return falha(QStringLiteral("Digite o usuário!"));
    // An existing user keeps the stored password while both edits stay empty.
    if (!ANovo && ASenha.isEmpty() && AConfirma.isEmpty())
        return r;
    // A password of spaces only is refused. The equality test further down compares the raw text,
    // so "abc " and "abc" differ.
    if (ASenha.trimmed().isEmpty())
        return falha(QStringLiteral("Digite a senha!"));
    if (AConfirma.trimmed().isEmpty())
        return falha(QStringLiteral("confirme a senha!"));
    if (ASenha != AConfirma)
        return falha(QStringLiteral("Senhas são diferentes!\r\nSenhas devem ser iguais!"), true);
    // Set only after every check passes; the early return for an existing user leaves it False, so
    // the stored hash is kept.
    r.GravarSenha = true;
    return r;
}

QString TRegrasUsuario::SenhaParaGravar(const QString& ASenha)
{
    return TSenhaUsuario::GerarHashSenha(ASenha);
}

// Compares trimmed, upper-cased logins and ignores the row ACodigoAtual. When several rows clash,
// the lowest CODIGO is returned.
std::optional<int> TRegrasUsuario::LoginEmUso(Connection& AConexao, const QString& AUsuario, int ACodigoAtual)
{
    Query q(AConexao, QStringLiteral("SELECT FIRST 1 CODIGO FROM CAD_USUARIO\n"
                                     "WHERE UPPER(USERNAME) = UPPER(:USERNAME) AND CODIGO <> :CODIGO\n"
                                     "ORDER BY CODIGO"));
    q.param(QStringLiteral("USERNAME")).setString(AUsuario.trimmed());
    q.param(QStringLiteral("CODIGO")).setInteger(ACodigoAtual);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    return q.field(QStringLiteral("CODIGO")).asInteger();
}

QString TRegrasUsuario::TextoLoginEmUso(const QString& AUsuario)
{
    return Format(u"Já existe um usuário com o login \"%s\"!", {AUsuario.trimmed()});
}

// Example: code 1 with any level is an administrator, and so is any code with level " admin ".
bool TRegrasUsuario::EhAdministrador(int ACodigo, const QString& ANivel)
{
    return ACodigo == 1 || ANivel.trimmed().toUpper() == QLatin1String("ADMIN");
}

// Calls EhAdministrador with code 0 so that only the level decides. Unticking turns a blank or
// 'ADMIN' level into 'OPERADOR'; any other level such as "CAIXA" is kept.
QString TRegrasUsuario::NivelParaGravar(bool AAdministrador, const QString& ANivelAtual)
{
    if (AAdministrador)
        return QStringLiteral("ADMIN");
    if (ANivelAtual.trimmed().isEmpty() || EhAdministrador(0, ANivelAtual))
        return QStringLiteral("OPERADOR");
    return ANivelAtual;
}

namespace {

// Whether the user is stored active and administrator, and whether another active
// administrator exists.
struct TAdministradores
{
    // True when user CODIGO matches kAdministradorUtil.
    bool EsteAtivo = false;
    // True when at least one other user matches kAdministradorUtil.
    bool OutroAtivo = false;
};

// An administrator who can log in: active, not blocked by the login (a blocked or inactive one
// cannot let anyone in again), user 1 or the level 'ADMIN'.
const QString kAdministradorUtil = QStringLiteral(
    "ATIVO = 'SIM' AND COALESCE(BLOQUEADO, 'NAO') <> 'SIM' AND (CODIGO = 1 OR UPPER(TRIM(NIVEL)) = 'ADMIN')");

// One round trip: both counts are subqueries over Firebird's single-row RDB$DATABASE, so exactly
// one row comes back.
TAdministradores LerAdministradores(Connection& AConexao, int ACodigo)
{
    const QString& administrador = kAdministradorUtil;
    Query q(AConexao, QStringLiteral("SELECT\n"
                                     "  (SELECT COUNT(*) FROM CAD_USUARIO WHERE CODIGO = :CODIGO AND ") +
                          administrador +
                          QStringLiteral(") AS ESTE,\n"
                                         "  (SELECT COUNT(*) FROM CAD_USUARIO WHERE CODIGO <> :CODIGO AND ") +
                          administrador + QStringLiteral(") AS OUTROS\nFROM RDB$DATABASE"));
    q.param(QStringLiteral("CODIGO")).setInteger(ACodigo);
    q.open();
    return {q.field(QStringLiteral("ESTE")).asInteger() > 0, q.field(QStringLiteral("OUTROS")).asInteger() > 0};
}

const char* const kCadastreOutro = "\r\nCadastre ou ative outro administrador antes.";

} // namespace

// Nothing to check for an unsaved user (ACodigo <= 0), or when the user stays an active
// administrator. Example: user 5 is the only one matching and AAtivo is False, so the deactivation
// message is returned. When both flags are False, the deactivation message wins.
QString TRegrasUsuario::RecusaUltimoAdministrador(Connection& AConexao, int ACodigo, bool AAtivo, bool AAdministrador)
{
    if (ACodigo <= 0 || (AAtivo && AAdministrador))
        return {};
    const TAdministradores a = LerAdministradores(AConexao, ACodigo);
    // Only a user who is stored as a usable administrator and has no usable peer is refused.
    if (!a.EsteAtivo || a.OutroAtivo)
        return {};
    if (!AAtivo)
        return QStringLiteral("Não é possível desativar o último administrador ativo do sistema.") +
               QLatin1String(kCadastreOutro);
    return QStringLiteral("Não é possível retirar o nível de administrador do último administrador ativo do sistema.") +
           QLatin1String(kCadastreOutro);
}

// Only registers with STATUS 'ABERTO' for this user count; the lowest ID is named, and a blank
// terminal name reads "sem nome". The verb appears twice in the text.
QString TRegrasUsuario::RecusaComCaixaAberto(Connection& AConexao, int ACodigo, bool AExcluir)
{
    if (ACodigo <= 0)
        return {};
    Query q(AConexao, QStringLiteral("SELECT FIRST 1 ID, EMPRESA, NOME_TERMINAL FROM CAIXA"
                                     " WHERE ID_USUARIO = :ID_USUARIO AND STATUS = 'ABERTO' ORDER BY ID"));
    q.param(QStringLiteral("ID_USUARIO")).setInteger(ACodigo);
    q.open();
    if (q.eof())
        return {};
    const QString terminal = q.field(QStringLiteral("NOME_TERMINAL")).asString().trimmed();
    const QString verbo = AExcluir ? QStringLiteral("excluir") : QStringLiteral("desativar");
    return Format(u"Não é possível %s o usuário: o caixa %d da empresa %d (terminal %s) ainda está aberto em "
                  u"nome dele.\r\nFeche esse caixa antes de %s o usuário.",
                  {verbo, q.field(QStringLiteral("ID")).asInteger(), q.field(QStringLiteral("EMPRESA")).asInteger(),
                   terminal.isEmpty() ? QStringLiteral("sem nome") : terminal, verbo});
}

QString TRegrasUsuario::RecusaExcluirUltimoAdministrador(Connection& AConexao, int ACodigo)
{
    if (ACodigo <= 0)
        return {};
    const TAdministradores a = LerAdministradores(AConexao, ACodigo);
    if (!a.EsteAtivo || a.OutroAtivo)
        return {};
    return QStringLiteral("Não é possível excluir o último administrador ativo do sistema.") +
           QLatin1String(kCadastreOutro);
}

// Unlike the Recusa methods, this has no guard for ACodigo <= 0: that code only compares with
// existing CODIGO values.
bool TRegrasUsuario::UltimoAdministrador(Connection& AConexao, int ACodigo)
{
    const TAdministradores a = LerAdministradores(AConexao, ACodigo);
    return a.EsteAtivo && !a.OutroAtivo;
}

bool TRegrasUsuario::AdministradorUtil(Connection& AConexao, int ACodigo)
{
    return LerAdministradores(AConexao, ACodigo).EsteAtivo;
}

// Locking in CODIGO order makes every caller take these row locks in the same sequence.
void TRegrasUsuario::TravarAdministradores(Connection& AConexao)
{
    Query q(AConexao, QStringLiteral("SELECT CODIGO FROM CAD_USUARIO WHERE ") + kAdministradorUtil +
                          QStringLiteral(" ORDER BY CODIGO WITH LOCK"));
    // A row is locked as it is fetched: every one is.
    for (q.open(); !q.eof(); q.next()) {
    }
}

// Ativo and Bloqueado are true only for the exact text 'SIM'; NULL reads as false.
std::optional<TRegrasUsuario::TUsuarioTravado> TRegrasUsuario::TravarUsuario(Connection& AConexao,
                                                                               Transaction* ATransacao, int ACodigo)
{
    Query q(AConexao, QStringLiteral("SELECT ATIVO, BLOQUEADO FROM CAD_USUARIO WHERE CODIGO = :CODIGO WITH LOCK"));
    if (ATransacao)
        q.setTransaction(ATransacao);
    q.param(QStringLiteral("CODIGO")).setInteger(ACodigo);
    q.open();
    if (q.eof())
        return std::nullopt;
    return TUsuarioTravado{q.field(QStringLiteral("ATIVO")).asString() == QLatin1String("SIM"),
                           q.field(QStringLiteral("BLOQUEADO")).asString() == QLatin1String("SIM")};
}

// An unknown user returns the default: not blocked, with no date and zero attempts.
TRegrasUsuario::TBloqueio TRegrasUsuario::LerBloqueio(Connection& AConexao, int ACodigo)
{
    TBloqueio b;
    Query q(AConexao, QStringLiteral("SELECT BLOQUEADO, DATA_BLOQUEIO, COALESCE(TENTATIVAS_LOGIN, 0) AS TENTATIVAS "
                                     "FROM CAD_USUARIO WHERE CODIGO = :CODIGO"));
    q.param(QStringLiteral("CODIGO")).setInteger(ACodigo);
    q.open();
    if (q.isEmpty())
        return b;
    b.Bloqueado = q.field(QStringLiteral("BLOQUEADO")).asString() == QLatin1String("SIM");
    const Field data = q.field(QStringLiteral("DATA_BLOQUEIO"));
    // DATA_BLOQUEIO stays empty when the column is NULL, and TextoBloqueio then leaves out the
    // "desde" part.
    if (!data.isNull())
        b.DATA_BLOQUEIO = FormatDateTime(u"dd/mm/yyyy", data.asDateTime());
    b.TENTATIVAS_LOGIN = q.field(QStringLiteral("TENTATIVAS")).asInteger();
    return b;
}

// Example: blocked, no date, 3 attempts gives "Usuário bloqueado após 3 tentativas de senha."; not
// blocked gives "".
QString TRegrasUsuario::TextoBloqueio(const TBloqueio& ABloqueio)
{
    if (!ABloqueio.Bloqueado)
        return {};
    QString texto = QStringLiteral("Usuário bloqueado");
    if (!ABloqueio.DATA_BLOQUEIO.isEmpty())
        texto += QStringLiteral(" desde ") + ABloqueio.DATA_BLOQUEIO;
    if (ABloqueio.TENTATIVAS_LOGIN > 0)
        texto += Format(u" após %d tentativas de senha", {ABloqueio.TENTATIVAS_LOGIN});
    return texto + QLatin1Char('.');
}

// Also clears RETIDO_ATE and resets the attempt count, so the login starts counting from zero. An
// unknown code matches no row and changes nothing.
void TRegrasUsuario::Desbloquear(Connection& AConexao, int ACodigo)
{
    Query q(AConexao, QStringLiteral("UPDATE CAD_USUARIO SET BLOQUEADO = 'NAO', DATA_BLOQUEIO = NULL, RETIDO_ATE = NULL, "
                                     "TENTATIVAS_LOGIN = 0 WHERE CODIGO = :CODIGO"));
    q.param(QStringLiteral("CODIGO")).setInteger(ACodigo);
    q.execute();
}
