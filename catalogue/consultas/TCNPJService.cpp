/*
 * Looks up a company by CNPJ across three public services tried in a fixed order and turns the
 * first usable answer into TCNPJDados. The constructor reads the [CONSULTAS] settings once and
 * gives each provider its base address, plus the shared time limit and CA file. ConsultarCNPJ
 * validates the number and asks each provider in turn through ConsultarProvedor. When a provider
 * answers, PreencherResultado copies the component's company record and resolves the city code.
 * Failures become Sucesso false with a Portuguese message instead of exceptions.
 */
#include "catalogue/consultas/TCNPJService.h"

#include <exception>

#include "catalogue/consultas/TBuscaCidade.h"
#include "catalogue/consultas/TConfigConsultas.h"
#include "core/TClassificacaoErro.h"
#include "nfe/model/util/DigitosDFe.h"
#include "nfe/model/util/ValidadorDocumentos.h"
#include "platform/net/TFisConsultaCNPJ.h"

namespace {

std::unique_ptr<TCNPJService> GInstancia;

// The order of this array is the order in which ConsultarCNPJ tries the providers.
constexpr TFisProvedorCNPJ Provedores[] = {TFisProvedorCNPJ::ReceitaWS, TFisProvedorCNPJ::BrasilAPI,
                                           TFisProvedorCNPJ::MinhaReceita};

} // namespace

TCNPJService::TCNPJService()
    : FFisConsultaCNPJ(std::make_unique<TFisConsultaCNPJ>()), FQuery(std::make_unique<TBuscaCidade>())
{
    const TConfigConsultas config = TConfigConsultas::Ler();
    FFisConsultaCNPJ->setBaseUrl(TFisProvedorCNPJ::ReceitaWS, config.UrlReceitaWS);
    FFisConsultaCNPJ->setBaseUrl(TFisProvedorCNPJ::BrasilAPI, config.UrlBrasilAPI);
    FFisConsultaCNPJ->setBaseUrl(TFisProvedorCNPJ::MinhaReceita, config.UrlMinhaReceita);
    FFisConsultaCNPJ->setTransport(config.TempoLimite, config.ArquivoCA);
}

TCNPJService::~TCNPJService() = default;

TCNPJService& TCNPJService::GetInstance()
{
    if (!GInstancia)
        GInstancia.reset(new TCNPJService());
    return *GInstancia;
}

void TCNPJService::ReleaseInstance()
{
    GInstancia.reset();
}

QString TCNPJService::LimparCNPJ(const QString& ACNPJ)
{
    return DigitosDFe::SomenteDigitos(ACNPJ);
}

bool TCNPJService::ValidarCNPJ(const QString& ACNPJ)
{
    // The check runs on the digits alone, so punctuated and bare forms of the same CNPJ give the
    // same result.
    return EhCNPJValido(LimparCNPJ(ACNPJ));
}

QString TCNPJService::FormatarCNPJ(const QString& ACNPJ)
{
    const QString d = LimparCNPJ(ACNPJ);
    if (d.size() != 14)
        return ACNPJ;
    // Example: "11222333000181" becomes "11" "." "222" "." "333" "/" "0001" "-" "81" =
    // "11.222.333/0001-81".
    return d.left(2) + u'.' + d.mid(2, 3) + u'.' + d.mid(5, 3) + u'/' + d.mid(8, 4) + u'-' + d.right(2);
}

int TCNPJService::BuscarIDCidadePorIBGE(const QString& AIBGE)
{
    return FQuery->PorIBGE(AIBGE);
}

int TCNPJService::BuscarIDCidadePorNome(const QString& ACidade, const QString& AUF)
{
    return FQuery->PorNome(ACidade, AUF);
}

bool TCNPJService::ConsultarProvedor(const QString& ACNPJ, TFisProvedorCNPJ AProvedor)
{
    try {
        // Any exception from the component counts as "no answer", so ConsultarCNPJ simply moves on
        // to the next provider.
        return FFisConsultaCNPJ->query(AProvedor, ACNPJ);
    } catch (const std::exception&) {
        return false;
    }
}

