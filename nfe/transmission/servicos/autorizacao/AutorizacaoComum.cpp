/*
 * Works out the layout version and the endpoint that the batch submission and the receipt queries
 * share. Both are read from the first document of the collection and fall back to the
 * configuration when the collection is empty. DefinirEndereco also rejects a first document whose
 * environment differs from the configured one.
 */
#include "nfe/transmission/servicos/autorizacao/AutorizacaoComum.h"

#include "nfe/model/TNFe.h"
#include "nfe/model/codes/ConversaoUFEventos.h"
#include "nfe/transmission/EFisNFeException.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/TWebServicesConf.h"
#include "nfe/transmission/colecao/TNotasFiscais.h"
#include "nfe/transmission/servicos/TNFeWebService.h"

namespace AutorizacaoComum {

TnfVersaoDF VersaoDoLote(const TConfiguracoesNFe& conf, const TNotasFiscais& notas)
{
    if (notas.Count() == 0)
        return conf.Geral().VersaoDF();
    bool ok = false;
    // Only the first document decides the batch's version; the others are not read.
    return DblToVersaoDF(ok, notas.Items(0).NFe().infNFe.Versao);
}

TEndereco DefinirEndereco(TFisNFe& fisNFe, const TNotasFiscais& notas, TnfVersaoDF versao, TLayOut autorizacao,
                          TLayOut recepcao)
{
    const TConfiguracoesNFe& conf = fisNFe.Configuracoes();
    TEndereco e;
    e.Modelo = conf.Geral().ModeloDF();
    e.UF = conf.WebServices().UFCodigo();
    if (notas.Count() > 0) {
        const TNFe& primeira = notas.Items(0).NFe();
        bool ok = false;
        // The numeric model goes through its text, so 65 becomes "65"; a number the conversion
        // rejects falls back to the configured model.
        e.Modelo = StrToModeloDF(ok, QString::number(primeira.Ide.modelo));
        if (!ok)
            e.Modelo = conf.Geral().ModeloDF();
        e.UF = primeira.Ide.cUF;
        // The environment is checked before it is set. e.TpAmb then always takes the configured
        // environment, which the first document has just been required to match.
        if (primeira.Ide.tpAmb != conf.WebServices().Ambiente())
            throw EFisNFeException(QStringLiteral("Ambiente do XML (tpAmb) é diferente do configurado no Componente "
                                                  "(Configuracoes.WebServices.Ambiente)"));
    }
    e.TpAmb = conf.WebServices().Ambiente();
    // The model and state used here come from the first document, so the whole batch is routed by
    // it.
    e.Layout = TFisNFe::EhAutorizacao(versao, e.Modelo, e.UF) ? autorizacao : recepcao;

    const QString autorizador = TNFeWebService::Autorizador(conf, e.UF);
    // numero starts as the batch's version; its value after the lookup becomes VersaoServico.
    double numero = VersaoDFToDbl(versao);
    fisNFe.LerServicoDeParams(ModeloDFToPrefixo(e.Modelo), autorizador, e.TpAmb, LayOutToServico(e.Layout), numero,
                              e.URL, e.Servico, e.SoapAction);
    e.VersaoServico = fisNFe.TextoVersaoSchema(numero);
    return e;
}

} // namespace AutorizacaoComum
