/*
 * Adds the NF-e options on top of TGeralConf and keeps its derived values in step: ModeloDF with
 * its numeric code, and IdCSC as six digits. Assign, GravarIni and LerIni each handle the
 * base-class part first and then the NF-e part. The CSC goes to the INI through gravarSegredoIni
 * and comes back through lerSegredoIni, both using the owner's ChaveCryptINI.
 */
#include "nfe/transmission/TGeralConfNFe.h"

#include "nfe/transmission/ConfIni.h"
#include "nfe/transmission/EmbaralharTexto.h"
#include "nfe/transmission/TConfiguracoes.h"

TGeralConfNFe::TGeralConfNFe(TConfiguracoes& AOwner) : TGeralConf(AOwner)
{
}

void TGeralConfNFe::setModeloDF(TnfModeloDF v)
{
    FModeloDF = v;
    // Every model other than moNFCe maps to 55.
    FModeloDFCodigo = v == TnfModeloDF::moNFCe ? 65 : 55;
}

void TGeralConfNFe::setIdCSC(const QString& v)
{
    // Setting the value it already holds does nothing. So the initial empty FIdCSC stays empty
    // when set to "", instead of becoming "000000".
    if (v == FIdCSC)
        return;
    bool ok = false;
    const int numero = v.trimmed().toInt(&ok);
    // Text that does not parse becomes zero. " 12 " gives "000012", and "abc" gives "000000".
    FIdCSC = QStringLiteral("%1").arg(ok ? numero : 0, 6, 10, QLatin1Char('0'));
}

void TGeralConfNFe::Assign(const TGeralConf& Source)
{
    TGeralConf::Assign(Source);
    // A source that is only a TGeralConf passes just the base-class options; the NF-e fields keep
    // their current values.
    if (const auto* nfe = dynamic_cast<const TGeralConfNFe*>(&Source)) {
        setModeloDF(nfe->ModeloDF());
        setVersaoDF(nfe->VersaoDF());
        setAtualizarXMLCancelado(nfe->AtualizarXMLCancelado());
        setIdCSC(nfe->IdCSC());
        setCSC(nfe->CSC());
        setVersaoQRCode(nfe->VersaoQRCode());
        setCamposFatObrigatorios(nfe->CamposFatObrigatorios());
        setForcarGerarTagRejeicao938(nfe->ForcarGerarTagRejeicao938());
        setForcarGerarTagRejeicao906(nfe->ForcarGerarTagRejeicao906());
    }
}

void TGeralConfNFe::GravarIni(IniFile& AIni) const
{
    TGeralConf::GravarIni(AIni);
    const QString& s = FConfiguracoes.SessaoIni();
    AIni.writeString(s, QStringLiteral("IdCSC"), FIdCSC);
    gravarSegredoIni(AIni, s, QStringLiteral("CSC"), FCSC, FConfiguracoes.ChaveCryptINI());
    gravarOrdinalIni(AIni, s, QStringLiteral("ModeloDF"), FModeloDF);
    gravarOrdinalIni(AIni, s, QStringLiteral("VersaoDF"), FVersaoDF);
    AIni.writeBool(s, QStringLiteral("AtualizarXMLCancelado"), FAtualizarXMLCancelado);
    gravarOrdinalIni(AIni, s, QStringLiteral("VersaoQRCode"), FVersaoQRCode);
    AIni.writeBool(s, QStringLiteral("CamposFatObrigatorios"), FCamposFatObrigatorios);
    // The INI key "TagNT2018005" differs from the property name. Renaming it would stop existing
    // files from loading this setting.
    gravarOrdinalIni(AIni, s, QStringLiteral("TagNT2018005"), FForcar938);
    gravarOrdinalIni(AIni, s, QStringLiteral("ForcarGerarTagRejeicao906"), FForcar906);
}

void TGeralConfNFe::LerIni(const IniFile& AIni)
{
    TGeralConf::LerIni(AIni);
    const QString& s = FConfiguracoes.SessaoIni();
    // Values read pass through the setters, so IdCSC is padded to six digits and CSC is trimmed on
    // load.
    setIdCSC(AIni.readString(s, QStringLiteral("IdCSC"), FIdCSC));
    setCSC(lerSegredoIni(AIni, s, QStringLiteral("CSC"), FCSC, FConfiguracoes.ChaveCryptINI()));
    setModeloDF(lerOrdinalIni(AIni, s, QStringLiteral("ModeloDF"), FModeloDF, 2));
    setVersaoDF(lerOrdinalIni(AIni, s, QStringLiteral("VersaoDF"), FVersaoDF, 4));
    setAtualizarXMLCancelado(AIni.readBool(s, QStringLiteral("AtualizarXMLCancelado"), FAtualizarXMLCancelado));
    setVersaoQRCode(lerOrdinalIni(AIni, s, QStringLiteral("VersaoQRCode"), FVersaoQRCode, 4));
    setCamposFatObrigatorios(AIni.readBool(s, QStringLiteral("CamposFatObrigatorios"), FCamposFatObrigatorios));
    setForcarGerarTagRejeicao938(lerOrdinalIni(AIni, s, QStringLiteral("TagNT2018005"), FForcar938, 4));
    setForcarGerarTagRejeicao906(lerOrdinalIni(AIni, s, QStringLiteral("ForcarGerarTagRejeicao906"), FForcar906, 4));
}
