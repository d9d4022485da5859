/*
 * Turns a byte stream for a label printer into the labels it would print, as DecodedLabel values.
 * Each label carries its settings, size, gap, code page, copies and text or EAN-13 elements.
 * decode picks one parser by FLinguagem: ZPL, EPL2 and PPLB (one parser), TSPL, or PPLA. FDpi
 * converts millimetres to dots, and PPLA also needs FAlturaMm. Every parser throws
 * std::runtime_error through falhar on a command it does not know or a value it cannot read, so a
 * test fails instead of passing over it.
 */
#include "LabelDecoder.h"

#include <cmath>

namespace {

// Each decoding error ends here, so the caller gets one exception type whose text names the bad
// value.
[[noreturn]] void falhar(const QString& motivo) { throw std::runtime_error(motivo.toStdString()); }

int inteiro(const QByteArray& texto, const char* oque)
{
    bool ok = false;
    // Spaces around the number are accepted, so " 12" gives 12; an empty field or "12a" throws,
    // naming the field in `oque`.
    const int v = texto.trimmed().toInt(&ok);
    if (!ok)
        falhar(QStringLiteral("valor inválido para %1: '%2'").arg(QLatin1String(oque), QString::fromLatin1(texto)));
    return v;
}

// Splits "a,b,c,\"d\"": up to `campos` plain fields, then the rest as it stands.
QList<QByteArray> campos(const QByteArray& texto, int quantos)
{
    QList<QByteArray> lista;
    int inicio = 0;
    // Each of the first `quantos` fields must end at a comma, so the list always has quantos + 1
    // entries; campos("10,20,\"a,b\"", 2) gives 10, 20 and "a,b" with its quotes.
    for (int i = 0; i < quantos; ++i) {
        const int virgula = static_cast<int>(texto.indexOf(',', inicio));
        if (virgula < 0)
            falhar(QStringLiteral("faltam parâmetros em '%1'").arg(QString::fromLatin1(texto)));
        lista.append(texto.mid(inicio, virgula - inicio));
        inicio = virgula + 1;
    }
    // The remainder stays whole, so a quoted datum that holds commas is not split.
    lista.append(texto.mid(inicio));
    return lista;
}

// An EPL/PPLB quoted datum: "..." with \" and \\.
QByteArray aspasEpl(const QByteArray& texto)
{
    if (texto.size() < 2 || !texto.startsWith('"') || !texto.endsWith('"'))
        falhar(QStringLiteral("dado sem aspas: %1").arg(QString::fromLatin1(texto)));
    QByteArray saida;
    // Runs between the outer quotes; a backslash is dropped and the byte after it kept, so \"
    // gives a quote, but a lone backslash just before the closing quote is kept as it is.
    for (int i = 1; i < texto.size() - 1; ++i) {
        if (texto[i] == '\\' && i + 1 < texto.size() - 1)
            ++i;
        saida += texto[i];
    }
    return saida;
}

// TSPL's quoted datum: only the sequence \["] becomes a quote; any other backslash stays in the
// data.
QByteArray aspasTspl(const QByteArray& texto)
{
    if (texto.size() < 2 || !texto.startsWith('"') || !texto.endsWith('"'))
        falhar(QStringLiteral("dado sem aspas: %1").arg(QString::fromLatin1(texto)));
    QByteArray d = texto.mid(1, texto.size() - 2);
    d.replace("\\[\"]", "\"");
    return d;
}

// Opens a label only when none is open, so a command before N or CLS, or after P or PRINT, starts
// a new label of its own; the reference is good until the next append.
DecodedLabel& atual(QList<DecodedLabel>& etiquetas, bool& aberta)
{
    if (!aberta) {
        etiquetas.append(DecodedLabel{});
        aberta = true;
    }
    return etiquetas.last();
}

} // namespace

