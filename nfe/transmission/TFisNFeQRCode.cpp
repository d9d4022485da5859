// The NFC-e's QR code, its consultation address and the contingency key of TFisNFe.

#include <QCryptographicHash>

#include "nfe/model/TNFe.h"
#include "nfe/model/codes/ConversaoUFEventos.h"
#include "nfe/model/util/DigitosDFe.h"
#include "nfe/model/util/FusoHorario.h"
#include "nfe/transmission/EFisNFeException.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/TWebServicesConf.h"

namespace {

// The states whose QR hexadecimal texts are in lower case (SP, PR, MS).
bool hexaMinusculo(int cUF)
{
    return cUF == 35 || cUF == 41 || cUF == 50;
}

// Hex of the UTF-8 bytes, in upper case unless minusculo is set. For example, "é" gives "c3a9" or
// "C3A9".
QString hexa(const QString& texto, bool minusculo)
{
    const QByteArray h = texto.toUtf8().toHex();
    return QString::fromLatin1(minusculo ? h : h.toUpper());
}

QString sha1Hexa(const QString& texto)
{
    // Always 40 upper-case hex digits, whatever minusculo says elsewhere.
    return QString::fromLatin1(QCryptographicHash::hash(texto.toUtf8(), QCryptographicHash::Sha1).toHex().toUpper());
}

QString tpAmbTexto(TFisTipoAmbiente tpAmb)
{
    // Every environment other than taProducao gives "2".
    return tpAmb == TFisTipoAmbiente::taProducao ? QStringLiteral("1") : QStringLiteral("2");
}

QString dia(TDateTime data)
{
    // Day of the month only, with two digits: the 5th gives "05".
    return QStringLiteral("%1").arg(data.date().day(), 2, 10, QLatin1Char('0'));
}

// dhEmi as the QR code of version 1 hashes it: the date-time with the state's offset.
QString dataHoraQRCode(TDateTime dEmi, int cUF)
{
    return DataHoraComFusoParaTextoXml(dEmi, cUF);
}

QString juntarURL(const QString& base, const QString& marcador, const QString& resto)
{
    // Adds marcador only when base lacks it. A base that already contains "?p=" takes the rest
    // directly; a bare base gets "?p=" in front of the rest.
    return base + (base.contains(marcador) ? QString() : marcador) + resto;
}

// The key's emission form (its 35th digit) is 9, off-line contingency.
bool chaveOffLine(const QString& chave)
{
    // Index 34 is the 35th character. A key shorter than 35 characters is treated as on-line.
    return chave.size() >= 35 && chave.at(34) == u'9';
}

TnfVersaoDF versaoDF(double versao)
{
    bool ok = false;
    // The success flag is discarded and the returned value is used as it stands.
    return DblToVersaoDF(ok, versao);
}

// Version 1's query string up to "&cIdToken=".
QString parametrosV1(const QString& chave, TFisTipoAmbiente tpAmb, const QString& cDest, const QString& dhEmi,
                     Currency vNF, Currency vICMS, const QString& digVal, bool minusculo)
{
    QString p = QStringLiteral("chNFe=") + chave + QStringLiteral("&nVersao=100&tpAmb=") + tpAmbTexto(tpAmb);
    // When cDest is empty, both its name and its value are left out.
    if (!cDest.isEmpty())
        p += QStringLiteral("&cDest=") + cDest;
    p += QStringLiteral("&dhEmi=") + hexa(dhEmi, minusculo) + QStringLiteral("&vNF=") + vNF.toXml(2)
         + QStringLiteral("&vICMS=") + vICMS.toXml(2) + QStringLiteral("&digVal=") + hexa(digVal, minusculo)
         + QStringLiteral("&cIdToken=");
    return p;
}

QString textoV1(const QString& base, const QString& parametros, const QString& idToken, const QString& token)
{
    // The CSC goes only into the hash and never into the returned text. The hash covers the
    // parameters, then the id, then the CSC.
    const QString hash = sha1Hexa(parametros + idToken + token);
    // Joins with "&" when base already has a query, otherwise with "?".
    return base + (base.contains(u'?') ? u'&' : u'?') + parametros + idToken + QStringLiteral("&cHashQRCode=") + hash;
}

// Version 2's text; `versao` is the number in the second field.
QString textoV2(const QString& base, const QString& chave, int versao, TFisTipoAmbiente tpAmb, TDateTime dEmi,
                Currency vNF, const QString& digVal, bool minusculo, const QString& idToken, const QString& token)
{
    // The segment always ends with '|', so idToken follows it directly.
    QString p = chave + u'|' + QString::number(versao) + u'|' + tpAmbTexto(tpAmb) + u'|';
    // Only off-line keys carry the day, total and digest. On-line, the text reads key|2|tpAmb|
    // followed by the id, '|' and the hash.
    if (chaveOffLine(chave))
        p += dia(dEmi) + u'|' + vNF.toXml(2) + u'|' + hexa(digVal, minusculo) + u'|';
    const QString hash = sha1Hexa(p + idToken + token);
    return juntarURL(base, QStringLiteral("?p="), p + idToken + u'|' + hash);
}

} // namespace

