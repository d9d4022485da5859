#pragma once

// While it lives, every request to a tax authority that fails on its way (no connection, TLS,
// time-out, HTTP status) is a line of the system log under Logs/ (and a LOG_SISTEMA row):
// module "FISCAL", the authority's service as the place, "FALHA_COMUNICACAO_SEFAZ", and
// "Host: <host> - Causa: <reason>". The start-up keeps one for the run.

#include <QString>

namespace FalhasTransmissao {
struct TFalha;
}

class TLogFalhasTransmissao
{
public:
    TLogFalhasTransmissao();
    ~TLogFalhasTransmissao();
    TLogFalhasTransmissao(const TLogFalhasTransmissao&) = delete;
    TLogFalhasTransmissao& operator=(const TLogFalhasTransmissao&) = delete;

    // The log line's details for a failure.
    [[nodiscard]] static QString Detalhes(const FalhasTransmissao::TFalha& AFalha);
};