QList<DecodedLabel> LabelDecoder::decode(const QByteArray& fluxo) const
{
    switch (FLinguagem) {
    case Language::Zpl:
        return zpl(fluxo);
    case Language::Epl2:
    case Language::Pplb:
        return epl(fluxo);
    case Language::Tspl:
        return tspl(fluxo);
    case Language::Ppla:
        return ppla(fluxo);
    }
    // Reached only for a value outside the enum; no labels.
    return {};
}

// ZPL II: commands start with '^' or '~' and a two-letter name (^A takes its font as the second
// letter); ^FD's data runs to ^FS; ^FH makes "_XX" a hexadecimal byte in the next data.
QList<DecodedLabel> LabelDecoder::zpl(const QByteArray& fluxo) const
{
    QList<DecodedLabel> etiquetas;
    QStringList pendentes; // settings given before ^XA
    DecodedLabel* etiqueta = nullptr;
    DecodedElement campo;
    // Set by ^FH and cleared after the next ^FD, so it applies to a single field.
    bool hex = false;
    // Bar module and height from ^BY; they persist across fields, and ^BE falls back to this
    // height.
    int bx = 2;
    int by = 10;
    qsizetype i = 0;
    // Commands that write to a label throw unless a ^XA has opened one and no ^XZ has closed it
    // yet.
    auto exigir = [&]() -> DecodedLabel& {
        if (!etiqueta)
            falhar(QStringLiteral("comando fora de ^XA...^XZ"));
        return *etiqueta;
    };
    while (i < fluxo.size()) {
        const char c = fluxo[i];
        if (c == '\n' || c == '\r' || c == ' ') {
            ++i;
            continue;
        }
        // The prefix needs two more bytes for a name, so a prefix in the stream's last two bytes
        // throws.
        if ((c != '^' && c != '~') || i + 2 >= fluxo.size())
            falhar(QStringLiteral("byte fora de comando na posição %1").arg(i));
        const QByteArray nome = fluxo.mid(i + 1, 2);
        if (nome == "FD") {
            // The data runs to the first ^FS after the command: "^FDABC^FS" at position 0 gives
            // fim 6, data "ABC", and parsing resumes at 9.
            const qsizetype fim = fluxo.indexOf("^FS", i);
            if (fim < 0)
                falhar(QStringLiteral("^FD sem ^FS"));
            QByteArray dados = fluxo.mid(i + 3, fim - i - 3);
            if (hex) {
                QByteArray d;
                for (qsizetype k = 0; k < dados.size(); ++k) {
                    // An underscore with two more bytes after it becomes the byte those two spell
                    // in hexadecimal; any other byte is copied.
                    if (dados[k] == '_' && k + 2 < dados.size() + 0) {
                        d += QByteArray::fromHex(dados.mid(k + 1, 2));
                        k += 2;
                    } else {
                        d += dados[k];
                    }
                }
                dados = d;
            }
            campo.data = dados;
            // The field takes whatever ^FO, ^A, ^BY and ^BE set since the last ^FD; it is reset
            // afterwards so nothing leaks into the next field.
            exigir().elements.append(campo);
            campo = DecodedElement{};
            hex = false;
            i = fim + 3;
            continue;
        }
        qsizetype fim = i + 1;
        // Arguments run to the next '^', '~' or newline, so "^PW400\n" gives args "400" and tudo
        // "PW400".
        while (fim < fluxo.size() && fluxo[fim] != '^' && fluxo[fim] != '~' && fluxo[fim] != '\n')
            ++fim;
        const QByteArray args = fluxo.mid(i + 3, fim - i - 3);
        const QByteArray tudo = fluxo.mid(i + 1, fim - i - 1);
        i = fim;
        // Only ~SD and ~JS are known; both are held in pendentes and go to the label the next ^XA
        // opens, even when they appear inside a label.
        if (c == '~') {
            if (nome == "SD")
                pendentes.append(QStringLiteral("darkness %1").arg(inteiro(args, "~SD")));
            else if (nome == "JS")
                pendentes.append(args == "O" ? QStringLiteral("backfeed off") : QStringLiteral("backfeed on"));
            else
                falhar(QStringLiteral("comando desconhecido ~%1").arg(QString::fromLatin1(nome)));
            continue;
        }
        if (nome == "XA") {
            etiquetas.append(DecodedLabel{});
            // The pointer is taken again after each append, and only ^XZ or the next ^XA replaces
            // it.
            etiqueta = &etiquetas.last();
            etiqueta->settings = pendentes;
            pendentes.clear();
        } else if (nome == "XZ") {
            // A ^XZ with no open label throws.
            exigir();
            etiqueta = nullptr;
        } else if (nome == "CI") {
            exigir().codePage = QString::fromLatin1(args);
        } else if (nome == "MC") {
            // Only ^MCY is recorded; any other value is passed over.
            if (args == "Y")
                exigir().settings.append(QStringLiteral("clear memory"));
        } else if (nome == "PW") {
            exigir().widthDots = inteiro(args, "^PW");
        } else if (nome == "LL") {
            exigir().heightDots = inteiro(args, "^LL");
        } else if (nome == "PO") {
            // ^POI gives origin bottom; any other argument gives origin top.
            exigir().settings.append(args == "I" ? QStringLiteral("origin bottom") : QStringLiteral("origin top"));
        } else if (nome == "PR") {
            exigir().settings.append(QStringLiteral("speed %1").arg(inteiro(args.split(',').first(), "^PR")));
        } else if (nome == "LH") {
            // The home offset is accepted but not recorded; it still needs an open label.
            exigir();
        } else if (nome == "FO") {
            const QList<QByteArray> p = args.split(',');
            // Both coordinates are required: a ^FO without y throws on the empty field.
            campo.x = inteiro(p.value(0), "^FO x");
            campo.y = inteiro(p.value(1), "^FO y");
        } else if (tudo.startsWith('A') && !tudo.startsWith("A@")) {
            // ^A<font><orientation>,<height>,<width>
            campo.kind = DecodedElement::Kind::Text;
            // The font is the letter after A, and the rest splits on commas: "A0N,30,20" gives
            // font 0, height 30 and width 20; a missing height or width is 0.
            campo.font = QString(QLatin1Char(tudo[1]));
            const QList<QByteArray> p = tudo.mid(2).split(',');
            campo.verticalMultiplier = p.size() > 1 ? inteiro(p[1], "^A h") : 0;
            campo.horizontalMultiplier = p.size() > 2 ? inteiro(p[2], "^A w") : 0;
        } else if (nome == "FH") {
            hex = true;
        } else if (nome == "FR") {
        } else if (nome == "BY") {
            const QList<QByteArray> p = args.split(',');
            // "^BY2,3,100" gives a narrow bar of 2, a wide bar of lround(2 × 3.0) = 6 and a height
            // of 100; the ratio defaults to 3 and the height keeps its last value when absent.
            bx = inteiro(p.value(0), "^BY w");
            by = p.size() > 2 ? inteiro(p[2], "^BY h") : by;
            campo.narrowBar = bx;
            campo.wideBar = static_cast<int>(std::lround(bx * p.value(1, "3").toDouble()));
        } else if (nome == "BE") {
            const QList<QByteArray> p = args.split(',');
            campo.kind = DecodedElement::Kind::Ean13;
            // "^BEN,80,Y" gives height 80 and a readable line; without a height it uses the ^BY
            // height, and the readable line defaults to on.
            campo.heightDots = p.size() > 1 ? inteiro(p[1], "^BE h") : by;
            campo.humanReadable = p.value(2, "Y") == "Y";
            campo.narrowBar = bx;
        } else if (nome == "PQ") {
            exigir().copies = inteiro(args.split(',').first(), "^PQ");
        } else {
            // Any other command throws, so a stream using a command not taught here fails its
            // test.
            falhar(QStringLiteral("comando desconhecido ^%1").arg(QString::fromLatin1(nome)));
        }
    }
    // A label without ^PQ counts as one copy.
    for (DecodedLabel& e : etiquetas)
        if (e.copies == 0)
            e.copies = 1;
    return etiquetas;
}