TnfVersaoQrCode TFisNFe::AjustarVersaoQRCode(TnfVersaoQrCode AVersaoQRCode, TnfVersaoDF AVersaoXML)
{
    // Layouts up to 3.10 get veqr000. Later layouts get at least veqr100, so a configured veqr000
    // becomes veqr100 there.
    if (AVersaoXML <= TnfVersaoDF::ve310)
        return TnfVersaoQrCode::veqr000;
    return AVersaoQRCode < TnfVersaoQrCode::veqr100 ? TnfVersaoQrCode::veqr100 : AVersaoQRCode;
}

void TFisNFe::TokenQRCode(bool idComZeros, QString& idToken, QString& token) const
{
    const TGeralConfNFe& geral = Configuracoes().Geral();
    // Without the CSC the hash can never match the authority's: the NFC-e would be refused after
    // the customer left with its receipt. Nothing is built.
    if (geral.CSC().isEmpty())
        throw EFisNFeException(
            QStringLiteral("CSC não informado: configure o identificador e o código CSC da NFC-e."));
    // IdCSC is held as six digits, and toInt reads "000012" as 12. Version 1 writes it back as
    // "000012", version 2 as "12".
    const int id = geral.IdCSC().toInt();
    idToken = idComZeros ? QStringLiteral("%1").arg(id, 6, 10, QLatin1Char('0')) : QString::number(id);
    token = geral.CSC();
}

QString TFisNFe::URLQRCode(int cUF, TFisTipoAmbiente tpAmb, int versaoQRCode)
{
    // Installs the configured time zone on every call. The callers make this call before dhEmi is
    // formatted.
    InstalarTimeZoneConf(Configuracoes().WebServices().TimeZoneConf());
    return LerURLDeParams(QStringLiteral("NFCe"), CodigoUFToSigla(cUF), tpAmb, QStringLiteral("URL-QRCode"),
                          versaoQRCode);
}

QString TFisNFe::GetURLQRCode(const TNFe& FNFe)
{
    // veqr000 and veqr100 both reach the default branch and use version 1.
    switch (AjustarVersaoQRCode(Configuracoes().Geral().VersaoQRCode(), versaoDF(FNFe.infNFe.Versao))) {
    case TnfVersaoQrCode::veqr200:
        return GetURLQRCodeV2(FNFe);
    case TnfVersaoQrCode::veqr300:
        return GetURLQRCodeV3(FNFe);
    default:
        return GetURLQRCodeV1(FNFe);
    }
}

QString TFisNFe::GetURLQRCodeV1(const TNFe& FNFe)
{
    QString idToken, token;
    TokenQRCode(true, idToken, token);
    const TIde& ide = FNFe.Ide;
    const QString base = URLQRCode(ide.cUF, ide.tpAmb, 1);
    // A foreign id takes precedence over the CNPJ/CPF. When both are empty, cDest is left out.
    const QString cDest = !FNFe.Dest.idEstrangeiro.isEmpty()
                              ? FNFe.Dest.idEstrangeiro
                              : DigitosDFe::SomenteDigitos(FNFe.Dest.CNPJCPF).trimmed();
    const QString parametros = parametrosV1(DigitosDFe::SomenteDigitos(FNFe.infNFe.ID), ide.tpAmb, cDest,
                                            dataHoraQRCode(ide.dEmi, ide.cUF), FNFe.Total.ICMSTot.vNF,
                                            FNFe.Total.ICMSTot.vICMS, FNFe.signature.DigestValue,
                                            hexaMinusculo(ide.cUF));
    return textoV1(base, parametros, idToken, token);
}

