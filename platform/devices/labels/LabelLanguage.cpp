#include "platform/devices/labels/LabelLanguage.h"

#include <algorithm>
#include <cmath>

#include "platform/devices/PosCodePage.h"
#include "platform/money/Errors.h"

namespace {

QByteArray num(long long n) { return QByteArray::number(n); }

QByteArray fixo(int valor, int digitos)
{
    return QByteArray::number(std::max(0, valor)).rightJustified(digitos, '0', true);
}

int limitar(int v, int minimo, int maximo) { return std::clamp(v, minimo, maximo); }

int rotacaoGraus(TFisETQOrientacao o) { return static_cast<int>(o) * 90; }

QString primeiraLetra(const QString& fonte, const QString& padrao)
{
    const QString f = fonte.trimmed();
    return f.isEmpty() ? padrao : f.left(1);
}

// --- ZPL II (also EscLabel) -------------------------------------------------------------------
// Fonts: the identifier's first character (A..Z, 0..9; "0" when blank). Scalable and bitmap
// fonts alike get a cell of multiplier × 3 mm, so the multipliers scale the printed size.
class Zpl final : public LabelLanguage
{
public:
    QByteArray setup(const LabelSetup& s) const override
    {
        QByteArray b;
        if (s.backFeed == TFisETQBackFeed::bfOn)
            b += "~JSN\n";
        else if (s.backFeed == TFisETQBackFeed::bfOff)
            b += "~JSO\n";
        if (s.temperature >= 0)
            b += "~SD" + fixo(limitar(s.temperature, 0, 30), 2) + "\n";
        b += "^XA\n";
        // The printer is told the page the text is encoded in. Without a page chosen the text
        // goes in Windows-1252 (labelTextBytes), so that page is named too: the printer's own
        // default would print its accented letters as others.
        switch (s.codePage) {
        case TFisETQPaginaCodigo::pce850:
            b += "^CI13\n";
            break;
        case TFisETQPaginaCodigo::pce1250:
            b += "^CI31\n";
            break;
        case TFisETQPaginaCodigo::pce1252:
        case TFisETQPaginaCodigo::pceNone:
            b += "^CI27\n";
            break;
        default:
            break;
        }
        if (s.clearMemory)
            b += "^MCY\n";
        if (s.widthDots > 0)
            b += "^PW" + num(s.widthDots) + "\n";
        if (s.heightDots > 0)
            b += "^LL" + num(s.heightDots) + "\n";
        if (s.origin == TFisETQOrigem::ogTop)
            b += "^PON\n";
        else if (s.origin == TFisETQOrigem::ogBottom)
            b += "^POI\n";
        if (s.speed >= 0)
            b += "^PR" + num(limitar(s.speed, 1, 14)) + "\n";
        b += "^LH0,0\n";
        return b;
    }

    QByteArray text(const LabelSetup& s, const LabelText& t) const override
    {
        const int celula = millimetresToDots(3.0, s.dpi);
        QByteArray b = "^FO" + num(t.x) + "," + num(t.y) + "^A" +
                       primeiraLetra(t.font, QStringLiteral("0")).toLatin1() + orientacao(t.orientation) + "," +
                       num(celula * std::max(1, t.verticalMultiplier)) + "," +
                       num(celula * std::max(1, t.horizontalMultiplier));
        if (t.reversed)
            b += "^FR";
        // ^FH: '^', '~' and '_' of the data go as hex escapes and can never start a command.
        b += "^FH_^FD";
        for (const char c : labelTextBytes(t.text, s.codePage)) {
            if (c == '^' || c == '~' || c == '_')
                b += '_' + QByteArray(1, c).toHex().toUpper();
            else
                b += c;
        }
        b += "^FS\n";
        return b;
    }

    QByteArray barcode(const LabelSetup&, const LabelBarcode& c) const override
    {
        const int fina = limitar(c.narrowBar, 1, 10);
        const double razao = std::clamp(static_cast<double>(c.wideBar) / fina, 2.0, 3.0);
        return "^FO" + num(c.x) + "," + num(c.y) + "^BY" + num(fina) + "," + QByteArray::number(razao, 'f', 1) + "," +
               num(c.heightDots) + "^BE" + orientacao(c.orientation) + "," + num(c.heightDots) + "," +
               (c.humanReadable ? "Y" : "N") + ",N^FD" + c.digits.left(12).toLatin1() + "^FS\n";
    }