// EPL2 and PPLB: one command per line; N opens a label, P prints it.
QList<DecodedLabel> LabelDecoder::epl(const QByteArray& fluxo) const
{
    QList<DecodedLabel> etiquetas;
    bool aberta = false;
    QStringList pendentes;
    for (QByteArray linha : fluxo.split('\n')) {
        if (linha.endsWith('\r'))
            linha.chop(1);
        if (linha.isEmpty())
            continue;
        const char c = linha[0];
        const QByteArray resto = linha.mid(1);
        // N always appends a new label, even when one is still open.
        if (linha == "N") {
            etiquetas.append(DecodedLabel{});
            etiquetas.last().settings = pendentes;
            pendentes.clear();
            aberta = true;
        } else if (linha == "JF" || linha == "JB") {
            atual(etiquetas, aberta).settings.append(linha == "JF" ? QStringLiteral("backfeed on")
                                                                   : QStringLiteral("backfeed off"));
        } else if (linha == "ZT" || linha == "ZB") {
            atual(etiquetas, aberta).settings.append(linha == "ZT" ? QStringLiteral("origin top")
                                                                   : QStringLiteral("origin bottom"));
        } else if (linha.startsWith("I8,")) {
            // PPLB has no code page command, so I8 in a PPLB stream throws.
            if (FLinguagem == Language::Pplb)
                falhar(QStringLiteral("PPLB sem comando de página de código"));
            atual(etiquetas, aberta).codePage = QString::fromLatin1(linha.split(',').value(1));
        } else if (c == 'q') {
            atual(etiquetas, aberta).widthDots = inteiro(resto, "q");
        } else if (c == 'Q') {
            // Q<label length>,<gap>: both in dots; a gap of 0 is continuous paper.
            const QList<QByteArray> p = resto.split(',');
            if (p.size() < 2)
                falhar(QStringLiteral("Q sem o espaço entre etiquetas: %1").arg(QString::fromLatin1(linha)));
            atual(etiquetas, aberta).heightDots = inteiro(p[0], "Q");
            // "Q240,24" gives height 240 and gap 24; a Q without the gap throws.
            atual(etiquetas, aberta).gapDots = inteiro(p[1], "Q gap");
        } else if (c == 'D') {
            atual(etiquetas, aberta).settings.append(QStringLiteral("darkness %1").arg(inteiro(resto, "D")));
        } else if (c == 'S') {
            atual(etiquetas, aberta).settings.append(QStringLiteral("speed %1").arg(inteiro(resto, "S")));
        } else if (c == 'A') {
            // Eight fields: x, y, a field not read, font, horizontal and vertical multipliers, a
            // field not read, then the quoted data; A10,20,0,3,1,2,N,"ABC" gives font 3,
            // multipliers 1 and 2, data ABC.
            const QList<QByteArray> p = campos(resto, 7);
            DecodedElement e;
            e.x = inteiro(p[0], "A x");
            e.y = inteiro(p[1], "A y");
            e.font = QString::fromLatin1(p[3]);
            e.horizontalMultiplier = inteiro(p[4], "A h");
            e.verticalMultiplier = inteiro(p[5], "A v");
            e.data = aspasEpl(p[7]);
            atual(etiquetas, aberta).elements.append(e);
        } else if (c == 'B') {
            // Nine fields: x, y, a field not read, symbol (only E30 is accepted), narrow, wide,
            // height, B for a readable line, then the quoted data.
            const QList<QByteArray> p = campos(resto, 8);
            if (p[3] != "E30")
                falhar(QStringLiteral("símbolo não esperado: %1").arg(QString::fromLatin1(p[3])));
            DecodedElement e;
            e.kind = DecodedElement::Kind::Ean13;
            e.x = inteiro(p[0], "B x");
            e.y = inteiro(p[1], "B y");
            e.narrowBar = inteiro(p[4], "B narrow");
            e.wideBar = inteiro(p[5], "B wide");
            e.heightDots = inteiro(p[6], "B h");
            e.humanReadable = p[7] == "B";
            e.data = aspasEpl(p[8]);
            atual(etiquetas, aberta).elements.append(e);
        } else if (c == 'P') {
            atual(etiquetas, aberta).copies = inteiro(resto.split(',').first(), "P");
            // P closes the label, so the next command starts a new one.
            aberta = false;
        } else {
            falhar(QStringLiteral("comando desconhecido: %1").arg(QString::fromLatin1(linha)));
        }
    }
    return etiquetas;
}

