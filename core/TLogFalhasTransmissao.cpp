/*
 * Sets the transmission failure recorder while the object lives and removes it on destruction.
 * Each failure is logged as an error under the user logged in at that moment, or 0.
 */
#include "core/TLogFalhasTransmissao.h"

#include "core/TGerenciadorLog.h"
#include "core/TSessaoUsuario.h"
#include "nfe/transmission/servicos/FalhasTransmissao.h"
#include "platform/money/Format.h"

TLogFalhasTransmissao::TLogFalhasTransmissao()
{
    FalhasTransmissao::DefinirRegistrador([](const FalhasTransmissao::TFalha& AFalha) {
        TGerenciadorLog::LogarSistema(SessaoUsuario ? SessaoUsuario->UsuarioID() : 0, QStringLiteral("FISCAL"),
                                      AFalha.Servico, QStringLiteral("FALHA_COMUNICACAO_SEFAZ"), Detalhes(AFalha),
                                      TNivelLog::nlError);
    });
}

TLogFalhasTransmissao::~TLogFalhasTransmissao()
{
    FalhasTransmissao::DefinirRegistrador({});
}

QString TLogFalhasTransmissao::Detalhes(const FalhasTransmissao::TFalha& AFalha)
{
    // The host and cause are placed as given, with no trimming or fallback for empty values.
    return Format(u"Host: %s - Causa: %s", {AFalha.Host, AFalha.Causa});
}
