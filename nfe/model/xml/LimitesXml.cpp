/*
 * Pre-scans raw XML bytes before parsing and refuses a document that nests elements more than
 * MaximoProfundidade levels deep, or has a start tag with more than MaximoAtributos attributes. It
 * returns the refusal message, or empty text when the document is within the limits. UTF-16 input
 * is first re-encoded as UTF-8. TVarredura then moves one pointer from "<" to "<", skipping
 * comments, CDATA, processing instructions and declarations. End tags lower the depth and start
 * tags raise it. Well-formedness is not checked: an unterminated construct simply runs the scan to
 * the end.
 */
#include "nfe/model/xml/LimitesXml.h"

#include <cstring>

#include <QStringDecoder>

namespace LimitesXml {

namespace {

bool branco(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Text in UTF-16 (with its byte-order mark, or starting with "<" followed by a zero byte) is read
// in UTF-8 for the check, so that its markup is found byte by byte.
QByteArray emUtf8(const QByteArray& AXml)
{
    const bool bomLE = AXml.startsWith("\xFF\xFE");
    const bool bomBE = AXml.startsWith("\xFE\xFF");
    // Without a byte-order mark, "<" in UTF-16LE is "<" followed by a zero byte, and in UTF-16BE a
    // zero byte followed by "<".
    const bool semBomLE = AXml.size() >= 2 && AXml[0] != '\0' && AXml[1] == '\0';
    const bool semBomBE = AXml.size() >= 2 && AXml[0] == '\0' && AXml[1] != '\0';
    if (!bomLE && !bomBE && !semBomLE && !semBomBE)
        return AXml;
    QStringDecoder decodificador(bomLE || semBomLE ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
    return QString(decodificador(AXml)).toUtf8();
}

class TVarredura
{
public:
    explicit TVarredura(const QByteArray& AXml) : FFim(AXml.constData() + AXml.size()), FPos(AXml.constData()) {}

    QString Executar()
    {
        while (FPos < FFim) {
            // Jumps straight to the next "<", so character data between tags is never examined.
            const char* menor = static_cast<const char*>(std::memchr(FPos, '<', static_cast<size_t>(FFim - FPos)));
            if (!menor)
                break;
            FPos = menor + 1;
            // The order matters: "!--" and "![CDATA[" must be tested before the bare "!", which
            // would otherwise take them for a declaration.
            if (comeca("!--"))
                pular("-->");
            else if (comeca("![CDATA["))
                pular("]]>");
            else if (comeca("?"))
                pular("?>");
            else if (comeca("!"))
                pularDeclaracao();
            else if (comeca("/")) {
                pular(">");
                // A stray end tag leaves the depth at 0 rather than going negative, which would
                // loosen the limit for later nesting.
                if (FProfundidade > 0)
                    --FProfundidade;
            } else {
                const QString motivo = marcaDeAbertura();
                if (!motivo.isEmpty())
                    return motivo;
            }
        }
        return {};
    }

private:
    bool comeca(const char* AMarca) const
    {
        const auto n = static_cast<std::ptrdiff_t>(std::strlen(AMarca));
        // The length check comes first, so memcmp never reads past FFim.
        return FFim - FPos >= n && std::memcmp(FPos, AMarca, static_cast<size_t>(n)) == 0;
    }

    // Past the next AFim, or to the end of the text.
    void pular(const char* AFim)
    {
        const auto n = std::strlen(AFim);
        const auto resto = static_cast<size_t>(FFim - FPos);
        // A missing terminator moves FPos to FFim, which ends the outer loop.
        const char* achado = resto >= n ? static_cast<const char*>(memmem(FPos, resto, AFim, n)) : nullptr;
        FPos = achado ? achado + n : FFim;
    }

    // A DOCTYPE or other declaration, its internal subset in brackets included.
    void pularDeclaracao()
    {
        // Brackets track an internal subset, and quotes hide "[", "]" and ">". For example,
        // <!DOCTYPE a [<!ENTITY e "x>">]> ends only at its final ">".
        int colchetes = 0;
        char aspas = 0;
        for (; FPos < FFim; ++FPos) {
            const char c = *FPos;
            if (aspas) {
                if (c == aspas)
                    aspas = 0;
            } else if (c == '"' || c == '\'') {
                aspas = c;
            } else if (c == '[') {
                ++colchetes;
            } else if (c == ']') {
                --colchetes;
            } else if (c == '>' && colchetes <= 0) {
                ++FPos;
                return;
            }
        }
    }

    // A start tag: its attributes counted (a name, "=", a quoted value), its element opened
    // unless it closes itself.
    QString marcaDeAbertura()
    {
        // Skips the element name, which ends at whitespace, ">" or "/".
        while (FPos < FFim && !branco(*FPos) && *FPos != '>' && *FPos != '/')
            ++FPos;
        int atributos = 0;
        while (FPos < FFim) {
            const char c = *FPos;
            if (c == '>') {
                ++FPos;
                // Only ">" opens a level; "/>" returns without one, so a self-closing element
                // never adds depth.
                if (++FProfundidade > MaximoProfundidade)
                    return QStringLiteral("Documento XML recusado: tem elementos dentro de elementos em mais de %1 "
                                          "níveis, mais do que qualquer documento fiscal.")
                        .arg(MaximoProfundidade);
                return {};
            }
            if (c == '/' && FPos + 1 < FFim && FPos[1] == '>') {
                FPos += 2;
                return {};
            }
            // Attributes are counted by their quoted values alone; names and "=" are not checked.
            // A ">" inside a value is skipped along with it.
            if (c == '"' || c == '\'') {
                // A value: one attribute more.
                const char* fecho =
                    static_cast<const char*>(std::memchr(FPos + 1, c, static_cast<size_t>(FFim - FPos - 1)));
                FPos = fecho ? fecho + 1 : FFim;
                if (++atributos > MaximoAtributos)
                    return QStringLiteral("Documento XML recusado: um elemento tem mais de %1 atributos, mais do que "
                                          "qualquer documento fiscal.")
                        .arg(MaximoAtributos);
                continue;
            }
            // Names, "=" and whitespace simply advance.
            ++FPos;
        }
        // Text that ends inside a start tag is not refused.
        return {};
    }

    const char* FFim;
    const char* FPos;
    int FProfundidade = 0;
};

} // namespace

QString Excedido(const QByteArray& AXml)
{
    const QByteArray texto = emUtf8(AXml);
    return TVarredura(texto).Executar();
}

} // namespace LimitesXml
