#pragma once

// The IBPT tax-burden rates of one NCM, as the sale items and the fiscal documents carry them
// (the "Lei da Transparência" amounts of a receipt).

#include <QString>

#include "platform/money/Currency.h"

namespace Registros {

struct TIBPT
{
    QString NCM;
    QString EXTIPI;
    // Per cent: the national or the imported rate, by the goods' origin.
    Currency ALiquotaFederal;
    Currency AliquotaEstadual;
    Currency AliquotaMunicipal;

    // Texts empty, rates 0.
    void Limpar();
    // Loads the CAD_IBPT row of the NCM and IPI exception (a row without exception matches an
    // empty one). Origins 0, 3, 4 and 5 take ALIQ_NACIONAL, the others ALIQ_IMPORTADO. No row:
    // the record stays as it was. Database errors pass to the caller.
    void GetIBPT(const QString& aNCM, const QString& aExTipi, int aOrigem);
};

} // namespace Registros
