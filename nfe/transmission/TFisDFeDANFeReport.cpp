#include "nfe/transmission/TFisDFeDANFeReport.h"

#include "nfe/transmission/TFisNFe.h"

TFisDFeDANFeReport::TFisDFeDANFeReport(QObject* parent) : QObject(parent)
{
}

TFisDFeDANFeReport::~TFisDFeDANFeReport()
{
    // The component reads a destroyed printer as unlinked (it holds a guarded pointer).
    FFisNFe = nullptr;
}
