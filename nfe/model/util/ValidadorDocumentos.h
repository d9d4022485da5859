#pragma once

// Checks of the documents that fiscal documents carry: CNPJ and CPF (Federal Revenue modulo 11),
// GTIN (GS1 modulo 10) and the SUFRAMA registration. The single place where these rules live:
// the XML writer, the rejection rules and the registers all call these.

#include <QString>

// CNPJ: 14 digits with two modulo 11 check digits. ".", "/", "-" and blanks are ignored; any other
// character, another length or all digits equal fail.
[[nodiscard]] bool EhCNPJValido(const QString& cnpj);
// CPF: 11 digits with two modulo 11 check digits, same punctuation and failures as the CNPJ.
[[nodiscard]] bool EhCPFValido(const QString& cpf);
// The CNPJ check when the text has more than 11 digits, else the CPF check.
[[nodiscard]] bool EhCNPJouCPFValido(const QString& documento);

// Why the GTIN is not valid, empty when it is: "GTIN com caracteres inválidos",
// "GTIN com tamanho inválido" (8, 12, 13 or 14 digits) or "GTIN com dígito verificador inválido".
// Surrounding blanks are ignored.
[[nodiscard]] QString ValidarGTIN(const QString& gtin);
[[nodiscard]] bool EhGTINValido(const QString& gtin);
// True for a well-formed GTIN (8, 12, 13 or 14 digits). No GS1 prefix is rejected: there is no
// prefix allocation table in the program.
[[nodiscard]] bool EhPrefixoGTINValido(const QString& gtin);

// SUFRAMA registration: at least nine digits; the ninth character is the modulo 11 check digit of
// the first eight (weights 9 down to 2, 11 - remainder, 0 when above 9). A non-digit among the
// first nine characters gives false.
[[nodiscard]] bool ValidarSUFRAMA(const QString& suframa);
