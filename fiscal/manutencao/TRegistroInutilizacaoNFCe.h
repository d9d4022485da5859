#pragma once

// The record of NFC-e numbers the authority voided: each voided number gets a row of its own (code
// 'I', key text "CHAVE NÃO GERADA"), so the office's "Inutilizados" tab shows every voided number;
// a sale's row is never rewritten as voided. A number is matched by company, model 65, series (by
// value: "001" is series 1) and number, so an NF-e or another series of the same number stays as
// it is.
//
// A range is checked before it is sent (ConferirFaixa) and recorded after the authority voided it
// (RegistrarInutilizacao), each with the company's NFC-e sequence locked: no terminal takes a
// number while either runs, and between them a terminal only takes numbers above the range (the
// check refuses a range that reaches the next number of the company's series).

#include <QString>

class Connection;

class TRegistroInutilizacaoNFCe
{
public:
    // The refusal of a range that cannot be voided, empty when it can: in one transaction on the
    // program's connection with the company's NFC-e sequence locked, a range of the company's NFC-e
    // series that reaches its next number (the counter will still issue it), then a range holding a
    // number a document of the company carries (NumerosEmUso). The step PassoFaixa is reached with
    // the sequence still locked. Raises the database's error.
    [[nodiscard]] static QString ConferirFaixa(int AEmpresa, int AModelo, int ASerie, int AInicial, int AFinal);
    static constexpr const char* PassoFaixa = "inutilizacaonfce.faixa";

    // The refusal of a range that holds a number a document of the company carries, on-line,
    // off-line or pending (authorised, issued in contingency and not yet sent, written ahead,
    // denied, cancelled): one line per sale, naming it. Empty when no row of the company of that
    // model and series carries a number of the range but the records of voided numbers.
    [[nodiscard]] static QString NumerosEmUso(int AEmpresa, int AModelo, int ASerie, int AInicial, int AFinal);

    // The interruption step: some numbers written, not committed.
    static constexpr const char* PassoNumero = "inutilizacaonfce.numero";

    // Records every number from AInicial to AFinal (nothing when AFinal < AInicial) for the
    // company and series in one transaction on the program's connection, with the company's NFC-e
    // sequence locked: a number already recorded stays as it is, any other gets a new row dated
    // today (the program's clock); the numbers left behind of the range are marked voided; and a
    // sequence of the company's series found behind the range (moved back in the settings since
    // the check) is moved to its last number, so the counter never takes a voided number. Raises
    // the database's error with nothing written.
    static void RegistrarInutilizacao(int AEmpresa, int ASerie, int AInicial, int AFinal, const QString& AProtocolo = {});

    // The record of one number the authority answered as voided before (563 to a request of that
    // number alone: its earlier voiding was registered there, its record here may have failed),
    // written as RegistrarInutilizacao writes it, with the sequence locked. Only a number no
    // document of the company carries (NumerosEmUso read under the lock) is recorded: False, and
    // nothing written, when one does. Raises the database's error with nothing written.
    [[nodiscard]] static bool RegistrarJaInutilizado(int AEmpresa, int ASerie, int ANumero, const QString& AProtocolo = {});

    // The rows of the voided numbers AInicial..AFinal of a kind (ATipoNF, AModelo) and series, in
    // the caller's transaction (the NF-e voiding's too): a number already recorded with code
    // ACodigo stays as it is, any other gets a new row with that code, key text "CHAVE NÃO
    // GERADA", dated today; APasso is reached after each number. AProtocolo, the voiding's
    // protocol when the authority's answer carried one, is kept on each number's row
    // (NFE_PROTOCOLO_INUTILIZACAO), also on one recorded before without it.
    static void GravarNumeros(Connection& AConexao, int AEmpresa, const QString& ATipoNF, const QString& AModelo,
                              const QString& ACodigo, int ASerie, int AInicial, int AFinal, const QString& APasso,
                              const QString& AProtocolo = {});
};
