/*
 * Builds the ConsCad request text by hand: the namespace and versao on the root, CONS-CAD as the
 * service, the UF, then exactly one identifier element, chosen IE first, then CNPJ, then CPF.
 */
#include "nfe/transmission/servicos/cadastro/TConsCad.h"

#include "nfe/model/xml/TNFeXmlWriter.h"

QString TConsCad::GerarXML() const
{
    // Escapes only & and < in element text; & is replaced first so the entities added for < are
    // not escaped a second time.
    const auto elemento = [](const QString& nome, QString texto) {
        texto.replace(u'&', QStringLiteral("&amp;")).replace(u'<', QStringLiteral("&lt;"));
        return u'<' + nome + u'>' + texto + QStringLiteral("</") + nome + u'>';
    };
    QString identificador;
    if (!IE.isEmpty())
        identificador = elemento(QStringLiteral("IE"), IE);
    else if (!CNPJ.isEmpty())
        identificador = elemento(QStringLiteral("CNPJ"), CNPJ);
    else
        identificador = elemento(QStringLiteral("CPF"), CPF);
    return QStringLiteral("<ConsCad xmlns=\"") + QString::fromUtf16(NAMESPACE_NFE) + QStringLiteral("\" versao=\"")
           + Versao + QStringLiteral("\"><infCons><xServ>CONS-CAD</xServ>") + elemento(QStringLiteral("UF"), UF)
           + identificador + QStringLiteral("</infCons></ConsCad>");
}
