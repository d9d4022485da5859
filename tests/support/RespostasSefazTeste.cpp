/*
 * Formats timestamps in the authority's style, escapes element text and writes a retConsStatServ
 * from its fields in the layout's element order. Optional elements are written only when set.
 */
#include "tests/support/RespostasSefazTeste.h"

QString DataHoraSefaz(const QDateTime& relogio, const QString& offset)
{
    // Uses the value's own date and time fields and appends the offset text as given, whatever
    // zone the QDateTime carries.
    return relogio.date().toString(QStringLiteral("yyyy-MM-dd")) + u'T' + relogio.time().toString(QStringLiteral("HH:mm:ss"))
           + offset;
}

QString TextoXmlSefaz(const QString& texto)
{
    QString t = texto;
    // & is replaced first, so the entities added for < and > keep their ampersands.
    return t.replace(u'&', QStringLiteral("&amp;")).replace(u'<', QStringLiteral("&lt;")).replace(u'>', QStringLiteral("&gt;"));
}

QByteArray RetConsStatServTeste::xml() const
{
    // cUF is padded to two digits (5 becomes "05"); dhRecbto and dhRetorno are inserted without
    // escaping.
    QString x = QStringLiteral("<retConsStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"%1\">").arg(versao)
                + QStringLiteral("<tpAmb>%1</tpAmb>").arg(tpAmb) + QStringLiteral("<verAplic>") + TextoXmlSefaz(verAplic)
                + QStringLiteral("</verAplic><cStat>%1</cStat>").arg(cStat) + QStringLiteral("<xMotivo>")
                + TextoXmlSefaz(xMotivo) + QStringLiteral("</xMotivo><cUF>%1</cUF>").arg(cUF, 2, 10, QLatin1Char('0'))
                + QStringLiteral("<dhRecbto>") + dhRecbto + QStringLiteral("</dhRecbto>");
    // Zero is still written; only a negative tMed leaves the element out.
    if (tMed >= 0)
        x += QStringLiteral("<tMed>%1</tMed>").arg(tMed);
    if (!dhRetorno.isEmpty())
        x += QStringLiteral("<dhRetorno>") + dhRetorno + QStringLiteral("</dhRetorno>");
    if (!xObs.isEmpty())
        x += QStringLiteral("<xObs>") + TextoXmlSefaz(xObs) + QStringLiteral("</xObs>");
    return (x + QStringLiteral("</retConsStatServ>")).toUtf8();
}