// TSPL: one command per line (CR LF); CLS opens a label, PRINT prints it.
QList<DecodedLabel> LabelDecoder::tspl(const QByteArray& fluxo) const
{
    QList<DecodedLabel> etiquetas;
    bool aberta = false;
    for (QByteArray linha : fluxo.split('\n')) {
        if (linha.endsWith('\r'))
            linha.chop(1);
        if (linha.isEmpty())
            continue;
        // The command is the text before the first space: "SIZE 50 mm, 30 mm" gives cmd SIZE and
        // arg "50 mm, 30 mm".
        const int espaco = static_cast<int>(linha.indexOf(' '));
        const QByteArray cmd = espaco < 0 ? linha : linha.left(espaco);
        const QByteArray arg = espaco < 0 ? QByteArray() : linha.mid(espaco + 1);
        auto mmParaPontos = [&](QByteArray v) {
            v = v.trimmed();
            if (!v.endsWith(" mm"))
                falhar(QStringLiteral("medida sem mm: %1").arg(QString::fromLatin1(v)));
            // At FDpi 203, 50 mm gives lround(50 × 203 / 25.4) = lround(399.6) = 400 dots, and "
            // 30 mm", once trimmed, gives 240.
            return static_cast<int>(std::lround(v.chopped(3).toDouble() * FDpi / 25.4));
        };
        if (cmd == "SIZE") {
            const QList<QByteArray> p = arg.split(',');
            atual(etiquetas, aberta).widthDots = mmParaPontos(p.value(0));
            atual(etiquetas, aberta).heightDots = mmParaPontos(p.value(1));
        } else if (cmd == "GAP") {
            // GAP <distance> mm,<offset> mm
            atual(etiquetas, aberta).gapDots = mmParaPontos(arg.split(',').value(0));
        } else if (cmd == "DIRECTION") {
            atual(etiquetas, aberta).settings.append(arg == "1" ? QStringLiteral("origin bottom")
                                                                : QStringLiteral("origin top"));
        } else if (linha == "SET TEAR ON" || linha == "SET TEAR OFF") {
            atual(etiquetas, aberta).settings.append(linha.endsWith("ON") ? QStringLiteral("backfeed on")
                                                                          : QStringLiteral("backfeed off"));
        } else if (cmd == "DENSITY") {
            atual(etiquetas, aberta).settings.append(QStringLiteral("darkness %1").arg(inteiro(arg, "DENSITY")));
        } else if (cmd == "SPEED") {
            atual(etiquetas, aberta).settings.append(QStringLiteral("speed %1").arg(inteiro(arg, "SPEED")));
        } else if (cmd == "CODEPAGE") {
            atual(etiquetas, aberta).codePage = QString::fromLatin1(arg);
        } else if (cmd == "CLS") {
            // CLS opens a label only when none is open; after SIZE, GAP and the like it joins the
            // label they already opened.
            atual(etiquetas, aberta).settings.append(QStringLiteral("clear memory"));
        } else if (cmd == "TEXT") {
            // Seven fields: x, y, quoted font, a field not read, x and y multipliers, then the
            // quoted data, as in TEXT 10,20,"3",0,1,1,"ABC".
            const QList<QByteArray> p = campos(arg, 6);
            DecodedElement e;
            e.x = inteiro(p[0], "TEXT x");
            e.y = inteiro(p[1], "TEXT y");
            e.font = QString::fromLatin1(aspasTspl(p[2]));
            e.horizontalMultiplier = inteiro(p[4], "TEXT xm");
            e.verticalMultiplier = inteiro(p[5], "TEXT ym");
            e.data = aspasTspl(p[6]);
            atual(etiquetas, aberta).elements.append(e);
        } else if (cmd == "BARCODE") {
            // Nine fields: x, y, quoted symbol, height, 1 for a readable line, a field not read,
            // narrow, wide, then the quoted data; the symbol is compared with its quotes.
            const QList<QByteArray> p = campos(arg, 8);
            if (p[2] != "\"EAN13\"")
                falhar(QStringLiteral("símbolo não esperado: %1").arg(QString::fromLatin1(p[2])));
            DecodedElement e;
            e.kind = DecodedElement::Kind::Ean13;
            e.x = inteiro(p[0], "BARCODE x");
            e.y = inteiro(p[1], "BARCODE y");
            e.heightDots = inteiro(p[3], "BARCODE h");
            e.humanReadable = p[4] == "1";
            e.narrowBar = inteiro(p[6], "BARCODE narrow");
            e.wideBar = inteiro(p[7], "BARCODE wide");
            e.data = aspasTspl(p[8]);
            atual(etiquetas, aberta).elements.append(e);
        } else if (cmd == "PRINT") {
            atual(etiquetas, aberta).copies = inteiro(arg.split(',').first(), "PRINT");
            // PRINT closes the label, so the next command starts a new one.
            aberta = false;
        } else {
            falhar(QStringLiteral("comando desconhecido: %1").arg(QString::fromLatin1(linha)));
        }
    }
    return etiquetas;
}

