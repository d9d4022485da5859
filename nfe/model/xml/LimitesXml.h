#pragma once

// The shape limits of XML from outside, checked before the parser sees the text. libxml2 compares
// each attribute of an element with every earlier one, so an element with tens of thousands of
// attributes costs minutes however small the file; a nesting far deeper than any document needs
// only costs memory. No NF-e, NFC-e, event or reply of the tax authorities comes near these
// limits. The check reads every byte once, so it costs the same as reading the file.

#include <QByteArray>
#include <QString>

namespace LimitesXml {

// Attributes on one element, namespace declarations included (an NF-e needs at most 3).
inline constexpr int MaximoAtributos = 32;
// Elements open at once (an NF-e inside a reply of the authorities needs about 15).
inline constexpr int MaximoProfundidade = 64;

// Why the text goes beyond the limits, for the user ("Documento XML recusado: ..."); empty when it
// does not. Markup the check does not recognise is left for the parser to refuse.
[[nodiscard]] QString Excedido(const QByteArray& AXml);

} // namespace LimitesXml
