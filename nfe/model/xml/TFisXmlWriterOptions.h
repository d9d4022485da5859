#pragma once

// Options of the generic fiscal XML writer: how fields are rendered, normalised and reported.
// TNFeXmlWriterOptions adds the NF-e ones.

#include <QChar>
#include <QString>

class TFisXmlWriterOptions
{
public:
    virtual ~TFisXmlWriterOptions() = default;

    // Decimal separator of every decimal field.
    QChar DecimalChar = u'.';
    // Every field is checked and its alerts recorded, but no field element is produced.
    bool SomenteValidar = false;
    // Runs of blanks in normalised text shrink to one.
    bool RetirarEspacos = true;
    // Normalised text is reduced to plain ASCII.
    bool RetirarAcentos = true;
    // Kept for the settings that carry it; the XML text is never indented.
    bool IdentarXML = false;
    // Whole decimal values are written without decimals.
    bool SuprimirDecimais = false;
    // Pattern of every alert text: %TAG%, %ID%, %MSG% and %DESCRICAO% are replaced, any other
    // placeholder stays as it is.
    QString FormatoAlerta = QStringLiteral("TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.");
    // Replaces every line break in normalised text.
    QString QuebraLinha = QStringLiteral(";");
};