// PPLA: <STX> system commands and, after <STX>L, label-format records, each ended by CR; E
// prints. Metric mode (<STX>m): tenths of a millimetre. A format record is
//   a b c d eee ffff gggg data
// a rotation 1..4, b font (or barcode letter), c and d the horizontal and vertical multipliers
// (or the wide and narrow bars), eee the barcode height (000 for a text), ffff the row and gggg
// the column. The printer's origin is the label's bottom left corner, rows grow upward, and row
// and column name the field's lower left corner; so the field's top lies
//   label height − row − field height
// below the label's top edge. A text field is as high as its font's character cell times the
// vertical multiplier; a barcode as its bars.
QList<DecodedLabel> LabelDecoder::ppla(const QByteArray& fluxo) const
{
    // Rows count up from the bottom edge, so a field's top cannot be placed without the label's
    // height.
    if (FAlturaMm <= 0)
        falhar(QStringLiteral("PPLA: a altura da etiqueta na impressora é necessária para ler as linhas"));
    // Character cells of the resident fonts 0..8 in dots of a 203 dpi head, from the maker's
    // font table; the fonts keep their size on other heads.
    static constexpr int celulas203[] = {7, 13, 18, 27, 36, 52, 64, 32, 28};
    QList<DecodedLabel> etiquetas;
    bool aberta = false;
    bool formato = false;
    bool metrico = false;
    // Every measure is read as an integer number of tenths of a millimetre, and only after <STX>m
    // has switched metric mode on.
    auto decimos = [&](const QByteArray& v, const char* oque) {
        if (!metrico)
            falhar(QStringLiteral("PPLA sem modo métrico"));
        return inteiro(v, oque);
    };
    auto pontos = [&](double milimetros) { return static_cast<int>(std::lround(milimetros * FDpi / 25.4)); };
    // A multiplier is one digit or letter: '3' gives 3, 'A' gives 10, 'C' gives 12.
    auto mult = [](char c) { return c <= '9' ? c - '0' : c - 'A' + 10; };
    // Records are split on CR alone.
    for (const QByteArray& linha : fluxo.split('\r')) {
        if (linha.isEmpty())
            continue;
        if (linha[0] == '\x02') {
            const QByteArray cmd = linha.mid(1);
            if (cmd == "Q")
                atual(etiquetas, aberta).settings.append(QStringLiteral("clear memory modules"));
            else if (cmd == "m")
                metrico = true;
            else if (cmd.startsWith('M'))
                atual(etiquetas, aberta).heightDots = pontos(decimos(cmd.mid(1), "M") / 10.0);
            else if (cmd.startsWith("yS"))
                atual(etiquetas, aberta).codePage = QString::fromLatin1(cmd.mid(2));
            else if (cmd == "L")
                formato = true;
            else
                falhar(QStringLiteral("comando desconhecido <STX>%1").arg(QString::fromLatin1(cmd)));
            continue;
        }
        // Format records are accepted only after <STX>L and before E.
        if (!formato)
            falhar(QStringLiteral("registro fora do formato: %1").arg(QString::fromLatin1(linha)));
        // D11 is accepted and not recorded.
        if (linha == "D11") {
        } else if (linha[0] == 'H' && linha.size() == 3) {
            // H with two digits: H10 gives darkness 10.
            atual(etiquetas, aberta).settings.append(QStringLiteral("darkness %1").arg(inteiro(linha.mid(1), "H")));
        } else if (linha[0] == 'P' && linha.size() == 2) {
            // The speed letter counts from A: PA gives 1, PC gives 3.
            atual(etiquetas, aberta).settings.append(QStringLiteral("speed %1").arg(linha[1] - 'A' + 1));
        } else if (linha[0] == 'Q' && linha.size() == 5) {
            // Q with four digits gives the copies: Q0002 gives 2.
            atual(etiquetas, aberta).copies = inteiro(linha.mid(1), "Q");
        } else if (linha == "E") {
            formato = false;
            aberta = false;
        } else if (linha.size() >= 15 && linha[0] >= '1' && linha[0] <= '4') {
            DecodedElement e;
            const char tipo = linha[1];
            const double linhaMm = decimos(linha.mid(7, 4), "row") / 10.0;
            e.x = pontos(decimos(linha.mid(11, 4), "column") / 10.0);
            e.data = linha.mid(15);
            double alturaMm = 0;
            if (tipo == 'F' || tipo == 'f') {
                e.kind = DecodedElement::Kind::Ean13;
                e.humanReadable = tipo == 'F';
                // For a barcode the third byte is the wide bar, the fourth the narrow one, and eee
                // its height; F turns the readable line on and f turns it off.
                e.wideBar = mult(linha[2]);
                e.narrowBar = mult(linha[3]);
                alturaMm = decimos(linha.mid(4, 3), "height") / 10.0;
                e.heightDots = pontos(alturaMm);
            } else {
                // A text record must carry 000 as its height; any other value throws.
                if (linha.mid(4, 3) != "000")
                    falhar(QStringLiteral("texto com tamanho: %1").arg(QString::fromLatin1(linha)));
                e.font = QString(QLatin1Char(tipo));
                e.horizontalMultiplier = mult(linha[2]);
                e.verticalMultiplier = mult(linha[3]);
                if (tipo < '0' || tipo > '8') {
                    // Not a resident font: its height, and so its top, is not known.
                    e.y = -1;
                    atual(etiquetas, aberta).elements.append(e);
                    continue;
                }
                // The cell is converted from 203 dpi dots to millimetres, so it does not depend on
                // FDpi: font 2 gives 18 × 25.4 / 203 ≈ 2.252 mm at a multiplier of 1.
                alturaMm = celulas203[tipo - '0'] * 25.4 / 203.0 * e.verticalMultiplier;
            }
            // For the example above with FAlturaMm 30: 30 − 20 − 2.252 = 7.748 mm, which at 203
            // dpi is lround(61.92) = 62 dots from the top.
            e.y = pontos(FAlturaMm - linhaMm - alturaMm);
            atual(etiquetas, aberta).elements.append(e);
        } else {
            // Any other record throws.
            falhar(QStringLiteral("registro desconhecido: %1").arg(QString::fromLatin1(linha)));
        }
    }
    return etiquetas;
}
