#pragma once

// The receipt preview the shared helpers open (TUtilitarios::PDVVisualizar): the "Imprimir"
// window with the terminal's printer model and port, shown modally over the active window. The
// program installs it at start-up.

#include "core/IVisualizadorRecibo.h"

class TVisualizadorReciboPDV final : public IVisualizadorRecibo
{
public:
    void Visualizar(const QStringList& aTexto, TFisPosPrinterModelo aModelo, const QString& aPorta) override;
};
