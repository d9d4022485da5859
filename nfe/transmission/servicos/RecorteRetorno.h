#pragma once

// Cutting a service's reply document out of the raw SOAP reply, the same way for every service.

#include <QString>
#include <QStringList>

// The content of the first element found whose local name is one of Nomes, tried in the order
// given (any prefix, any namespace, letter case ignored), cut from the text exactly as received and trimmed, never
// parsed and written again: signed protocols inside a reply must still verify afterwards. Empty
// when none is there (or the one found is empty).
[[nodiscard]] QString RecortarRetorno(const QString& RetornoWS, const QStringList& Nomes);
