#include "tests/support/RespostasDoPedidoTeste.h"

#include <optional>

#include "nfe/model/xml/LeituraNFe.h"
#include "nfe/model/xml/TXmlDocumento.h"

namespace RespostasDoPedidoTeste {

namespace {

const QString NS_NFE = QStringLiteral("http://www.portalfiscal.inf.br/nfe");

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
    const std::optional<TXmlDocumento> doc = TXmlDocumento::Ler(pedido.toUtf8());
    const TXmlElemento envEvento = doc ? mensagem(*doc, QStringLiteral("envEvento")) : TXmlElemento();
    const QString idLote = Texto(envEvento, "idLote");

    QString xml = QStringLiteral("<retEnvEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\">")
                  + elemento(QStringLiteral("idLote"), idLote.isEmpty() ? QStringLiteral("0") : idLote)
                  + QStringLiteral("<tpAmb>2</tpAmb><verAplic>SEFAZ-TESTE_1.0</verAplic><cOrgao>91</cOrgao>")
                  + elemento(QStringLiteral("cStat"), QString::number(cStatLote))
                  + elemento(QStringLiteral("xMotivo"), cStatLote == 128 ? QStringLiteral("Lote de Evento Processado")
                                                                         : QStringLiteral("Rejeicao: lote recusado"));
    if (cStatLote == 128) {
        const QList<TXmlElemento> eventos = Filhos(envEvento, "evento");
        for (qsizetype i = 0; i < eventos.size(); ++i) {
            const TRespostaEvento r = respostas.isEmpty() ? TRespostaEvento()
                                                          : respostas.at(std::min(i, respostas.size() - 1));
            const TXmlElemento inf = Filho(eventos.at(i), "infEvento");
            const QString nProt = r.nProt.isEmpty() ? QStringLiteral("1352500000000%1").arg(i + 1, 2, 10, QChar(u'0'))
                                                    : r.nProt;
            const bool registrado = r.cStat == 135 || r.cStat == 136 || r.cStat == 155;
            xml += QStringLiteral("<retEvento versao=\"1.00\"><infEvento Id=\"ID") + nProt + QStringLiteral("\">")
                   + QStringLiteral("<tpAmb>2</tpAmb><verAplic>SEFAZ-TESTE_1.0</verAplic>")
                   + elemento(QStringLiteral("cOrgao"), Texto(inf, "cOrgao"))
                   + elemento(QStringLiteral("cStat"), QString::number(r.cStat))
                   + elemento(QStringLiteral("xMotivo"), r.xMotivo)
                   + elemento(QStringLiteral("chNFe"), r.chNFe.isEmpty() ? Texto(inf, "chNFe") : r.chNFe);
            if (!r.semTipoESequencia)
                xml += elemento(QStringLiteral("tpEvento"), Texto(inf, "tpEvento"))
                       + elemento(QStringLiteral("xEvento"), Texto(Filho(inf, "detEvento"), "descEvento"))
                       + elemento(QStringLiteral("nSeqEvento"), Texto(inf, "nSeqEvento"));
            xml += r.destinatarioCPF ? elemento(QStringLiteral("CPFDest"), QStringLiteral("12345678909"))
                                     : elemento(QStringLiteral("CNPJDest"), QStringLiteral("11222333000262"));
            xml += elemento(QStringLiteral("emailDest"), QStringLiteral("compras@cliente.com.br"))
                   + QStringLiteral("<dhRegEvento>2025-03-14T11:00:05-03:00</dhRegEvento>");
            if (registrado)
                xml += elemento(QStringLiteral("nProt"), nProt);
            for (const QString& chave : r.chNFePend)
                xml += elemento(QStringLiteral("chNFePend"), chave);
            xml += QStringLiteral("</infEvento></retEvento>");
        }
    }
    return xml + QStringLiteral("</retEnvEvento>");
}

QByteArray Soap(const QString& xml, const QString& elementoResultado)
{
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                           "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><")
            + elementoResultado
            + QStringLiteral(" xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/\">") + xml + QStringLiteral("</")
            + elementoResultado + QStringLiteral("></soap:Body></soap:Envelope>"))
        .toUtf8();
}

} // namespace RespostasDoPedidoTeste
