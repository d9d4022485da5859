#pragma once

// Turns the city of a look-up answer into its code in MUNICIPIOS (COD_MUNIC, the IBGE code), on
// a query of its own on the program's connection. Each look-up service owns one.

#include <memory>

#include <QString>

class Query;

class TBuscaCidade
{
public:
    // Makes the query on dmConexao's connection; raises DbError when there is no data module.
    TBuscaCidade();
    ~TBuscaCidade();
    TBuscaCidade(const TBuscaCidade&) = delete;
    TBuscaCidade& operator=(const TBuscaCidade&) = delete;

    // The code when a municipality has it; 0 for an empty (trimmed) or non-numeric code or none
    // found. A database error raises PlatformError "Erro ao buscar ID da cidade por IBGE: " + text.
    [[nodiscard]] int PorIBGE(const QString& AIBGE);
    // The city's code by name and state, both trimmed and compared ignoring case and accents
    // ("SAO PAULO", "São Paulo" and "são paulo" in "sp" are one city); 0 when none. A database
    // error raises PlatformError "Erro ao buscar ID da cidade: " + text.
    [[nodiscard]] int PorNome(const QString& ACidade, const QString& AUF);

private:
    // Opens the query and gives COD_MUNIC of its first row, 0 when it has none.
    [[nodiscard]] int PrimeiroCodigo();

    std::unique_ptr<Query> FQuery;
};
