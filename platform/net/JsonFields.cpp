/*
 * Reads JSON bodies and fields without exceptions. parse uses the non-throwing form, text turns
 * any field kind into text or empty text, and date accepts two fixed layouts.
 */
#include "platform/net/JsonFields.h"

#include <QDate>

#include <nlohmann/json.hpp>

namespace JsonFields {

std::optional<nlohmann::json> parse(const QByteArray& body)
{
    // With allow_exceptions set to false, invalid input yields a discarded value instead of
    // throwing.
    nlohmann::json j = nlohmann::json::parse(body.cbegin(), body.cend(), nullptr, false);
    if (j.is_discarded())
        return std::nullopt;
    return j;
}

QString text(const nlohmann::json& object, const char* name)
{
    if (!object.is_object())
        return {};
    const auto it = object.find(name);
    if (it == object.end())
        return {};
    if (it->is_string())
        return QString::fromStdString(it->get_ref<const std::string&>());
    // dump gives the JSON spelling, so 12.5 becomes "12.5" and true becomes "true".
    if (it->is_number() || it->is_boolean())
        return QString::fromStdString(it->dump());
    return {};
}

TDateTime date(const QString& text)
{
    const QString t = text.trimmed();
    // The formats are tried in order, and the first valid date wins.
    for (const QString& formato : {QStringLiteral("dd/MM/yyyy"), QStringLiteral("yyyy-MM-dd")}) {
        const QDate d = QDate::fromString(t, formato);
        if (d.isValid())
            return TDateTime::fromDate(d);
    }
    return {};
}

} // namespace JsonFields
