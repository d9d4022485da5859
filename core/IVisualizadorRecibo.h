#pragma once

// The receipt preview as the shared helpers see it: show this text with this printer model and
// port, modally, and return when the person closed it. The point of sale builds the window;
// the program installs it at start-up, tests install a recorder.

#include <QString>
#include <QStringList>

#include "platform/devices/TFisPosPrinterModelo.h"

class IVisualizadorRecibo
{
public:
    virtual ~IVisualizadorRecibo() = default;
    virtual void Visualizar(const QStringList& aTexto, TFisPosPrinterModelo aModelo, const QString& aPorta) = 0;
};

// The installed preview (not owned); nullptr when none is installed.
[[nodiscard]] IVisualizadorRecibo* VisualizadorRecibo();
// Installs the preview; nullptr removes it.
void DefinirVisualizadorRecibo(IVisualizadorRecibo* aVisualizador);
