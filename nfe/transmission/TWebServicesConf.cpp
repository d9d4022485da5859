/*
 * Holds the web-service settings of an owning TConfiguracoes. The proxy, timeout, SSL type and CA
 * setters do nothing when the value is unchanged, and otherwise also pass the new value to the
 * owner's TDFeSSL when one exists. The service parameters come from the INI services file when
 * that file gives any, and otherwise from an embedded resource. Reading and writing the INI file
 * uses the "DFe" and "Proxy" sections every time, and the owner's SessaoIni section only when that
 * name is not empty.
 */
#include "nfe/transmission/TWebServicesConf.h"

#include <QFileInfo>

#include "nfe/model/codes/ConversaoUFEventos.h"
#include "nfe/transmission/ConfIni.h"
#include "nfe/transmission/EmbaralharTexto.h"
#include "nfe/transmission/TArquivosConf.h"
#include "nfe/transmission/TConfiguracoes.h"
#include "nfe/transmission/TDFeSSL.h"

namespace {

const QString DFE = QStringLiteral("DFe");
const QString PROXY = QStringLiteral("Proxy");

} // namespace

TWebServicesConf::TWebServicesConf(TConfiguracoes& AOwner) : FConfiguracoes(AOwner)
{
}

void TWebServicesConf::setUF(const QString& v)
{
    // A sigla whose code is 0 is ignored, so FUF and FUFCodigo keep their earlier values together.
    if (const int codigo = SiglaUFParaCodigo(v); codigo != 0) {
        FUF = v;
        FUFCodigo = codigo;
    }
}

void TWebServicesConf::setProxyHost(const QString& v)
{
    if (v == FProxyHost)
        return;
    FProxyHost = v;
    if (TDFeSSL* ssl = FConfiguracoes.SSL())
        ssl->setProxyHost(v);
}

void TWebServicesConf::setProxyPort(const QString& v)
{
    if (v == FProxyPort)
        return;
    FProxyPort = v;
    if (TDFeSSL* ssl = FConfiguracoes.SSL())
        ssl->setProxyPort(v);
}

void TWebServicesConf::setProxyUser(const QString& v)
{
    if (v == FProxyUser)
        return;
    FProxyUser = v;
    if (TDFeSSL* ssl = FConfiguracoes.SSL())
        ssl->setProxyUser(v);
}

void TWebServicesConf::setProxyPass(const QString& v)
{
    if (v == FProxyPass)
        return;
    FProxyPass = v;
    if (TDFeSSL* ssl = FConfiguracoes.SSL())
        ssl->setProxyPass(v);
}

void TWebServicesConf::setTimeOut(int v)
{
    if (v == FTimeOut)
        return;
    FTimeOut = v;
    if (TDFeSSL* ssl = FConfiguracoes.SSL())
        ssl->setTimeOut(v);
}

void TWebServicesConf::setTimeOutPorThread(bool v)
{
    if (v == FTimeOutPorThread)
        return;
    FTimeOutPorThread = v;
    if (TDFeSSL* ssl = FConfiguracoes.SSL())
        ssl->setTimeOutPorThread(v);
}

void TWebServicesConf::setSSLType(TSSLType v)
{
    if (v == FSSLType)
        return;
    FSSLType = v;
    if (TDFeSSL* ssl = FConfiguracoes.SSL())
        ssl->setSSLType(v);
}

void TWebServicesConf::setArquivoCA(const QString& v)
{
    if (v == FArquivoCA)
        return;
    FArquivoCA = v;
    if (TDFeSSL* ssl = FConfiguracoes.SSL())
        ssl->setArquivoCA(v);
}

void TWebServicesConf::setArquivoCAAdicional(const QString& v)
{
    if (v == FArquivoCAAdicional)
        return;
    FArquivoCAAdicional = v;
    if (TDFeSSL* ssl = FConfiguracoes.SSL())
        ssl->setArquivoCAAdicional(v);
}

void TWebServicesConf::LerParams()
{
    // Falls back to the resource when no usable file exists, and also when the file leaves FParams
    // empty.
    if (!LerParamsDoArquivo())
        LerParamsDoRecurso();
}

