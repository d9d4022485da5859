/*
 * Reads the submission's reply, writes the receipt query and reads its reply. The query and its
 * reply use the family's tag; for example, "NFe" gives consReciNFe, retConsReciNFe, protNFe and
 * chNFe. Each reader passes XmlRetorno and a lambda to LerRetorno; the lambda gets the root
 * element, fills the fields and returns whether the document was accepted. The receipt reply's
 * reader also keeps each protocol group's text exactly as it arrived.
 */
#include "nfe/transmission/servicos/autorizacao/MensagensAutorizacao.h"

#include "nfe/model/util/DigitosDFe.h"
#include "nfe/model/xml/LeituraNFe.h"
#include "nfe/model/xml/TXmlDocumento.h"

using namespace LeituraNFe;

namespace {

TFisTipoAmbiente ambiente(const TXmlElemento& pai)
{
    bool ok = false;
    return StrToTpAmb(ok, Texto(pai, "tpAmb"));
}

TDateTime dataHora(const TXmlElemento& pai, const char* tag)
{
    return ConteudoDataHora(Texto(pai, tag), TFisTipoCampo::tcDatHor);
}

} // namespace

bool TretEnvDFe::LerXml()
{
    return LerRetorno(XmlRetorno, [this](const TXmlElemento& raiz) {
        versao = raiz.Atributo(QStringLiteral("versao"));
        tpAmb = ambiente(raiz);
        Ler(raiz, "cUF", cUF);
        Ler(raiz, "verAplic", verAplic);
        Ler(raiz, "cStat", cStat);
        Ler(raiz, "xMotivo", xMotivo);
        const TXmlElemento rec = Filho(raiz, "infRec");
        // infRec is reset, so a reply without infRec keeps no number or time from an earlier read.
        infRec = {};
        Ler(rec, "nRec", infRec.nRec);
        infRec.dhRecbto = dataHora(rec, "dhRecbto");
        // The layout puts the reception time beside infRec.
        if (infRec.dhRecbto.isNull())
            infRec.dhRecbto = dataHora(raiz, "dhRecbto");
        Ler(rec, "tMed", infRec.tMed);
        return true;
    });
}

TConsReciDFe::TConsReciDFe(const QString& AVersao, const QString& ATag, const QString& ANameSpace)
    : FVersao(AVersao), FTag(ATag), FNameSpace(ANameSpace)
{
}

bool TConsReciDFe::GerarXML()
{
    Alertas.clear();
    // The number is trimmed, then checked. Anything other than exactly 15 digits only adds an
    // alert: the query is still built and true is returned.
    const QString recibo = nRec.trimmed();
    if (recibo.size() != 15 || DigitosDFe::SomenteDigitos(recibo) != recibo)
        Alertas.append(QStringLiteral("BP04-nRec: Número do Recibo: tamanho ou conteúdo inválido (15 dígitos) [")
                       + recibo + u']');
    const QString elemento = QStringLiteral("consReci") + FTag;
    // For tag "NFe" and version "4.00", this gives <consReciNFe
    // versao="4.00"><tpAmb>…</tpAmb><nRec>…</nRec></consReciNFe>, with the namespace text placed
    // after the element name when given. The number is escaped because an invalid one is still
    // written.
    XmlEnvio = u'<' + elemento + (FNameSpace.isEmpty() ? QString() : u' ' + FNameSpace) + QStringLiteral(" versao=\"")
               + FVersao + QStringLiteral("\"><tpAmb>") + TpAmbToStr(tpAmb) + QStringLiteral("</tpAmb><nRec>")
               + recibo.toHtmlEscaped() + QStringLiteral("</nRec></") + elemento + u'>';
    return true;
}

QString TConsReciDFe::ObterNomeArquivo() const
{
    // Only digits are used, so spaces or punctuation in nRec never reach the file name; an empty
    // number gives just "-ped-rec.xml".
    return DigitosDFe::SomenteDigitos(nRec) + QStringLiteral("-ped-rec.xml");
}

TRetConsReciDFe::TRetConsReciDFe(const QString& ATag) : FTag(ATag)
{
}

bool TRetConsReciDFe::LerXML()
{
    return LerRetorno(XmlRetorno, [this](const TXmlElemento& documento) {
        const TXmlElemento& raiz = documento;
        // A root with any other name makes the lambda return false before any field is read.
        if (raiz.Nome() != QStringLiteral("retConsReci") + FTag)
            return false;
        versao = raiz.Atributo(QStringLiteral("versao"));
        tpAmb = ambiente(raiz);
        Ler(raiz, "verAplic", verAplic);
        Ler(raiz, "nRec", nRec);
        Ler(raiz, "cStat", cStat);
        Ler(raiz, "xMotivo", xMotivo);
        Ler(raiz, "cUF", cUF);
        Ler(raiz, "cMsg", cMsg);
        Ler(raiz, "xMsg", xMsg);
        // The groups are emptied on every read, so a reply with another cStat leaves none from
        // before.
        ProtDFe.Clear();
        // Only cStat 104 has its protocol groups read.
        if (cStat != 104)
            return true;
        const QByteArray nomeProt = (QStringLiteral("prot") + FTag).toUtf8();
        const QByteArray nomeChave = (QStringLiteral("ch") + FTag).toUtf8();
        // Each group's text is cut from the reply as it came, in order, so it keeps its bytes.
        const QString abre = u'<' + QString::fromUtf8(nomeProt);
        const QString fecha = QStringLiteral("</") + QString::fromUtf8(nomeProt) + u'>';
        qsizetype de = 0;
        for (const TXmlElemento& prot : Filhos(raiz, nomeProt.constData())) {
            TProtDFeCollectionItem& item = ProtDFe.New();
            // Finds the next "<protX" that is the element itself, skipping matches followed by
            // anything but a space or ">", such as a longer name. Each search starts after the
            // previous group's end, so groups pair with parsed elements in order.
            qsizetype inicio = XmlRetorno.indexOf(abre, de);
            while (inicio >= 0 && inicio + abre.size() < XmlRetorno.size()
                   && XmlRetorno.at(inicio + abre.size()) != u' ' && XmlRetorno.at(inicio + abre.size()) != u'>')
                inicio = XmlRetorno.indexOf(abre, inicio + 1);
            const qsizetype fim = inicio < 0 ? -1 : XmlRetorno.indexOf(fecha, inicio);
            // With no closing tag found, the text is rebuilt from the parsed element instead of
            // being cut from the reply.
            if (fim >= 0) {
                item.XMLprotDFe = XmlRetorno.mid(inicio, fim + fecha.size() - inicio);
                de = fim + fecha.size();
            } else {
                item.XMLprotDFe = QString::fromUtf8(TXmlDocumento::XmlElemento(prot));
            }
            const TXmlElemento inf = Filho(prot, "infProt");
            item.Id = inf.Atributo(QStringLiteral("Id"));
            item.tpAmb = ambiente(inf);
            Ler(inf, "verAplic", item.verAplic);
            // The key's element name also follows the tag, for example chNFe.
            Ler(inf, nomeChave.constData(), item.chDFe);
            item.dhRecbto = dataHora(inf, "dhRecbto");
            Ler(inf, "nProt", item.nProt);
            Ler(inf, "digVal", item.digVal);
            Ler(inf, "cStat", item.cStat);
            Ler(inf, "xMotivo", item.xMotivo);
            Ler(inf, "cMsg", item.cMsg);
            Ler(inf, "xMsg", item.xMsg);
        }
        return true;
    });
}
