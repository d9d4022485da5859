/*
 * Holds the engine's general options for an owning TConfiguracoes. Each library setter stores its
 * value, passes it to the owner's TDFeSSL when one exists, and then recomputes SSLLib from the
 * rows of linhasSSLLib. setSSLLib turns that recomputation off while it sets the three libraries
 * from one row. Reading and writing the INI file puts the three libraries in the "DFe" section
 * every time; the remaining options go in the owner's SessaoIni section, and only when that
 * section name is not empty.
 */
#include "nfe/transmission/TGeralConf.h"

#include "nfe/transmission/ConfIni.h"
#include "nfe/transmission/TConfiguracoes.h"
#include "nfe/transmission/TDFeSSL.h"

namespace {

// One row of the table: a named set and the three libraries it stands for.
struct LinhaSSLLib
{
    TSSLLib lib;
    TSSLCryptLib cripto;
    TSSLHttpLib http;
    TSSLXmlSignLib assinatura;
};

// The library sets that SSLLib names; libCapicomDelphiSoap is never selected and has no row.
constexpr LinhaSSLLib linhasSSLLib[] = {
    {TSSLLib::libNone, TSSLCryptLib::cryNone, TSSLHttpLib::httpNone, TSSLXmlSignLib::xsNone},
    {TSSLLib::libOpenSSL, TSSLCryptLib::cryOpenSSL, TSSLHttpLib::httpOpenSSL, TSSLXmlSignLib::xsLibXml2},
    {TSSLLib::libCapicom, TSSLCryptLib::cryCapicom, TSSLHttpLib::httpWinINet, TSSLXmlSignLib::xsMsXmlCapicom},
    {TSSLLib::libWinCrypt, TSSLCryptLib::cryWinCrypt, TSSLHttpLib::httpWinHttp, TSSLXmlSignLib::xsLibXml2},
};

const QString DFE = QStringLiteral("DFe");

} // namespace

const QString TGeralConf::FormatoAlertaPadrao = QStringLiteral("TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.");

TGeralConf::TGeralConf(TConfiguracoes& AOwner) : FConfiguracoes(AOwner)
{
}

TGeralConf::~TGeralConf() = default;

void TGeralConf::setSSLLib(TSSLLib v)
{
    // Recomputation is suspended so the partly updated pairs seen between the three setters cannot
    // overwrite FSSLLib. For libCustom, or any value that has no row, the three libraries stay as
    // they are and only FSSLLib changes.
    FSuspenderRecalculo = true;
    for (const LinhaSSLLib& l : linhasSSLLib) {
        if (l.lib == v) {
            setSSLCryptLib(l.cripto);
            setSSLHttpLib(l.http);
            setSSLXmlSignLib(l.assinatura);
        }
    }
    FSuspenderRecalculo = false;
    // Stored last and directly, so the result is v even when no row matched.
    FSSLLib = v;
}

void TGeralConf::setSSLCryptLib(TSSLCryptLib v)
{
    FSSLCryptLib = v;
    if (TDFeSSL* ssl = FConfiguracoes.SSL())
        ssl->setSSLCryptLib(v);
    recalcularSSLLib();
}

void TGeralConf::setSSLHttpLib(TSSLHttpLib v)
{
    FSSLHttpLib = v;
    if (TDFeSSL* ssl = FConfiguracoes.SSL())
        ssl->setSSLHttpLib(v);
    recalcularSSLLib();
}

void TGeralConf::setSSLXmlSignLib(TSSLXmlSignLib v)
{
    FSSLXmlSignLib = v;
    if (TDFeSSL* ssl = FConfiguracoes.SSL())
        ssl->setSSLXmlSignLib(v);
    recalcularSSLLib();
}

void TGeralConf::recalcularSSLLib()
{
    // Does nothing while setSSLLib is applying a row.
    if (FSuspenderRecalculo)
        return;
    // Falls back to libCustom unless some row matches all three libraries. If several rows match,
    // the last one wins; all three at none match the libNone row.
    FSSLLib = TSSLLib::libCustom;
    for (const LinhaSSLLib& l : linhasSSLLib)
        if (l.cripto == FSSLCryptLib && l.http == FSSLHttpLib && l.assinatura == FSSLXmlSignLib)
            FSSLLib = l.lib;
}

