#include "platform/net/TFisConsultaCNPJ.h"

#include <nlohmann/json.hpp>

#include "platform/net/JsonFields.h"

namespace {

using JsonFields::text;

int indice(TFisProvedorCNPJ provedor)
{
    return static_cast<int>(provedor);
}

// The texts of a list of activity objects, empty ones and the "none" placeholder left out.
QStringList atividades(const nlohmann::json& objeto, const char* lista, const char* campo)
{
    QStringList textos;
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

TFisEmpresaCNPJ daReceitaWS(const nlohmann::json& j)
{
    TFisEmpresaCNPJ e;
    e.companyName = text(j, "nome");
    e.tradeName = text(j, "fantasia");
    e.openingDate = JsonFields::date(text(j, "abertura"));
    e.status = text(j, "situacao");
    e.statusDate = JsonFields::date(text(j, "data_situacao"));
    e.street = text(j, "logradouro");
    e.number = text(j, "numero");
    e.complement = text(j, "complemento");
    e.postalCode = text(j, "cep");
    e.district = text(j, "bairro");
    e.city = text(j, "municipio");
    e.state = text(j, "uf");
    e.phone = text(j, "telefone");
    e.email = text(j, "email");
    const auto principal = j.find("atividade_principal");
    if (principal != j.end() && principal->is_array() && !principal->empty())
        e.mainActivity = text(principal->front(), "text");
    e.secondaryActivities = atividades(j, "atividades_secundarias", "text");
    e.legalNature = text(j, "natureza_juridica");
    return e;
}

// BrasilAPI and MinhaReceita. Their "codigo_municipio" is the Revenue's own city code, not
// IBGE's, and is never read.
TFisEmpresaCNPJ daBaseDaReceita(const nlohmann::json& j)
{
    TFisEmpresaCNPJ e;
    e.companyName = text(j, "razao_social");
    e.tradeName = text(j, "nome_fantasia");
    e.openingDate = JsonFields::date(text(j, "data_inicio_atividade"));
    e.status = text(j, "descricao_situacao_cadastral");
    e.statusDate = JsonFields::date(text(j, "data_situacao_cadastral"));
    e.street = (text(j, "descricao_tipo_de_logradouro").trimmed() + u' ' + text(j, "logradouro").trimmed()).trimmed();
    e.number = text(j, "numero");
    e.complement = text(j, "complemento");
    e.postalCode = text(j, "cep");
    e.district = text(j, "bairro");
    e.city = text(j, "municipio");
    e.state = text(j, "uf");
    e.ibgeCode = text(j, "codigo_municipio_ibge");
    e.phone = text(j, "ddd_telefone_1");
    e.email = text(j, "email");
    e.mainActivity = text(j, "cnae_fiscal_descricao");
    e.secondaryActivities = atividades(j, "cnaes_secundarios", "descricao");
    e.legalNature = text(j, "natureza_juridica");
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
    return {};
}

QString TFisConsultaCNPJ::defaultBaseUrl(TFisProvedorCNPJ provedor)
{
    switch (provedor) {
    case TFisProvedorCNPJ::ReceitaWS: return QStringLiteral("https://receitaws.com.br/v1/cnpj/");
    case TFisProvedorCNPJ::BrasilAPI: return QStringLiteral("https://brasilapi.com.br/api/cnpj/v1/");
    case TFisProvedorCNPJ::MinhaReceita: return QStringLiteral("https://minhareceita.org/");
    }
    return {};
}

TFisConsultaCNPJ::TFisConsultaCNPJ()
{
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

void TFisConsultaCNPJ::setOptions(const TClienteHttps::Opcoes& opcoes)
{
    FOpcoes = opcoes;
    FOpcoes.proxyHost.clear();
    FOpcoes.proxyPorta.clear();
    FOpcoes.proxyUsuario.clear();
    FOpcoes.proxySenha.clear();
    FOpcoes.certificado = nullptr;
}

bool TFisConsultaCNPJ::query(TFisProvedorCNPJ provedor, const QString& digits)
{
    FEmpresa = {};
    FErro.clear();
    const QString url = baseUrl(provedor) + digits;
    const TClienteHttps::Resposta r = TClienteHttps::get(url, FOpcoes);
    FErro = r.falha(url);
    if (!FErro.isEmpty())
        return false;
    const std::optional<nlohmann::json> json = JsonFields::parse(r.corpo);
    if (!json || !json->is_object()) {
        FErro = QStringLiteral("Resposta inválida de %1").arg(url);
        return false;
    }
    const bool receitaWS = provedor == TFisProvedorCNPJ::ReceitaWS;
    if (receitaWS && text(*json, "status").compare(QLatin1String("ERROR"), Qt::CaseInsensitive) == 0) {
        FErro = QStringLiteral("%1: %2").arg(nomeProvedorCNPJ(provedor), text(*json, "message"));
        return false;
    }
    TFisEmpresaCNPJ empresa = receitaWS ? daReceitaWS(*json) : daBaseDaReceita(*json);
    if (empresa.companyName.trimmed().isEmpty()) {
        const QString mensagem = text(*json, "message");
        FErro = QStringLiteral("%1: %2").arg(nomeProvedorCNPJ(provedor),
                                             mensagem.isEmpty() ? QStringLiteral("resposta sem a razão social") : mensagem);
        return false;
    }
    FEmpresa = std::move(empresa);
    return true;
}