void TCNPJService::PreencherResultado(const QString& ACNPJ, TCNPJDados& AResultado)
{
    const TFisEmpresaCNPJ& e = FFisConsultaCNPJ->company();
    // Everything goes into a local record that is assigned to AResultado only at the end. If the
    // city look-up throws, the caller's record keeps whatever it held before.
    TCNPJDados r;
    // The CNPJ is formatted from the digits the clerk typed, not from the provider's answer.
    r.CNPJ = FormatarCNPJ(ACNPJ);
    r.RazaoSocial = e.companyName;
    r.NomeFantasia = e.tradeName;
    r.DataAbertura = e.openingDate;
    r.Situacao = e.status;
    r.DataSituacao = e.statusDate;
    r.Logradouro = e.street.trimmed();
    r.Numero = e.number;
    r.Complemento = e.complement;
    r.Bairro = e.district;
    r.Cidade = e.city;
    r.UF = e.state;
    r.CEP = e.postalCode;
    r.IBGE_Municipio = e.ibgeCode;
    // PorIBGE returns 0 without querying when the code is empty, so for a provider that sends no
    // IBGE code the name and state decide.
    r.IDCidade = BuscarIDCidadePorIBGE(r.IBGE_Municipio);
    if (r.IDCidade == 0)
        r.IDCidade = BuscarIDCidadePorNome(r.Cidade, r.UF);
    r.Telefone = e.phone;
    r.Email = e.email;
    r.CodigoAtividadePrincipal = e.mainActivity;
    r.AtividadePrincipal = e.mainActivity;
    // Example: main "A" with secondaries "B" and "C" gives "A | Secundários: B, C";
    // CodigoAtividadePrincipal keeps "A" alone.
    if (!e.secondaryActivities.isEmpty())
        r.AtividadePrincipal += QStringLiteral(" | Secundários: ") + e.secondaryActivities.join(QStringLiteral(", "));
    r.NaturezaJuridica = e.legalNature;
    r.Sucesso = true;
    AResultado = r;
}

TCNPJDados TCNPJService::ConsultarCNPJ(const QString& ACNPJ)
{
    TCNPJDados r;
    try {
        if (!ValidarCNPJ(ACNPJ)) {
            r.MensagemErro = QStringLiteral("CNPJ inválido. Formato esperado: 00.000.000/0000-00");
            return r;
        }
        const QString digitos = LimparCNPJ(ACNPJ);
        for (const TFisProvedorCNPJ provedor : Provedores) {
            if (!ConsultarProvedor(digitos, provedor))
                continue;
            try {
                // PreencherResultado is reached only when a provider answered; if filling its
                // answer throws, the loop goes on to the next provider.
                PreencherResultado(digitos, r);
                r.ProvedorUtilizado = nomeProvedorCNPJ(provedor);
                return r;
            } catch (const std::exception& e) {
                // Only a failure while filling the last provider's answer is reported; earlier
                // fill failures fall through silently to the next provider.
                if (provedor == TFisProvedorCNPJ::MinhaReceita)
                    r.MensagemErro = QStringLiteral("Falha em todos os provedores. Último erro: ")
                        + TClassificacaoErro::Mensagem(e);
            }
        }
        r.Sucesso = false;
        // The generic "all unavailable" text covers every case where the last fill did not fail.
        // That includes an earlier provider whose answer could not be filled while the later ones
        // gave none.
        if (r.MensagemErro.isEmpty())
            r.MensagemErro = QStringLiteral("Não foi possível consultar o CNPJ. Todos os serviços estão indisponíveis "
                                            "no momento. Tente novamente em alguns instantes.");
    } catch (const std::exception& e) {
        // This catch covers failures outside the provider loop, such as in the CNPJ validation or
        // cleaning.
        r.Sucesso = false;
        r.MensagemErro = QStringLiteral("Erro ao consultar CNPJ: ") + TClassificacaoErro::Mensagem(e);
    }
    return r;
}
