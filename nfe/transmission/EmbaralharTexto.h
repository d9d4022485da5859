#pragma once

// The engine's scrambling of passwords, in memory and in its INI file: byte i of the text is
// combined with byte i mod n of the key; a byte equal to its key byte stays as it is, any other
// becomes its exclusive-or with the key byte. The same call unscrambles. An empty key or text
// leaves the text unchanged. This hides a value from a casual look; it is no encryption.

#include <QByteArray>
#include <QString>

#include "platform/ini/IniFile.h"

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

// A secret of the engine's INI other than the passwords (the CSC, the CSRT). With a key it is
// written scrambled and in Base64 after "embaralhado:"; without one it is not written, and a
// value left by an earlier write is removed, since Base64 alone would keep it in the clear.
inline void gravarSegredoIni(IniFile& ini, const QString& secao, const QString& chave, const QString& valor,
                             const QByteArray& chaveCrypt)
{
    if (chaveCrypt.isEmpty()) {
        ini.deleteKey(secao, chave);
        return;
    }
    ini.writeString(secao, chave,
                    QStringLiteral("embaralhado:")
                        + QString::fromLatin1(EmbaralharTexto(valor.toUtf8(), chaveCrypt).toBase64()));
}

// Reads what gravarSegredoIni wrote, and the clear value of files written before it; `atual`
// when the key is absent.
[[nodiscard]] inline QString lerSegredoIni(const IniFile& ini, const QString& secao, const QString& chave,
                                           const QString& atual, const QByteArray& chaveCrypt)
{
    const QString gravado = ini.readString(secao, chave, atual);
    const QString prefixo = QStringLiteral("embaralhado:");
    if (!gravado.startsWith(prefixo))
        return gravado;
    const QByteArray bytes = QByteArray::fromBase64(gravado.mid(prefixo.size()).toLatin1());
    return QString::fromUtf8(EmbaralharTexto(bytes, chaveCrypt));
}
