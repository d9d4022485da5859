#pragma once

// The record of NFC-e numbers the authority voided: the sale that used a voided number gets the
// code 'I' and the key text "CHAVE NÃO GERADA"; a number no sale used gets a row of its own, so
// the office's "Inutilizados" tab shows every voided number. A number is matched by company,
// model 65, series and number, so an NF-e or another series of the same number stays as it is.

class TRegistroInutilizacaoNFCe
{
public:
    // The interruption step: some numbers written, not committed.
    static constexpr const char* PassoNumero = "inutilizacaonfce.numero";

    // Records every number from AInicial to AFinal (nothing when AFinal < AInicial) for the
    // company and series in one transaction on the program's connection; new rows are dated today
    // (the program's clock). Raises the database's error with nothing written.
    static void RegistrarInutilizacao(int AEmpresa, int ASerie, int AInicial, int AFinal);
};
