#pragma once

// Reads back a receipt printer's byte stream, from the ESC/POS command table of the printers'
// maker, written apart from the program's encoder. Every command becomes one line of a trace
// ("reset", "codepage 16", "condensed on", "line: TOTAL", "feed 7", "cut full", ...); text is
// decoded from the code table in force. A byte sequence that is not a known command raises
// std::runtime_error naming its offset, which fails the test.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

class EscPosDecoder
{
public:
    struct QrCode
    {
        int model = 0;
        int size = 0;
        // 'L', 'M', 'Q' or 'H'.
        char level = '?';
        QByteArray data;
        bool printed = false;
    };
    struct Barcode
    {
        // "EAN13", "CODE128", ...
        QString type;
        QByteArray data;
        int hri = 0;
    };

    // `tabelaInicial`: the code table before any ESC t (the printer's power-on table is 0).
    explicit EscPosDecoder(const QByteArray& fluxo, int tabelaInicial = 0);

    // One entry per command; "line: <text>" for text ended by LF, "text: <text>" for text cut
    // by a command.
    [[nodiscard]] QStringList trace() const { return FTraco; }
    // The text lines only.
    [[nodiscard]] QStringList lines() const;
    [[nodiscard]] const QList<QrCode>& qrCodes() const { return FQr; }
    [[nodiscard]] const QList<Barcode>& barcodes() const { return FBarras; }
    // Raster pictures, black dots black (Format_Mono).
    [[nodiscard]] const QList<QImage>& pictures() const { return FFiguras; }
    // Writes each picture as <pasta>/<prefixo>-N.png for review; returns the paths.
    QStringList savePictures(const QString& pasta, const QString& prefixo) const;

private:
    void decodificar(const QByteArray& f);
    void fecharTexto(bool comLf);
    [[nodiscard]] QString decodificarTexto(const QByteArray& bytes) const;

    QStringList FTraco;
    QList<QrCode> FQr;
    QList<Barcode> FBarras;
    QList<QImage> FFiguras;
    QByteArray FTexto;
    int FTabela = 0;
    int FTabelaInicial = 0;
    int FHri = 0;
};
