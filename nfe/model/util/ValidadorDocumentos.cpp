/*
 * Implements the CNPJ, CPF, GTIN and SUFRAMA checks over the digit helpers of DigitosDFe (weighted
 * sums, modulo 11 digits, digit access). CNPJ and CPF share one punctuation-stripping step and a
 * repeated-digit rejection before both check digits are compared. The GTIN check returns a reason
 * text, which the boolean form reduces to empty or not.
 */
#include "nfe/model/util/ValidadorDocumentos.h"

#include "nfe/model/util/DigitosDFe.h"

using namespace DigitosDFe;

namespace {

// The digits of a CNPJ or CPF with its usual punctuation removed; empty when another character
// is present.
QString documentoSemPontuacao(const QString& texto)
{
    // Example: "123.456.789-09" gives "12345678909", while "12a" gives empty, which the callers'
    // length checks then reject.
    QString digitos;
    for (const QChar c : texto) {
        if (c == u'.' || c == u'/' || c == u'-' || c.isSpace())
            continue;
        if (c < u'0' || c > u'9')
            return {};
        digitos.append(c);
    }
    return digitos;
}

bool todosIguais(const QString& digitos)
{
    // Only called after a length check, so front() always has a character; a number made of one
    // repeated digit is refused whatever its check digits.
    return digitos.count(digitos.front()) == digitos.size();
}

} // namespace

bool EhCNPJValido(const QString& cnpj)
{
    const QString d = documentoSemPontuacao(cnpj);
    if (d.size() != 14 || todosIguais(d))
        return false;
    // The first check digit covers the first 12 digits; the second covers 13, its extra leading
    // weight 6 reaching the first check digit.
    const int dv1 = DigitoModulo11(SomaPonderada(d, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    const int dv2 = DigitoModulo11(SomaPonderada(d, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    return Digito(d, 12) == dv1 && Digito(d, 13) == dv2;
}

bool EhCPFValido(const QString& cpf)
{
    const QString d = documentoSemPontuacao(cpf);
    if (d.size() != 11 || todosIguais(d))
        return false;
    const int dv1 = DigitoModulo11(SomaPonderada(d, {10, 9, 8, 7, 6, 5, 4, 3, 2}));
    const int dv2 = DigitoModulo11(SomaPonderada(d, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2}));
    return Digito(d, 9) == dv1 && Digito(d, 10) == dv2;
}

bool EhCNPJouCPFValido(const QString& documento)
{
    // Digits are counted after dropping every other character, so "12.345.678/0001-95" (14 digits)
    // takes the CNPJ path; 11 or fewer go to the CPF check, which itself demands exactly 11.
    if (SomenteDigitos(documento).size() > 11)
        return EhCNPJValido(documento);
    return EhCPFValido(documento);
}

QString ValidarGTIN(const QString& gtin)
{
    // An empty text passes the character test and is then reported as a wrong size.
    const QStringView d = QStringView(gtin).trimmed();
    if (!d.isEmpty() && !SoDigitos(d))
        return QStringLiteral("GTIN com caracteres inválidos");
    const qsizetype n = d.size();
    if (n != 8 && n != 12 && n != 13 && n != 14)
        return QStringLiteral("GTIN com tamanho inválido");
    // Only digits from here on. GS1: weights 3 and 1 alternate from the digit left of the check
    // digit.
    const auto digito = [d](qsizetype i) { return static_cast<int>(d[i].unicode() - u'0'); };
    int soma = 0;
    // The weight toggles between 3 and 1 (4 - 3, 4 - 1). Example "96385074": 7*3 + 0*1 + 5*3 + 8*1
    // + 3*3 + 6*1 + 9*3 = 86, so the digit is 4.
    for (qsizetype i = n - 2, peso = 3; i >= 0; --i, peso = 4 - peso)
        soma += digito(i) * static_cast<int>(peso);
    // The outer modulo turns a sum that is already a multiple of ten into 0, not 10.
    const int dv = (10 - soma % 10) % 10;
    if (digito(n - 1) != dv)
        return QStringLiteral("GTIN com dígito verificador inválido");
    return {};
}

bool EhGTINValido(const QString& gtin)
{
    return ValidarGTIN(gtin).isEmpty();
}

bool EhPrefixoGTINValido(const QString& gtin)
{
    const QString d = gtin.trimmed();
    const qsizetype n = d.size();
    // Only the shape is judged here; the check digit is not computed.
    return SoDigitos(d) && (n == 8 || n == 12 || n == 13 || n == 14);
}

bool ValidarSUFRAMA(const QString& suframa)
{
    // Digits are counted over the whole text, but the first nine characters must be digits
    // themselves, so "12 3456789" fails.
    if (SomenteDigitos(suframa).size() < 9)
        return false;
    const QStringView nove = QStringView(suframa).left(9);
    if (!SoDigitos(nove))
        return false;
    const int resto = SomaPonderada(nove, {9, 8, 7, 6, 5, 4, 3, 2}) % 11;
    int dv = 11 - resto;
    // Remainders 0 and 1 give 11 and 10, both turned into 0.
    if (dv > 9)
        dv = 0;
    return Digito(nove, 8) == dv;
}
