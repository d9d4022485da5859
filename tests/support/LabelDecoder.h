#pragma once

// Reads label-printer streams back into labels, for tests: one reader per language, written from
// each maker's command reference on its own (it shares nothing with the program's generators).
// A command it does not know throws std::runtime_error, so a stray byte shows up.
//
//     const QList<DecodedLabel> etiquetas = LabelDecoder(LabelDecoder::Language::Zpl, 203).decode(bytes);
//     etiquetas[0].elements[0].x;   // dots
//
// Positions are dots from the label's top left, as the label comes out of the printer. Each
// language's own origin is undone here by its own rules: PPLA counts rows in tenths of a
// millimetre upward from the label's bottom edge to a field's lower left corner, so its reader
// needs the height of the label loaded in the printer (which the printer measures at the gap).

#include <stdexcept>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct DecodedElement
{
    enum class Kind { Text, Ean13 };
    Kind kind = Kind::Text;
    int x = 0;
    // −1 when the language gives no way to know it (a PPLA text in a font that is not resident).
    int y = 0;
    QString font;
    int horizontalMultiplier = 1;
    int verticalMultiplier = 1;
    // The text's bytes as the printer gets them once the language's escapes are undone, or the
    // barcode's digits.
    QByteArray data;
    int heightDots = 0;
    int narrowBar = 0;
    int wideBar = 0;
    bool humanReadable = false;
};

struct DecodedLabel
{
    int widthDots = 0;
    // The label length the stream sets (PPLA: the maximum label length, <STX>M).
    int heightDots = 0;
    // The gap between labels the stream sets; 0 when it sets none.
    int gapDots = 0;
    int copies = 0;
    // The code-page command's argument ("27" for ^CI27, "A" for I8,A,001, "1252", "W1"); empty
    // when none came.
    QString codePage;
    // The other settings as "name value" ("darkness 10", "backfeed off", "origin top", "speed 3",
    // "clear memory").
    QStringList settings;
    QList<DecodedElement> elements;
};

class LabelDecoder
{
public:
    enum class Language { Ppla, Pplb, Zpl, Epl2, Tspl };

    // `alturaEtiquetaMm`: the height of the labels in the printer; PPLA cannot be read without it.
    LabelDecoder(Language linguagem, int dpi, double alturaEtiquetaMm = 0)
        : FLinguagem(linguagem), FDpi(dpi), FAlturaMm(alturaEtiquetaMm)
    {
    }

    [[nodiscard]] QList<DecodedLabel> decode(const QByteArray& fluxo) const;
    // Dots at the decoder's resolution in millimetres.
    [[nodiscard]] double mm(int pontos) const { return pontos * 25.4 / FDpi; }

private:
    [[nodiscard]] QList<DecodedLabel> zpl(const QByteArray& fluxo) const;
    [[nodiscard]] QList<DecodedLabel> epl(const QByteArray& fluxo) const;
    [[nodiscard]] QList<DecodedLabel> tspl(const QByteArray& fluxo) const;
    [[nodiscard]] QList<DecodedLabel> ppla(const QByteArray& fluxo) const;

    Language FLinguagem;
    int FDpi;
    double FAlturaMm;
};
