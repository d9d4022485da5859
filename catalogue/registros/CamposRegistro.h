#pragma once

// Reading rules the records share: the digits of a document or postal code, a document put into
// CPF or CNPJ layout, a postal code as a number.

#include <memory>

#include <QString>

#include "platform/db/Query.h"

namespace Registros {

// The ASCII digits of the text, in order.
[[nodiscard]] QString Digitos(const QString& texto);
// 11 digits as "000.000.000-00", 14 as "00.000.000/0000-00"; any other text unchanged.
[[nodiscard]] QString LayoutDocumento(const QString& documento);
// The digits read as a number ("01310-100" gives 1310100); 0 when there are none.
[[nodiscard]] int NumeroCEP(const QString& cep);

// The open result of a statement with one parameter :CNPJ bound to the digits of `documento`,
// or :CODIGO bound to `codigo`, on the program's connection.
[[nodiscard]] std::unique_ptr<Query> AbrirPorDocumento(const QString& sql, const QString& documento);
[[nodiscard]] std::unique_ptr<Query> AbrirPorCodigo(const QString& sql, int codigo);

} // namespace Registros
