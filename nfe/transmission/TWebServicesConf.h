#pragma once

// Web-service options of the fiscal engine: the issuer's state and environment, the proxy,
// time-outs and TLS (pushed to TDFeSSL), the receipt-query pacing, the services table text and
// the time zone of date-time fields.

#include <QString>
#include <QStringList>

#include "nfe/model/codes/ConversaoDFe.h"
#include "nfe/model/util/FusoHorario.h"
#include "nfe/transmission/SSLTipos.h"

class IniFile;
class TConfiguracoes;

class TWebServicesConf
{
public:
    explicit TWebServicesConf(TConfiguracoes& AOwner);
    TWebServicesConf(const TWebServicesConf&) = delete;
    TWebServicesConf& operator=(const TWebServicesConf&) = delete;

    // Name of the embedded services table and of its override file.
    [[nodiscard]] const QString& ResourceName() const { return FResourceName; }
    void setResourceName(const QString& v) { FResourceName = v; }
    // Only one of the 27 state abbreviations (upper case) is accepted; anything else is ignored.
    [[nodiscard]] const QString& UF() const { return FUF; }
    void setUF(const QString& v);
    [[nodiscard]] int UFCodigo() const { return FUFCodigo; }
    [[nodiscard]] TFisTipoAmbiente Ambiente() const { return FAmbiente; }
    // Gives the environment of every request (and lifts a refusal of setSemAmbiente).
    void setAmbiente(TFisTipoAmbiente v)
    {
        FAmbiente = v;
        FSemAmbiente.clear();
    }
    // No environment: every request of the engine refuses with AMotivo (Executar raises it before
    // anything is built or sent) until setAmbiente gives one. An empty reason is given a text.
    void setSemAmbiente(const QString& AMotivo);
    [[nodiscard]] bool AmbienteDefinido() const { return FSemAmbiente.isEmpty(); }
    // Why there is no environment; empty when there is one.
    [[nodiscard]] const QString& MotivoSemAmbiente() const { return FSemAmbiente; }
    // 1 production, 2 homologation.
    [[nodiscard]] int AmbienteCodigo() const { return static_cast<int>(FAmbiente) + 1; }
    [[nodiscard]] bool Visualizar() const { return FVisualizar; }
    void setVisualizar(bool v) { FVisualizar = v; }

    [[nodiscard]] const QString& ProxyHost() const { return FProxyHost; }
    void setProxyHost(const QString& v);
    [[nodiscard]] const QString& ProxyPort() const { return FProxyPort; }
    void setProxyPort(const QString& v);
    [[nodiscard]] const QString& ProxyUser() const { return FProxyUser; }
    void setProxyUser(const QString& v);
    [[nodiscard]] const QString& ProxyPass() const { return FProxyPass; }
    void setProxyPass(const QString& v);

    // Milliseconds.
    [[nodiscard]] int AguardarConsultaRet() const { return FAguardarConsultaRet; }
    void setAguardarConsultaRet(int v) { FAguardarConsultaRet = v; }
    // 0 or less becomes 5.
    [[nodiscard]] int Tentativas() const { return FTentativas; }
    void setTentativas(int v) { FTentativas = v <= 0 ? 5 : v; }
    // Milliseconds; below 1000 becomes 1000.
    [[nodiscard]] int IntervaloTentativas() const { return FIntervaloTentativas; }
    void setIntervaloTentativas(int v) { FIntervaloTentativas = v < 1000 ? 1000 : v; }
    [[nodiscard]] bool AjustaAguardaConsultaRet() const { return FAjustaAguardaConsultaRet; }
    void setAjustaAguardaConsultaRet(bool v) { FAjustaAguardaConsultaRet = v; }
    // Save the SOAP envelopes.
    [[nodiscard]] bool Salvar() const { return FSalvar; }
    void setSalvar(bool v) { FSalvar = v; }
    // The services table as INI text.
    [[nodiscard]] const QStringList& Params() const { return FParams; }
    void setParams(const QStringList& v) { FParams = v; }
    // Fills Params with the services table: the whole override file named by IniServicos when it
    // exists, otherwise the table built into the program (the resource ":/" + the upper-cased
    // ResourceName). Raises EFisDFeException when neither is there.
    void LerParams();
    // Reads the override file; true when it gave lines.
    bool LerParamsDoArquivo();
    void LerParamsDoRecurso();
    // Milliseconds, pushed to TDFeSSL.
    [[nodiscard]] int TimeOut() const { return FTimeOut; }
    void setTimeOut(int v);
    [[nodiscard]] bool TimeOutPorThread() const { return FTimeOutPorThread; }
    void setTimeOutPorThread(bool v);
    [[nodiscard]] const QString& QuebradeLinha() const { return FQuebradeLinha; }
    void setQuebradeLinha(const QString& v) { FQuebradeLinha = v; }
    [[nodiscard]] const TTimeZoneConf& TimeZoneConf() const { return FTimeZoneConf; }
    void setTimeZoneConf(const TTimeZoneConf& v) { FTimeZoneConf = v; }
    [[nodiscard]] TSSLType SSLType() const { return FSSLType; }
    void setSSLType(TSSLType v);
    // PEM file of certificate authorities trusted besides the system store, pushed to TDFeSSL.
    [[nodiscard]] const QString& ArquivoCA() const { return FArquivoCA; }
    void setArquivoCA(const QString& v);
    // Another PEM file trusted besides ArquivoCA and the system store, pushed to TDFeSSL: the
    // program's own CA setting, which the engine's INI neither reads nor writes.
    [[nodiscard]] const QString& ArquivoCAAdicional() const { return FArquivoCAAdicional; }
    void setArquivoCAAdicional(const QString& v);

    void Assign(const TWebServicesConf& Source);
    void GravarIni(IniFile& AIni) const;
    void LerIni(const IniFile& AIni);

private:
    TConfiguracoes& FConfiguracoes;
    QString FResourceName = QStringLiteral("FisServicos");
    QString FUF = QStringLiteral("SP");
    int FUFCodigo = 35;
    TFisTipoAmbiente FAmbiente = TFisTipoAmbiente::taHomologacao;
    QString FSemAmbiente;
    bool FVisualizar = false;
    QString FProxyHost;
    QString FProxyPort;
    QString FProxyUser;
    QString FProxyPass;
    int FAguardarConsultaRet = 0;
    int FTentativas = 5;
    int FIntervaloTentativas = 1000;
    bool FAjustaAguardaConsultaRet = false;
    bool FSalvar = false;
    QStringList FParams;
    int FTimeOut = 5000;
    bool FTimeOutPorThread = false;
    QString FQuebradeLinha = QStringLiteral("|");
    TTimeZoneConf FTimeZoneConf;
    TSSLType FSSLType = TSSLType::LT_TLSv1_2;
    QString FArquivoCA;
    QString FArquivoCAAdicional;
};
