/*
 * Queries one of three company-registry providers by CNPJ and maps its JSON answer onto
 * TFisEmpresaCNPJ. query builds the URL from the provider's base URL and fetches it through
 * TClienteHttps. It turns every failure into a lastError text and a false result rather than an
 * exception. For each field, CamposTexto and CamposData name the member in ReceitaWS's shape and
 * in the shape the other two share. empresa walks those tables through member pointers and then
 * fills the street and the activities by hand. The base URLs live in FUrls, indexed by the enum's
 * value.
 */
#include "platform/net/TFisConsultaCNPJ.h"

#include <nlohmann/json.hpp>

#include "platform/net/JsonFields.h"

namespace {

using JsonFields::text;

int indice(TFisProvedorCNPJ provedor)
{
    // FUrls has three slots, so the enum's values must stay 0 to 2 for this index to be valid.
    return static_cast<int>(provedor);
}

// The texts of a list of activity objects, empty ones and the "none" placeholder left out.
QStringList atividades(const nlohmann::json& objeto, const char* lista, const char* campo)
{
    QStringList textos;
    // A missing member, or one that is not an array, gives an empty list rather than an error.
    const auto it = objeto.find(lista);
    if (it == objeto.end() || !it->is_array())
        return textos;
    for (const nlohmann::json& item : *it) {
        const QString t = text(item, campo).trimmed();
        // ReceitaWS lists a company without secondary activities as one "00.00-0-00" entry.
        if (!t.isEmpty() && text(item, "code") != QLatin1String("00.00-0-00"))
            textos.append(t);
    }
    return textos;
}

// Where each text and date stands in the two answer shapes: ReceitaWS's, and the one BrasilAPI
// and MinhaReceita share. An empty name: that shape has no such member.
struct CampoTexto
{
    // A member pointer into TFisEmpresaCNPJ, written through e.*c.campo in empresa.
    QString TFisEmpresaCNPJ::*campo;
    const char* receitaWS;
    const char* baseDaReceita;
};
struct CampoData
{
    TDateTime TFisEmpresaCNPJ::*campo;
    const char* receitaWS;
    const char* baseDaReceita;
};

// BrasilAPI's and MinhaReceita's "codigo_municipio" is the Revenue's own city code, not IBGE's,
// and is never read.
const CampoTexto CamposTexto[] = {
    {&TFisEmpresaCNPJ::companyName, "nome", "razao_social"},
    {&TFisEmpresaCNPJ::tradeName, "fantasia", "nome_fantasia"},
    {&TFisEmpresaCNPJ::status, "situacao", "descricao_situacao_cadastral"},
    {&TFisEmpresaCNPJ::number, "numero", "numero"},
    {&TFisEmpresaCNPJ::complement, "complemento", "complemento"},
    {&TFisEmpresaCNPJ::postalCode, "cep", "cep"},
    {&TFisEmpresaCNPJ::district, "bairro", "bairro"},
    {&TFisEmpresaCNPJ::city, "municipio", "municipio"},
    {&TFisEmpresaCNPJ::state, "uf", "uf"},
    {&TFisEmpresaCNPJ::ibgeCode, "", "codigo_municipio_ibge"},
    {&TFisEmpresaCNPJ::phone, "telefone", "ddd_telefone_1"},
    {&TFisEmpresaCNPJ::email, "email", "email"},
    {&TFisEmpresaCNPJ::mainActivity, "", "cnae_fiscal_descricao"},
    {&TFisEmpresaCNPJ::legalNature, "natureza_juridica", "natureza_juridica"},
};
const CampoData CamposData[] = {
    {&TFisEmpresaCNPJ::openingDate, "abertura", "data_inicio_atividade"},
    {&TFisEmpresaCNPJ::statusDate, "data_situacao", "data_situacao_cadastral"},
};

TFisEmpresaCNPJ empresa(const nlohmann::json& j, bool receitaWS)
{
    TFisEmpresaCNPJ e;
    for (const CampoTexto& c : CamposTexto) {
        // An empty name is skipped, so for ReceitaWS ibgeCode stays empty and mainActivity is left
        // for the atividade_principal branch below.
        const char* nome = receitaWS ? c.receitaWS : c.baseDaReceita;
        if (*nome != '\0')
            e.*c.campo = text(j, nome);
    }
    for (const CampoData& c : CamposData)
        e.*c.campo = JsonFields::date(text(j, receitaWS ? c.receitaWS : c.baseDaReceita));
    if (receitaWS) {
        e.street = text(j, "logradouro");
        const auto principal = j.find("atividade_principal");
        // Only the first entry of atividade_principal is read; an empty or absent array leaves
        // mainActivity empty.
        if (principal != j.end() && principal->is_array() && !principal->empty())
            e.mainActivity = text(principal->front(), "text");
        e.secondaryActivities = atividades(j, "atividades_secundarias", "text");
    } else {
        // "AVENIDA" and "PAULISTA" give "AVENIDA PAULISTA". An empty type gives " PAULISTA", which
        // is trimmed to "PAULISTA". Both empty give "".
        e.street = (text(j, "descricao_tipo_de_logradouro").trimmed() + u' ' + text(j, "logradouro").trimmed()).trimmed();
        e.secondaryActivities = atividades(j, "cnaes_secundarios", "descricao");
    }
    return e;
}

} // namespace

