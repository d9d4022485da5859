/*
 * Logs a user in against CAD_USUARIO through a chain of checks that stops at the first failure:
 * the typed fields, then the user's existence, active flag, block or hold, and finally the
 * password. Entrar is the entry point, and ValidarUsuario runs the user checks in that order. On a
 * match, ValidarSenha starts the company and user sessions and records the access. A wrong
 * password goes to RegistrarTentativaFalha, which counts it and blocks or holds the user at the
 * third. FEmpresaID is shared state: Entrar sets it before the checks so that ValidarSenha can
 * make that company active. Most steps show their own message and answer with a flag instead of
 * throwing.
 */
#include "core/TfrmLoginLogica.h"

#include <QFileInfo>

#include "core/TClassificacaoErro.h"
#include "core/TGerenciadorLog.h"
#include "core/TInfFile.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSessaoUsuario.h"
#include "core/TSistemaMensagens.h"
#include "core/TTratamentoErros.h"
#include "core/usuarios/TRegrasUsuario.h"
#include "platform/crypto/TSenhaUsuario.h"
#include "platform/db/Query.h"
#include "platform/db/TransactionGuard.h"
#include "platform/money/Format.h"

namespace {

// The standard message box of the login.
void Mostrar(const QString& ATexto)
{
    // Every login message goes out as an information box, whether it reports an empty field or a
    // failed check.
    TTratamentoErros::MostrarMensagem(ATexto, TTipoErro::teInfo);
}

QString Mensagem(const std::exception& AErro)
{
    // The text shown or logged for a caught exception comes from the shared classification, so
    // every message here words an error the same way.
    return TClassificacaoErro::Mensagem(AErro);
}

} // namespace

TfrmLoginLogica::TfrmLoginLogica(Connection& AConexao, const TInfFile& AInfFile)
    : FConexao(AConexao), FInfFile(AInfFile)
{
}

QList<TEmpresaLogin> TfrmLoginLogica::CarregarEmpresas() const
{
    // Each row gives the company number as ID (1 when EMPRESA is null) and a label built from
    // trimmed name and city: EMPRESA 2, EMP_NOME " Loja " and EMP_CIDADE "Recife" give "(2) Loja
    // (Recife)".
    Query QryFilial(FConexao, QStringLiteral(
        "SELECT COALESCE(EMPRESA, 1) AS ID,  '(' ||CAST(EMPRESA AS  VARCHAR(3) ) || ') ' || "
        "TRIM(COALESCE(EMP_NOME, '')) || ' (' || TRIM(COALESCE(EMP_CIDADE,'')) || ')' AS DADOS FROM VIEW_EMPRESA"));
    QList<TEmpresaLogin> empresas;
    QryFilial.open();
    // Rows are appended in the order the view returns them; an empty view gives an empty list.
    while (!QryFilial.eof()) {
        empresas.append({QryFilial.field(QStringLiteral("ID")).asInteger(),
                         QryFilial.field(QStringLiteral("DADOS")).asString()});
        QryFilial.next();
    }
    return empresas;
}

int TfrmLoginLogica::UltimaEmpresa() const
{
    // Without config.ini the answer is 0, which ValidarCampos treats as no company chosen.
    if (!FInfFile.ArquivoINIExiste())
        return 0;
    return FInfFile.CarregarUltimaEmpresa().CodigoEmpresa;
}

TCampoLogin TfrmLoginLogica::Entrar(const QString& AUsuario, const QString& ASenha, int AEmpresa)
{
    // Field checks come first, so nothing reaches the database until user, password and company
    // are all given.
    const TCampoLogin campo = ValidarCampos(AUsuario, ASenha, AEmpresa);
    if (campo != TCampoLogin::clNenhum)
        return campo;
    // Set before the user checks because ValidarSenha makes this company active when the password
    // matches; a failed login leaves it set as well.
    FEmpresaID = AEmpresa;
    if (!ValidarUsuario(AUsuario, ASenha))
        return TCampoLogin::clSenha;
    // Remembering the company is a convenience: a disk that refuses it (full) is told, and the
    // login goes on without it.
    try {
        // Only reached after a successful password check, so a failed login never changes the
        // remembered company.
        FInfFile.GravarUltimaEmpresa(FEmpresaID, QString());
    } catch (const std::exception& e) {
        TGerenciadorLog::LogarSistema(0, QStringLiteral("LOGIN"), QStringLiteral("LOGIN"),
                                      QStringLiteral("ERRO_GRAVAR_ULTIMA_EMPRESA"), Mensagem(e), TNivelLog::nlWarn);
        // The warning is shown after the log line, and the method still falls through to success.
        TSistemaMensagens::Avisar(MensagemSemUltimaEmpresa(Mensagem(e)));
    }
    return TCampoLogin::clNenhum;
}

