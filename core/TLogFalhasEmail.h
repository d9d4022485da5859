#pragma once

// While it lives, every round of a background e-mail that fails (the counter's mail after a sale,
// sent by the outbox) is a line of the system log under Logs/ (and a LOG_SISTEMA row): module
// "EMAIL", the place "E-mail em segundo plano", "FALHA_EMAIL", and "Para: <recipients> -
// Tentativa <n> de <rounds>[, desistindo] - Causa: <reason>". The start-up keeps one for the run.

#include <QString>

class TLogFalhasEmail
{
public:
    TLogFalhasEmail();
    ~TLogFalhasEmail();
    TLogFalhasEmail(const TLogFalhasEmail&) = delete;
    TLogFalhasEmail& operator=(const TLogFalhasEmail&) = delete;
};
