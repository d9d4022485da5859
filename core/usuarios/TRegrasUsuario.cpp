#include "core/usuarios/TRegrasUsuario.h"

#include "platform/crypto/TSenhaUsuario.h"
#include "platform/db/Query.h"
#include "platform/money/Format.h"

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
    if (AUsuario.trimmed().isEmpty())
        return falha(QStringLiteral("Digite o usuário!"));
    // An existing user keeps the stored password while both edits stay empty.
    if (!ANovo && ASenha.isEmpty() && AConfirma.isEmpty())
        return r;
    if (ASenha.trimmed().isEmpty())
        return falha(QStringLiteral("Digite a senha!"));
    if (AConfirma.trimmed().isEmpty())
        return falha(QStringLiteral("confirme a senha!"));
    if (ASenha != AConfirma)
        return falha(QStringLiteral("Senhas são diferentes!\r\nSenhas devem ser iguais!"), true);
    r.GravarSenha = true;
    return r;
}

QString TRegrasUsuario::SenhaParaGravar(const QString& ASenha)
{
    return TSenhaUsuario::GerarHashSenha(ASenha.toUpper());
}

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
