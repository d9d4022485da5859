#pragma once

// Whether a product, or a sale item copied from it, is sold by weight: its BALANCA column. The
// product register writes "SIM" and "NAO"; older rows and imports hold "S". Every reader asks
// here (the sale's count of weighed items reads BALANCA IN ('S', 'SIM')), so that a weighed item
// shows and prints its fractional quantity wherever it appears.

#include <QString>

namespace ProdutoBalanca {

[[nodiscard]] inline bool DeBalanca(const QString& ABalanca)
{
    const QString valor = ABalanca.trimmed();
    return valor == u"S" || valor == u"SIM";
}

} // namespace ProdutoBalanca
