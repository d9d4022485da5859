#pragma once

// A 1-bit picture for the receipt printer: rows of packed bits, the leftmost pixel in the high
// bit, 1 for a printed (black) dot. Callers convert their image (a logo) into it.

#include <QByteArray>

struct MonoBitmap
{
    int width = 0;
    int height = 0;
    // height rows of bytesPerRow() bytes each.
    QByteArray bits;

    [[nodiscard]] int bytesPerRow() const { return (width + 7) / 8; }
    [[nodiscard]] bool isValid() const
    {
        return width > 0 && height > 0 && bits.size() == static_cast<qsizetype>(bytesPerRow()) * height;
    }
    [[nodiscard]] bool pixel(int x, int y) const
    {
        return (static_cast<unsigned char>(bits[y * bytesPerRow() + x / 8]) >> (7 - x % 8)) & 1;
    }
    void setPixel(int x, int y, bool preto)
    {
        char& b = bits[y * bytesPerRow() + x / 8];
        const char mascara = static_cast<char>(0x80 >> (x % 8));
        b = static_cast<char>(preto ? (b | mascara) : (b & ~mascara));
    }
    [[nodiscard]] static MonoBitmap blank(int largura, int altura)
    {
        MonoBitmap m;
        m.width = largura;
        m.height = altura;
        m.bits = QByteArray(static_cast<qsizetype>(m.bytesPerRow()) * altura, '\0');
        return m;
    }
};
