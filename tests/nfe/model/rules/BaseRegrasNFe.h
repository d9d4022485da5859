#pragma once

// Two baseline documents that pass every rejection rule at a fixed reference time, and a table
// runner that applies one mutation per row and compares the whole report.

#include <functional>
#include <vector>

#include <QString>

#include "nfe/model/TNFe.h"
#include "nfe/model/rules/TNFeValidarRegras.h"
#include "platform/money/TDateTime.h"

namespace BaseRegras {

// The reference time handed to Validar: 15/06/2024 10:00:00.
[[nodiscard]] TDateTime Agora();
[[nodiscard]] TDateTime DataHora(int ano, int mes, int dia, int hora = 0, int minuto = 0, int segundo = 0);
// Agora moved by whole seconds.
[[nodiscard]] TDateTime AgoraMais(qint64 segundos);

// NF-e of layout 4.00, number 1234, issued in São Paulo on 15/06/2024 09:30 to a company of
// Campinas: item 1 with a valid GTIN and ICMS 00 (base 20.00, 18 %, 3.60, discount 10.00), item 2
// "SEM GTIN" (ICMS 40, freight 10.00, vProd 80.00); vNF 100.00; pick-up and delivery places; a
// carrier with CNPJ, IE and UF; one autXML entry; invoice 100.00 in two instalments of 50.00
// (15/07 and 14/08); one payment (boleto) of 100.00.
[[nodiscard]] TNFe NFe55();
// NFC-e of layout 4.00, number 5678, issued on 15/06/2024 09:58: a counter sale to a final
// consumer without freight, the same two items without discount or freight (vNF 100.00), paid
// with 50.00 in cash and 60.00 by card, change 10.00.
[[nodiscard]] TNFe NFCe65();

// A validator set up as the program sets it for the baselines: homologation, normal emission
// (1), São Paulo (35).
void Configurar(TNFeValidarRegras& validador);

// Sets vNF and makes the only (NF-e) or first (NFC-e) payment follow it.
void DefinirVNF(TNFe& nfe, Currency vNF);

// One expected report entry: a rule code, with the item number for item rules.
struct Entrada
{
    int codigo;
    int nItem = 0;
};

// The whole expected report for the document: empty without entries, else the heading with the
// document number, then each rule's text (the model's own 769) and CR LF.
[[nodiscard]] QString ErrosEsperados(const TNFe& nfe, const std::vector<Entrada>& entradas);

// One row: a mutation of a baseline (and, when the row needs it, of the validator's settings)
// and the entries it must produce, in order. No entries: the document passes.
struct Caso
{
    const char* nome;
    std::function<void(TNFe&)> mutar;
    std::vector<Entrada> esperado;
    std::function<void(TNFeValidarRegras&)> configurar = {};
};

// Runs every row against its own copy of the baseline and compares Validar's result and the whole
// report.
void VerificarCasos(const TNFe& base, const std::vector<Caso>& casos);

// Validates with the baseline settings and returns the report.
[[nodiscard]] QString Validar(const TNFe& nfe);

} // namespace BaseRegras
