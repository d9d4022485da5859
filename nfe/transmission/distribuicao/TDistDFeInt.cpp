/*
 * Builds the text of a distDFeInt request from its public fields. It picks exactly one query kind,
 * pads NSUs to 15 digits and reduces the CNPJ or CPF to letters and digits. The element names,
 * namespace and optional wrapper come from the constructor.
 */
#include "nfe/transmission/distribuicao/TDistDFeInt.h"

#include "platform/money/TDateTime.h"

namespace {

QString elemento(const QString& tag, const QString& conteudo)
{
    // The content is inserted as given, so callers escape it where needed, as GerarXML does for
    // the key.
    return u'<' + tag + u'>' + conteudo + QStringLiteral("</") + tag + u'>';
}

QString letrasEDigitos(const QString& texto)
{
    QString r;
    for (QChar c : texto)
        if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))
            r.append(c);
    return r;
}

} // namespace

TDistDFeInt::TDistDFeInt(const QString& AVersao, const QString& ANameSpace, const QString& AtagGrupoMsg,
                         const QString& AtagconsChDFe, const QString& AtagchDFe, bool AGerarcUFAutor)
    : FVersao(AVersao), FNameSpace(ANameSpace), FtagGrupoMsg(AtagGrupoMsg), FtagconsChDFe(AtagconsChDFe),
      FtagchDFe(AtagchDFe), FGerarcUFAutor(AGerarcUFAutor)
{
}

QString TDistDFeInt::FormatarNSU(const QString& nsu)
{
    const QString t = nsu.trimmed();
    // For example, "123" gives "000000000000123", while "12a", an empty text or 16 digits fall
    // back to 15 zeros.
    bool digitos = !t.isEmpty() && t.size() <= 15;
    for (QChar c : t)
        digitos = digitos && c >= u'0' && c <= u'9';
    return (digitos ? t : QString()).rightJustified(15, u'0');
}

QString TDistDFeInt::GerarXML()
{
    // Stored back into the field, so after the call CNPJCPF holds the reduced value.
    CNPJCPF = letrasEDigitos(CNPJCPF.trimmed());

    QString conteudo = elemento(QStringLiteral("tpAmb"), TpAmbToStr(tpAmb));
    if (FGerarcUFAutor && cUFAutor > 0)
        conteudo += elemento(QStringLiteral("cUFAutor"), QString::number(cUFAutor));

    // For example, "123.456.789-01" reduces to 11 digits and goes as CPF. "12.345.678/0001-95"
    // reduces to 14 and goes as CNPJ. A longer value is cut to its first 14 characters.
    const qsizetype n = CNPJCPF.size();
    if (n == 0)
        conteudo += elemento(QStringLiteral("CPF"), QString());
    else if (n <= 11)
        conteudo += elemento(QStringLiteral("CPF"), CNPJCPF.rightJustified(11, u'0'));
    else
        conteudo += elemento(QStringLiteral("CNPJ"), CNPJCPF.rightJustified(14, u'0', true));

    if (!NSU.trimmed().isEmpty())
        conteudo += elemento(QStringLiteral("consNSU"), elemento(QStringLiteral("NSU"), FormatarNSU(NSU)));
    else if (!Chave.trimmed().isEmpty())
        conteudo += elemento(FtagconsChDFe, elemento(FtagchDFe, Chave.toHtmlEscaped()));
    else
        conteudo += elemento(QStringLiteral("distNSU"), elemento(QStringLiteral("ultNSU"), FormatarNSU(ultNSU)));

    // FNameSpace is a whole attribute text, so only a separating blank is added.
    const QString atributoNS = FNameSpace.isEmpty() ? QString() : u' ' + FNameSpace;
    QString xml = QStringLiteral("<distDFeInt") + atributoNS + QStringLiteral(" versao=\"") + FVersao
                  + QStringLiteral("\">") + conteudo + QStringLiteral("</distDFeInt>");
    if (!FtagGrupoMsg.isEmpty())
        xml = elemento(FtagGrupoMsg, xml);
    return xml;
}

QString TDistDFeInt::ObterNomeArquivo()
{
    return TDateTime::agora().toDateTime().toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral("-con-dist-dfe.xml");
}
