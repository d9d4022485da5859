/*
 * One file-scope pointer holds the installed preview; installing another replaces it without
 * deleting the old one.
 */
#include "core/IVisualizadorRecibo.h"

namespace {

IVisualizadorRecibo* GVisualizador = nullptr;

} // namespace

IVisualizadorRecibo* VisualizadorRecibo()
{
    return GVisualizador;
}

void DefinirVisualizadorRecibo(IVisualizadorRecibo* aVisualizador)
{
    GVisualizador = aVisualizador;
}