QString TfrmLoginLogica::MensagemSemUltimaEmpresa(const QString& ACausa)
{
    // Example: the cause "No space left" ends up on its own line between the fixed first line and
    // the line saying the login goes on.
    return QStringLiteral("A empresa escolhida não pôde ser lembrada para o próximo login (o disco está cheio ou não "
                          "aceita gravação):\r\n") +
           ACausa + QStringLiteral("\r\nO login continua normalmente.");
}

bool TfrmLoginLogica::Cancelar()
{
    // Both sessions are ended before the question is asked, so answering No still leaves no user
    // logged in and no active company.
    if (SessaoUsuario)
        SessaoUsuario->EncerrarSessao();
    if (SessaoEmpresa)
        SessaoEmpresa->LimparSessao();
    return TSistemaMensagens::Confirmar(QStringLiteral("Deseja realmente sair do sistema?"),
                                        QStringLiteral("Confirmação"));
}

bool TfrmLoginLogica::AlternarSenha()
{
    // Each call flips the flag; two calls in a row bring the password back to masked.
    FSenhaVisivel = !FSenhaVisivel;
    return FSenhaVisivel;
}

TCampoLogin TfrmLoginLogica::ValidarCampos(const QString& AUsuario, const QString& ASenha, int AEmpresa) const
{
    // The checks stop at the first failure. With user "ab" and an empty password, the password
    // message comes first, and the length rule only applies once all three fields are present.
    if (AUsuario.trimmed().isEmpty()) {
        Mostrar(QStringLiteral("Por favor, informe seu usuário"));
        return TCampoLogin::clUsuario;
    }
    if (ASenha.trimmed().isEmpty()) {
        Mostrar(QStringLiteral("Por favor, informe sua senha"));
        return TCampoLogin::clSenha;
    }
    if (AEmpresa <= 0) {
        Mostrar(QStringLiteral("Por favor, selecione uma empresa"));
        return TCampoLogin::clEmpresa;
    }
    // Length is counted after trimming: " ab " has 2 characters and fails.
    if (AUsuario.trimmed().size() < 3) {
        Mostrar(QStringLiteral("O usuário deve ter pelo menos 3 caracteres"));
        return TCampoLogin::clUsuario;
    }
    return TCampoLogin::clNenhum;
}

bool TfrmLoginLogica::ValidarUsuario(const QString& AUsuario, const QString& ASenha)
{
    try {
        // Each check shows its own message, so this method only stops at the first false. The
        // password is compared only for a user who exists, is active and is neither blocked nor
        // held.
        if (!UsuarioExiste(AUsuario))
            return false;
        if (!UsuarioAtivo(AUsuario))
            return false;
        if (UsuarioBloqueado(AUsuario))
            return false;
        // Only a wrong password counts as a failed attempt; an unknown, inactive or blocked name
        // adds nothing to any counter.
        if (!ValidarSenha(AUsuario, ASenha)) {
            RegistrarTentativaFalha(AUsuario);
            Mostrar(QStringLiteral("Senha incorreta"));
            return false;
        }
        // A right password clears the count, so only three wrong passwords without a success
        // between them block the user.
        ZerarTentativas(AUsuario);
        return true;
    } catch (const std::exception& e) {
        // A failure that escapes the checks is shown and refuses the login.
        Mostrar(QStringLiteral("Erro ao validar usuário: ") + Mensagem(e));
        return false;
    }
}