bool TWebServicesConf::LerParamsDoArquivo()
{
    const QString arquivo = FConfiguracoes.Arquivos().IniServicos();
    // An empty path, or a path that is not a regular file, goes straight to the fallback.
    if (arquivo.isEmpty() || !QFileInfo(arquivo).isFile())
        return false;
    FConfiguracoes.LerParams(arquivo);
    return !FParams.isEmpty();
}

void TWebServicesConf::LerParamsDoRecurso()
{
    // A Qt resource path; the name is put in upper case, so "nfe" reads ":/NFE".
    FConfiguracoes.LerParams(QStringLiteral(":/") + FResourceName.toUpper());
}

void TWebServicesConf::setSemAmbiente(const QString& AMotivo)
{
    // An empty reason is replaced by the generic message about the environment not being set.
    FSemAmbiente = AMotivo.isEmpty() ? QStringLiteral("Ambiente de envio (produção ou homologação) não definido.") : AMotivo;
}

void TWebServicesConf::Assign(const TWebServicesConf& Source)
{
    setResourceName(Source.ResourceName());
    setUF(Source.UF());
    setAmbiente(Source.Ambiente());
    // Assigned directly, bypassing the message setSemAmbiente substitutes for an empty reason.
    FSemAmbiente = Source.MotivoSemAmbiente();
    setVisualizar(Source.Visualizar());
    setProxyHost(Source.ProxyHost());
    setProxyPort(Source.ProxyPort());
    setProxyUser(Source.ProxyUser());
    setProxyPass(Source.ProxyPass());
    setAguardarConsultaRet(Source.AguardarConsultaRet());
    setTentativas(Source.Tentativas());
    setIntervaloTentativas(Source.IntervaloTentativas());
    setAjustaAguardaConsultaRet(Source.AjustaAguardaConsultaRet());
    setSalvar(Source.Salvar());
    setParams(Source.Params());
    setTimeOut(Source.TimeOut());
    setTimeOutPorThread(Source.TimeOutPorThread());
    setQuebradeLinha(Source.QuebradeLinha());
    setTimeZoneConf(Source.TimeZoneConf());
    setSSLType(Source.SSLType());
    setArquivoCA(Source.ArquivoCA());
    setArquivoCAAdicional(Source.ArquivoCAAdicional());
}

void TWebServicesConf::GravarIni(IniFile& AIni) const
{
    AIni.writeString(DFE, QStringLiteral("UF"), FUF);
    // The time-zone mode and its text are written as two separate keys.
    gravarOrdinalIni(AIni, DFE, QStringLiteral("TimeZone.Modo"), FTimeZoneConf.ModoDeteccao);
    AIni.writeString(DFE, QStringLiteral("TimeZone.Str"), FTimeZoneConf.TimeZoneStr);
    AIni.writeString(DFE, QStringLiteral("ArquivoCA"), FArquivoCA);

    AIni.writeString(PROXY, QStringLiteral("Servidor"), FProxyHost);
    AIni.writeString(PROXY, QStringLiteral("Porta"), FProxyPort);
    AIni.writeString(PROXY, QStringLiteral("Usuario"), FProxyUser);
    // Without a key of its own the password is not written: scrambling it with the proxy host,
    // stored beside it, would keep it in the clear.
    if (!FConfiguracoes.ChaveCryptINI().isEmpty())
        AIni.writeString(PROXY, QStringLiteral("Senha"),
                         QString::fromLatin1(EmbaralharTexto(FProxyPass.toUtf8(), FConfiguracoes.ChaveCryptINI()).toBase64()));

    const QString& s = FConfiguracoes.SessaoIni();
    // Without a session name, only the "DFe" and "Proxy" values are saved.
    if (s.isEmpty())
        return;
    gravarOrdinalIni(AIni, s, QStringLiteral("Ambiente"), FAmbiente);
    AIni.writeBool(s, QStringLiteral("SalvarWS"), FSalvar);
    AIni.writeInteger(s, QStringLiteral("Timeout"), FTimeOut);
    AIni.writeBool(s, QStringLiteral("TimeoutPorThread"), FTimeOutPorThread);
    AIni.writeBool(s, QStringLiteral("Visualizar"), FVisualizar);
    AIni.writeBool(s, QStringLiteral("AjustaAguardaConsultaRet"), FAjustaAguardaConsultaRet);
    AIni.writeInteger(s, QStringLiteral("AguardarConsultaRet"), FAguardarConsultaRet);
    AIni.writeInteger(s, QStringLiteral("IntervaloTentativas"), FIntervaloTentativas);
    AIni.writeInteger(s, QStringLiteral("Tentativas"), FTentativas);
    gravarOrdinalIni(AIni, s, QStringLiteral("SSLType"), FSSLType);
    AIni.writeString(s, QStringLiteral("QuebradeLinha"), FQuebradeLinha);
}

