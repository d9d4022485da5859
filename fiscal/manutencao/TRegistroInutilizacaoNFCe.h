#pragma once

// The record of NFC-e numbers the authority voided: the sale that used a voided number gets the
// code 'I' and the key text "CHAVE NÃO GERADA"; a number no sale used gets a row of its own, so
// the office's "Inutilizados" tab shows every voided number. A number is matched by company,
// model 65, series and number, so an NF-e or another series of the same number stays as it is.
// A number that a sale carries is never voided: the voiding refuses the range before it is sent
// (NumerosEmUso).

#include <QString>

class TRegistroInutilizacaoNFCe
{
public:
    // The refusal of a range that holds a number a document of the company carries, on-line,
    // off-line or pending (authorised, issued in contingency and not yet sent, written ahead,
    // denied, cancelled): one line per sale, naming it. Empty when no row of the company of that
    // model and series carries a number of the range but the records of voided numbers.
    [[nodiscard]] static QString NumerosEmUso(int AEmpresa, int AModelo, int ASerie, int AInicial, int AFinal);

    // The interruption step: some numbers written, not committed.
    static constexpr const char* PassoNumero = "inutilizacaonfce.numero";

    // Records every number from AInicial to AFinal (nothing when AFinal < AInicial) for the
    // company and series in one transaction on the program's connection; new rows are dated today
    // (the program's clock). Raises the database's error with nothing written.
    static void RegistrarInutilizacao(int AEmpresa, int ASerie, int AInicial, int AFinal);
};
