#pragma once

// Reading the JSON answers of the look-up services leniently: a field of the wrong kind never
// throws, so one odd value cannot drop a good answer.

#include <optional>

#include <QByteArray>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include "platform/money/TDateTime.h"

namespace JsonFields {

// The body parsed as JSON (UTF-8, validated), or nothing when it is not JSON.
[[nodiscard]] std::optional<nlohmann::json> parse(const QByteArray& body);

// A member read as text: a string as it stands (UTF-8), a number or a boolean as its JSON text
// ("3550308", "12.5", "true"), anything else (null, missing, an object, an array, a non-object
// holder) as empty text.
[[nodiscard]] QString text(const nlohmann::json& object, const char* name);

// "dd/mm/yyyy" or "yyyy-mm-dd" (surrounding blanks ignored); any other text is no date.
[[nodiscard]] TDateTime date(const QString& text);

} // namespace JsonFields