    QByteArray end(const LabelSetup&, int copies) const override
    {
        return "^PQ" + num(std::max(1, copies)) + "\n^XZ\n";
    }

    QString defaultFont() const override { return QStringLiteral("0"); }

private:
    static QByteArray orientacao(TFisETQOrientacao o)
    {
        static const char* letras[] = {"N", "R", "I", "B"};
        return letras[static_cast<int>(o)];
    }
};

// --- EPL2 and PPLB ------------------------------------------------------------------------------
// One syntax: N, q, Q, A, B, P. PPLB has no character-set command: its text goes converted to
// the chosen page and the printer is expected to be set to it.
class Epl final : public LabelLanguage
{
public:
    explicit Epl(bool pplb) : FPplb(pplb) {}

    QByteArray setup(const LabelSetup& s) const override
    {
        // The leading line feed ends whatever half command a previous job left.
        QByteArray b = "\nN\n";
        if (s.backFeed == TFisETQBackFeed::bfOn)
            b += "JF\n";
        else if (s.backFeed == TFisETQBackFeed::bfOff)
            b += "JB\n";
        if (s.origin == TFisETQOrigem::ogTop)
            b += "ZT\n";
        else if (s.origin == TFisETQOrigem::ogBottom)
            b += "ZB\n";
        if (!FPplb) {
            const char* tabela = nullptr;
            switch (s.codePage) {
            case TFisETQPaginaCodigo::pce437:
                tabela = "0";
                break;
            case TFisETQPaginaCodigo::pce850:
                tabela = "1";
                break;
            case TFisETQPaginaCodigo::pce852:
                tabela = "2";
                break;
            case TFisETQPaginaCodigo::pce860:
                tabela = "3";
                break;
            case TFisETQPaginaCodigo::pce1252:
                tabela = "A";
                break;
            case TFisETQPaginaCodigo::pce1250:
                tabela = "B";
                break;
            case TFisETQPaginaCodigo::pceNone:
                break;
            }
            if (tabela)
                b += QByteArray("I8,") + tabela + ",001\n";
        }
        if (s.widthDots > 0)
            b += "q" + num(s.widthDots) + "\n";
        // Q sets the label length and the gap together; with either unknown the printer keeps
        // the ones it has (a gap of 0 would switch it to continuous paper).
        if (s.heightDots > 0 && s.gapDots > 0)
            b += "Q" + num(s.heightDots) + "," + num(s.gapDots) + "\n";
        if (s.temperature >= 0)
            b += "D" + num(limitar(s.temperature, 0, 15)) + "\n";
        if (s.speed >= 0)
            b += "S" + num(limitar(s.speed, 1, 6)) + "\n";
        return b;
    }

    QByteArray text(const LabelSetup& s, const LabelText& t) const override
    {
        QByteArray b = "A" + num(t.x) + "," + num(t.y) + "," + num(static_cast<int>(t.orientation)) + "," +
                       primeiraLetra(t.font, QStringLiteral("2")).toLatin1() + "," +
                       num(limitar(t.horizontalMultiplier, 1, 8)) + "," + num(limitar(t.verticalMultiplier, 1, 9)) +
                       "," + (t.reversed ? "R" : "N") + ",\"";
        for (const char c : labelTextBytes(t.text, s.codePage)) {
            if (c == '"' || c == '\\')
                b += '\\';
            b += c;
        }
        b += "\"\n";
        return b;
    }

    QByteArray barcode(const LabelSetup&, const LabelBarcode& c) const override
    {
        return "B" + num(c.x) + "," + num(c.y) + "," + num(static_cast<int>(c.orientation)) + ",E30," +
               num(limitar(c.narrowBar, 1, 10)) + "," + num(limitar(c.wideBar, 2, 30)) + "," + num(c.heightDots) +
               "," + (c.humanReadable ? "B" : "N") + ",\"" + c.digits.left(12).toLatin1() + "\"\n";
    }

    QByteArray end(const LabelSetup&, int copies) const override { return "P" + num(std::max(1, copies)) + "\n"; }

