/*
 * Looks up a Brazilian postal code over HTTPS and turns the JSON answer into a list of addresses.
 * search builds the URL from the base URL and the digits and sends one GET through TClienteHttps
 * with the stored options. It raises PlatformError on a failed exchange or an unusable body, and
 * otherwise keeps each object item that is not an error marker. addresses() then reads that list
 * until the next search.
 */
#include "platform/net/TFisCEP.h"

#include <nlohmann/json.hpp>

#include "platform/money/Errors.h"
#include "platform/net/JsonFields.h"

namespace {

// ViaCEP marks an unknown code with "erro": true (older answers: the text "true").
bool ehErro(const nlohmann::json& objeto)
{
    const QString erro = JsonFields::text(objeto, "erro");
    // The comparison ignores case, so "True" counts as an error marker as well as "true".
    return erro.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

TFisEndereco endereco(const nlohmann::json& objeto)
{
    using JsonFields::text;
    TFisEndereco e;
    e.postalCode = text(objeto, "cep");
    e.street = text(objeto, "logradouro");
    e.complement = text(objeto, "complemento");
    e.district = text(objeto, "bairro");
    e.city = text(objeto, "localidade");
    e.state = text(objeto, "uf");
    e.ibgeCode = text(objeto, "ibge");
    return e;
}

} // namespace

void TFisCEP::setTransport(int timeoutMs, const QString& caFile)
{
    FOpcoes.tempoLimiteMs = timeoutMs;
    FOpcoes.arquivoCa = caFile;
}

int TFisCEP::search(const QString& digits)
{
    // The list is emptied before anything can throw, so a failed search leaves addresses() empty
    // rather than showing the previous result.
    FEnderecos.clear();
    const QString url = FBaseUrl + digits + QStringLiteral("/json/");
    const TClienteHttps::Resposta r = TClienteHttps::get(url, FOpcoes);
    const QString falha = r.falha(url);
    if (!falha.isEmpty())
        throw PlatformError(falha);
    const std::optional<nlohmann::json> json = JsonFields::parse(r.corpo);
    if (!json || !(json->is_object() || json->is_array()))
        throw PlatformError(QStringLiteral("Resposta inválida do serviço de CEP (%1)").arg(url));
    // One code gives one object; an array (the street search's form) is read item by item.
    const nlohmann::json lista = json->is_array() ? *json : nlohmann::json::array({*json});
    // Non-object items and error markers are skipped, so an answer made only of markers returns 0.
    for (const nlohmann::json& item : lista)
        if (item.is_object() && !ehErro(item))
            FEnderecos.append(endereco(item));
    return static_cast<int>(FEnderecos.size());
}