QString TFisNFe::GetURLQRCodeV2(const TNFe& FNFe)
{
    QString idToken, token;
    TokenQRCode(false, idToken, token);
    const TIde& ide = FNFe.Ide;
    // The id goes in without leading zeros.
    return textoV2(URLQRCode(ide.cUF, ide.tpAmb, 2), DigitosDFe::SomenteDigitos(FNFe.infNFe.ID), 2, ide.tpAmb,
                   ide.dEmi, FNFe.Total.ICMSTot.vNF, FNFe.signature.DigestValue, hexaMinusculo(ide.cUF), idToken,
                   token);
}

QString TFisNFe::GetURLQRCodeV3(const TNFe& FNFe)
{
    // No CSC is used. An on-line key gives just key|3|tpAmb.
    const TIde& ide = FNFe.Ide;
    const QString chave = DigitosDFe::SomenteDigitos(FNFe.infNFe.ID);
    QString p = chave + QStringLiteral("|3|") + tpAmbTexto(ide.tpAmb);
    if (chaveOffLine(chave)) {
        const QString digitos = DigitosDFe::SomenteDigitos(FNFe.Dest.CNPJCPF);
        // 11 digits give "2" and 14 give "1", even when a foreign id is present. Otherwise a
        // foreign id gives "3", and no document gives an empty field.
        QString tipo = FNFe.Dest.idEstrangeiro.isEmpty() ? QString() : QStringLiteral("3");
        if (digitos.size() == 11)
            tipo = QStringLiteral("2");
        else if (digitos.size() == 14)
            tipo = QStringLiteral("1");
        const QString id = !FNFe.Dest.idEstrangeiro.isEmpty() ? FNFe.Dest.idEstrangeiro : digitos.trimmed();
        p += u'|' + dia(ide.dEmi) + u'|' + FNFe.Total.ICMSTot.vNF.toXml(2) + u'|' + tipo + u'|' + id;
        // The hash covers everything built so far, key included, and follows a '|'.
        p += u'|' + SSL().CalcularHash(p.toUtf8(), TSSLDgst::dgstSHA1, TSSLHashFormato::hfBase64, true);
    }
    return juntarURL(URLQRCode(ide.cUF, ide.tpAmb, 3), QStringLiteral("?p="), p);
}

QString TFisNFe::GetURLQRCode(int CUF, TFisTipoAmbiente TipoAmbiente, const QString& AChaveNFe,
                              const QString& Destinatario, TDateTime DataHoraEmissao, Currency ValorTotalNF,
                              Currency ValorTotalICMS, const QString& DigestValue, double Versao)
{
    const TnfVersaoQrCode versao = AjustarVersaoQRCode(Configuracoes().Geral().VersaoQRCode(), versaoDF(Versao));
    const int numero = static_cast<int>(versao);
    const QString base = URLQRCode(CUF, TipoAmbiente, numero);
    const QString chave = DigitosDFe::SomenteDigitos(AChaveNFe);
    QString idToken, token;
    // veqr000 and veqr100 take the version 1 format. Every higher version goes through textoV2,
    // with the enum's ordinal as the second field; that ordinal also picks the URL.
    if (versao <= TnfVersaoQrCode::veqr100) {
        TokenQRCode(true, idToken, token);
        // Destinatario is trimmed but not reduced to digits here.
        const QString parametros = parametrosV1(chave, TipoAmbiente, Destinatario.trimmed(),
                                                dataHoraQRCode(DataHoraEmissao, CUF), ValorTotalNF, ValorTotalICMS,
                                                DigestValue, hexaMinusculo(CUF));
        return textoV1(base, parametros, idToken, token);
    }
    TokenQRCode(false, idToken, token);
    return textoV2(base, chave, numero, TipoAmbiente, DataHoraEmissao, ValorTotalNF, DigestValue, hexaMinusculo(CUF),
                   idToken, token);
}

