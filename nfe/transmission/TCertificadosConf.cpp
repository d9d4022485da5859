/*
 * Keeps the certificate settings and mirrors each change into the configuration's SSL object, when
 * there is one. In memory the password is scrambled with a random key that is renewed on every
 * real change. In the INI file it is scrambled with the configuration's INI key and stored in
 * Base64.
 */
#include "nfe/transmission/TCertificadosConf.h"

#include "nfe/transmission/EmbaralharTexto.h"
#include "nfe/transmission/TConfiguracoes.h"
#include "nfe/transmission/TDFeSSL.h"
#include "platform/crypto/SecureRandom.h"
#include "platform/ini/IniFile.h"

namespace {

// Section of the INI file that holds every certificate key.
const QString DFE = QStringLiteral("DFe");

} // namespace

TCertificadosConf::TCertificadosConf(TConfiguracoes& AOwner) : FConfiguracoes(AOwner)
{
}

void TCertificadosConf::setArquivoPFX(const QString& v)
{
    // An unchanged value returns early, so it is not passed on to the SSL object again. The same
    // applies to DadosPFX and URLPFX.
    if (v == FArquivoPFX)
        return;
    FArquivoPFX = v;
    if (TDFeSSL* ssl = FConfiguracoes.SSL())
        ssl->setArquivoPFX(v);
}

void TCertificadosConf::setDadosPFX(const QByteArray& v)
{
    if (v == FDadosPFX)
        return;
    FDadosPFX = v;
    if (TDFeSSL* ssl = FConfiguracoes.SSL())
        ssl->setDadosPFX(v);
}

void TCertificadosConf::setURLPFX(const QString& v)
{
    if (v == FURLPFX)
        return;
    FURLPFX = v;
    if (TDFeSSL* ssl = FConfiguracoes.SSL())
        ssl->setURLPFX(v);
}

// Spaces are removed and the text is upper-cased, so " ab cd " becomes "ABCD". Unlike the path
// setters, this one forwards to the SSL object even when nothing changed.
void TCertificadosConf::setNumeroSerie(const QString& v)
{
    QString n = v;
    n.remove(u' ');
    FNumeroSerie = n.toUpper().trimmed();
    if (TDFeSSL* ssl = FConfiguracoes.SSL())
        ssl->setNumeroSerie(FNumeroSerie);
}

QString TCertificadosConf::Senha() const
{
    // The same scrambling call unscrambles. Before any setSenha both the bytes and the key are
    // empty, and the result is an empty string.
    return QString::fromUtf8(EmbaralharTexto(FSenha, FChaveSenha));
}

void TCertificadosConf::setSenha(const QString& v)
{
    const QByteArray utf8 = v.toUtf8();
    // Setting the same password again matches the stored scramble under the current key, so the
    // key is kept and the SSL object is not told. On the first set there is no key yet, so the
    // password is always stored.
    if (!FChaveSenha.isEmpty() && EmbaralharTexto(utf8, FChaveSenha) == FSenha)
        return;
    // The in-memory scramble key: random bytes, not a clock reading anyone could replay.
    FChaveSenha = SecureRandom::bytes(16);
    FSenha = EmbaralharTexto(utf8, FChaveSenha);
    if (TDFeSSL* ssl = FConfiguracoes.SSL())
        ssl->setSenha(v);
}

void TCertificadosConf::setVerificarValidade(bool v)
{
    FVerificarValidade = v;
    if (TDFeSSL* ssl = FConfiguracoes.SSL())
        ssl->setVerificarValidade(v);
}

void TCertificadosConf::Assign(const TCertificadosConf& Source)
{
    setArquivoPFX(Source.ArquivoPFX());
    setDadosPFX(Source.DadosPFX());
    setURLPFX(Source.URLPFX());
    setNumeroSerie(Source.NumeroSerie());
    // Senha() gives the clear text, which setSenha scrambles again under this object's own key.
    setSenha(Source.Senha());
    setVerificarValidade(Source.VerificarValidade());
}

void TCertificadosConf::GravarIni(IniFile& AIni) const
{
    AIni.writeString(DFE, QStringLiteral("URLPFX"), FURLPFX);
    AIni.writeString(DFE, QStringLiteral("ArquivoPFX"), FArquivoPFX);
    // The PFX data is written only Base64-encoded.
    AIni.writeString(DFE, QStringLiteral("DadosPFX"), QString::fromLatin1(FDadosPFX.toBase64()));
    // Without a key the password would go out only Base64-encoded, that is in the clear: it is
    // not written at all.
    if (!FConfiguracoes.ChaveCryptINI().isEmpty())
        AIni.writeString(DFE, QStringLiteral("Senha"),
                         QString::fromLatin1(EmbaralharTexto(Senha().toUtf8(), FConfiguracoes.ChaveCryptINI()).toBase64()));
    AIni.writeString(DFE, QStringLiteral("NumeroSerie"), FNumeroSerie);
    AIni.writeBool(DFE, QStringLiteral("VerificarValidade"), FVerificarValidade);
}

void TCertificadosConf::LerIni(const IniFile& AIni)
{
    setURLPFX(AIni.readString(DFE, QStringLiteral("URLPFX"), FURLPFX));
    setArquivoPFX(AIni.readString(DFE, QStringLiteral("ArquivoPFX"), FArquivoPFX));
    setDadosPFX(QByteArray::fromBase64(
        AIni.readString(DFE, QStringLiteral("DadosPFX"), QString::fromLatin1(FDadosPFX.toBase64())).toLatin1()));
    // Files written without a key hold the password only Base64-encoded: still read.
    if (AIni.valueExists(DFE, QStringLiteral("Senha"))) {
        const QByteArray gravada = QByteArray::fromBase64(AIni.readString(DFE, QStringLiteral("Senha"), {}).toLatin1());
        // With an empty INI key EmbaralharTexto returns the bytes unchanged, so a value written
        // Base64-only reads as the clear password.
        setSenha(QString::fromUtf8(EmbaralharTexto(gravada, FConfiguracoes.ChaveCryptINI())));
    }
    setNumeroSerie(AIni.readString(DFE, QStringLiteral("NumeroSerie"), FNumeroSerie));
    setVerificarValidade(AIni.readBool(DFE, QStringLiteral("VerificarValidade"), FVerificarValidade));
}
