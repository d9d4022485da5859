#pragma once

// Section [CONSULTAS] of config.ini: the addresses of the postal-code and company-registry
// look-up services, the time limit of each request and a CA file trusted besides the system store.

#include <QString>

struct TConfigConsultas
{
    QString UrlViaCEP;
    QString UrlReceitaWS;
    QString UrlBrasilAPI;
    QString UrlMinhaReceita;
    int TempoLimite = 15000; // milliseconds, for the connection and the whole exchange
    QString ArquivoCA;       // empty: the system store only

    // Reads config.ini of the data root: UrlViaCEP, UrlReceitaWS, UrlBrasilAPI, UrlMinhaReceita
    // (defaults: the services' public addresses), TempoLimite (15000; 0 or less is taken as
    // 15000, since no limit would freeze the window) and ArquivoCA (empty). A file that cannot
    // be read gives the defaults. Never raises.
    [[nodiscard]] static TConfigConsultas Ler();
};
