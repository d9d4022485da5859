#pragma once

// The command streams of the label-printer languages. Each generator writes, from its maker's
// command reference: the set-up (the settings its language has), a text, an EAN-13 barcode, and
// the end of the label with its copies. Positions and sizes arrive in dots measured from the
// label's top left corner; a language that measures otherwise (PPLA: rows from the bottom edge)
// converts them. Texts are converted to the code page's bytes, and whatever could act as a
// command in the language is made harmless.

#include <memory>

#include <QByteArray>
#include <QString>

#include "platform/devices/labels/LabelSettings.h"

struct LabelSetup
{
    int dpi = 203;
    // Label size in dots; 0 leaves it as the printer has it.
    int widthDots = 0;
    int heightDots = 0;
    // The gap between two labels on the roll in dots; 0 leaves the printer's own.
    int gapDots = 0;
    // Clear the printer's image of the previous label before this one (ZPL ^MC, TSPL CLS); EPL2,
    // PPLB and PPLA start every label clear by themselves.
    bool clearMemory = true;
    TFisETQBackFeed backFeed = TFisETQBackFeed::bfNone;
    TFisETQOrigem origin = TFisETQOrigem::ogNone;
    TFisETQPaginaCodigo codePage = TFisETQPaginaCodigo::pceNone;
    // Heat/darkness; below 0 leaves the printer's.
    int temperature = -1;
    // Print speed; below 0 leaves the printer's.
    int speed = -1;
};

struct LabelText
{
    TFisETQOrientacao orientation = TFisETQOrientacao::orNormal;
    QString font;
    int horizontalMultiplier = 1;
    int verticalMultiplier = 1;
    int x = 0;
    int y = 0;
    QString text;
    int subFont = 0;
    bool reversed = false;
};

struct LabelBarcode
{
    TFisETQOrientacao orientation = TFisETQOrientacao::orNormal;
    // Wide and narrow bar in dots.
    int wideBar = 2;
    int narrowBar = 1;
    int x = 0;
    int y = 0;
    // The 13 digits, check digit included.
    QString digits;
    int heightDots = 0;
    bool humanReadable = true;
};

class LabelLanguage
{
public:
    virtual ~LabelLanguage() = default;

    [[nodiscard]] virtual QByteArray setup(const LabelSetup& s) const = 0;
    // Raises InvalidOperationError when the language cannot place the field (PPLA without the
    // label's height).
    [[nodiscard]] virtual QByteArray text(const LabelSetup& s, const LabelText& t) const = 0;
    [[nodiscard]] virtual QByteArray barcode(const LabelSetup& s, const LabelBarcode& b) const = 0;
    [[nodiscard]] virtual QByteArray end(const LabelSetup& s, int copies) const = 0;
    // The font a refused barcode value is printed with.
    [[nodiscard]] virtual QString defaultFont() const = 0;

    // The generator of a model; null for etqNenhum.
    [[nodiscard]] static std::unique_ptr<LabelLanguage> forModel(TFisETQModelo modelo);
};

// The text in the code page's bytes (Windows-1252 for pceNone); control characters become "?".
[[nodiscard]] QByteArray labelTextBytes(const QString& texto, TFisETQPaginaCodigo pagina);