    QString defaultFont() const override { return QStringLiteral("2"); }

private:
    bool FPplb;
};

// --- TSPL ----------------------------------------------------------------------------------------
class Tspl final : public LabelLanguage
{
public:
    QByteArray setup(const LabelSetup& s) const override
    {
        QByteArray b;
        if (s.widthDots > 0 && s.heightDots > 0)
            b += "SIZE " + mm(s.widthDots, s.dpi) + " mm," + mm(s.heightDots, s.dpi) + " mm\r\n";
        // GAP 0 would mean continuous paper: without a gap the printer keeps its own.
        if (s.gapDots > 0)
            b += "GAP " + mm(s.gapDots, s.dpi) + " mm,0 mm\r\n";
        if (s.origin == TFisETQOrigem::ogTop)
            b += "DIRECTION 0\r\n";
        else if (s.origin == TFisETQOrigem::ogBottom)
            b += "DIRECTION 1\r\n";
        if (s.backFeed == TFisETQBackFeed::bfOn)
            b += "SET TEAR ON\r\n";
        else if (s.backFeed == TFisETQBackFeed::bfOff)
            b += "SET TEAR OFF\r\n";
        if (s.temperature >= 0)
            b += "DENSITY " + num(limitar(s.temperature, 0, 15)) + "\r\n";
        if (s.speed >= 0)
            b += "SPEED " + num(limitar(s.speed, 1, 12)) + "\r\n";
        static const char* paginas[] = {nullptr, "437", "850", "852", "860", "1250", "1252"};
        if (const char* p = paginas[static_cast<int>(s.codePage)])
            b += QByteArray("CODEPAGE ") + p + "\r\n";
        if (s.clearMemory)
            b += "CLS\r\n";
        return b;
    }

    QByteArray text(const LabelSetup& s, const LabelText& t) const override
    {
        QByteArray b = "TEXT " + num(t.x) + "," + num(t.y) + ",\"" +
                       primeiraLetra(t.font, QStringLiteral("2")).toLatin1() + "\"," +
                       num(rotacaoGraus(t.orientation)) + "," + num(limitar(t.horizontalMultiplier, 1, 10)) + "," +
                       num(limitar(t.verticalMultiplier, 1, 10)) + ",\"";
        for (const char c : labelTextBytes(t.text, s.codePage)) {
            if (c == '"')
                b += "\\[\"]";
            else
                b += c;
        }
        b += "\"\r\n";
        return b;
    }

    QByteArray barcode(const LabelSetup&, const LabelBarcode& c) const override
    {
        return "BARCODE " + num(c.x) + "," + num(c.y) + ",\"EAN13\"," + num(c.heightDots) + "," +
               (c.humanReadable ? "1" : "0") + "," + num(rotacaoGraus(c.orientation)) + "," +
               num(limitar(c.narrowBar, 1, 10)) + "," + num(limitar(c.wideBar, 1, 10)) + ",\"" +
               c.digits.left(12).toLatin1() + "\"\r\n";
    }

    QByteArray end(const LabelSetup&, int copies) const override
    {
        return "PRINT " + num(std::max(1, copies)) + "\r\n";
    }

    QString defaultFont() const override { return QStringLiteral("2"); }

private:
    static QByteArray mm(int dots, int dpi) { return QByteArray::number(dots * 25.4 / dpi, 'f', 1); }
};

// --- PPLA ----------------------------------------------------------------------------------------
// STX-framed system commands, then label-format records ended by CR. Metric mode: positions and
// heights in tenths of a millimetre. The maker's manual puts the origin (0,0) at the label's
// bottom left corner with rows growing upward, and a field's row and column give the lower left
// corner of the field: a field whose top lies `y` below the label's top edge has the row
// label height − y − the field's height. Without the label's height no field can be placed.
//
// <STX>Q clears the printer's memory modules (the fonts, graphics and formats stored in it), not
// the label being built: each <STX>L starts a label of its own. No label stream sends it, so a
// shop's stored logos and fonts survive the labels.
class Ppla final : public LabelLanguage
{
public:
    QByteArray setup(const LabelSetup& s) const override
    {
        QByteArray b = "\x02m\r";
        if (s.heightDots > 0)
            b += "\x02M" + fixo(decimos(s.heightDots, s.dpi), 4) + "\r";
        static const char* tabelas[] = {nullptr, "PC", "PM", nullptr, nullptr, "WE", "W1"};
        if (const char* t = tabelas[static_cast<int>(s.codePage)])
            b += QByteArray("\x02yS") + t + "\r";
        b += "\x02L\rD11\r";
        if (s.temperature >= 0)
            b += "H" + fixo(limitar(s.temperature, 0, 20), 2) + "\r";
        if (s.speed >= 0)
            b += "P" + QByteArray(1, static_cast<char>('A' + limitar(s.speed, 1, 12) - 1)) + "\r";
        return b;
    }

