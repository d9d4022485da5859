#pragma once

// The one form in which the engine keeps and writes XML text: declared UTF-8. Text in memory is
// Unicode, so "converting" means giving it the UTF-8 declaration; files get its UTF-8 bytes with
// no byte-order mark and no line break added.

#include <QString>

// The first 50 characters name the encoding "utf-8" (any letter case) after the word "encoding".
[[nodiscard]] bool DeclaraUTF8(const QString& xml);

// The text as it stays in the engine: a leading byte-order mark is dropped; a text that declares
// UTF-8 is kept as it is; otherwise its XML declaration, when it has one, is removed and
// <?xml version="1.0" encoding="UTF-8"?> put in front.
[[nodiscard]] QString NormalizarXmlUTF8(const QString& xml);

// The text without its leading XML declaration (and the blanks after it).
[[nodiscard]] QString RemoverDeclaracaoXml(const QString& xml);
