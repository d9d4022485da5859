/*
 * Declares a non-copyable holder of an integer id (default 0) and a token text (default empty),
 * tied for its whole life to the TConfiguracoes that supplies its INI section and key. Copying is
 * done through Assign.
 */
#pragma once

// The technical responsible's token (CSRT) and its id, handed to the XML writer.

#include <QString>

class IniFile;
class TConfiguracoes;

class TRespTecConf
{
public:
    explicit TRespTecConf(TConfiguracoes& AOwner) : FConfiguracoes(AOwner) {}
    TRespTecConf(const TRespTecConf&) = delete;
    TRespTecConf& operator=(const TRespTecConf&) = delete;

    [[nodiscard]] int IdCSRT() const { return FIdCSRT; }
    void setIdCSRT(int v) { FIdCSRT = v; }
    [[nodiscard]] const QString& CSRT() const { return FCSRT; }
    void setCSRT(const QString& v) { FCSRT = v; }

    void Assign(const TRespTecConf& Source);
    void GravarIni(IniFile& AIni) const;
    void LerIni(const IniFile& AIni);

private:
    TConfiguracoes& FConfiguracoes;
    int FIdCSRT = 0;
    QString FCSRT;
};
