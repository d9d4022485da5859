/*
 * Saves and loads the CSRT id and token in the owner's SessaoIni section, and does nothing when
 * that section name is empty. The token goes through gravarSegredoIni and comes back through
 * lerSegredoIni with the owner's ChaveCryptINI. Assign copies both values.
 */
#include "nfe/transmission/TRespTecConf.h"

#include "nfe/transmission/EmbaralharTexto.h"
#include "nfe/transmission/TConfiguracoes.h"
#include "platform/ini/IniFile.h"

void TRespTecConf::Assign(const TRespTecConf& Source)
{
    setIdCSRT(Source.IdCSRT());
    setCSRT(Source.CSRT());
}

void TRespTecConf::GravarIni(IniFile& AIni) const
{
    const QString& s = FConfiguracoes.SessaoIni();
    if (s.isEmpty())
        return;
    AIni.writeInteger(s, QStringLiteral("IdCSRT"), FIdCSRT);
    gravarSegredoIni(AIni, s, QStringLiteral("CSRT"), FCSRT, FConfiguracoes.ChaveCryptINI());
}

void TRespTecConf::LerIni(const IniFile& AIni)
{
    const QString& s = FConfiguracoes.SessaoIni();
    if (s.isEmpty())
        return;
    // The current values are the defaults, so keys that are missing change nothing.
    setIdCSRT(AIni.readInteger(s, QStringLiteral("IdCSRT"), FIdCSRT));
    setCSRT(lerSegredoIni(AIni, s, QStringLiteral("CSRT"), FCSRT, FConfiguracoes.ChaveCryptINI()));
}