QString nomeProvedorCNPJ(TFisProvedorCNPJ provedor)
{
    switch (provedor) {
    case TFisProvedorCNPJ::ReceitaWS: return QStringLiteral("ReceitaWS");
    case TFisProvedorCNPJ::BrasilAPI: return QStringLiteral("BrasilAPI");
    case TFisProvedorCNPJ::MinhaReceita: return QStringLiteral("MinhaReceita");
    }
    // Reached only for a value outside the three cases, which yields an empty name.
    return {};
}

QString TFisConsultaCNPJ::defaultBaseUrl(TFisProvedorCNPJ provedor)
{
    switch (provedor) {
    case TFisProvedorCNPJ::ReceitaWS: return QStringLiteral("https://receitaws.com.br/v1/cnpj/");
    case TFisProvedorCNPJ::BrasilAPI: return QStringLiteral("https://brasilapi.com.br/api/cnpj/v1/");
    case TFisProvedorCNPJ::MinhaReceita: return QStringLiteral("https://minhareceita.org/");
    }
    // As with the names, a value outside the three cases gets an empty base URL.
    return {};
}

TFisConsultaCNPJ::TFisConsultaCNPJ()
{
    FOpcoes.tempoLimiteMs = 15000;
    // Each provider starts with its default URL until setBaseUrl replaces it.
    for (TFisProvedorCNPJ p : {TFisProvedorCNPJ::ReceitaWS, TFisProvedorCNPJ::BrasilAPI, TFisProvedorCNPJ::MinhaReceita})
        FUrls[indice(p)] = defaultBaseUrl(p);
}

void TFisConsultaCNPJ::setBaseUrl(TFisProvedorCNPJ provedor, const QString& url)
{
    FUrls[indice(provedor)] = url;
}

QString TFisConsultaCNPJ::baseUrl(TFisProvedorCNPJ provedor) const
{
    return FUrls[indice(provedor)];
}

void TFisConsultaCNPJ::setTransport(int timeoutMs, const QString& caFile)
{
    FOpcoes.tempoLimiteMs = timeoutMs;
    FOpcoes.arquivoCa = caFile;
}

bool TFisConsultaCNPJ::query(TFisProvedorCNPJ provedor, const QString& digits)
{
    // Both results are reset first, so after any false return company() is empty and lastError()
    // describes only this query.
    FEmpresa = {};
    FErro.clear();
    // No separator is inserted, so a base URL set by the caller must end with '/' for the digits
    // to form the last path segment.
    const QString url = baseUrl(provedor) + digits;
    const TClienteHttps::Resposta r = TClienteHttps::get(url, FOpcoes);
    // An empty failure text is what marks a usable exchange; any text is kept as the reason.
    FErro = r.falha(url);
    if (!FErro.isEmpty())
        return false;
    const std::optional<nlohmann::json> json = JsonFields::parse(r.corpo);
    if (!json || !json->is_object()) {
        FErro = QStringLiteral("Resposta inválida de %1").arg(url);
        return false;
    }
    const bool receitaWS = provedor == TFisProvedorCNPJ::ReceitaWS;
    // ReceitaWS can answer with a 2xx status while the body says "status": "ERROR"; its "message"
    // then becomes the reason, e.g. "ReceitaWS: <message>".
    if (receitaWS && text(*json, "status").compare(QLatin1String("ERROR"), Qt::CaseInsensitive) == 0) {
        FErro = QStringLiteral("%1: %2").arg(nomeProvedorCNPJ(provedor), text(*json, "message"));
        return false;
    }
    TFisEmpresaCNPJ lida = empresa(*json, receitaWS);
    // A missing company name counts as a failure for every provider. The body's "message" is used
    // when present, otherwise a fixed text.
    if (lida.companyName.trimmed().isEmpty()) {
        const QString mensagem = text(*json, "message");
        FErro = QStringLiteral("%1: %2").arg(nomeProvedorCNPJ(provedor),
                                             mensagem.isEmpty() ? QStringLiteral("resposta sem a razão social") : mensagem);
        return false;
    }
    // The company is stored only here, after every check has passed.
    FEmpresa = std::move(lida);
    return true;
}