QString TGeralConf::FormatoAlerta() const
{
    static const QString marcas[] = {QStringLiteral("%TAGNIVEL%"), QStringLiteral("%TAG%"), QStringLiteral("%ID%"),
                                     QStringLiteral("%MSG%"), QStringLiteral("%DESCRICAO%")};
    // A stored format with at least one placeholder is kept, even if other placeholders are
    // missing. An empty text, or one with no placeholder at all, gives FormatoAlertaPadrao.
    for (const QString& m : marcas)
        if (FFormatoAlerta.contains(m))
            return FFormatoAlerta;
    return FormatoAlertaPadrao;
}

void TGeralConf::Assign(const TGeralConf& Source)
{
    // setSSLLib runs first. The three setters after it then recompute SSLLib from the source's
    // real libraries, so a libCustom source still passes its exact combination.
    setSSLLib(Source.SSLLib());
    setSSLCryptLib(Source.SSLCryptLib());
    setSSLHttpLib(Source.SSLHttpLib());
    setSSLXmlSignLib(Source.SSLXmlSignLib());
    setFormaEmissao(Source.FormaEmissao());
    setSalvar(Source.Salvar());
    setExibirErroSchema(Source.ExibirErroSchema());
    setFormatoAlerta(Source.FormatoAlerta());
    setRetirarAcentos(Source.RetirarAcentos());
    setRetirarEspacos(Source.RetirarEspacos());
    setValidarDigest(Source.ValidarDigest());
}

void TGeralConf::GravarIni(IniFile& AIni) const
{
    // SSLLib itself is never written; LerIni rebuilds it through the three setters.
    gravarOrdinalIni(AIni, DFE, QStringLiteral("SSLCryptLib"), FSSLCryptLib);
    gravarOrdinalIni(AIni, DFE, QStringLiteral("SSLHttpLib"), FSSLHttpLib);
    gravarOrdinalIni(AIni, DFE, QStringLiteral("SSLXmlSignLib"), FSSLXmlSignLib);
    const QString& s = FConfiguracoes.SessaoIni();
    // Without a session name, only the library settings are saved.
    if (s.isEmpty())
        return;
    gravarOrdinalIni(AIni, s, QStringLiteral("FormaEmissao"), FFormaEmissao);
    AIni.writeBool(s, QStringLiteral("SalvarGer"), FSalvar);
    AIni.writeBool(s, QStringLiteral("ExibirErroSchema"), FExibirErroSchema);
    AIni.writeString(s, QStringLiteral("FormatoAlerta"), FormatoAlerta());
    AIni.writeBool(s, QStringLiteral("RetirarAcentos"), FRetirarAcentos);
    AIni.writeBool(s, QStringLiteral("RetirarEspacos"), FRetirarEspacos);
    AIni.writeBool(s, QStringLiteral("IdentarXML"), FIdentarXML);
    AIni.writeBool(s, QStringLiteral("ValidarDigest"), FValidarDigest);
}

void TGeralConf::LerIni(const IniFile& AIni)
{
    // The current values are passed as defaults, so a key that is missing leaves its option
    // unchanged.
    setSSLCryptLib(lerOrdinalIni(AIni, DFE, QStringLiteral("SSLCryptLib"), FSSLCryptLib, 4));
    setSSLHttpLib(lerOrdinalIni(AIni, DFE, QStringLiteral("SSLHttpLib"), FSSLHttpLib, 5));
    setSSLXmlSignLib(lerOrdinalIni(AIni, DFE, QStringLiteral("SSLXmlSignLib"), FSSLXmlSignLib, 5));
    const QString& s = FConfiguracoes.SessaoIni();
    if (s.isEmpty())
        return;
    setFormaEmissao(lerOrdinalIni(AIni, s, QStringLiteral("FormaEmissao"), FFormaEmissao, 9));
    setSalvar(AIni.readBool(s, QStringLiteral("SalvarGer"), FSalvar));
    setExibirErroSchema(AIni.readBool(s, QStringLiteral("ExibirErroSchema"), FExibirErroSchema));
    setFormatoAlerta(AIni.readString(s, QStringLiteral("FormatoAlerta"), FFormatoAlerta));
    setRetirarAcentos(AIni.readBool(s, QStringLiteral("RetirarAcentos"), FRetirarAcentos));
    setRetirarEspacos(AIni.readBool(s, QStringLiteral("RetirarEspacos"), FRetirarEspacos));
    setIdentarXML(AIni.readBool(s, QStringLiteral("IdentarXML"), FIdentarXML));
    setValidarDigest(AIni.readBool(s, QStringLiteral("ValidarDigest"), FValidarDigest));
}
