/*
 * Builds, as plain strings, the XML answers of a simulated NF-e authorisation service for tests.
 * DocumentosDoLote pulls each document's key and digest out of a sent enviNFe batch. ProtNFe turns
 * one such document and a scripted TProtocoloResposta into a protNFe, filling an empty protocol
 * number, key, digest or reason from the document or a default. The reply builders wrap those
 * protocols in their envelopes with a shared header. ProcEventoCancelamento builds a cancellation
 * event, has the given TDFeSSL sign it, and wraps it with a registered retEvento.
 */
#include "tests/support/RespostasAutorizacaoTeste.h"

#include <optional>

#include "nfe/model/util/DigitosDFe.h"
#include "nfe/model/xml/TXmlDocumento.h"
#include "nfe/transmission/TDFeSSL.h"
#include "tests/support/TestPki.h"

namespace RespostasAutorizacaoTeste {

namespace {

// Spliced into root opening tags as attribute text; NS_NFE below is the bare namespace, used for
// element lookups.
const QString NS = QStringLiteral("xmlns=\"http://www.portalfiscal.inf.br/nfe\"");
const QString NS_DSIG = QStringLiteral("http://www.w3.org/2000/09/xmldsig#");
const QString NS_NFE = QStringLiteral("http://www.portalfiscal.inf.br/nfe");
// Every answer reports this same reception time, so tests can compare output exactly.
const QString RECEBIDO = QStringLiteral("2025-03-14T11:00:00-03:00");

// Escapes only & and <, which is enough for element text. The & is replaced first so that the & of
// "&lt;" is not escaped again into "&amp;lt;".
QString escapar(QString texto)
{
    return texto.replace(u'&', QStringLiteral("&amp;")).replace(u'<', QStringLiteral("&lt;"));
}

QString elemento(const QString& nome, const QString& texto)
{
    // elemento("cStat", "104") gives <cStat>104</cStat>; only the text is escaped, not the name.
    return u'<' + nome + u'>' + escapar(texto) + QStringLiteral("</") + nome + u'>';
}

// Shared header of retEnviNFe and retConsSitNFe; an empty xMotivo takes MotivoPadrao's text for
// the code.
QString cabecalho(int cStat, const QString& xMotivo)
{
    return QStringLiteral("<tpAmb>2</tpAmb><verAplic>PR-v4.0.0</verAplic>") + elemento(QStringLiteral("cStat"), QString::number(cStat))
           + elemento(QStringLiteral("xMotivo"), xMotivo.isEmpty() ? MotivoPadrao(cStat) : xMotivo)
           + QStringLiteral("<cUF>41</cUF><dhRecbto>") + RECEBIDO + QStringLiteral("</dhRecbto>");
}

} // namespace

QList<TDocumentoEnviado> DocumentosDoLote(const QString& enviNFe)
{
    QList<TDocumentoEnviado> documentos;
    // Input that does not parse yields an empty list rather than an error, so the reply builders
    // then add no protocols.
    const std::optional<TXmlDocumento> doc = TXmlDocumento::Ler(enviNFe.toUtf8());
    if (!doc)
        return documentos;
    const TXmlElemento lote = doc->Raiz().Procurar(QStringLiteral("enviNFe"), NS_NFE);
    for (const TXmlElemento& nfe : lote.Filhos(QStringLiteral("NFe"))) {
        TDocumentoEnviado d;
        d.chave = DigitosDFe::SomenteDigitos(nfe.PrimeiroFilho(QStringLiteral("infNFe")).Atributo(QStringLiteral("Id")));
        const TXmlElemento digest = nfe.Procurar(QStringLiteral("DigestValue"), NS_DSIG);
        // When no DigestValue is found, the digest stays empty, and ProtNFe writes an empty digVal
        // unless the response scripts one.
        d.digestValue = digest ? digest.Texto().trimmed() : QString();
        documentos.append(d);
    }
    return documentos;
}

// Codes not listed get a generic text carrying the number; 999 gives "Rejeição: código 999". The
// 204 and 539 texts embed a fixed receipt number or key in brackets.
QString MotivoPadrao(int cStat)
{
    switch (cStat) {
    case 100: return QStringLiteral("Autorizado o uso da NF-e");
    case 101: return QStringLiteral("Cancelamento de NF-e homologado");
    case 103: return QStringLiteral("Lote recebido com sucesso");
    case 104: return QStringLiteral("Lote processado");
    case 105: return QStringLiteral("Lote em processamento");
    case 110: return QStringLiteral("Uso Denegado");
    case 135: return QStringLiteral("Evento registrado e vinculado a NF-e");
    case 150: return QStringLiteral("Autorizado o uso da NF-e, autorização fora de prazo");
    case 204: return QStringLiteral("Rejeição: Duplicidade de NF-e [nRec:411000000000999]");
    case 217: return QStringLiteral("Rejeição: NF-e não consta na base de dados da SEFAZ");
    case 225: return QStringLiteral("Rejeição: Falha no Schema XML do lote de NFe");
    case 301: return QStringLiteral("Uso Denegado: Irregularidade fiscal do emitente");
    case 539: return QStringLiteral("Rejeição: Duplicidade de NF-e, com diferença na Chave de Acesso [chNFe:41250312345678000195550010000000011000000011]");
    default: return QStringLiteral("Rejeição: código %1").arg(cStat);
    }
}

QString ProtNFe(const TDocumentoEnviado& documento, const TProtocoloResposta& r, int posicao)
{
    // Without a scripted nProt, the number is the fixed prefix followed by the position: position
    // 2 gives 141260000000002, and positions from 10 up give a number one digit longer.
    const QString nProt = r.nProt.isEmpty() ? QStringLiteral("14126000000000%1").arg(posicao) : r.nProt;
    // The infProt Id is "ID" plus that same nProt. Empty chNFe, digVal and xMotivo fall back to
    // the document's key, its digest and the code's default text, while cStat is always the
    // scripted one.
    return QStringLiteral("<protNFe versao=\"4.00\"><infProt Id=\"ID") + nProt
           + QStringLiteral("\"><tpAmb>2</tpAmb><verAplic>PR-v4.0.0</verAplic>")
           + elemento(QStringLiteral("chNFe"), r.chNFe.isEmpty() ? documento.chave : r.chNFe)
           + QStringLiteral("<dhRecbto>") + RECEBIDO + QStringLiteral("</dhRecbto>") + elemento(QStringLiteral("nProt"), nProt)
           + elemento(QStringLiteral("digVal"), r.digVal.isEmpty() ? documento.digestValue : r.digVal)
           + elemento(QStringLiteral("cStat"), QString::number(r.cStat))
           + elemento(QStringLiteral("xMotivo"), r.xMotivo.isEmpty() ? MotivoPadrao(r.cStat) : r.xMotivo)
           + QStringLiteral("</infProt></protNFe>");
}

QString RetEnviNFe(int cStat, const QString& nRec, const QString& xMotivo)
{
    QString xml = QStringLiteral("<retEnviNFe ") + NS + QStringLiteral(" versao=\"4.00\">") + cabecalho(cStat, xMotivo);
    // Only code 103 adds infRec with the receipt number; any other code is a batch-level answer
    // without a receipt.
    if (cStat == 103)
        xml += QStringLiteral("<infRec>") + elemento(QStringLiteral("nRec"), nRec) + QStringLiteral("<tMed>1</tMed></infRec>");
    return xml + QStringLiteral("</retEnviNFe>");
}

QString RetEnviNFeSincrono(const QString& enviNFe, int cStatLote, const TProtocoloResposta& protocolo,
                           const QString& xMotivo)
{
    QString xml = QStringLiteral("<retEnviNFe ") + NS + QStringLiteral(" versao=\"4.00\">") + cabecalho(cStatLote, xMotivo);
    const QList<TDocumentoEnviado> documentos = DocumentosDoLote(enviNFe);
    // Only the first document gets a protocol, and only when the batch code is 104; other codes,
    // or a batch that does not parse, give the envelope alone.
    if (cStatLote == 104 && !documentos.isEmpty())
        xml += ProtNFe(documentos.first(), protocolo);
    return xml + QStringLiteral("</retEnviNFe>");
}

// The header is written out here rather than by cabecalho because nRec sits between verAplic and
// cStat.
QString RetConsReciNFe(const QString& enviNFe, int cStat, const QList<TProtocoloResposta>& respostas,
                       const QString& nRec, const QString& xMotivo, const QList<TProtocoloResposta>& extras)
{
    QString xml = QStringLiteral("<retConsReciNFe ") + NS
                  + QStringLiteral(" versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>PR-v4.0.0</verAplic>")
                  + elemento(QStringLiteral("nRec"), nRec) + elemento(QStringLiteral("cStat"), QString::number(cStat))
                  + elemento(QStringLiteral("xMotivo"), xMotivo.isEmpty() ? MotivoPadrao(cStat) : xMotivo)
                  + QStringLiteral("<cUF>41</cUF><dhRecbto>") + RECEBIDO + QStringLiteral("</dhRecbto>");
    // Protocols are listed only for 104; for other codes the answer carries the batch status
    // alone.
    if (cStat == 104) {
        const QList<TDocumentoEnviado> documentos = DocumentosDoLote(enviNFe);
        for (qsizetype i = 0; i < documentos.size(); ++i) {
            // Responses match documents by position, and the last response repeats when there are
            // fewer: three documents with responses {100, 204} give 100, 204, 204. With no
            // responses, each document gets a default-constructed one.
            const TProtocoloResposta r = respostas.isEmpty() ? TProtocoloResposta()
                                                             : respostas.at(std::min(i, respostas.size() - 1));
            xml += ProtNFe(documentos.at(i), r, static_cast<int>(i + 1));
        }
        // Extras are further protocols, all about the first document, numbered after the regular
        // ones; with two documents, the first extra gets position 3. None are added when the batch
        // yields no documents.
        for (qsizetype i = 0; i < extras.size() && !documentos.isEmpty(); ++i)
            xml += ProtNFe(documentos.first(), extras.at(i), static_cast<int>(documentos.size() + i + 1));
    }
    return xml + QStringLiteral("</retConsReciNFe>");
}

QString RetConsSitNFe(const TDocumentoEnviado& documento, int cStat, int protCStat, const QString& nProt,
                      const QStringList& eventos, const QString& xMotivo)
{
    QString xml = QStringLiteral("<retConsSitNFe ") + NS + QStringLiteral(" versao=\"4.00\">") + cabecalho(cStat, xMotivo)
                  + elemento(QStringLiteral("chNFe"), documento.chave);
    // A protocol is added only for a positive protCStat, using the given nProt (an empty one means
    // the generated number) and the code's default reason.
    if (protCStat > 0) {
        TProtocoloResposta p;
        p.cStat = protCStat;
        p.nProt = nProt;
        xml += ProtNFe(documento, p);
    }
    // Event texts, such as ProcEventoCancelamento's output, are appended verbatim after the
    // protocol.
    for (const QString& evento : eventos)
        xml += evento;
    return xml + QStringLiteral("</retConsSitNFe>");
}

QString ProcEventoCancelamento(const QString& chave, const QString& nProtEvento, TDFeSSL& ssl, const QString& id)
{
    // The default Id is "ID110111" plus the key plus "01", matching the tpEvento and nSeqEvento
    // that the body declares.
    const QString idEvento = id.isEmpty() ? QStringLiteral("ID110111") + chave + QStringLiteral("01") : id;
    const QString evento =
        QStringLiteral("<evento ") + NS + QStringLiteral(" versao=\"1.00\"><infEvento Id=\"") + idEvento
        + QStringLiteral("\"><cOrgao>41</cOrgao><tpAmb>2</tpAmb><CNPJ>") + QString::fromLatin1(TestPki::CNPJ)
        + QStringLiteral("</CNPJ><chNFe>") + chave
        + QStringLiteral("</chNFe><dhEvento>2025-03-15T10:00:00-03:00</dhEvento><tpEvento>110111</tpEvento>"
                         "<nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=\"1.00\">"
                         "<descEvento>Cancelamento</descEvento><nProt>141260000000001</nProt>"
                         "<xJust>Cancelada a pedido do cliente</xJust></detEvento></infEvento></evento>");
    QString assinado = ssl.Assinar(evento, QStringLiteral("evento"), QStringLiteral("infEvento"));
    // A leading XML declaration is cut off, since the signed event is embedded inside
    // procEventoNFe and a declaration cannot appear mid-document.
    if (assinado.startsWith(QStringLiteral("<?xml")))
        assinado = assinado.mid(assinado.indexOf(QStringLiteral("?>")) + 2);
    // Inside procEventoNFe the evento inherits the namespace.
    assinado.replace(QStringLiteral("<evento ") + NS + u' ', QStringLiteral("<evento "));
    // The retEvento always reports code 135 for the given key, with nProtEvento as both its Id
    // suffix and its nProt. The event body's own nProt is a fixed value, not taken from the
    // document's protocol.
    return QStringLiteral("<procEventoNFe versao=\"1.00\">") + assinado
           + QStringLiteral("<retEvento versao=\"1.00\"><infEvento Id=\"ID") + nProtEvento
           + QStringLiteral("\"><tpAmb>2</tpAmb><verAplic>PR-v4.0.0</verAplic><cOrgao>41</cOrgao><cStat>135</cStat>"
                            "<xMotivo>Evento registrado e vinculado a NF-e</xMotivo><chNFe>")
           + chave
           + QStringLiteral("</chNFe><tpEvento>110111</tpEvento><xEvento>Cancelamento registrado</xEvento>"
                            "<nSeqEvento>1</nSeqEvento><dhRegEvento>2025-03-15T10:00:05-03:00</dhRegEvento><nProt>")
           + nProtEvento + QStringLiteral("</nProt></infEvento></retEvento></procEventoNFe>");
}

} // namespace RespostasAutorizacaoTeste
