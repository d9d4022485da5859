#include "platform/xml/LimitesXml.h"

#include <algorithm>
#include <cstring>

#include <QByteArrayView>
#include <QList>
#include <QStringDecoder>

namespace LimitesXml {

namespace {

bool branco(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

QString recusa(const QString& AMotivo)
{
    return QStringLiteral("Documento XML recusado: ") + AMotivo;
}

const QString Aceitas = QStringLiteral("aceitas: UTF-8, UTF-16 e ISO-8859-1");

// How libxml2 reads the first bytes, before any declaration: its own detection, in its order.
enum class TBytes { Ascii, Utf8ComMarca, Utf16LE, Utf16BE, Ucs4, Ebcdic };

TBytes formaDosBytes(const QByteArray& AXml)
{
    if (AXml.size() >= 4) {
        const auto b = [&AXml](int i) { return static_cast<quint32>(static_cast<unsigned char>(AXml[i])); };
        switch ((b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3)) {
        case 0x0000003C:
        case 0x3C000000:
        case 0x00003C00:
        case 0x003C0000:
            return TBytes::Ucs4;
        case 0x4C6FA794: // "<?xm"
            return TBytes::Ebcdic;
        case 0x3C003F00: // "<?" without a byte-order mark
            return TBytes::Utf16LE;
        case 0x003C003F:
            return TBytes::Utf16BE;
        default:
            break;
        }
    }
    if (AXml.startsWith("\xEF\xBB\xBF"))
        return TBytes::Utf8ComMarca;
    if (AXml.startsWith("\xFE\xFF"))
        return TBytes::Utf16BE;
    if (AXml.startsWith("\xFF\xFE"))
        return TBytes::Utf16LE;
    return TBytes::Ascii;
}

// The start of an EBCDIC text in ASCII, up to the end of its declaration, for the message:
// letters, digits and the punctuation of a declaration have the same codes in every EBCDIC code
// page. Other bytes become 0x01, which no declaration holds.
QByteArray declaracaoEbcdic(const QByteArray& AXml)
{
    static const struct { unsigned char de, ate; char ascii; } faixas[] = {
        {0x81, 0x89, 'a'}, {0x91, 0x99, 'j'}, {0xA2, 0xA9, 's'}, {0xC1, 0xC9, 'A'}, {0xD1, 0xD9, 'J'},
        {0xE2, 0xE9, 'S'}, {0xF0, 0xF9, '0'}, {0x40, 0x40, ' '}, {0x4B, 0x4B, '.'}, {0x4C, 0x4C, '<'},
        {0x60, 0x60, '-'}, {0x6D, 0x6D, '_'}, {0x6E, 0x6E, '>'}, {0x6F, 0x6F, '?'}, {0x7A, 0x7A, ':'},
        {0x7D, 0x7D, '\''}, {0x7E, 0x7E, '='}, {0x7F, 0x7F, '"'}};
    QByteArray ascii;
    for (const char c : AXml.first(std::min<qsizetype>(AXml.size(), 256))) {
        const auto u = static_cast<unsigned char>(c);
        char a = '\x01';
        for (const auto& f : faixas)
            if (u >= f.de && u <= f.ate)
                a = static_cast<char>(f.ascii + (u - f.de));
        ascii += a;
        if (a == '>')
            break;
    }
    return ascii;
}

// The encoding names an XML declaration at the start of the text gives. libxml2 follows the one
// in its place; every "encoding" up to the declaration's end is read here, and one that is not
// a quoted name after "=" makes the declaration unreadable.
struct TDeclaracao
{
    bool legivel = true;
    QList<QByteArray> nomes;
};

TDeclaracao declaracao(QByteArrayView ATexto)
{
    TDeclaracao d;
    if (!ATexto.startsWith("<?xml"))
        return d;
    // Nothing in a declaration is ">" but its end.
    const qsizetype fim = ATexto.indexOf('>');
    const QByteArrayView regiao = fim >= 0 ? ATexto.first(fim) : ATexto;
    for (qsizetype p = regiao.indexOf("encoding", 5); p >= 0; p = regiao.indexOf("encoding", p + 8)) {
        qsizetype i = p + 8;
        const auto pularBrancos = [&] {
            while (i < regiao.size() && branco(regiao[i]))
                ++i;
        };
        pularBrancos();
        if (i >= regiao.size() || regiao[i] != '=') {
            d.legivel = false;
            continue;
        }
        ++i;
        pularBrancos();
        const qsizetype fecho = i < regiao.size() && (regiao[i] == '"' || regiao[i] == '\'')
                                    ? regiao.indexOf(regiao[i], i + 1)
                                    : -1;
        if (fecho < 0) {
            d.legivel = false;
            continue;
        }
        d.nomes.append(regiao.sliced(i + 1, fecho - i - 1).toByteArray());
    }
    return d;
}

enum class TNome { Utf8, Utf16, Latin1, Outra };

TNome tipoDoNome(const QByteArray& ANome)
{
    static const struct { const char* nome; TNome tipo; } aceitos[] = {
        {"UTF-8", TNome::Utf8},       {"UTF8", TNome::Utf8},          {"UTF-16", TNome::Utf16},
        {"UTF16", TNome::Utf16},      {"ISO-8859-1", TNome::Latin1},  {"ISO8859-1", TNome::Latin1},
        {"ISO_8859-1", TNome::Latin1}, {"LATIN1", TNome::Latin1}};
    for (const auto& a : aceitos)
        if (ANome.compare(a.nome, Qt::CaseInsensitive) == 0)
            return a.tipo;
    return TNome::Outra;
}

// A declared name as the message shows it: printable ASCII, at most 40 characters.
QString visivel(const QByteArray& ANome)
{
    QString r;
    for (const char c : ANome.first(std::min<qsizetype>(ANome.size(), 40)))
        r += c > ' ' && c < 0x7F ? QChar::fromLatin1(c) : QChar(u'?');
    return ANome.size() > 40 ? r + QStringLiteral("...") : r;
}

QString naoAceita(const QByteArray& ANome)
{
    return recusa(QStringLiteral("a codificação declarada, %1, não é aceita (%2).").arg(visivel(ANome), Aceitas));
}

// Why the declaration does not fit the bytes; empty when it does.
QString codificacaoRecusada(TBytes AForma, const TDeclaracao& ADeclaracao)
{
    if (!ADeclaracao.legivel)
        return recusa(QStringLiteral("a declaração de codificação não pôde ser lida (%1).").arg(Aceitas));
    const bool emUtf16 = AForma == TBytes::Utf16LE || AForma == TBytes::Utf16BE;
    for (const QByteArray& nome : ADeclaracao.nomes) {
        const TNome tipo = tipoDoNome(nome);
        if (tipo == TNome::Outra)
            return naoAceita(nome);
        if (emUtf16 && tipo != TNome::Utf16)
            return recusa(QStringLiteral("o texto está em UTF-16, mas declara a codificação %1.").arg(visivel(nome)));
        if (!emUtf16 && tipo == TNome::Utf16)
            return recusa(QStringLiteral("o texto declara a codificação %1, mas não está em UTF-16.").arg(visivel(nome)));
        if (AForma == TBytes::Utf8ComMarca && tipo != TNome::Utf8)
            return recusa(QStringLiteral("o texto começa com a marca de UTF-8, mas declara a codificação %1.")
                              .arg(visivel(nome)));
    }
    return {};
}

class TVarredura
{
public:
    explicit TVarredura(QByteArrayView AXml) : FFim(AXml.data() + AXml.size()), FPos(AXml.data()) {}

    QString Executar()
    {
        while (FPos < FFim) {
            const char* menor = static_cast<const char*>(std::memchr(FPos, '<', static_cast<size_t>(FFim - FPos)));
            if (!menor)
                break;
            FPos = menor + 1;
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
        return FFim - FPos >= n && std::memcmp(FPos, AMarca, static_cast<size_t>(n)) == 0;
    }

    // Past the next AFim, or to the end of the text.
    void pular(const char* AFim)
    {
        const auto n = std::strlen(AFim);
        const auto resto = static_cast<size_t>(FFim - FPos);
        const char* achado = resto >= n ? static_cast<const char*>(memmem(FPos, resto, AFim, n)) : nullptr;
        FPos = achado ? achado + n : FFim;
    }

    // A DOCTYPE or other declaration, its internal subset in brackets included.
    void pularDeclaracao()
    {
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
        while (FPos < FFim && !branco(*FPos) && *FPos != '>' && *FPos != '/')
            ++FPos;
        int atributos = 0;
        while (FPos < FFim) {
            const char c = *FPos;
            if (c == '>') {
                ++FPos;
                if (++FProfundidade > MaximoProfundidade)
                    return recusa(QStringLiteral("tem elementos dentro de elementos em mais de %1 níveis, mais do "
                                                 "que qualquer documento fiscal.")
                                      .arg(MaximoProfundidade));
                return {};
            }
            if (c == '/' && FPos + 1 < FFim && FPos[1] == '>') {
                FPos += 2;
                return {};
            }
            if (c == '"' || c == '\'') {
                // A value: one attribute more.
                const char* fecho =
                    static_cast<const char*>(std::memchr(FPos + 1, c, static_cast<size_t>(FFim - FPos - 1)));
                FPos = fecho ? fecho + 1 : FFim;
                if (++atributos > MaximoAtributos)
                    return recusa(QStringLiteral("um elemento tem mais de %1 atributos, mais do que qualquer "
                                                 "documento fiscal.")
                                      .arg(MaximoAtributos));
                continue;
            }
            ++FPos;
        }
        return {};
    }

    const char* FFim;
    const char* FPos;
    int FProfundidade = 0;
};

} // namespace

QString Recusa(const QByteArray& AXml)
{
    const TBytes forma = formaDosBytes(AXml);
    if (forma == TBytes::Ucs4)
        return recusa(QStringLiteral("o texto está em UCS-4, quatro bytes por caractere (%1).").arg(Aceitas));
    if (forma == TBytes::Ebcdic) {
        const TDeclaracao d = declaracao(declaracaoEbcdic(AXml));
        return !d.nomes.isEmpty() ? naoAceita(d.nomes.first())
                                  : recusa(QStringLiteral("o texto está em EBCDIC (%1).").arg(Aceitas));
    }
    // UTF-16 is read in UTF-8, so that its markup is found byte by byte; UTF-8 and ISO-8859-1
    // write their markup in the same ASCII bytes and are read as they are.
    QByteArray convertido;
    QByteArrayView texto(AXml);
    if (forma == TBytes::Utf16LE || forma == TBytes::Utf16BE) {
        QStringDecoder decodificador(forma == TBytes::Utf16LE ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        convertido = QString(decodificador(AXml)).toUtf8();
        texto = convertido;
    }
    if (texto.startsWith("\xEF\xBB\xBF"))
        texto = texto.sliced(3);
    if (const QString motivo = codificacaoRecusada(forma, declaracao(texto)); !motivo.isEmpty())
        return motivo;
    return TVarredura(texto).Executar();
}

} // namespace LimitesXml
