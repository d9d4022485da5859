/*
 * Installs the outbox's failure reporter for this object's lifetime and clears it on destruction,
 * so each failed background e-mail round becomes a system log line.
 */
#include "core/TLogFalhasEmail.h"

#include "core/TGerenciadorLog.h"
#include "core/TSessaoUsuario.h"
#include "platform/money/Format.h"
#include "platform/net/MailOutbox.h"

TLogFalhasEmail::TLogFalhasEmail()
{
    MailOutbox::setReporter([](const MailOutbox::Failure& AFalha) {
        // The session is read at each failure: the line names whoever is logged in then, or user 0
        // when there is none.
        TGerenciadorLog::LogarSistema(SessaoUsuario ? SessaoUsuario->UsuarioID() : 0, QStringLiteral("EMAIL"),
                                      QStringLiteral("E-mail em segundo plano"), QStringLiteral("FALHA_EMAIL"),
                                      Format(u"Para: %s - Tentativa %d de %d%s - Causa: %s",
                                             {AFalha.recipients, AFalha.round, MailOutbox::Rounds,
                                              AFalha.givenUp ? QStringLiteral(", desistindo") : QString(), AFalha.text}),
                                      TNivelLog::nlError);
    });
}

TLogFalhasEmail::~TLogFalhasEmail()
{
    MailOutbox::setReporter({});
}
