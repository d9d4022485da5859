/*
 * Builds the fake authority's replies to event, voiding, register and CSC requests by reading the
 * request's message element and echoing its fields into a reply written as text. Each builder
 * parses the request with TXmlDocumento, finds its message with mensagem, then appends elements in
 * the reply layout's order through elemento, which escapes the content. Status codes given by the
 * test decide which optional parts appear. Soap then wraps any of these replies in a SOAP 1.2
 * result envelope.
 */
#include "tests/support/RespostasDoPedidoTeste.h"

#include <optional>

#include "nfe/model/codes/ConversaoUFEventos.h"
#include "nfe/model/xml/LeituraNFe.h"
#include "nfe/model/xml/TXmlDocumento.h"

namespace RespostasDoPedidoTeste {

namespace {

const QString NS_NFE = QStringLiteral("http://www.portalfiscal.inf.br/nfe");

// Only & and < are replaced, & first, so the & that "&lt;" brings in is not escaped a second time.
QString escapar(QString texto)
{
    return texto.replace(u'&', QStringLiteral("&amp;")).replace(u'<', QStringLiteral("&lt;"));
}

QString elemento(const QString& nome, const QString& texto)
{
    return u'<' + nome + u'>' + escapar(texto) + QStringLiteral("</") + nome + u'>';
}

// The message element of the request, wherever the envelope put it.
TXmlElemento mensagem(const TXmlDocumento& doc, const QString& nome)
{
    return doc.Raiz().Procurar(nome, NS_NFE);
}

} // namespace

QString RetEnvEvento(const QString& pedido, int cStatLote, const QList<TRespostaEvento>& respostas)
{
    using namespace LeituraNFe;
    // A request that does not parse leaves envEvento a default element; when idLote then reads
    // empty, "0" is written instead.
    const std::optional<TXmlDocumento> doc = TXmlDocumento::Ler(pedido.toUtf8());
    const TXmlElemento envEvento = doc ? mensagem(*doc, QStringLiteral("envEvento")) : TXmlElemento();
    const QString idLote = Texto(envEvento, "idLote");

    QString xml = QStringLiteral("<retEnvEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\">")
                  + elemento(QStringLiteral("idLote"), idLote.isEmpty() ? QStringLiteral("0") : idLote)
                  + QStringLiteral("<tpAmb>2</tpAmb><verAplic>SEFAZ-TESTE_1.0</verAplic><cOrgao>91</cOrgao>")
                  + elemento(QStringLiteral("cStat"), QString::number(cStatLote))
                  + elemento(QStringLiteral("xMotivo"), cStatLote == 128 ? QStringLiteral("Lote de Evento Processado")
                                                                         : QStringLiteral("Rejeicao: lote recusado"));
    // Only a batch cStat of 128 lists per-event answers; any other code gives the batch header
    // alone, with the refusal text.
    if (cStatLote == 128) {
        const QList<TXmlElemento> eventos = Filhos(envEvento, "evento");
        for (qsizetype i = 0; i < eventos.size(); ++i) {
            // The answer index is clamped to the last one: with three events and two answers,
            // events 0, 1 and 2 use answers 0, 1 and 1; with none, every event gets a default
            // TRespostaEvento (cStat 135).
            const TRespostaEvento r = respostas.isEmpty() ? TRespostaEvento()
                                                          : respostas.at(std::min(i, respostas.size() - 1));
            const TXmlElemento inf = Filho(eventos.at(i), "infEvento");
            // The default protocol pads the event's position to at least two digits: the first
            // event gets "135250000000001", the tenth "135250000000010".
            const QString nProt = r.nProt.isEmpty() ? QStringLiteral("1352500000000%1").arg(i + 1, 2, 10, QChar(u'0'))
                                                    : r.nProt;
            // Only these three codes write an nProt element, but the Id attribute is built from
            // nProt for every code.
            const bool registrado = r.cStat == 135 || r.cStat == 136 || r.cStat == 155;
            xml += QStringLiteral("<retEvento versao=\"1.00\"><infEvento Id=\"ID") + nProt + QStringLiteral("\">")
                   + QStringLiteral("<tpAmb>2</tpAmb><verAplic>SEFAZ-TESTE_1.0</verAplic>")
                   + elemento(QStringLiteral("cOrgao"), Texto(inf, "cOrgao"))
                   + elemento(QStringLiteral("cStat"), QString::number(r.cStat))
                   + elemento(QStringLiteral("xMotivo"), r.xMotivo)
                   + elemento(QStringLiteral("chNFe"), r.chNFe.isEmpty() ? Texto(inf, "chNFe") : r.chNFe);
            // xEvento, read from detEvento/descEvento, is left out together with tpEvento and
            // nSeqEvento.
            if (!r.semTipoESequencia)
                xml += elemento(QStringLiteral("tpEvento"), Texto(inf, "tpEvento"))
                       + elemento(QStringLiteral("xEvento"), Texto(Filho(inf, "detEvento"), "descEvento"))
                       + elemento(QStringLiteral("nSeqEvento"), Texto(inf, "nSeqEvento"));
            // The recipient is a fixed document, CPF or CNPJ as the answer asks, followed by a
            // fixed email and registration time.
            xml += r.destinatarioCPF ? elemento(QStringLiteral("CPFDest"), QStringLiteral("12345678909"))
                                     : elemento(QStringLiteral("CNPJDest"), QStringLiteral("11222333000262"));
            xml += elemento(QStringLiteral("emailDest"), QStringLiteral("compras@cliente.com.br"))
                   + QStringLiteral("<dhRegEvento>2025-03-14T11:00:05-03:00</dhRegEvento>");
            if (registrado)
                xml += elemento(QStringLiteral("nProt"), nProt);
            // Each pending key becomes its own chNFePend element after nProt, in the order given.
            for (const QString& chave : r.chNFePend)
                xml += elemento(QStringLiteral("chNFePend"), chave);
            xml += QStringLiteral("</infEvento></retEvento>");
        }
    }
    return xml + QStringLiteral("</retEnvEvento>");
}

QString RetInutNFe(const QString& pedido, int cStat, const QString& xMotivo, const QString& nProt)
{
    using namespace LeituraNFe;
    const std::optional<TXmlDocumento> doc = TXmlDocumento::Ler(pedido.toUtf8());
    const TXmlElemento inf = doc ? mensagem(*doc, QStringLiteral("infInut")) : TXmlElemento();
    // CPF is echoed when the request carries one; otherwise CNPJ, even when that is empty too.
    const QString documento = Texto(inf, "CPF").isEmpty() ? elemento(QStringLiteral("CNPJ"), Texto(inf, "CNPJ"))
                                                          : elemento(QStringLiteral("CPF"), Texto(inf, "CPF"));
    // Only 102 and 563 give the Id attribute, the echoed range fields and nProt; any other code
    // answers with state and time only.
    const bool aceito = cStat == 102 || cStat == 563;
    QString xml = QStringLiteral("<retInutNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><infInut")
                  + (aceito ? QStringLiteral(" Id=\"ID") + nProt + u'"' : QString()) + u'>'
                  + QStringLiteral("<tpAmb>2</tpAmb><verAplic>SEFAZ-TESTE_1.0</verAplic>")
                  + elemento(QStringLiteral("cStat"), QString::number(cStat)) + elemento(QStringLiteral("xMotivo"), xMotivo)
                  + elemento(QStringLiteral("cUF"), Texto(inf, "cUF"));
    if (aceito)
        xml += elemento(QStringLiteral("ano"), Texto(inf, "ano")) + documento
               + elemento(QStringLiteral("mod"), Texto(inf, "mod")) + elemento(QStringLiteral("serie"), Texto(inf, "serie"))
               + elemento(QStringLiteral("nNFIni"), Texto(inf, "nNFIni")) + elemento(QStringLiteral("nNFFin"), Texto(inf, "nNFFin"));
    // dhRecbto sits between the echoed fields and nProt, so it is appended on its own between the
    // two accepted-only blocks.
    xml += QStringLiteral("<dhRecbto>2025-03-14T11:00:05-03:00</dhRecbto>");
    if (aceito)
        xml += elemento(QStringLiteral("nProt"), nProt);
    return xml + QStringLiteral("</infInut></retInutNFe>");
}

QString RetConsCad(const QString& pedido, int cStat, const QList<TCadastroResposta>& cadastros, bool semZeros)
{
    using namespace LeituraNFe;
    const std::optional<TXmlDocumento> doc = TXmlDocumento::Ler(pedido.toUtf8());
    const TXmlElemento inf = doc ? mensagem(*doc, QStringLiteral("infCons")) : TXmlElemento();
    // Drops leading zeros only when semZeros is set and always keeps one character: "00012"
    // becomes "12", "000" becomes "0".
    const auto semZerosAEsquerda = [semZeros](QString texto) {
        while (semZeros && texto.size() > 1 && texto.startsWith(u'0'))
            texto.remove(0, 1);
        return texto;
    };
    const QString uf = Texto(inf, "UF");
    QString xml = QStringLiteral("<retConsCad xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"2.00\"><infCons>"
                                 "<verAplic>SEFAZ-TESTE_1.0</verAplic>")
                  + elemento(QStringLiteral("cStat"), QString::number(cStat))
                  + elemento(QStringLiteral("xMotivo"), cStat == 111 || cStat == 112 ? QStringLiteral("Consulta cadastro com uma ocorrencia")
                                                                                  : QStringLiteral("Rejeicao: IE nao cadastrada"))
                  + elemento(QStringLiteral("UF"), uf);
    // The request's identifier is echoed with IE first, then CNPJ, then CPF; zeros are stripped
    // only from CNPJ and CPF.
    if (!Texto(inf, "IE").isEmpty())
        xml += elemento(QStringLiteral("IE"), Texto(inf, "IE"));
    else if (!Texto(inf, "CNPJ").isEmpty())
        xml += elemento(QStringLiteral("CNPJ"), semZerosAEsquerda(Texto(inf, "CNPJ")));
    else
        xml += elemento(QStringLiteral("CPF"), semZerosAEsquerda(Texto(inf, "CPF")));
    // cUF is the numeric code of the request's UF, as SiglaUFParaCodigo maps it.
    xml += QStringLiteral("<dhCons>2025-03-14T11:00:05-03:00</dhCons><cUF>") + QString::number(SiglaUFParaCodigo(uf))
           + QStringLiteral("</cUF>");
    // Every establishment takes the request's UF, not one of its own; an establishment with a CPF
    // is written with it instead of its CNPJ. Situation, address and activity fields are fixed.
    for (const TCadastroResposta& c : cadastros) {
        xml += QStringLiteral("<infCad>") + elemento(QStringLiteral("IE"), c.IE)
               + (c.CPF.isEmpty() ? elemento(QStringLiteral("CNPJ"), semZerosAEsquerda(c.CNPJ))
                                  : elemento(QStringLiteral("CPF"), semZerosAEsquerda(c.CPF)))
               + elemento(QStringLiteral("UF"), uf)
               + QStringLiteral("<cSit>1</cSit><indCredNFe>1</indCredNFe><indCredCTe>4</indCredCTe>")
               + elemento(QStringLiteral("xNome"), c.xNome)
               + QStringLiteral("<xRegApur>NORMAL - REGIME PERIODICO DE APURACAO</xRegApur><CNAE>4751201</CNAE>"
                                "<dIniAtiv>2010-05-03</dIniAtiv><dUltSit>2010-05-03</dUltSit><ender>"
                                "<xLgr>RUA DAS FLORES</xLgr><nro>100</nro><xBairro>CENTRO</xBairro><cMun>3550308</cMun>"
                                "<xMun>SAO PAULO</xMun><CEP>1001000</CEP></ender></infCad>");
    }
    return xml + QStringLiteral("</infCons></retConsCad>");
}

QString RetAdmCscNFCe(const QString& pedido, int cStat, const QList<QPair<int, QString>>& codigos)
{
    using namespace LeituraNFe;
    const std::optional<TXmlDocumento> doc = TXmlDocumento::Ler(pedido.toUtf8());
    const TXmlElemento adm = doc ? mensagem(*doc, QStringLiteral("admCscNFCe")) : TXmlElemento();
    QString xml = QStringLiteral("<retAdmCscNFCe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\">"
                                 "<tpAmb>2</tpAmb>")
                  + elemento(QStringLiteral("indOp"), Texto(adm, "indOp"))
                  + elemento(QStringLiteral("cStat"), QString::number(cStat))
                  + elemento(QStringLiteral("xMotivo"), cStat >= 150 && cStat <= 153 ? QStringLiteral("CSC processado")
                                                                                     : QStringLiteral("Rejeicao: CSC"));
    // idCsc is padded to six digits (1 becomes "000001"); ids already longer keep every digit.
    for (const auto& [id, token] : codigos)
        xml += QStringLiteral("<dadosCsc>") + elemento(QStringLiteral("idCsc"), QString::number(id).rightJustified(6, u'0'))
               + elemento(QStringLiteral("codigoCsc"), token) + QStringLiteral("</dadosCsc>");
    return xml + QStringLiteral("</retAdmCscNFCe>");
}

QByteArray Soap(const QString& xml, const QString& elementoResultado)
{
    // `xml` goes into the body unescaped and the result element takes the WSDL namespace; the
    // whole envelope is returned as UTF-8 bytes.
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                           "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><")
            + elementoResultado
            + QStringLiteral(" xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/\">") + xml + QStringLiteral("</")
            + elementoResultado + QStringLiteral("></soap:Body></soap:Envelope>"))
        .toUtf8();
}

} // namespace RespostasDoPedidoTeste
