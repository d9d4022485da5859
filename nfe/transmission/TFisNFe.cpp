#include "nfe/transmission/TFisNFe.h"

#include "nfe/transmission/TArquivosConf.h"
#include "nfe/transmission/TWebServicesConf.h"
#include "nfe/transmission/tabela/TTabelaServicos.h"

namespace {

std::unique_ptr<TConfiguracoes> configuracaoNFe(TFisDFe& owner)
{
    return std::make_unique<TConfiguracoesNFe>(&owner);
}

} // namespace

TFisNFe::TFisNFe() : TFisDFe(configuracaoNFe)
{
    SSL().setNameSpaceURI(GetNameSpaceURI());
}

QString TFisNFe::GetNomeModeloDFe() const
{
    return ModeloDFToPrefixo(Configuracoes().Geral().ModeloDF());
}

QString TFisNFe::GetNameSpaceURI() const
{
    return QStringLiteral("http://www.portalfiscal.inf.br/nfe");
}

QString TFisNFe::SchemaDoServico(const QString& NomeServico) const
{
    bool ok = false;
    const TLayOut layout = ServicoToLayOut(ok, NomeServico);
    if (!ok)
        return {};
    const TSchemaNFe schema = LayOutToSchema(layout);
    return schema == TSchemaNFe::schErro ? QString() : SchemaNFeToStr(schema);
}

void TFisNFe::LerServicoDeParams(TLayOut LayOutServico, double& Versao, QString& URL, QString& Servico,
                                 QString& SoapAction)
{
    const TConfiguracoesNFe& conf = Configuracoes();
    QString uf = conf.WebServices().UF();
    if (conf.Geral().FormaEmissao() == TFisTipoEmissao::teSVCAN)
        uf = QStringLiteral("SVC-AN");
    else if (conf.Geral().FormaEmissao() == TFisTipoEmissao::teSVCRS)
        uf = QStringLiteral("SVC-RS");
    Versao = VersaoDFToDbl(conf.Geral().VersaoDF());
    URL.clear();
    Servico.clear();
    SoapAction.clear();
    LerServicoDeParams(GetNomeModeloDFe(), uf, conf.WebServices().Ambiente(), LayOutToServico(LayOutServico), Versao,
                       URL, Servico, SoapAction);
}

QString TFisNFe::LerVersaoDeParams(TLayOut LayOutServico)
{
    const TConfiguracoesNFe& conf = Configuracoes();
    const double versao = LerVersaoDeParams(GetNomeModeloDFe(), conf.WebServices().UF(), conf.WebServices().Ambiente(),
                                            LayOutToServico(LayOutServico), VersaoDFToDbl(conf.Geral().VersaoDF()));
    return TextoVersaoSchema(versao);
}

QString TFisNFe::GerarNomeArqSchema(TLayOut ALayOut, double VersaoServico)
{
    const QString schema = SchemaDoServico(LayOutToServico(ALayOut));
    QString arquivo;
    if (!schema.isEmpty())
        LocalizarArquivoSchema(schema, VersaoServico, arquivo);
    return arquivo;
}

QString TFisNFe::GerarNomeArqSchemaEvento(TSchemaNFe ASchemaEventoNFe, double VersaoServico)
{
    if (TTabelaServicos::Centesimos(VersaoServico) == 0)
        return {};
    QString nome = SchemaEventoToStr(ASchemaEventoNFe);
    if (ASchemaEventoNFe == TSchemaNFe::schEnvEPEC)
        nome += GetNomeModeloDFe();
    return Configuracoes().Arquivos().PathSchemas() + nome + SeparadorVersao() + TextoVersaoSchema(VersaoServico)
           + QStringLiteral(".xsd");
}

QString TFisNFe::HostSVRS(TnfModeloDF Modelo, TFisTipoAmbiente Ambiente)
{
    return TabelaServicos().HostSVRS(ModeloDFToPrefixo(Modelo), Ambiente);
}