QString TFisNFe::GetURLConsultaNFCe(int CUF, TFisTipoAmbiente TipoAmbiente, double Versao)
{
    const TnfVersaoQrCode versao = AjustarVersaoQRCode(Configuracoes().Geral().VersaoQRCode(), versaoDF(Versao));
    // Same version adjustment as the QR code, but it reads the "URL-ConsultaNFCe" entry.
    return LerURLDeParams(QStringLiteral("NFCe"), CodigoUFToSigla(CUF), TipoAmbiente,
                          QStringLiteral("URL-ConsultaNFCe"), static_cast<int>(versao));
}

QString TFisNFe::GerarChaveContingencia(const TNFe& FNFe)
{
    // An "EX" destination starts with "99" and has its document zeroed below.
    const bool exterior = FNFe.Dest.EnderDest.UF == u"EX";
    QString chave;
    if (exterior) {
        chave = QStringLiteral("99");
    } else {
        // tnSaida takes the destination's municipality, and any other type takes the emitter's.
        // The first two digits are kept: 3550308 gives "35", and 5 gives "05".
        const int cMun = FNFe.Ide.tpNF == TTipoNFe::tnSaida ? FNFe.Dest.EnderDest.cMun : FNFe.Emit.EnderEmit.cMun;
        chave = QString::number(cMun).left(2).rightJustified(2, u'0');
    }
    // Each form not listed, teNormal included, contributes '0'.
    switch (FNFe.Ide.tpEmis) {
    case TFisTipoEmissao::teContingencia:
        chave += u'2';
        break;
    case TFisTipoEmissao::teFSDA:
        chave += u'5';
        break;
    case TFisTipoEmissao::teSVCAN:
        chave += u'6';
        break;
    case TFisTipoEmissao::teSVCRS:
        chave += u'7';
        break;
    default:
        chave += u'0';
        break;
    }
    const QString documento = FNFe.Dest.CNPJCPF.trimmed();
    // A document longer than 14 characters is cut to its first 14. A shorter one is zero-padded on
    // the left, so 11 digits get "000" in front.
    chave += exterior ? QString(14, u'0') : documento.size() > 14 ? documento.left(14) : documento.rightJustified(14, u'0');
    // vNF in cents, a half cent to the even cent.
    const std::int64_t dezMilesimos = FNFe.Total.ICMSTot.vNF.raw();
    // Division truncates toward zero. For example, 123450 gives 1234 with remainder 50 and stays
    // 1234 because 1234 is even; 123550 rises to 1236; 123451 rises to 1235; and -123460 falls to
    // -1235.
    std::int64_t centavos = dezMilesimos / 100;
    const std::int64_t resto = dezMilesimos % 100;
    if (resto > 50 || (resto == 50 && centavos % 2 != 0))
        ++centavos;
    else if (resto < -50 || (resto == -50 && centavos % 2 != 0))
        --centavos;
    chave += QString::number(centavos).rightJustified(14, u'0');
    // '1' when the tax is non-zero, '2' when it is zero.
    chave += FNFe.Total.ICMSTot.vICMS.isZero() ? u'2' : u'1';
    chave += FNFe.Total.ICMSTot.vST.isZero() ? u'2' : u'1';
    chave += dia(FNFe.Ide.dEmi);
    // 2+1+14+14+1+1+2 = 35 digits come before this check digit, giving 36 in all.
    chave += QString::number(DigitoChaveContingencia(chave));
    return chave;
}

int TFisNFe::DigitoChaveContingencia(const QString& AChave)
{
    // Weights run 2 to 9 from the right-hand end, repeating.
    static constexpr int pesos[35] = {4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3,
                                      2, 9, 8, 7, 6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    const QString digitos = DigitosDFe::SomenteDigitos(AChave);
    // Fewer than 35 digits yields 0, the same digit as a remainder of 0 or 1.
    if (digitos.size() < 35)
        return 0;
    int soma = 0;
    for (int i = 0; i < 35; ++i)
        soma += digitos.at(i).digitValue() * pesos[i];
    const int resto = soma % 11;
    // A remainder of 0 or 1 gives 0. Otherwise the digit is 11 minus the remainder, so a remainder
    // of 7 gives 4.
    return resto <= 1 ? 0 : 11 - resto;
}
