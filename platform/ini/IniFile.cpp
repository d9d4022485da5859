/*
 * Holds an INI file as a list of its lines. Each line keeps the text as read, plus any section or
 * key found in it, so a write changes or adds single lines and writes every other line back
 * unchanged, comments included. ler decodes the file and records its byte order mark and line end,
 * and lerLinhas classifies each line. Lookups scan the list: indiceSecao finds the first matching
 * header, fimSecao the next header, and indiceChave the first matching key between them. Each
 * public write edits the list, then salvar rewrites the whole file; an instance built from lines
 * never writes.
 */
#include "platform/ini/IniFile.h"

#include "platform/money/Checkpoint.h"

#include <climits>

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include "platform/money/Errors.h"
#include "platform/money/Format.h"

namespace {

QString tirarAspas(const QString& valor)
{
    // Drops a pair of quotes only when both ends match: "abc" in double quotes gives abc, 'abc"
    // stays whole, and a lone quote character is kept.
    if (valor.size() >= 2 && (valor.front() == u'"' || valor.front() == u'\'') && valor.back() == valor.front())
        return valor.mid(1, valor.size() - 2);
    return valor;
}

bool mesmoNome(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

IniFile::IniFile(QString caminho) : FCaminho(std::move(caminho))
{
    ler();
}

IniFile::IniFile(QString nome, const QStringList& linhas) : FCaminho(std::move(nome)), FSoMemoria(true)
{
    lerLinhas(linhas);
}

void IniFile::ler()
{
    QFile arquivo(FCaminho);
    // A missing file leaves no lines and raises nothing; the first write creates it.
    if (!arquivo.exists())
        return;
    if (!arquivo.open(QIODevice::ReadOnly))
        throw InputOutputError(QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(FCaminho, arquivo.errorString()));
    QByteArray bytes = arquivo.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        // Remembered so salvar writes the mark back.
        FBom = true;
        bytes.remove(0, 3);
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString texto = utf8.decode(bytes);
    // Any invalid UTF-8 makes the whole file Latin-1, where every byte is a character, so this
    // decoding cannot fail.
    if (utf8.hasError())
        texto = QString::fromLatin1(bytes);
    // CRLF is kept when any CRLF appears, or when there is no line feed at all (an empty or
    // one-line file), so a file mixing both gets CRLF. Only pure LF files keep LF.
    FFimLinha = texto.contains(u"\r\n") || !texto.contains(u'\n') ? QStringLiteral("\r\n") : QStringLiteral("\n");
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList linhas = texto.split(u'\n');
    // A final line end splits off an empty last piece, and dropping it keeps each save from adding
    // a blank line. An empty file ends with no lines.
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    lerLinhas(linhas);
}

void IniFile::lerLinhas(const QStringList& linhas)
{
    for (const QString& t : linhas) {
        Linha l;
        l.texto = t;
        const QString limpo = t.trimmed();
        if (limpo.startsWith(u'[')) {
            const qsizetype fecha = limpo.indexOf(u']');
            l.ehSecao = true;
            // The name runs from after [ to the first ], trimmed, or to the end when there is no
            // ]. Both [ Geral ] ;x and [Geral give Geral.
            l.chave = limpo.mid(1, fecha < 0 ? -1 : fecha - 1).trimmed();
        } else if (!limpo.isEmpty() && !limpo.startsWith(u';')) {
            const qsizetype igual = limpo.indexOf(u'=');
            // A line without =, or starting with =, stays as text and is no key. The value runs
            // from the first =, so a=b=c has value b=c.
            if (igual > 0) {
                l.ehChave = true;
                l.chave = limpo.left(igual).trimmed();
                l.valor = limpo.mid(igual + 1).trimmed();
            }
        }
        FLinhas.append(l);
    }
}

void IniFile::salvar() const
{
    if (FSoMemoria)
        return;
    // QSaveFile writes to a temporary file and commit replaces the target, so a failed save leaves
    // the old file on disk.
    QSaveFile arquivo(FCaminho);
    if (!arquivo.open(QIODevice::WriteOnly))
        throw InputOutputError(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(FCaminho, arquivo.errorString()));
    QByteArray bytes;
    if (FBom)
        bytes += "\xEF\xBB\xBF";
    for (const Linha& l : FLinhas) {
        // Every line gets the remembered line end, so the file ends with one; text read as Latin-1
        // is written back as UTF-8.
        bytes += l.texto.toUtf8();
        bytes += FFimLinha.toLatin1();
    }
    arquivo.write(bytes);
    if (!arquivo.commit())
        throw InputOutputError(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(FCaminho, arquivo.errorString()));
    Checkpoint::reach(QStringLiteral("ini.gravado"));
}

qsizetype IniFile::indiceSecao(const QString& secao) const
{
    for (qsizetype i = 0; i < FLinhas.size(); ++i)
        if (FLinhas[i].ehSecao && mesmoNome(FLinhas[i].chave, secao.trimmed()))
            return i;
    return -1;
}

qsizetype IniFile::fimSecao(qsizetype inicio) const
{
    // Returns the next header's index, or the line count for the last section: an exclusive end.
    qsizetype i = inicio + 1;
    while (i < FLinhas.size() && !FLinhas[i].ehSecao)
        ++i;
    return i;
}

qsizetype IniFile::indiceChave(const QString& secao, const QString& chave) const
{
    const qsizetype s = indiceSecao(secao);
    if (s < 0)
        return -1;
    const qsizetype fim = fimSecao(s);
    for (qsizetype i = s + 1; i < fim; ++i)
        if (FLinhas[i].ehChave && mesmoNome(FLinhas[i].chave, chave.trimmed()))
            return i;
    return -1;
}

QString IniFile::readString(const QString& secao, const QString& chave, const QString& padrao) const
{
    const qsizetype i = indiceChave(secao, chave);
    if (i < 0)
        return padrao;
    return tirarAspas(FLinhas[i].valor);
}

int IniFile::readInteger(const QString& secao, const QString& chave, int padrao) const
{
    QString texto = readString(secao, chave, QString()).trimmed();
    if (texto.isEmpty())
        return padrao;
    // The sign comes off first, then the hex prefix, then each character is checked. $FF gives 255
    // and -0x10 gives -16. A lone 0x is two characters, so it is not taken as hex, and its x gives
    // the default. A bare sign leaves nothing and gives the default.
    bool negativo = false;
    if (texto.startsWith(u'-') || texto.startsWith(u'+')) {
        negativo = texto.startsWith(u'-');
        texto.remove(0, 1);
    }
    int base = 10;
    if (texto.startsWith(u'$')) {
        base = 16;
        texto.remove(0, 1);
    } else if (texto.size() > 2 && texto[0] == u'0' && (texto[1] == u'x' || texto[1] == u'X')) {
        base = 16;
        texto.remove(0, 2);
    }
    if (texto.isEmpty())
        return padrao;
    for (QChar c : texto) {
        const bool ok = base == 10 ? (c >= u'0' && c <= u'9')
                                   : ((c >= u'0' && c <= u'9') || (c.toLower() >= u'a' && c.toLower() <= u'f'));
        if (!ok)
            return padrao;
    }
    bool ok = false;
    const qlonglong v = texto.toLongLong(&ok, base);
    if (!ok)
        return padrao;
    const qlonglong comSinal = negativo ? -v : v;
    // Hexadecimal text fills the 32 bits, as stored files expect ("$FFFFFFFF" is -1).
    if (base == 16 && comSinal >= 0 && comSinal <= 0xFFFFFFFFLL)
        return static_cast<int>(static_cast<quint32>(comSinal));
    // Decimal text outside int gives the default, and so does hex above 32 bits such as
    // $100000000. -$1 is -1, since negative hex skips the 32-bit branch.
    if (comSinal < INT_MIN || comSinal > INT_MAX)
        return padrao;
    return static_cast<int>(comSinal);
}

bool IniFile::readBool(const QString& secao, const QString& chave, bool padrao) const
{
    // Text that is no integer gives the default as 1 or 0, which maps back to it; any other
    // integer, such as 2 or -1, is true.
    return readInteger(secao, chave, padrao ? 1 : 0) != 0;
}

double IniFile::readFloat(const QString& secao, const QString& chave, double padrao) const
{
    const QString texto = readString(secao, chave, QString());
    if (texto.isEmpty())
        return padrao;
    return StrToFloat(texto).value_or(padrao);
}

TDateTime IniFile::readDateTime(const QString& secao, const QString& chave, TDateTime padrao) const
{
    const QString texto = readString(secao, chave, QString());
    if (texto.isEmpty())
        return padrao;
    return StrToDateTime(texto).value_or(padrao);
}

void IniFile::writeString(const QString& secao, const QString& chave, const QString& valor)
{
    // definir changes memory first, so when salvar throws, memory holds the new value and the file
    // the old.
    definir(secao, chave, valor);
    salvar();
}

void IniFile::writeStrings(const QString& secao, const QList<std::pair<QString, QString>>& pares)
{
    for (const auto& [chave, valor] : pares)
        definir(secao, chave, valor);
    salvar();
}

void IniFile::definir(const QString& secao, const QString& chave, const QString& valor)
{
    // The line written keeps the value untrimmed, while valor holds it trimmed, so edge spaces
    // never come back on a read, now or after a reload.
    const QString nomeSecao = secao.trimmed();
    const QString nomeChave = chave.trimmed();
    Linha nova;
    nova.ehChave = true;
    nova.chave = nomeChave;
    nova.valor = valor.trimmed();
    nova.texto = nomeChave + u'=' + valor;

    const qsizetype existente = indiceChave(nomeSecao, nomeChave);
    if (existente >= 0) {
        // The stored spelling of the key stays; only the value changes.
        nova.chave = FLinhas[existente].chave;
        nova.texto = nova.chave + u'=' + valor;
        // The old line is replaced whole: Porta = x becomes Porta=x, keeping the stored spelling
        // of the key.
        FLinhas[existente] = nova;
    } else {
        qsizetype s = indiceSecao(nomeSecao);
        if (s < 0) {
            // A new section goes at the end, after one blank line unless the list is empty or
            // already ends blank.
            if (!FLinhas.isEmpty() && !FLinhas.last().texto.trimmed().isEmpty()) {
                Linha branco;
                FLinhas.append(branco);
            }
            Linha cabecalho;
            cabecalho.ehSecao = true;
            cabecalho.chave = nomeSecao;
            cabecalho.texto = u'[' + nomeSecao + u']';
            FLinhas.append(cabecalho);
            FLinhas.append(nova);
        } else {
            // After the section's last non-blank line, so blank separators stay between sections.
            qsizetype pos = fimSecao(s);
            // Example: header at 0, keys at 1 and 2, blank at 3, next header at 4. fimSecao gives
            // 4, the loop backs up to 3, and the key goes before the blank. Comment lines count as
            // non-blank.
            while (pos - 1 > s && FLinhas[pos - 1].texto.trimmed().isEmpty())
                --pos;
            FLinhas.insert(pos, nova);
        }
    }
}

void IniFile::writeInteger(const QString& secao, const QString& chave, int valor)
{
    writeString(secao, chave, QString::number(valor));
}

void IniFile::writeBool(const QString& secao, const QString& chave, bool valor)
{
    writeString(secao, chave, valor ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::writeFloat(const QString& secao, const QString& chave, double valor)
{
    writeString(secao, chave, FloatToStr(valor));
}

void IniFile::writeDate(const QString& secao, const QString& chave, TDateTime valor)
{
    writeString(secao, chave, DateToStr(valor));
}

void IniFile::writeDateTime(const QString& secao, const QString& chave, TDateTime valor)
{
    writeString(secao, chave, DateTimeToStr(valor));
}

bool IniFile::sectionExists(const QString& secao) const
{
    return indiceSecao(secao) >= 0;
}

bool IniFile::valueExists(const QString& secao, const QString& chave) const
{
    return indiceChave(secao, chave) >= 0;
}

QStringList IniFile::sections() const
{
    QStringList r;
    for (const Linha& l : FLinhas)
        if (l.ehSecao)
            r.append(l.chave);
    return r;
}

QStringList IniFile::keys(const QString& secao) const
{
    QStringList r;
    // Lists keys of the first matching section only, in order and with duplicates.
    const qsizetype s = indiceSecao(secao);
    if (s < 0)
        return r;
    const qsizetype fim = fimSecao(s);
    for (qsizetype i = s + 1; i < fim; ++i)
        if (FLinhas[i].ehChave)
            r.append(FLinhas[i].chave);
    return r;
}

void IniFile::eraseSection(const QString& secao)
{
    const qsizetype s = indiceSecao(secao);
    if (s < 0)
        return;
    // Removes the header and every line before the next header, comments and blanks included;
    // nothing is saved when the section is missing.
    FLinhas.remove(s, fimSecao(s) - s);
    salvar();
}

void IniFile::deleteKey(const QString& secao, const QString& chave)
{
    const qsizetype i = indiceChave(secao, chave);
    if (i < 0)
        return;
    // Only the first matching key goes; nothing is saved when it is missing.
    FLinhas.removeAt(i);
    salvar();
}
