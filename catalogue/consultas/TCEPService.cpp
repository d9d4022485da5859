/*
 * Wraps a postal-code web component and a city look-up behind one program-wide instance, created
 * on first use. The constructor reads the [CONSULTAS] settings once and gives the component its
 * base address, time limit and CA file. BuscarCEP checks and cleans the CEP and queries the
 * component. It copies the first address it gets into TCEPDados and resolves the city code, first
 * by IBGE code and then by name and state. Exceptions caught in BuscarCEP become Sucesso false
 * with a message.
 */
#include "catalogue/consultas/TCEPService.h"

#include <exception>

#include "catalogue/consultas/TBuscaCidade.h"
#include "catalogue/consultas/TConfigConsultas.h"
#include "core/TClassificacaoErro.h"
#include "nfe/model/util/DigitosDFe.h"
#include "platform/net/TFisCEP.h"

namespace {

std::unique_ptr<TCEPService> GInstancia;

} // namespace

TCEPService::TCEPService() : FFisCEP(std::make_unique<TFisCEP>()), FQuery(std::make_unique<TBuscaCidade>())
{
    const TConfigConsultas config = TConfigConsultas::Ler();
    FFisCEP->setBaseUrl(config.UrlViaCEP);
    FFisCEP->setTransport(config.TempoLimite, config.ArquivoCA);
}

TCEPService::~TCEPService() = default;

TCEPService& TCEPService::GetInstance()
{
    // There is no lock around the creation; the instance is meant for the UI thread alone.
    if (!GInstancia)
        GInstancia.reset(new TCEPService());
    return *GInstancia;
}

void TCEPService::ReleaseInstance()
{
    GInstancia.reset();
}

QString TCEPService::LimparCEP(const QString& ACEP)
{
    return DigitosDFe::SomenteDigitos(ACEP);
}

bool TCEPService::ValidarCEP(const QString& ACEP)
{
    // Only the digit count matters, so "01310-100", "01310100" and "CEP 01310 100" all pass, while
    // 7 or 9 digits fail.
    return LimparCEP(ACEP).size() == 8;
}

QString TCEPService::FormatarCEP(const QString& ACEP)
{
    const QString d = LimparCEP(ACEP);
    if (d.size() != 8)
        return ACEP;
    // Example: "01310100" gives "01310" + '-' + "100" = "01310-100".
    return d.left(5) + u'-' + d.right(3);
}

int TCEPService::BuscarIDCidadePorIBGE(const QString& AIBGE)
{
    return FQuery->PorIBGE(AIBGE);
}

int TCEPService::BuscarIDCidadePorNome(const QString& ACidade, const QString& AUF)
{
    return FQuery->PorNome(ACidade, AUF);
}

TCEPDados TCEPService::BuscarCEP(const QString& ACEP)
{
    TCEPDados r;
    try {
        if (!ValidarCEP(ACEP)) {
            r.MensagemErro = QStringLiteral("CEP inválido. Formato esperado: 00000-000 ou 00000000");
            return r;
        }
        // search returns how many addresses came back, and zero means the service knows no such
        // CEP.
        if (FFisCEP->search(LimparCEP(ACEP)) == 0) {
            r.MensagemErro = QStringLiteral("CEP não encontrado");
            return r;
        }
        // When the service returns several addresses, only the first is used.
        const TFisEndereco& e = FFisCEP->addresses().first();
        // The CEP stored is the one the service answered, reformatted, not the text the clerk
        // typed.
        r.CEP = FormatarCEP(e.postalCode);
        r.Logradouro = (e.streetType + u' ' + e.street).trimmed();
        r.Complemento = e.complement;
        r.Bairro = e.district;
        r.Cidade = e.city;
        r.UF = e.state;
        r.IBGE = e.ibgeCode;
        r.IDCidade = BuscarIDCidadePorIBGE(r.IBGE);
        // The name look-up runs only when the IBGE code found no row, for instance when the
        // service gave no code.
        if (r.IDCidade == 0)
            r.IDCidade = BuscarIDCidadePorNome(r.Cidade, r.UF);
        r.Sucesso = true;
    } catch (const std::exception& e) {
        r.Sucesso = false;
        r.MensagemErro = QStringLiteral("Erro ao buscar CEP: ") + TClassificacaoErro::Mensagem(e);
    }
    return r;
}
