/*
 * Assembles the nfeProc text of an NF-e from the signed NFe element and a protNFe group, and keeps
 * every problem as an alert in the owned TGeradorXml instead of raising. GerarXML is the entry
 * point. When the record carries neither text, LerDosArquivos reads the signed file, picks one
 * protocol source (receipt reply, situation reply or the record's own fields) and writes both
 * texts back into the record. GerarXML then cuts the NFe element out and wraps it together with
 * the protocol. The record is held by reference, so its chNFe, nProt, XML_NFe and XML_prot change
 * for the caller too.
 */
#include "nfe/transmission/proc/TGeradorProcNFe.h"

#include "nfe/model/NFeRegistros.h"
#include "nfe/transmission/proc/TextoProtocolo.h"

using namespace TextoProtocolo;

namespace {

const QString NamespaceNFe = QStringLiteral("http://www.portalfiscal.inf.br/nfe");

// The reply codes whose protocol part is infCanc: the document was cancelled.
bool situacaoCancelada(const QString& cStat)
{
    // Codes 101, 151 and 155 select the infCanc part; any other value, including an empty cStat,
    // selects infProt.
    return cStat == u"101" || cStat == u"151" || cStat == u"155";
}

} // namespace

TGeradorProcNFe::TGeradorProcNFe(TProcNFe& AProcNFe) : FProcNFe(AProcNFe)
{
}

bool TGeradorProcNFe::GerarXML()
{
    // Both are cleared first so that the alerts and the text of an earlier call never count for
    // this one.
    FGerador.ListaDeAlertas.clear();
    FGerador.ArquivoFormatoXML.clear();
    // Files are read only when both texts are empty; a record with just one of them given reads
    // nothing.
    if (FProcNFe.XML_NFe.isEmpty() && FProcNFe.XML_prot.isEmpty())
        LerDosArquivos();

    // The nfeProc is composed only when no alert was raised and both texts are present; otherwise
    // ArquivoFormatoXML stays empty.
    if (FGerador.ListaDeAlertas.isEmpty() && !FProcNFe.XML_NFe.isEmpty() && !FProcNFe.XML_prot.isEmpty()) {
        const QString nfe = ElementoDocumento(FProcNFe.XML_NFe, QStringLiteral("NFe"));
        if (nfe.isEmpty()) {
            FGerador.RegistrarAlerta(QStringLiteral("XR04"), QStringLiteral("NFE"),
                                     QStringLiteral("NFe não encontrada no XML"), QStringLiteral("NFE"));
        } else {
            // The NFe element is placed exactly as cut, followed by XML_prot unchanged; only the
            // wrapper gets the NF-e namespace and the record's Versao.
            FGerador.ArquivoFormatoXML = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc versao=\"")
                                         + FProcNFe.Versao + QStringLiteral("\" xmlns=\"") + NamespaceNFe
                                         + QStringLiteral("\">") + nfe + FProcNFe.XML_prot
                                         + QStringLiteral("</nfeProc>");
        }
    }
    return FGerador.ListaDeAlertas.isEmpty();
}

void TGeradorProcNFe::LerDosArquivos()
{
    QString xmlNFe;
    // A missing signed file leaves xmlNFe empty, so the key lookup below finds nothing and an XR01
    // alert follows the XR04 one.
    if (!LerArquivo(FProcNFe.PathNFe, xmlNFe))
        FGerador.RegistrarAlerta(QStringLiteral("XR04"), QStringLiteral("NFE"), QStringLiteral("Arquivo não encontrado"),
                                 QStringLiteral("NFE"));
    // The key is the value of the first Id attribute that starts with "NFe", minus that prefix:
    // Id="NFe123" gives "123".
    FProcNFe.chNFe = ChavePorId(xmlNFe, QStringLiteral("NFe"));
    if (FProcNFe.chNFe.trimmed().isEmpty())
        FGerador.RegistrarAlerta(QStringLiteral("XR01"), QStringLiteral("ID/NFE"), QStringLiteral("Nenhum valor informado"),
                                 QStringLiteral("Numero da chave da NFe"));

    const bool recibo = !FProcNFe.PathRetConsReciNFe.isEmpty();
    const bool situacao = !FProcNFe.PathRetConsSitNFe.isEmpty();
    QString protocolo;
    QString retorno;
    // With neither reply path, the record's fields build the protocol, provided a key was read or
    // nProt was filled in beforehand. With both reply paths set, none of the three branches runs
    // and the protocol stays empty.
    if (!recibo && !situacao) {
        if (!FProcNFe.chNFe.isEmpty() || !FProcNFe.nProt.isEmpty())
            protocolo = ProtocoloDosCampos();
        else
            FGerador.RegistrarAlerta(QStringLiteral("XR06"), QStringLiteral("RECIBO/SITUAÇÃO"),
                                     QStringLiteral("Arquivo não encontrado"), QStringLiteral("RECIBO/SITUAÇÃO"));
    } else if (recibo && !situacao) {
        if (LerArquivo(FProcNFe.PathRetConsReciNFe, retorno))
            protocolo = ProtocoloDoRecibo(retorno);
        else
            FGerador.RegistrarAlerta(QStringLiteral("XR06"), QStringLiteral("PROTOCOLO"),
                                     QStringLiteral("Arquivo não encontrado"), QStringLiteral("PROTOCOLO"));
    } else if (situacao && !recibo) {
        if (LerArquivo(FProcNFe.PathRetConsSitNFe, retorno))
            protocolo = ProtocoloDaSituacao(retorno);
        else
            FGerador.RegistrarAlerta(QStringLiteral("XR06"), QStringLiteral("SITUAÇÃO"),
                                     QStringLiteral("Arquivo não encontrado"), QStringLiteral("SITUAÇÃO"));
    }
    // Written even when empty, so the record holds exactly what this read produced.
    FProcNFe.XML_NFe = xmlNFe;
    FProcNFe.XML_prot = protocolo;
}

