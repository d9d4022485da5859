#pragma once

// The engine's scrambling of passwords, in memory and in its INI file: byte i of the text is
// combined with byte i mod n of the key; a byte equal to its key byte stays as it is, any other
// becomes its exclusive-or with the key byte. The same call unscrambles. An empty key or text
// leaves the text unchanged. This hides a value from a casual look; it is no encryption.

#include <QByteArray>

[[nodiscard]] inline QByteArray EmbaralharTexto(const QByteArray& texto, const QByteArray& chave)
{
    if (chave.isEmpty() || texto.isEmpty())
        return texto;
    QByteArray r = texto;
    for (qsizetype i = 0; i < r.size(); ++i) {
        const char k = chave[i % chave.size()];
        if (r[i] != k)
            r[i] = static_cast<char>(r[i] ^ k);
    }
    return r;
}
