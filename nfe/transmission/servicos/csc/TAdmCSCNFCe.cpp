/*
 * Builds the admCscNFCe request text element by element and names its file from the settable
 * clock.
 */
#include "nfe/transmission/servicos/csc/TAdmCSCNFCe.h"

#include "nfe/model/xml/TNFeXmlWriter.h"
#include "platform/money/TDateTime.h"

QString TAdmCSCNFCe::GerarXML() const
{
    // Ampersands are escaped before "<", so the ampersand of an "&lt;" just written is not escaped
    // again. Quotes and ">" pass unchanged.
    const auto elemento = [](const QString& nome, QString texto) {
        texto.replace(u'&', QStringLiteral("&amp;")).replace(u'<', QStringLiteral("&lt;"));
        return u'<' + nome + u'>' + texto + QStringLiteral("</") + nome + u'>';
    };
    QString xml = QStringLiteral("<admCscNFCe xmlns=\"") + QString::fromUtf16(NAMESPACE_NFE)
                  + QStringLiteral("\" versao=\"") + Versao + QStringLiteral("\">")
                  + elemento(QStringLiteral("tpAmb"), TpAmbToStr(tpAmb))
                  + elemento(QStringLiteral("indOp"), IndOperacaoToStr(indOP))
                  + elemento(QStringLiteral("raizCNPJ"), raizCNPJ);
    // Only a revocation carries dadosCsc, and idCsc 7 is written as 000007. Any other operation
    // sends tpAmb, indOp and raizCNPJ alone.
    if (indOP == TnfIndOperacao::ioRevogaCSC)
        xml += QStringLiteral("<dadosCsc>") + elemento(QStringLiteral("idCsc"), QString::number(idCsc).rightJustified(6, u'0'))
               + elemento(QStringLiteral("codigoCsc"), codigoCsc) + QStringLiteral("</dadosCsc>");
    return xml + QStringLiteral("</admCscNFCe>");
}

QString TAdmCSCNFCe::ObterNomeArquivo()
{
    const TDateTime agora = TDateTime::agora();
    return agora.date().toString(QStringLiteral("yyyyMMdd")) + agora.time().toString(QStringLiteral("HHmmss"))
           + QStringLiteral("-ped-csc.xml");
}
