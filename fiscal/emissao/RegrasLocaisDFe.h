#pragma once

// The local rejection rules every document of the program meets before it takes a number, prints
// or leaves for the authority: the official schema and the authority's numbered rules the engine
// carries (TNFeValidarRegras), for the NF-e wizard's send, the counter's NFC-e (on-line and in
// contingency) and the lists' resends alike. A refusal names, for each item rule, the item, its
// product and the field of the product form to correct.
//
//     if (const QString recusa = RegrasLocaisDFe::Recusa(fis.NotasFiscais().Items(0)); !recusa.isEmpty())
//         return recusar(recusa); // nothing numbered, printed or sent

#include <QString>

class NotaFiscal;
struct TNFe;

namespace RegrasLocaisDFe {

// Document ANota as it stands (its XML generated): signed (unless AAssinar is false: a stored
// document keeps its signature, and how late it reaches the authority is the authority's to judge)
// and checked against the schema, then against the rules as its XML is written (its sums, groups
// and codes read back, not the model's). Empty when it passes; else the text to
// show. Never raises for a refusal.
[[nodiscard]] QString Recusa(NotaFiscal& ANota, bool AAssinar = true);

// The rules' report AErros ("383-Rejeição: ... [nItem: 1]" lines) with each item line followed by
// the item's product and the field to correct ("  item 1 (CERVEJA): corrija o campo CSOSN no
// cadastro do produto"). A stored document (AGuardado: issued, kept and sent as it was written)
// cannot change: its lines name the item and its product and say so, the product's correction
// serving the documents to come.
[[nodiscard]] QString Explicar(const QString& AErros, const TNFe& ANFe, bool AGuardado = false);

} // namespace RegrasLocaisDFe