QString TGeradorProcNFe::ProtocoloDoRecibo(const QString& retorno)
{
    const QString fecha = QStringLiteral("</protNFe>");
    // Each protNFe group of the receipt reply is tried in order, from its "<protNFe" to the next
    // "</protNFe>"; a group without a closing tag ends the search.
    for (qsizetype i = retorno.indexOf(u"<protNFe"); i >= 0; i = retorno.indexOf(u"<protNFe", i + 1)) {
        const qsizetype f = retorno.indexOf(fecha, i);
        if (f < 0)
            break;
        const QString grupo = retorno.mid(i, f + fecha.size() - i);
        // nProt is replaced only from a group whose chNFe equals the record's key. Once nProt is
        // non-blank the current group is returned, and ComIdNoInfProt gives its infProt the Id
        // "ID" + nProt when it has none.
        if (Conteudo(grupo, QStringLiteral("chNFe")) == FProcNFe.chNFe)
            FProcNFe.nProt = Conteudo(grupo, QStringLiteral("nProt"));
        if (!FProcNFe.nProt.trimmed().isEmpty()) {
            // Clears every alert raised so far in this GerarXML, so a protocol found here makes
            // the call report success.
            FGerador.ListaDeAlertas.clear();
            return ComIdNoInfProt(grupo, FProcNFe.nProt);
        }
        // Raised once for each group passed over: a reply with three unmatched groups leaves three
        // XR01 alerts.
        FGerador.RegistrarAlerta(QStringLiteral("XR01"), QStringLiteral("PROTOCOLO/NFe"),
                                 QStringLiteral("Nenhum valor informado"), QStringLiteral("Numero do protocolo"));
    }
    return {};
}

QString TGeradorProcNFe::ProtocoloDaSituacao(const QString& retorno) const
{
    const QString cStat = Conteudo(retorno, QStringLiteral("cStat")).trimmed();
    // Cancellation replies carry nProt and dhRecbto inside infCanc. tpAmb, verAplic, chNFe, cStat
    // and the messages are copied from their first occurrence anywhere in the reply, and become
    // empty elements when absent.
    const QString parte = situacaoCancelada(cStat) ? Trecho(retorno, QStringLiteral("infCanc"), QStringLiteral("infCanc"))
                                                   : Trecho(retorno, QStringLiteral("infProt"), QStringLiteral("infProt"));
    // The Id is "ID" + the nProt of the chosen part, inserted without escaping.
    return QStringLiteral("<protNFe versao=\"") + FProcNFe.Versao + QStringLiteral("\"><infProt Id=\"ID")
           + Conteudo(parte, QStringLiteral("nProt")) + QStringLiteral("\">") + CopiaCampo(retorno, QStringLiteral("tpAmb"))
           + CopiaCampo(retorno, QStringLiteral("verAplic")) + CopiaCampo(retorno, QStringLiteral("chNFe"))
           + CopiaCampo(parte, QStringLiteral("dhRecbto")) + CopiaCampo(parte, QStringLiteral("nProt"))
           + CopiaCampo(retorno, QStringLiteral("digVal")) + CopiaCampo(retorno, QStringLiteral("cStat"))
           + CopiaCampo(retorno, QStringLiteral("xMotivo")) + CopiaCampo(retorno, QStringLiteral("cMsg"))
           + CopiaCampo(retorno, QStringLiteral("xMsg")) + QStringLiteral("</infProt></protNFe>");
}

QString TGeradorProcNFe::ProtocoloDosCampos() const
{
    const TProcNFe& p = FProcNFe;
    // A number that already contains "ID" is used as the Id as it is; otherwise "ID" is put in
    // front, so "135000" becomes "ID135000".
    const QString id = p.nProt.contains(u"ID") ? p.nProt : QStringLiteral("ID") + p.nProt;
    // Every field value passes through Campo and so is HTML-escaped. cStat and cMsg are written as
    // decimal numbers, 0 when unset.
    return QStringLiteral("<protNFe versao=\"") + p.Versao + QStringLiteral("\"><infProt Id=\"") + id.toHtmlEscaped()
           + QStringLiteral("\">") + Campo(QStringLiteral("tpAmb"), TpAmbToStr(p.tpAmb))
           + Campo(QStringLiteral("verAplic"), p.verAplic) + Campo(QStringLiteral("chNFe"), p.chNFe)
           + Campo(QStringLiteral("dhRecbto"),
                   DataRecebimento(p.dhRecbto, p.Versao >= QStringLiteral("3.10"), p.verAplic, p.chNFe))
           + Campo(QStringLiteral("nProt"), p.nProt) + Campo(QStringLiteral("digVal"), p.digVal)
           + Campo(QStringLiteral("cStat"), QString::number(p.cStat)) + Campo(QStringLiteral("xMotivo"), p.xMotivo)
           + Campo(QStringLiteral("cMsg"), QString::number(p.cMsg)) + Campo(QStringLiteral("xMsg"), p.xMsg)
           + QStringLiteral("</infProt></protNFe>");
}
