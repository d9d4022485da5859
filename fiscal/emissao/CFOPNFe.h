#pragma once

// What an NF-e item's CFOP must say of its document: its first digit the operation and the
// destination (1, 2, 3 for an entry within the state, to another state, from abroad; 5, 6, 7 for
// an exit), and on a return a return's code (and a return's code on nothing else). The wizard checks every item before a number is taken
// and offers the CFOP that fits where one does.
//
//     if (const QString r = CFOPNFe::Recusa(5102, false, CFOPNFe::TDestino::Interestadual, false); !r.isEmpty())
//         proposta = CFOPNFe::Proposta(5102, false, CFOPNFe::TDestino::Interestadual, false); // 6102

#include <QString>

namespace CFOPNFe {

enum class TDestino { Interno, Interestadual, Exterior };

// The destination of a document issued in state AUFEmitente to a recipient in AUFDestinatario
// ("EX" abroad).
[[nodiscard]] TDestino Destino(const QString& AUFEmitente, const QString& AUFDestinatario);

// A return's CFOP (x201, x202, x410, x411 ...).
[[nodiscard]] bool EhDevolucao(int ACFOP);

// Why CFOP ACFOP does not fit an item of an entry (AEntrada) or exit to ADestino, on a return
// (ADevolucao) or not; empty when it fits.
[[nodiscard]] QString Recusa(int ACFOP, bool AEntrada, TDestino ADestino, bool ADevolucao);

// The CFOP that fits in its place: the same operation with the destination's first digit and, on
// a return, the return of the sale or purchase it names (5102 becomes 1202 on an entry returned
// from within the state), on any other document the sale or purchase a return's code names (5202
// becomes 5102); 0 when there is no such code.
[[nodiscard]] int Proposta(int ACFOP, bool AEntrada, TDestino ADestino, bool ADevolucao);

} // namespace CFOPNFe
