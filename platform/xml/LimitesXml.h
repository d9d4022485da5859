#pragma once

// What XML from outside (a supplier's invoice, a document of the DF-e distribution, a reply of the
// tax authorities) must pass before a parser reads it: its encoding and its shape. Every reader of
// such text asks Recusa first.
//
// The shape: libxml2 compares each attribute of an element with every earlier one, so an element
// with tens of thousands of attributes costs minutes however small the file; a nesting far deeper
// than any document needs only costs memory. No NF-e, NFC-e, event or reply of the tax authorities
// comes near these limits.
//
// The encoding: the check reads the markup in the same characters the parser will, and libxml2
// follows the document's own declaration. So only the encodings the check reads are let through:
// UTF-8, UTF-16 (either byte order) and ISO-8859-1, whose markup is the same ASCII bytes as in
// UTF-8. Any other declaration (UTF-7, EBCDIC, UCS-4...) and a byte-order mark that the declaration
// contradicts are refused, as libxml2 would otherwise read characters the check never saw.
//
// The check reads every byte once (UTF-16 is converted once), so it costs the same as reading the
// file.

#include <QByteArray>
#include <QString>

namespace LimitesXml {

// Attributes on one element, namespace declarations included (an NF-e needs at most 3).
inline constexpr int MaximoAtributos = 32;
// Elements open at once (an NF-e inside a reply of the authorities needs about 15).
inline constexpr int MaximoProfundidade = 64;

// Why the text is refused, for the user ("Documento XML recusado: ..."); empty when it is not.
// Markup the check does not recognise is left for the parser to refuse.
[[nodiscard]] QString Recusa(const QByteArray& AXml);

} // namespace LimitesXml
