#pragma once

// Where the engine tells of every request to a tax authority that failed on its way (no
// connection, TLS refused, time-out, an HTTP status other than 2xx), so that the shop has a line
// to show its support. The engine knows no log: the program installs the writer of its log at
// start-up; without one a failure is only raised to the caller, as always.

#include <functional>

#include <QString>

namespace FalhasTransmissao {

struct TFalha
{
    QString Servico; // the authority's service ("NFeAutorizacao4"), else the engine's class
    QString Host;    // the host of the URL called
    QString Causa;   // the transport's reason ("Could not resolve host: ...", "HTTP 503", ...)
};

using TRegistrador = std::function<void(const TFalha&)>;
// Installs the writer; an empty function removes it.
void DefinirRegistrador(TRegistrador ARegistrador);
// Hands one failure to the writer; never raises (a writer's own failure goes to FailureLog).
void Registrar(const TFalha& AFalha);

} // namespace FalhasTransmissao
