/*
 * Writes the status request by hand. The element name is consStatServ plus the group tag, the
 * namespace text is inserted unchanged, and cUF appears only when the constructor asked for it.
 */
#include "nfe/transmission/servicos/status/TConsStatServ.h"

TConsStatServ::TConsStatServ(const QString& AVersao, const QString& ANameSpace, const QString& ATagGrupoMsg,
                             bool AGerarcUF)
    : FVersao(AVersao), FNameSpace(ANameSpace), FTagGrupoMsg(ATagGrupoMsg), FGerarcUF(AGerarcUF)
{
}

QString TConsStatServ::GerarXML() const
{
    const QString elemento = QStringLiteral("consStatServ") + FTagGrupoMsg;
    QString xml = u'<' + elemento;
    // An empty namespace leaves the attribute out, with no stray space.
    if (!FNameSpace.isEmpty())
        xml += u' ' + FNameSpace;
    xml += QStringLiteral(" versao=\"") + FVersao + QStringLiteral("\"><tpAmb>") + TpAmbToStr(tpAmb)
           + QStringLiteral("</tpAmb>");
    if (FGerarcUF)
        xml += QStringLiteral("<cUF>%1</cUF>").arg(cUF);
    xml += QStringLiteral("<xServ>STATUS</xServ></") + elemento + u'>';
    return xml;
}
