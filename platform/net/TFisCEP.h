#pragma once

// The postal-code look-up over the ViaCEP service: GET <base URL><8 digits>/json/ and the
// addresses of the answer, each with the city's IBGE code. No database, no state between
// searches beyond the last list of addresses.

#include <QList>
#include <QString>

#include "platform/net/TClienteHttps.h"

// One address of an answer; texts as the service gives them.
struct TFisEndereco
{
    QString postalCode; // "01310-100"
    QString streetType; // empty for ViaCEP, whose street carries its type ("Avenida Paulista")
    QString street;
    QString complement;
    QString district;
    QString city;
    QString state;      // "SP"
    QString ibgeCode;   // "3550308"
};

class TFisCEP
{
public:
    static constexpr const char* defaultBaseUrl = "https://viacep.com.br/ws/";

    TFisCEP() { FOpcoes.tempoLimiteMs = 15000; }

    void setBaseUrl(const QString& url) { FBaseUrl = url; }
    [[nodiscard]] const QString& baseUrl() const { return FBaseUrl; }
    // The time limit of each request (connection and exchange) and a PEM file of CAs trusted
    // besides the system store (empty: none). No proxy and no client certificate are ever used.
    void setTransport(int timeoutMs, const QString& caFile);

    // Looks the code up (the caller passes the 8 digits) and returns the number of addresses
    // found: 0 when the service answers that it knows none ("erro": true or "true"). Raises
    // PlatformError with the client's failure text (TClienteHttps::Resposta::falha) for a
    // failed exchange or a status other than 2xx, and "Resposta inválida do serviço de CEP
    // (<url>)" for a body that is not a JSON object or array.
    int search(const QString& digits);
    [[nodiscard]] const QList<TFisEndereco>& addresses() const { return FEnderecos; }

private:
    QString FBaseUrl = QString::fromLatin1(defaultBaseUrl);
    TClienteHttps::Opcoes FOpcoes;
    QList<TFisEndereco> FEnderecos;
};
