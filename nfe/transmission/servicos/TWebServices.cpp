#include "nfe/transmission/servicos/TWebServices.h"

#include "nfe/model/util/DigitosDFe.h"
#include "nfe/model/util/ValidadorDocumentos.h"
#include "nfe/transmission/EFisNFeException.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/servicos/cadastro/TNFeConsultaCadastro.h"
#include "nfe/transmission/servicos/csc/TAdministrarCSCNFCe.h"
#include "nfe/transmission/servicos/evento/TNFeEnvEvento.h"
#include "nfe/transmission/servicos/inutilizacao/TNFeInutilizacao.h"
#include "nfe/transmission/servicos/status/TNFeStatusServico.h"

TWebServices::TWebServices(TFisNFe& AOwner)
    : FFisNFe(AOwner), FStatusServico(std::make_unique<TNFeStatusServico>(AOwner)),
      FInutilizacao(std::make_unique<TNFeInutilizacao>(AOwner)),
      FConsultaCadastro(std::make_unique<TNFeConsultaCadastro>(AOwner)),
      FEnvEvento(std::make_unique<TNFeEnvEvento>(AOwner, AOwner.EventoNFe())),
      FAdministrarCSCNFCe(std::make_unique<TAdministrarCSCNFCe>(AOwner))
{
}

TWebServices::~TWebServices() = default;

void TWebServices::Inutiliza(const QString& ACNPJ, const QString& AJustificativa, int AAno, int AModelo, int ASerie,
                             int ANumInicial, int ANumFinal)
{
    const QString digitos = DigitosDFe::SomenteDigitos(ACNPJ);
    if (!EhCNPJouCPFValido(digitos))
        throw EFisNFeException(QStringLiteral("CNPJ: ") + digitos + QStringLiteral(", inválido."));

    TNFeInutilizacao& servico = *FInutilizacao;
    servico.CNPJ = digitos;
    servico.Modelo = AModelo;
    servico.Serie = ASerie;
    servico.Ano = AAno;
    servico.NumeroInicial = ANumInicial;
    servico.NumeroFinal = ANumFinal;
    servico.setJustificativa(AJustificativa);
    if (!servico.Executar())
        FFisNFe.GerarException(servico.Msg);
}
