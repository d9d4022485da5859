#pragma once

// The series of a fiscal document: a number from 0 to 999, as the NF-e and NFC-e schemas allow.
// The company settings store it in one form (the number's digits, "1" for "001"); rows written
// before that may hold other texts of the same number, so every reader compares a series by its
// value, in C++ (Valor) or in SQL (Sql), and "001" and "1" are one series.

#include <optional>

#include <QString>

class TSerieFiscal
{
public:
    static constexpr int Maxima = 999;

    // The series a text holds: digits only once trimmed (leading zeros allowed), 0 to 999.
    // Nothing for any other text (empty, signed, "1A", "1000").
    [[nodiscard]] static std::optional<int> Valor(const QString& ATexto);
    // The one stored form of a series: its number in decimal digits ("1", "0", "999").
    [[nodiscard]] static QString Texto(int ASerie);
    // The stored form of a text that holds a series; any other text trimmed, as it stands.
    [[nodiscard]] static QString Normalizar(const QString& ATexto);
    // The series a document is built in: its sale's (ASerieVenda, written with its number), the
    // company's (ASerieEmpresa) only when the sale has none. Raises the conversion error
    // "'x' não é um valor inteiro válido" for a text that holds no series.
    [[nodiscard]] static int DoDocumento(const QString& ASerieVenda, const QString& ASerieEmpresa);
    // The SQL condition "the series in AColuna has the value of the integer parameter
    // :AParametro" (a text that holds no series matches nothing). AColuna and AParametro are
    // names from the code, never typed text.
    [[nodiscard]] static QString Sql(const QString& AColuna, const QString& AParametro);
};
