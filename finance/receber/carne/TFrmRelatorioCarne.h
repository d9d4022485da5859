#pragma once

// The instalment book's slip: one band per instalment of VIEW_BOLETOS, a stub for the shop and
// the part the customer keeps, with the instalment, due date, value, the empty boxes the cashier
// fills in, the customer with CPF/CNPJ and address, the document and the shop as "Cedente".
// No barcode and no bank line.

#include <QString>

#include "platform/print/ReportDefinition.h"

[[nodiscard]] ReportDefinition TFrmRelatorioCarne(const QString& ARazaoSocial);