    QByteArray text(const LabelSetup& s, const LabelText& t) const override
    {
        const QByteArray fonte = primeiraLetra(t.font, QStringLiteral("2")).toLatin1();
        const int altura = alturaFonte(fonte.at(0), s.dpi) * std::clamp(t.verticalMultiplier, 1, 24);
        return QByteArray(1, static_cast<char>('1' + static_cast<int>(t.orientation))) + fonte +
               multiplicador(t.horizontalMultiplier) + multiplicador(t.verticalMultiplier) + "000" +
               fixo(decimos(linha(s, t.y, altura), s.dpi), 4) + fixo(decimos(t.x, s.dpi), 4) +
               labelTextBytes(t.text, s.codePage) + "\r";
    }

    QByteArray barcode(const LabelSetup& s, const LabelBarcode& c) const override
    {
        return QByteArray(1, static_cast<char>('1' + static_cast<int>(c.orientation))) +
               (c.humanReadable ? "F" : "f") + multiplicador(c.wideBar) + multiplicador(c.narrowBar) +
               fixo(decimos(c.heightDots, s.dpi), 3) + fixo(decimos(linha(s, c.y, c.heightDots), s.dpi), 4) +
               fixo(decimos(c.x, s.dpi), 4) + c.digits.left(12).toLatin1() + "\r";
    }

    QByteArray end(const LabelSetup&, int copies) const override
    {
        return "Q" + fixo(std::max(1, copies), 4) + "\rE\r";
    }

    QString defaultFont() const override { return QStringLiteral("2"); }

private:
    static int decimos(int dots, int dpi) { return static_cast<int>(std::lround(dots * 254.0 / dpi)); }
    // 1..9, then A..O for 10..24.
    static QByteArray multiplicador(int m)
    {
        m = limitar(m, 1, 24);
        return QByteArray(1, static_cast<char>(m <= 9 ? '0' + m : 'A' + m - 10));
    }
    // The row, in dots from the bottom edge, of a field `altura` dots high whose top is `y` dots
    // below the top edge; a field that reaches past the bottom sits on it.
    static int linha(const LabelSetup& s, int y, int altura)
    {
        if (s.heightDots <= 0)
            throw InvalidOperationError(
                QStringLiteral("A altura da etiqueta é necessária para posicionar os campos em PPLA."));
        return std::max(0, s.heightDots - y - altura);
    }
    // The character cell's height of the printer's resident fonts 0 to 8 (the manual's table at
    // 203 dpi, kept in size at other resolutions); other identifiers are taken as font 2.
    static int alturaFonte(char fonte, int dpi)
    {
        static constexpr int alturas203[] = {7, 13, 18, 27, 36, 52, 64, 32, 28};
        const int i = fonte >= '0' && fonte <= '8' ? fonte - '0' : 2;
        return static_cast<int>(std::lround(alturas203[i] * dpi / 203.0));
    }
};

} // namespace

std::unique_ptr<LabelLanguage> LabelLanguage::forModel(TFisETQModelo modelo)
{
    switch (modelo) {
    case TFisETQModelo::etqNenhum:
        return nullptr;
    case TFisETQModelo::etqPpla:
        return std::make_unique<Ppla>();
    case TFisETQModelo::etqPplb:
        return std::make_unique<Epl>(true);
    case TFisETQModelo::etqZPLII:
    case TFisETQModelo::etqEscLabel:
        return std::make_unique<Zpl>();
    case TFisETQModelo::etqEpl2:
        return std::make_unique<Epl>(false);
    case TFisETQModelo::etqTSPL:
        return std::make_unique<Tspl>();
    }
    return nullptr;
}

QByteArray labelTextBytes(const QString& texto, TFisETQPaginaCodigo pagina)
{
    static const char* tabelas[] = {"CP1252", "CP437", "CP850", "CP852", "CP860", "CP1250", "CP1252"};
    QString linha = texto;
    linha.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return encodeForPrinter(linha, tabelas[static_cast<int>(pagina)]);
}

int dotsPerInch(TFisETQDPI dpi)
{
    switch (dpi) {
    case TFisETQDPI::dpi203:
        return 203;
    case TFisETQDPI::dpi300:
        return 300;
    case TFisETQDPI::dpi600:
        return 600;
    }
    return 203;
}

int millimetresToDots(double mm, int dpi) { return static_cast<int>(std::lround(mm * dpi / 25.4)); }
