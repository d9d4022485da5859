/*
 * Builds a processed document for any fiscal document type, with the group and document element
 * names taken from the constructor, and returns the text instead of storing it. When neither
 * XML_DFe nor XML_prot is set, GerarXML reads the signed file and picks the protocol source. It
 * raises PlatformError when a file or the key is missing. The private builders name the protocol
 * element "prot" + the document tag. Unlike the NF-e builder, it changes no field of the object.
 */
#include "nfe/transmission/proc/TProcDFe.h"

#include "nfe/model/util/DigitosDFe.h"
#include "nfe/model/xml/TXmlDocumento.h"
#include "nfe/transmission/proc/TextoProtocolo.h"
#include "platform/money/Errors.h"

using namespace TextoProtocolo;

TProcDFe::TProcDFe(const QString& AVersao, const QString& ANameSpace, const QString& AtagGrupo, const QString& AtagDFe)
    : FVersao(AVersao), FNameSpace(ANameSpace), FTagGrupo(AtagGrupo), FTagDFe(AtagDFe)
{
}

void TProcDFe::Assign(const TProcDFe& Source)
{
    // Self-assignment is skipped; otherwise the default copy takes every field, including the four
    // construction texts.
    if (this != &Source)
        *this = Source;
}

QString TProcDFe::GerarXML() const
{
    // These are working copies: GerarXML is const and leaves XML_DFe and XML_prot as they were.
    QString dfe = XML_DFe;
    QString protocolo = XML_prot;
    if (dfe.isEmpty() && protocolo.isEmpty()) {
        if (!LerArquivo(PathDFe, dfe))
            throw PlatformError(QStringLiteral("Arquivo não encontrado"));
        const QString chave = ChavePorId(dfe, FTagDFe);
        if (chave.trimmed().isEmpty())
            throw PlatformError(QStringLiteral("Numero da chave da DFe:Nenhum valor informado"));
        // Only the digits of nProt are kept, so "ID135-000" becomes "135000", both for the Id and
        // for the nProt element.
        QString numero = DigitosDFe::SomenteDigitos(nProt);
        const bool recibo = !PathRetConsReciDFe.isEmpty();
        const bool situacao = !PathRetConsSitDFe.isEmpty();
        // With both reply paths set, no branch runs, the protocol stays empty and so does the
        // result.
        if (!recibo && !situacao) {
            protocolo = ProtocoloDosCampos(chave, numero);
        } else if (recibo && !situacao) {
            protocolo = ProtocoloDoRecibo(chave, numero);
        } else if (situacao && !recibo) {
            QString retorno;
            if (!LerArquivo(PathRetConsSitDFe, retorno))
                throw PlatformError(QStringLiteral("Arquivo não encontrado"));
            protocolo = ProtocoloDaSituacao(retorno);
        }
    }
    // When the texts were given, only the document element is cut out of XML_DFe. A missing
    // element or protocol gives an empty result rather than an exception.
    const QString documento = ElementoDocumento(dfe, FTagDFe);
    if (documento.isEmpty() || protocolo.isEmpty())
        return {};
    // FNameSpace is inserted verbatim as attribute text, so for tags "nfeProc" and "NFe" the
    // result starts "<nfeProc xmlns=... versao=".
    return u'<' + FTagGrupo + u' ' + FNameSpace + QStringLiteral(" versao=\"") + FVersao + QStringLiteral("\">")
           + documento + protocolo + QStringLiteral("</") + FTagGrupo + u'>';
}

QString TProcDFe::ProtocoloDoRecibo(const QString& chave, QString& numero) const
{
    // Any failure here (no file, text that does not parse, no protocol for the key) gives no text.
    QString retorno;
    // The reply must be readable and must parse as XML. It is still cut as text afterwards, so the
    // signed protocol keeps its bytes.
    if (!LerArquivo(PathRetConsReciDFe, retorno) || !TXmlDocumento::Ler(retorno.toUtf8()))
        return {};
    const QString prot = QStringLiteral("prot") + FTagDFe;
    // Only the first protDFe group is considered; for tag "NFe" that is the first protNFe.
    const QString grupo = Trecho(retorno, prot, prot);
    // A group whose key differs from the signed document's key gives no protocol.
    if (grupo.isEmpty() || Conteudo(grupo, QStringLiteral("ch") + FTagDFe) != chave)
        return {};
    // numero is the caller's variable: the nProt found here replaces the digits-only value held
    // there.
    numero = Conteudo(grupo, QStringLiteral("nProt"));
    return numero.trimmed().isEmpty() ? QString() : ComIdNoInfProt(grupo, numero);
}

QString TProcDFe::ProtocoloDaSituacao(const QString& retorno) const
{
    const QString situacao = Conteudo(retorno, QStringLiteral("cStat")).trimmed();
    const bool cancelada = situacao == u"101" || situacao == u"151" || situacao == u"155";
    // Same choice as the NF-e builder: replies 101, 151 and 155 take nProt and dhRecbto from
    // infCanc, any other reply from infProt.
    const QString parte = cancelada ? Trecho(retorno, QStringLiteral("infCanc"), QStringLiteral("infCanc"))
                                    : Trecho(retorno, QStringLiteral("infProt"), QStringLiteral("infProt"));
    const QString prot = QStringLiteral("prot") + FTagDFe;
    return u'<' + prot + QStringLiteral(" versao=\"") + FVersao + QStringLiteral("\"><infProt Id=\"ID")
           + Conteudo(parte, QStringLiteral("nProt")) + QStringLiteral("\">") + CopiaCampo(retorno, QStringLiteral("tpAmb"))
           + CopiaCampo(retorno, QStringLiteral("verAplic")) + CopiaCampo(retorno, QStringLiteral("ch") + FTagDFe)
           + CopiaCampo(parte, QStringLiteral("dhRecbto")) + CopiaCampo(parte, QStringLiteral("nProt"))
           + CopiaCampo(retorno, QStringLiteral("digVal")) + CopiaCampo(retorno, QStringLiteral("cStat"))
           + CopiaCampo(retorno, QStringLiteral("xMotivo")) + CopiaCampo(retorno, QStringLiteral("cMsg"))
           + CopiaCampo(retorno, QStringLiteral("xMsg")) + QStringLiteral("</infProt></") + prot + u'>';
}

QString TProcDFe::ProtocoloDosCampos(const QString& chave, const QString& numero) const
{
    const QString prot = QStringLiteral("prot") + FTagDFe;
    // numero is written into the Id without escaping. dhRecbto always carries the state's offset
    // here, whatever the version.
    return u'<' + prot + QStringLiteral(" versao=\"") + FVersao + QStringLiteral("\"><infProt Id=\"ID") + numero
           + QStringLiteral("\">") + Campo(QStringLiteral("tpAmb"), TpAmbToStr(tpAmb))
           + Campo(QStringLiteral("verAplic"), verAplic) + Campo(QStringLiteral("ch") + FTagDFe, chave)
           + Campo(QStringLiteral("dhRecbto"), DataRecebimento(dhRecbto, true, verAplic, chave))
           + Campo(QStringLiteral("nProt"), numero) + Campo(QStringLiteral("digVal"), digVal)
           + Campo(QStringLiteral("cStat"), QString::number(cStat)) + Campo(QStringLiteral("xMotivo"), xMotivo)
           + Campo(QStringLiteral("cMsg"), QString::number(cMsg)) + Campo(QStringLiteral("xMsg"), xMsg)
           + QStringLiteral("</infProt></") + prot + u'>';
}
