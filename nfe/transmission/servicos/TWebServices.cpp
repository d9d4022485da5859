/*
 * Builds the facade's services, all bound to the same component, and runs the two composite
 * requests. Envia chains the batch submission to the receipt query and passes the receipt number
 * between them. Inutiliza checks the issuer's number before it fills and runs the voiding service.
 * Failures in either go to the component's GerarException, which raises unless its log handler
 * takes the message; when the handler takes it, execution simply continues.
 */
#include "nfe/transmission/servicos/TWebServices.h"

#include "nfe/model/util/DigitosDFe.h"
#include "nfe/model/util/ValidadorDocumentos.h"
#include "nfe/transmission/EFisNFeException.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/colecao/TNotasFiscais.h"
#include "nfe/transmission/servicos/autorizacao/TNFeRecepcao.h"
#include "nfe/transmission/servicos/autorizacao/TNFeRetRecepcao.h"
#include "nfe/transmission/servicos/cadastro/TNFeConsultaCadastro.h"
#include "nfe/transmission/servicos/consulta/TNFeConsulta.h"
#include "nfe/transmission/servicos/csc/TAdministrarCSCNFCe.h"
#include "nfe/transmission/servicos/evento/TNFeEnvEvento.h"
#include "nfe/transmission/servicos/inutilizacao/TNFeInutilizacao.h"
#include "nfe/transmission/servicos/status/TNFeStatusServico.h"
#include "nfe/transmission/servicos/distribuicao/TDistribuicaoDFe.h"
#include "nfe/transmission/servicos/envio/TNFeEnvioWebService.h"

TWebServices::TWebServices(TFisNFe& AOwner)
    : FFisNFe(AOwner), FStatusServico(std::make_unique<TNFeStatusServico>(AOwner)),
      FEnviar(std::make_unique<TNFeRecepcao>(AOwner, AOwner.NotasFiscais())),
      FRetorno(std::make_unique<TNFeRetRecepcao>(AOwner, AOwner.NotasFiscais())),
      FRecibo(std::make_unique<TNFeRecibo>(AOwner, AOwner.NotasFiscais())),
      FConsulta(std::make_unique<TNFeConsulta>(AOwner, AOwner.NotasFiscais())),
      FInutilizacao(std::make_unique<TNFeInutilizacao>(AOwner)),
      FConsultaCadastro(std::make_unique<TNFeConsultaCadastro>(AOwner)),
      FEnvEvento(std::make_unique<TNFeEnvEvento>(AOwner, AOwner.EventoNFe())),
      FAdministrarCSCNFCe(std::make_unique<TAdministrarCSCNFCe>(AOwner))
{
    // These two are declared first, so they are null while the initialiser list builds the others
    // and are filled only here. Being declared first also makes them the last to be destroyed.
    FDistribuicaoDFe = std::make_unique<TDistribuicaoDFe>(AOwner);
    FEnvioWebService = std::make_unique<TNFeEnvioWebService>(AOwner);
}

// The destructor is defaulted here, where the service classes are complete, so the unique_ptr
// members can delete them; the header only forward-declares them.
TWebServices::~TWebServices() = default;

bool TWebServices::Envia(const QString& ALote, bool ASincrono, bool AZipado)
{
    // Both are cleared before any field is set, so results read after an early synchronous return
    // hold nothing from an earlier batch.
    FEnviar->Clear();
    FRetorno->Clear();

    FEnviar->Lote = ALote;
    FEnviar->Sincrono = ASincrono;
    FEnviar->Zipado = AZipado;
    // If the log handler takes this failure, GerarException returns and the receipt check below
    // runs on whatever the submission left.
    if (!FEnviar->Executar())
        FFisNFe.GerarException(FEnviar->Msg);

    // A synchronous send stops here unless its answer is a receipt, meaning cStat 103 and a
    // non-blank Recibo. For example, synchronous with cStat 104 returns true with no query. An
    // asynchronous send always goes on to the query.
    if (ASincrono && (FEnviar->Recibo.trimmed().isEmpty() || FEnviar->cStat != 103))
        return true;

    FRetorno->Recibo = FEnviar->Recibo;
    if (!FRetorno->Executar())
        FFisNFe.GerarException(FRetorno->Msg);
    return true;
}

bool TWebServices::Envia(qint64 ALote, bool ASincrono, bool AZipado)
{
    // The number is passed as its decimal text, so 42 becomes "42".
    return Envia(QString::number(ALote), ASincrono, AZipado);
}

void TWebServices::Inutiliza(const QString& ACNPJ, const QString& AJustificativa, int AAno, int AModelo, int ASerie,
                             int ANumInicial, int ANumFinal)
{
    // Punctuation is stripped first, so a formatted number is validated, stored and quoted in the
    // error as digits only.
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
    // As in Envia, a failure taken by the log handler lets the call return normally.
    if (!servico.Executar())
        FFisNFe.GerarException(servico.Msg);
}
