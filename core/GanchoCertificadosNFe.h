#pragma once

// The NF-e data module's step that applies the active company's certificate, environment and
// mail settings to its engine, as the settings window calls it after a save. The data module
// lives above the administration windows, so the program installs the step when it creates the
// data module; tests install a recorder.

#include <functional>

using TAplicarCertificados = std::function<void()>;

// Installs the step; an empty function removes it.
void DefinirAplicarCertificados(TAplicarCertificados AAplicar);
// Runs the installed step (nothing when none is installed); its failure is raised.
void AplicarCertificadosNFe();
