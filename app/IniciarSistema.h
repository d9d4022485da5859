#pragma once

// The program's start-up, called by main() and by the tests: the process-wide state in its
// order, the application object, the message presenter, the splash, the main window's start-up
// steps and the event loop, then everything released in the reverse order.

#include <functional>
#include <vector>

#include "app/TRegistroFormularios.h"

class TfrmPrincipal;

struct TOpcoesInicio
{
    // The pause after each start-up step so that its text can be read; 0 in tests.
    int PausaEtapaMs = 300;
    // The program installs the Qt presenter and the report preview window; tests keep the
    // recorders they installed.
    bool InstalarApresentadorQt = true;
    // The module windows.
    std::vector<TFormularioRegistrado> Formularios = FormulariosRegistrados();
    // Called with the main window once it is shown, before the event loop runs.
    std::function<void(TfrmPrincipal&)> AoExibir;
};

// Runs the program; the exit code: 0 when the person chose to leave, 1 after a failure.
int IniciarSistema(int& argc, char** argv, const TOpcoesInicio& AOpcoes = {});
