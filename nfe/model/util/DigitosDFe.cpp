/*
 * Character-level digit helpers for the fiscal checks: filtering and testing digit texts, left
 * zero filling, reading single digits and turning weighted sums into modulo 11 check digits.
 * SomaPonderada reads through Digito, so weights that run past the text's end add nothing instead
 * of failing.
 */
#include "nfe/model/util/DigitosDFe.h"

namespace DigitosDFe {

namespace {

bool ehDigito(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

QString SomenteDigitos(QStringView texto)
{
    QString resultado;
    resultado.reserve(texto.size());
    for (const QChar c : texto) {
        if (ehDigito(c))
            resultado.append(c);
    }
    return resultado;
}

bool SoDigitos(QStringView texto)
{
    if (texto.isEmpty())
        return false;
    for (const QChar c : texto) {
        if (!ehDigito(c))
            return false;
    }
    return true;
}

QString PreencherZerosEsquerda(const QString& texto, int n)
{
    // Truncation keeps the leftmost characters, so "12345" with n 4 gives "1234".
    if (texto.size() >= n)
        return texto.left(n);
    return QString(n - texto.size(), u'0') + texto;
}

int Digito(QStringView texto, qsizetype posicao)
{
    if (posicao < 0 || posicao >= texto.size() || !ehDigito(texto[posicao]))
        return 0;
    return texto[posicao].unicode() - u'0';
}

int SomaPonderada(QStringView digitos, std::initializer_list<int> pesos, qsizetype inicio)
{
    int soma = 0;
    qsizetype posicao = inicio;
    // A position past the end counts as 0, so a short text gives a smaller sum rather than an
    // error.
    for (const int peso : pesos)
        soma += Digito(digitos, posicao++) * peso;
    return soma;
}

int DigitoModulo11(int soma)
{
    const int resto = soma % 11;
    // Example: a sum of 131 leaves remainder 10 and gives 1; a sum of 132 leaves 0 and gives 0.
    return resto < 2 ? 0 : 11 - resto;
}

} // namespace DigitosDFe
