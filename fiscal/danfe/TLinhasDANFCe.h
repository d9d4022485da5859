#pragma once

// The DANFCe laid out in lines of a fixed number of columns (48 in the receipt printer's normal
// font), in the order of the national manual: issuer, title, items, totals, payments and change,
// consultation and key, consumer, identification and protocol, the QR code, the tax line, the
// consumer-copy line. The receipt printer sends each line with its alignment and weight; the QR
// code is a line of its own, printed centred below the consultation text.

#include <QList>
#include <QString>

struct TConteudoDANFCe;

struct TLinhaDANFCe
{
    enum class Tipo { Texto, Separador, QrCode };
    enum class Alinhamento { Esquerda, Centro, Direita };

    Tipo tipo = Tipo::Texto;
    QString Texto;  // at most the given columns; for a QR code, its payload
    Alinhamento alinhamento = Alinhamento::Esquerda;
    bool Negrito = false;
};

[[nodiscard]] QList<TLinhaDANFCe> LinhasDANFCe(const TConteudoDANFCe& conteudo, int colunas = 48);

// The lines as plain text, one per line, centred and right-aligned lines padded with blanks, the
// separator a row of "-" and the QR code as "[QR]"; what a golden text is compared with.
[[nodiscard]] QString TextoLinhasDANFCe(const QList<TLinhaDANFCe>& linhas, int colunas = 48);

// `texto` broken at blanks into lines of at most `colunas` characters (a longer word is cut).
[[nodiscard]] QStringList QuebrarTexto(const QString& texto, int colunas);
// `esquerda` and `direita` on one line of `colunas` characters, with blanks between; when they do
// not fit, `esquerda` is cut.
[[nodiscard]] QString LinhaDuasColunas(const QString& esquerda, const QString& direita, int colunas);
