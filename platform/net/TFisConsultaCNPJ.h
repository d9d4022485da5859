#pragma once

// The company-registry look-up over three public services of the Federal Revenue's register:
// ReceitaWS (GET <base>/<14 digits>, dates "dd/mm/yyyy", no IBGE code), BrasilAPI and MinhaReceita
// (the same shape: dates "yyyy-mm-dd", the city's IBGE code, street type apart). One query at a
// time; the answer stays readable until the next query. No database.

#include <QString>
#include <QStringList>

#include "platform/money/TDateTime.h"
#include "platform/net/TClienteHttps.h"

enum class TFisProvedorCNPJ {
    ReceitaWS,
    BrasilAPI,
    MinhaReceita,
};

// "ReceitaWS", "BrasilAPI", "MinhaReceita".
[[nodiscard]] QString nomeProvedorCNPJ(TFisProvedorCNPJ provedor);

// The company as one provider gave it; texts as given (UTF-8, accents kept), null as empty.
struct TFisEmpresaCNPJ
{
    QString companyName;
    QString tradeName;
    TDateTime openingDate;     // zero: none or unreadable
    QString status;            // registration status ("ATIVA")
    TDateTime statusDate;
    QString street;            // street type and street joined by a blank where they come apart
    QString number;
    QString complement;
    QString postalCode;
    QString district;
    QString city;
    QString state;
    QString ibgeCode;          // the IBGE city code; empty from ReceitaWS
    QString phone;
    QString email;
    QString mainActivity;
    QStringList secondaryActivities; // empty ones left out
    QString legalNature;
};

class TFisConsultaCNPJ
{
public:
    [[nodiscard]] static QString defaultBaseUrl(TFisProvedorCNPJ provedor);

    TFisConsultaCNPJ();

    void setBaseUrl(TFisProvedorCNPJ provedor, const QString& url);
    [[nodiscard]] QString baseUrl(TFisProvedorCNPJ provedor) const;
    // The time limit of each request (connection and exchange) and a PEM file of CAs trusted
    // besides the system store (empty: none). No proxy and no client certificate are ever used.
    void setTransport(int timeoutMs, const QString& caFile);

    // Asks the provider about the 14 digits the caller passes. True only for a 2xx answer that
    // is a JSON object carrying a company: a 404, 429 or 5xx, a redirect, a time-out, a TLS or
    // transport failure, a body that is not JSON and the providers' error shapes (ReceitaWS's
    // "status": "ERROR", an answer without the company's name) all give False, with the reason
    // in lastError(). Never raises.
    bool query(TFisProvedorCNPJ provedor, const QString& digits);
    [[nodiscard]] const TFisEmpresaCNPJ& company() const { return FEmpresa; }
    [[nodiscard]] const QString& lastError() const { return FErro; }

private:
    QString FUrls[3];
    TClienteHttps::Opcoes FOpcoes;
    TFisEmpresaCNPJ FEmpresa;
    QString FErro;
};
