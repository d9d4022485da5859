#pragma once

// Format checks of single fiscal-document fields, with the code tables they use. The XML writer
// turns a failed check into an alert, the rejection rules into a rejection.

#include <QString>

// One of the 29 state codes (the 27 states, 90 and 91).
[[nodiscard]] bool ValidarCodigoUF(int codigo);
// One of the 28 state abbreviations ("EX" included), upper case only.
[[nodiscard]] bool ValidarSiglaUF(const QString& sigla);
// Four digits whose last two (the month) are 01 to 12; the year is not judged.
[[nodiscard]] bool ValidarAAMM(const QString& aamm);
// Export registration: empty or "000000000000", or twelve digits whose two-digit year is within
// one of the clock's year and whose last three are not "000".
[[nodiscard]] bool ValidarNumeroRE(const QString& numero);
// Drawback act: nine digits (eleven are cut to their 3rd-11th), the year within two of the
// clock's, the ninth the modulo 11 check digit of the first eight.
[[nodiscard]] bool ValidarNumeroDrawback(const QString& numero);
// RECOPI number: twenty digits, the last two modulo 11 check digits.
[[nodiscard]] bool ValidarRECOPI(const QString& numero);
// NVE: two letters A-Z (any case) followed by four digits.
[[nodiscard]] bool ValidarNVE(const QString& nve);
// The service code is in the service list of the layout (101 for "01.01").
[[nodiscard]] bool ValidarItemListaServico(int codigo);
// 1 when the country is listed, 0 when not listed but its check digit is right, -1 otherwise.
// The code is taken with four digits (a longer number keeps its last four).
[[nodiscard]] int ValidarCodigoPais(int codigo);
// Model of a referenced paper invoice: 1 below layout 4.00, 1 or 2 from 4.00 on.
[[nodiscard]] bool ValidarModeloRefNF(int modelo, double versao);
// IBGE municipality code: 9999999 (abroad), one of the nine codes without a check digit, or seven
// digits with a valid state and the IBGE check digit.
[[nodiscard]] bool ValidarCodigoMunicipio(int codigo);
// At least one character, every character 0-9.
[[nodiscard]] bool EhNumerico(const QString& texto);

// The trimmed street number; with `ajustar`, an all-digit number of one or two digits is
// left-filled with zeros to three.
[[nodiscard]] QString AjustarNumeroEndereco(bool ajustar, const QString& nro);