void TWebServicesConf::LerIni(const IniFile& AIni)
{
    setUF(AIni.readString(DFE, QStringLiteral("UF"), FUF));
    // Both time-zone fields are read into a local value and set in one call, so the configuration
    // never holds a mode from the file paired with an old text.
    TTimeZoneConf fuso;
    fuso.ModoDeteccao = lerOrdinalIni(AIni, DFE, QStringLiteral("TimeZone.Modo"), FTimeZoneConf.ModoDeteccao, 3);
    fuso.TimeZoneStr = AIni.readString(DFE, QStringLiteral("TimeZone.Str"), FTimeZoneConf.TimeZoneStr);
    setTimeZoneConf(fuso);
    setArquivoCA(AIni.readString(DFE, QStringLiteral("ArquivoCA"), FArquivoCA));

    setProxyHost(AIni.readString(PROXY, QStringLiteral("Servidor"), FProxyHost));
    setProxyPort(AIni.readString(PROXY, QStringLiteral("Porta"), FProxyPort));
    setProxyUser(AIni.readString(PROXY, QStringLiteral("Usuario"), FProxyUser));
    // Files written before the key existed scrambled the password with the proxy host.
    if (AIni.valueExists(PROXY, QStringLiteral("Senha"))) {
        // This comes after setProxyHost above, so the fallback key is the host just read from the
        // file, not the one held before. The stored text is Base64, and it is unscrambled with the
        // same EmbaralharTexto call that the writer uses.
        const QByteArray chave = FConfiguracoes.ChaveCryptINI().isEmpty() ? FProxyHost.toUtf8()
                                                                           : FConfiguracoes.ChaveCryptINI();
        const QByteArray gravada = QByteArray::fromBase64(AIni.readString(PROXY, QStringLiteral("Senha"), {}).toLatin1());
        setProxyPass(QString::fromUtf8(EmbaralharTexto(gravada, chave)));
    }

    const QString& s = FConfiguracoes.SessaoIni();
    if (s.isEmpty())
        return;
    // The current values are the defaults, so keys that are missing keep their settings.
    setAmbiente(lerOrdinalIni(AIni, s, QStringLiteral("Ambiente"), FAmbiente, 2));
    setSalvar(AIni.readBool(s, QStringLiteral("SalvarWS"), FSalvar));
    setTimeOut(AIni.readInteger(s, QStringLiteral("Timeout"), FTimeOut));
    setTimeOutPorThread(AIni.readBool(s, QStringLiteral("TimeoutPorThread"), FTimeOutPorThread));
    setVisualizar(AIni.readBool(s, QStringLiteral("Visualizar"), FVisualizar));
    setAjustaAguardaConsultaRet(AIni.readBool(s, QStringLiteral("AjustaAguardaConsultaRet"), FAjustaAguardaConsultaRet));
    setAguardarConsultaRet(AIni.readInteger(s, QStringLiteral("AguardarConsultaRet"), FAguardarConsultaRet));
    setIntervaloTentativas(AIni.readInteger(s, QStringLiteral("IntervaloTentativas"), FIntervaloTentativas));
    setTentativas(AIni.readInteger(s, QStringLiteral("Tentativas"), FTentativas));
    setSSLType(lerOrdinalIni(AIni, s, QStringLiteral("SSLType"), FSSLType, 8));
    setQuebradeLinha(AIni.readString(s, QStringLiteral("QuebradeLinha"), FQuebradeLinha));
}
