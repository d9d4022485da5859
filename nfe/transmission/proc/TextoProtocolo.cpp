/*
 * Plain string searches over XML text. Each helper finds tags by their exact, case-sensitive text,
 * so they serve the fixed layouts the builders produce and receive, not arbitrary XML. Reading a
 * file and formatting the receipt date complete the set.
 */
#include "nfe/transmission/proc/TextoProtocolo.h"

#include <QFile>

#include "nfe/model/codes/ConversaoUFEventos.h"
#include "nfe/model/util/FusoHorario.h"

namespace TextoProtocolo {

QString Conteudo(const QString& xml, const QString& nome)
{
    // The open tag must match exactly, so "<cStat>" is found but "<cStat attr=...>" is not; in
    // "<a><cStat>100</cStat></a>" the result is "100".
    const QString abre = u'<' + nome + u'>';
    const qsizetype inicio = xml.indexOf(abre);
    if (inicio < 0)
        return {};
    // The close search starts after the open tag. An empty element "<x></x>" therefore gives an
    // empty string, the same as a missing one.
    const qsizetype fim = xml.indexOf(QStringLiteral("</") + nome + u'>', inicio + abre.size());
    return fim < 0 ? QString() : xml.mid(inicio + abre.size(), fim - inicio - abre.size());
}

QString CopiaCampo(const QString& xml, const QString& nome)
{
    return u'<' + nome + u'>' + Conteudo(xml, nome) + QStringLiteral("</") + nome + u'>';
}

QString Campo(const QString& nome, const QString& texto)
{
    return u'<' + nome + u'>' + texto.toHtmlEscaped() + QStringLiteral("</") + nome + u'>';
}

QString Trecho(const QString& xml, const QString& abre, const QString& fecha)
{
    // "<abre" is matched as a prefix, so attributes are allowed; the end is the first "</fecha>"
    // after it, with no counting of nested elements.
    const qsizetype inicio = xml.indexOf(u'<' + abre);
    if (inicio < 0)
        return {};
    const QString tagFim = QStringLiteral("</") + fecha + u'>';
    const qsizetype fim = xml.indexOf(tagFim, inicio);
    return fim < 0 ? QString() : xml.mid(inicio, fim + tagFim.size() - inicio);
}

QString ChavePorId(const QString& xml, const QString& prefixo)
{
    const QString marca = QStringLiteral("Id=\"") + prefixo;
    const qsizetype inicio = xml.indexOf(marca);
    if (inicio < 0)
        return {};
    // For prefix "NFe" and Id="NFe123", valor points at "1" and the result is "123".
    const qsizetype valor = inicio + marca.size();
    const qsizetype aspas = xml.indexOf(u'"', valor);
    return aspas < 0 ? QString() : xml.mid(valor, aspas - valor);
}

QString ElementoDocumento(const QString& xml, const QString& tag)
{
    const QString fecha = QStringLiteral("</") + tag + u'>';
    // A start tag that declares a namespace is preferred, even over a same-named element without
    // one that comes earlier in the text.
    qsizetype inicio = xml.indexOf(u'<' + tag + QStringLiteral(" xmlns"));
    if (inicio < 0) {
        for (qsizetype i = xml.indexOf(u'<' + tag); i >= 0 && inicio < 0; i = xml.indexOf(u'<' + tag, i + 1)) {
            // p is the character right after "<tag". Requiring ">" or a space there skips longer
            // names, so for tag "NFe" the text "<NFeX" is not taken.
            const qsizetype p = i + tag.size() + 1;
            const QChar depois = p < xml.size() ? xml.at(p) : QChar();
            if (depois == u'>' || depois.isSpace())
                inicio = i;
        }
    }
    const qsizetype fim = inicio < 0 ? -1 : xml.indexOf(fecha, inicio);
    return fim < 0 ? QString() : xml.mid(inicio, fim + fecha.size() - inicio);
}

QString ComIdNoInfProt(const QString& protocolo, const QString& nProt)
{
    if (protocolo.contains(u"infProt Id"))
        return protocolo;
    QString resultado = protocolo;
    const qsizetype i = resultado.indexOf(u"<infProt");
    // 8 is the length of "<infProt", so the attribute lands right after the name: "<infProt>"
    // becomes "<infProt Id="ID135">" for nProt "135".
    if (i >= 0)
        resultado.insert(i + 8, QStringLiteral(" Id=\"ID") + nProt + u'"');
    return resultado;
}

QString DataRecebimento(TDateTime dhRecbto, bool comFuso, const QString& verAplic, const QString& chave)
{
    const QString texto = DataHoraParaTextoXml(dhRecbto);
    if (!comFuso)
        return texto;
    QString uf = verAplic.left(2).toUpper();
    // For "SV" the state comes from the key's first two digits, read as a state code.
    if (uf == u"SV")
        uf = CodigoUFToSigla(chave.left(2).toInt());
    return texto + FusoHorarioDaUF(uf, dhRecbto);
}

bool LerArquivo(const QString& caminho, QString& texto)
{
    QFile arquivo(caminho);
    // An empty path returns false without trying to open anything; the text is left untouched on
    // failure.
    if (caminho.isEmpty() || !arquivo.open(QIODevice::ReadOnly))
        return false;
    texto = QString::fromUtf8(arquivo.readAll());
    return true;
}

} // namespace TextoProtocolo