bool TfrmLoginLogica::UsuarioExiste(const QString& AUsuario) const
{
    try {
        // Every statement finds the user by the name as typed: without regard to case, and
        // exactly, blanks included (Firebird compares texts as if the shorter were padded with
        // blanks, so the lengths are compared too).
        Query q(FConexao, QStringLiteral("SELECT COUNT(*) AS TOTAL FROM CAD_USUARIO  WHERE "
            "UPPER(USERNAME) = UPPER(:USERNAME) AND CHAR_LENGTH(USERNAME) = CHAR_LENGTH(CAST(:USERNAME AS VARCHAR(60)))"));
        q.param(QStringLiteral("USERNAME")).setString(AUsuario);
        q.open();
        // COUNT takes every row whose name matches; any number above zero passes.
        if (q.field(QStringLiteral("TOTAL")).asInteger() == 0) {
            Mostrar(QStringLiteral("Usuário não encontrado"));
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        Mostrar(QStringLiteral("Erro ao verificar usuário: ") + Mensagem(e));
        return false;
    }
}

bool TfrmLoginLogica::UsuarioAtivo(const QString& AUsuario) const
{
    try {
        Query q(FConexao, QStringLiteral("SELECT ATIVO FROM CAD_USUARIO  WHERE "
            "UPPER(USERNAME) = UPPER(:USERNAME) AND CHAR_LENGTH(USERNAME) = CHAR_LENGTH(CAST(:USERNAME AS VARCHAR(60)))"));
        q.param(QStringLiteral("USERNAME")).setString(AUsuario);
        q.open();
        // Only the exact text "SIM" counts as active; a null, empty or differently written value
        // refuses the login. With several matching rows, only the first is read.
        if (q.isEmpty() || q.field(QStringLiteral("ATIVO")).asString() != u"SIM") {
            Mostrar(QStringLiteral("Usuário inativo. Contate o administrador"));
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        Mostrar(QStringLiteral("Erro ao verificar status do usuário: ") + Mensagem(e));
        return false;
    }
}

bool TfrmLoginLogica::UsuarioBloqueado(const QString& AUsuario) const
{
    try {
        // The hold is read against the database server's clock, the one every terminal shares;
        // no terminal's own clock moves it.
        Query q(FConexao, QStringLiteral("SELECT CODIGO, BLOQUEADO, RETIDO_ATE, IIF(RETIDO_ATE > CURRENT_TIMESTAMP, 1, 0) "
            "AS RETIDO FROM CAD_USUARIO WHERE "
            "UPPER(USERNAME) = UPPER(:USERNAME) AND CHAR_LENGTH(USERNAME) = CHAR_LENGTH(CAST(:USERNAME AS VARCHAR(60)))"));
        q.param(QStringLiteral("USERNAME")).setString(AUsuario);
        q.open();
        // A missing row, or BLOQUEADO "SIM", is treated as blocked.
        if (q.isEmpty() || q.field(QStringLiteral("BLOQUEADO")).asString() == u"SIM") {
            Mostrar(QStringLiteral("Usuário bloqueado por excesso de tentativas.\r\nContate o administrador"));
            return true;
        }
        // No hold on record: the user passes this check.
        if (q.field(QStringLiteral("RETIDO_ATE")).isNull())
            return false;
        // CODIGO and RETIDO are taken before the query is closed; the hold updates that follow
        // work by CODIGO, not by the typed name.
        const int codigo = q.field(QStringLiteral("CODIGO")).asInteger();
        const bool retido = q.field(QStringLiteral("RETIDO")).asInteger() == 1;
        q.close();
        // Example: a hold ending at 10:20 and read at 10:12 by the server is still running, so the
        // login is refused with the end time, possibly shortened. Read at 10:25, it has passed, is
        // lifted here, and the checks go on.
        if (retido) {
            Mostrar(TextoRetencao(LimitarRetencao(codigo)));
            return true;
        }
        EncerrarRetencao(codigo);
        return false;
    } catch (const std::exception& e) {
        Mostrar(QStringLiteral("Erro ao verificar bloqueio: ") + Mensagem(e));
        // An error in the query or in either hold update counts as blocked, so a check that cannot
        // finish refuses the login.
        return true;
    }
}

QString TfrmLoginLogica::TextoRetencao(TDateTime AAte)
{
    return Format(u"Usuário retido por excesso de tentativas até %s.\r\nTente novamente depois desse horário.",
                  {FormatDateTime(u"dd/mm/yyyy hh:nn", AAte)});
}

QString TfrmLoginLogica::FimDaRetencaoSql()
{
    // With MinutosRetencao at 15 this yields DATEADD(15 MINUTE TO CURRENT_TIMESTAMP), evaluated by
    // the server inside whatever statement it is pasted into.
    return QStringLiteral("DATEADD(%1 MINUTE TO CURRENT_TIMESTAMP)").arg(MinutosRetencao);
}

TDateTime TfrmLoginLogica::LimitarRetencao(int ACodigo) const
{
    // An end further away than the stated time was written from a terminal's own clock (before
    // the hold kept the server's): it is brought back to the stated time from now.
    TransactionGuard transacao(FConexao);
    // QString::arg fills both %1 places, so the row changes only when its end lies later than 15
    // minutes from now. An end 40 minutes ahead becomes 15; one 10 minutes ahead is left as it is.
    Query limitar(FConexao, QStringLiteral("UPDATE CAD_USUARIO SET RETIDO_ATE = %1 WHERE CODIGO = :CODIGO "
                                           "AND RETIDO_ATE > %1").arg(FimDaRetencaoSql()));
    limitar.param(QStringLiteral("CODIGO")).setInteger(ACodigo);
    limitar.execute();
    // Read back in the same transaction, so the value returned is either the one just written or
    // the untouched one.
    Query ler(FConexao, QStringLiteral("SELECT RETIDO_ATE FROM CAD_USUARIO WHERE CODIGO = :CODIGO"));
    ler.param(QStringLiteral("CODIGO")).setInteger(ACodigo);
    ler.open();
    const TDateTime ate = ler.field(0).asDateTime();
    ler.close();
    transacao.commit();
    return ate;
}

void TfrmLoginLogica::EncerrarRetencao(int ACodigo) const
{
    TransactionGuard transacao(FConexao);
    // The IS NOT NULL condition lets only one of several terminals actually clear the row; the
    // counter is reset with it, so the user starts again at zero attempts.
    Query q(FConexao, QStringLiteral("UPDATE CAD_USUARIO SET RETIDO_ATE = NULL, TENTATIVAS_LOGIN = 0 "
                                     "WHERE CODIGO = :CODIGO AND RETIDO_ATE IS NOT NULL"));
    q.param(QStringLiteral("CODIGO")).setInteger(ACodigo);
    q.execute();
    transacao.commit();
    // Another terminal may have ended it first: one line each time it ends.
    if (q.rowsAffected() > 0)
        TGerenciadorLog::LogarSeguranca(ACodigo, QStringLiteral("LOGIN_RETENCAO_ENCERRADA"),
                                        Format(u"Retenção do administrador (ID: %d) encerrada pelo tempo", {ACodigo}),
                                        false);
}

bool TfrmLoginLogica::ValidarSenha(const QString& AUsuario, const QString& ASenha)
{
    try {
        // Unlike the other checks, this reads every row the name matches, for example both "ana"
        // and "ANA" when both exist, and takes the first whose stored password accepts the typed
        // one.
        Query q(FConexao, QStringLiteral("SELECT CODIGO, NOME, FK_EMPRESA, SENHA FROM CAD_USUARIO WHERE "
            "UPPER(USERNAME) = UPPER(:USERNAME) AND CHAR_LENGTH(USERNAME) = CHAR_LENGTH(CAST(:USERNAME AS VARCHAR(60)))"));
        q.param(QStringLiteral("USERNAME")).setString(AUsuario);
        q.open();
        int codigo = 0;
        QString nome;
        bool formaAntiga = false;
        for (; !q.eof(); q.next()) {
            const QString armazenada = q.field(QStringLiteral("SENHA")).asString();
            // A password kept in an older form is accepted once as the user types it now, and
            // kept from then on exactly so (below).
            const TVerificacaoSenha verificacao = TSenhaUsuario::ConferirDigitada(ASenha, armazenada);
            if (verificacao.Confere) {
                codigo = q.field(QStringLiteral("CODIGO")).asInteger();
                nome = q.field(QStringLiteral("NOME")).asString();
                formaAntiga = verificacao.FormaAntiga;
                break;
            }
        }
        q.close();
        // codigo stays 0 when no row matched, which is how a wrong password is told apart here.
        if (codigo == 0)
            return false;

        // FormaAntiga comes from the matching row only.
        if (formaAntiga) {
            // An older form of stored passwords is accepted once and replaced by a hash of the
            // password exactly as typed.
            try {
                Query trocar(FConexao, QStringLiteral("UPDATE CAD_USUARIO SET SENHA = :SENHA WHERE CODIGO = :CODIGO"));
                trocar.param(QStringLiteral("SENHA")).setString(TSenhaUsuario::GerarHashSenha(ASenha));
                trocar.param(QStringLiteral("CODIGO")).setInteger(codigo);
                trocar.execute();
            } catch (const std::exception& e) {
                TGerenciadorLog::LogarSistema(codigo, QStringLiteral("SEGURANCA"), QStringLiteral("LOGIN"),
                                              QStringLiteral("ERRO_ATUALIZAR_SENHA"), Mensagem(e), TNivelLog::nlError);
            }
        }

        // The user id is kept only on success; otherwise UsuarioID() keeps its previous value.
        FUsuarioID = codigo;
        // The company first: the session reads the user's rights of the company logged into.
        if (SessaoEmpresa)
            SessaoEmpresa->DefinirEmpresaAtiva(FEmpresaID);
        if (SessaoUsuario)
            SessaoUsuario->IniciarSessao(codigo, nome, AUsuario);
        // Failures here are shown by RegistrarUltimoAcesso itself and do not undo the login.
        RegistrarUltimoAcesso(codigo);
        return true;
    } catch (const std::exception& e) {
        // Errors from the query, the comparison or the sessions are shown, and the login is
        // refused.
        Mostrar(QStringLiteral("Erro ao validar senha: ") + Mensagem(e));
        return false;
    }
}

void TfrmLoginLogica::RegistrarTentativaFalha(const QString& AUsuario)
{
    try {
        // Counting, reading back and any block or hold happen in one transaction, so the count
        // read is the one just written.
        TransactionGuard transacao(FConexao);
        // COALESCE lets a null counter count as 0, so the first failure stores 1.
        Query contar(FConexao, QStringLiteral("UPDATE CAD_USUARIO SET   TENTATIVAS_LOGIN = COALESCE(TENTATIVAS_LOGIN, 0) + 1 WHERE "
            "UPPER(USERNAME) = UPPER(:USERNAME) AND CHAR_LENGTH(USERNAME) = CHAR_LENGTH(CAST(:USERNAME AS VARCHAR(60)))"));
        contar.param(QStringLiteral("USERNAME")).setString(AUsuario);
        contar.execute();
        Query ler(FConexao, QStringLiteral("SELECT CODIGO, COALESCE(TENTATIVAS_LOGIN, 0) AS TENTATIVAS FROM CAD_USUARIO WHERE "
            "UPPER(USERNAME) = UPPER(:USERNAME) AND CHAR_LENGTH(USERNAME) = CHAR_LENGTH(CAST(:USERNAME AS VARCHAR(60)))"));
        ler.param(QStringLiteral("USERNAME")).setString(AUsuario);
        ler.open();
        // With several rows matching the name, only the first row's count and code are read.
        const int tentativas = ler.field(QStringLiteral("TENTATIVAS")).asInteger();
        const int codigo = ler.field(QStringLiteral("CODIGO")).asInteger();
        ler.close();
        // The count reaches 3 at the third wrong password: the first two only store 1 and 2, and
        // the third blocks or holds.
        if (tentativas > 2) {
            // Anyone at a terminal can type three wrong passwords for a name: the last
            // administrator who can log in is only held for a while, never blocked for good, or
            // nobody could manage users, rights or settings any more. The administrators' rows
            // are locked first, so two terminals never block the last two at once.
            TRegrasUsuario::TravarAdministradores(FConexao);
            // A codigo of 0 skips the administrator rule and goes straight to the block.
            if (codigo > 0 && TRegrasUsuario::UltimoAdministrador(FConexao, codigo)) {
                // The end of the hold by the database server's clock: a terminal whose clock is
                // wrong neither lengthens nor shortens it.
                Query reter(FConexao, QStringLiteral("UPDATE CAD_USUARIO SET RETIDO_ATE = %1, TENTATIVAS_LOGIN = 0 "
                                                     "WHERE CODIGO = :CODIGO RETURNING RETIDO_ATE")
                                          .arg(FimDaRetencaoSql()));
                reter.param(QStringLiteral("CODIGO")).setInteger(codigo);
                reter.execute();
                // RETURNING gives back the end the server computed, which is then logged and shown
                // exactly as stored.
                const TDateTime ate = reter.field(0).asDateTime();
                transacao.commit();
                TGerenciadorLog::LogarSeguranca(
                    codigo, QStringLiteral("LOGIN_RETIDO"),
                    Format(u"Último administrador (ID: %d) retido até %s após 3 tentativas de senha",
                           {codigo, FormatDateTime(u"dd/mm/yyyy hh:nn", ate)}),
                    true);
                // The hold ends the method here, so the last administrator is never also marked
                // BLOQUEADO.
                Mostrar(TextoRetencao(ate));
                return;
            }
            // Blocks every row matching the name and stamps the day with the server's date.
            Query bloquear(FConexao, QStringLiteral("UPDATE CAD_USUARIO SET   BLOQUEADO = 'SIM',   DATA_BLOQUEIO = CURRENT_DATE WHERE "
            "UPPER(USERNAME) = UPPER(:USERNAME) AND CHAR_LENGTH(USERNAME) = CHAR_LENGTH(CAST(:USERNAME AS VARCHAR(60)))"));
            bloquear.param(QStringLiteral("USERNAME")).setString(AUsuario);
            bloquear.execute();
            transacao.commit();
            TGerenciadorLog::LogarSeguranca(codigo, QStringLiteral("LOGIN_BLOQUEADO"),
                                            Format(u"Usuário (ID: %d) bloqueado após 3 tentativas de senha", {codigo}),
                                            true);
            // The message is fixed at three attempts, the same number the check above uses.
            Mostrar(QStringLiteral("Usuário bloqueado após ") + QStringLiteral("3") + QStringLiteral(" tentativas.") +
                    QStringLiteral("\r\n") + QStringLiteral("Contate o administrador."));
            return;
        }
        // First and second failures only commit the new count.
        transacao.commit();
    } catch (const std::exception& e) {
        // After this message the caller still refuses the login and shows the wrong-password
        // message.
        Mostrar(QStringLiteral("Erro ao registrar tentativa: ") + Mensagem(e));
    }
}

void TfrmLoginLogica::ZerarTentativas(const QString& AUsuario)
{
    try {
        TransactionGuard transacao(FConexao);
        // Clears the counter of every row matching the name.
        Query q(FConexao, QStringLiteral("UPDATE CAD_USUARIO SET TENTATIVAS_LOGIN = 0 WHERE "
            "UPPER(USERNAME) = UPPER(:USERNAME) AND CHAR_LENGTH(USERNAME) = CHAR_LENGTH(CAST(:USERNAME AS VARCHAR(60)))"));
        q.param(QStringLiteral("USERNAME")).setString(AUsuario);
        q.execute();
        transacao.commit();
    } catch (const std::exception& e) {
        // Rolled back; the login goes on, and the log keeps why the counter stayed.
        TGerenciadorLog::LogarSistema(0, QStringLiteral("SEGURANCA"), QStringLiteral("LOGIN"),
                                      QStringLiteral("ERRO_ZERAR_TENTATIVAS"),
                                      AUsuario + QStringLiteral(": ") + Mensagem(e), TNivelLog::nlError);
    }
}

void TfrmLoginLogica::RegistrarUltimoAcesso(int AUsuarioID)
{
    try {
        TransactionGuard transacao(FConexao);
        // Only the row of the given id is touched; the day written is the server's current date.
        Query q(FConexao, QStringLiteral("UPDATE CAD_USUARIO SET   DATA_ULTIMO_ACESSO = CURRENT_DATE,   ONLINE = 'SIM' "
                                         "WHERE CODIGO = :CODIGO"));
        q.param(QStringLiteral("CODIGO")).setInteger(AUsuarioID);
        q.execute();
        transacao.commit();
    } catch (const std::exception& e) {
        // Shown but not rethrown, so ValidarSenha still reports success.
        Mostrar(QStringLiteral("Erro ao atualizar último acesso: ") + Mensagem(e));
    }
}
