#pragma once

// The A1 certificate of the fiscal engine: the PFX file or its bytes and the password (held
// scrambled in memory), all pushed to TDFeSSL.

#include <QByteArray>
#include <QString>

class IniFile;
class TConfiguracoes;

class TCertificadosConf
{
public:
    explicit TCertificadosConf(TConfiguracoes& AOwner);
    TCertificadosConf(const TCertificadosConf&) = delete;
    TCertificadosConf& operator=(const TCertificadosConf&) = delete;

    [[nodiscard]] const QString& ArquivoPFX() const { return FArquivoPFX; }
    void setArquivoPFX(const QString& v);
    [[nodiscard]] const QByteArray& DadosPFX() const { return FDadosPFX; }
    void setDadosPFX(const QByteArray& v);
    // Kept and pushed; never fetched.
    [[nodiscard]] const QString& URLPFX() const { return FURLPFX; }
    void setURLPFX(const QString& v);
    // Stored without spaces, upper-cased; a serial number alone cannot load an A1 file.
    [[nodiscard]] const QString& NumeroSerie() const { return FNumeroSerie; }
    void setNumeroSerie(const QString& v);
    // The password, unscrambled with the current key.
    [[nodiscard]] QString Senha() const;
    // Scrambles with a new key taken from the clock's time of day ("hhnnsszzz"), unless the value
    // is the one already held; the plain value goes to TDFeSSL.
    void setSenha(const QString& v);
    [[nodiscard]] bool VerificarValidade() const { return FVerificarValidade; }
    void setVerificarValidade(bool v);

    void Assign(const TCertificadosConf& Source);
    void GravarIni(IniFile& AIni) const;
    void LerIni(const IniFile& AIni);

    // The key and the scrambled bytes held in memory (tests check that the clear text is not there).
    [[nodiscard]] const QByteArray& ChaveSenha() const { return FChaveSenha; }
    [[nodiscard]] const QByteArray& SenhaEmbaralhada() const { return FSenha; }

private:
    TConfiguracoes& FConfiguracoes;
    QString FArquivoPFX;
    QByteArray FDadosPFX;
    QString FURLPFX;
    QString FNumeroSerie;
    QByteArray FSenha;
    QByteArray FChaveSenha;
    bool FVerificarValidade = true;
};
