#pragma once

// The main window's forced shut-down, reached from the administration windows of this library
// (new server settings, a database replaced by a restore, the hand-over to the updater): the main
// window installs it at start-up, and those windows end the program only through it.

#include <functional>

// An empty function removes the installed one.
void DefinirForcarFechamento(std::function<void()> AForcarFechamento);
// Runs the installed shut-down; without one, asks the application to quit.
void ForcarFechamentoPrograma();
