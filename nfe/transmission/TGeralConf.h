#pragma once

// General options of the fiscal engine: the cryptography, HTTP and XML-signature libraries
// (pushed to TDFeSSL), the emission form, saving, schema messages and the XML writer's options.

#include <QString>

#include "nfe/model/codes/ConversaoDFe.h"
#include "nfe/transmission/SSLTipos.h"

class IniFile;
class TConfiguracoes;

class TGeralConf
{
public:
    explicit TGeralConf(TConfiguracoes& AOwner);
    virtual ~TGeralConf();
    TGeralConf(const TGeralConf&) = delete;
    TGeralConf& operator=(const TGeralConf&) = delete;

    // Sets the three libraries together (libCustom keeps them).
    [[nodiscard]] TSSLLib SSLLib() const { return FSSLLib; }
    void setSSLLib(TSSLLib v);
    // Each pushed to TDFeSSL; SSLLib becomes the row that matches all three, or libCustom.
    [[nodiscard]] TSSLCryptLib SSLCryptLib() const { return FSSLCryptLib; }
    void setSSLCryptLib(TSSLCryptLib v);
    [[nodiscard]] TSSLHttpLib SSLHttpLib() const { return FSSLHttpLib; }
    void setSSLHttpLib(TSSLHttpLib v);
    [[nodiscard]] TSSLXmlSignLib SSLXmlSignLib() const { return FSSLXmlSignLib; }
    void setSSLXmlSignLib(TSSLXmlSignLib v);

    [[nodiscard]] TFisTipoEmissao FormaEmissao() const { return FFormaEmissao; }
    void setFormaEmissao(TFisTipoEmissao v) { FFormaEmissao = v; }
    // The layout code of FormaEmissao, 1 (teNormal) to 9 (teOffLine).
    [[nodiscard]] int FormaEmissaoCodigo() const { return static_cast<int>(FFormaEmissao) + 1; }

    [[nodiscard]] bool Salvar() const { return FSalvar; }
    void setSalvar(bool v) { FSalvar = v; }
    [[nodiscard]] bool ExibirErroSchema() const { return FExibirErroSchema; }
    void setExibirErroSchema(bool v) { FExibirErroSchema = v; }
    // The stored format, or the default one when it names none of the five placeholders.
    [[nodiscard]] QString FormatoAlerta() const;
    void setFormatoAlerta(const QString& v) { FFormatoAlerta = v; }
    [[nodiscard]] bool RetirarAcentos() const { return FRetirarAcentos; }
    void setRetirarAcentos(bool v) { FRetirarAcentos = v; }
    [[nodiscard]] bool RetirarEspacos() const { return FRetirarEspacos; }
    void setRetirarEspacos(bool v) { FRetirarEspacos = v; }
    [[nodiscard]] bool IdentarXML() const { return FIdentarXML; }
    void setIdentarXML(bool v) { FIdentarXML = v; }
    [[nodiscard]] bool ValidarDigest() const { return FValidarDigest; }
    void setValidarDigest(bool v) { FValidarDigest = v; }

    // Copies through the setters; FormatoAlerta as its getter gives it; IdentarXML is not copied.
    virtual void Assign(const TGeralConf& Source);
    virtual void GravarIni(IniFile& AIni) const;
    virtual void LerIni(const IniFile& AIni);

    static const QString FormatoAlertaPadrao;

protected:
    TConfiguracoes& FConfiguracoes;

private:
    void recalcularSSLLib();

    TSSLLib FSSLLib = TSSLLib::libNone;
    TSSLCryptLib FSSLCryptLib = TSSLCryptLib::cryNone;
    TSSLHttpLib FSSLHttpLib = TSSLHttpLib::httpNone;
    TSSLXmlSignLib FSSLXmlSignLib = TSSLXmlSignLib::xsNone;
    bool FSuspenderRecalculo = false;
    TFisTipoEmissao FFormaEmissao = TFisTipoEmissao::teNormal;
    bool FSalvar = true;
    bool FExibirErroSchema = true;
    QString FFormatoAlerta = FormatoAlertaPadrao;
    bool FRetirarAcentos = true;
    bool FRetirarEspacos = true;
    bool FIdentarXML = false;
    bool FValidarDigest = true;
};
