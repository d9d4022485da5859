/*
 * Specializes the generic engine for NF-e and NFC-e. It builds with an NF-e configuration, hands
 * its namespace to the signing object, and owns the document collection, correction letter, event,
 * voiding and web-service objects. Service lookups start from a layout value turned into a service
 * name, with the state, environment and version taken from the configuration. It keeps a two-way
 * link to one printer, reports status changes through OnStatusChange, and offers static
 * classifiers of status codes and XML kinds.
 */
#include "nfe/transmission/TFisNFe.h"

#include <QScopeGuard>

#include "nfe/transmission/TArquivosConf.h"
#include "nfe/transmission/colecao/TNotasFiscais.h"
#include "nfe/transmission/evento/TCartaCorrecao.h"
#include "nfe/transmission/evento/TEventoNFe.h"
#include "nfe/transmission/servicos/inutilizacao/TinutNFe.h"
#include "nfe/transmission/servicos/TWebServices.h"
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
    // GetNameSpaceURI is virtual. Called here in the derived constructor body, it already resolves
    // to the NF-e override, which it would not do inside the base constructor.
    SSL().setNameSpaceURI(GetNameSpaceURI());
    // The collection and the web services get the whole component; the event and voiding objects
    // stand alone.
    FNotasFiscais = std::make_unique<TNotasFiscais>(*this);
    FCartaCorrecao = std::make_unique<TCartaCorrecao>();
    FEventoNFe = std::make_unique<TEventoNFe>();
    FInutNFe = std::make_unique<TinutNFe>();
    FWebServices = std::make_unique<TWebServices>(*this);
}

TFisNFe::~TFisNFe()
{
    // The collection and web services are freed first, ahead of the remaining members and the base
    // part. The printer is then unlinked only if it still points to this component.
    FNotasFiscais.reset();
    FWebServices.reset();
    if (TFisDFeDANFeReport* danfe = DANFE(); danfe != nullptr && danfe->FisNFe() == this)
        danfe->setFisNFe(nullptr);
}

void TFisNFe::setDANFE(TFisDFeDANFeReport* v)
{
    TFisDFeDANFeReport* anterior = DANFE();
    if (anterior == v)
        return;
    // Another component may have taken the old printer since, and that link is left alone.
    if (anterior != nullptr && anterior->FisNFe() == this)
        anterior->setFisNFe(nullptr);
    FDANFE = v;
    if (v != nullptr)
        v->setFisNFe(this);
}

void TFisNFe::SetStatus(TStatusFisNFe stNewStatus)
{
    // Setting the same status twice calls OnStatusChange once.
    if (stNewStatus == FStatus)
        return;
    FStatus = stNewStatus;
    if (OnStatusChange)
        OnStatusChange(*this);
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
    // Two conversions. An unknown service name and a layout with no schema both give "", which
    // GerarNomeArqSchema reads as no schema.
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
    // In a contingency mode, the configured state is replaced by the contingency authority, so the
    // lookup reads that authority's addresses.
    if (conf.Geral().FormaEmissao() == TFisTipoEmissao::teSVCAN)
        uf = QStringLiteral("SVC-AN");
    else if (conf.Geral().FormaEmissao() == TFisTipoEmissao::teSVCRS)
        uf = QStringLiteral("SVC-RS");
    // The configured version is the version wanted; the lookup may lower it.
    Versao = VersaoDFToDbl(conf.Geral().VersaoDF());
    // Cleared so the caller's old values are not left behind by a failed or partial lookup.
    URL.clear();
    Servico.clear();
    SoapAction.clear();
    LerServicoDeParams(GetNomeModeloDFe(), uf, conf.WebServices().Ambiente(), LayOutToServico(LayOutServico), Versao,
                       URL, Servico, SoapAction);
}

QString TFisNFe::LerVersaoDeParams(TLayOut LayOutServico)
{
    const TConfiguracoesNFe& conf = Configuracoes();
    // Uses the configured state as it is, without the contingency substitution above. A version of
    // 4.0 comes back as "4.00".
    const double versao = LerVersaoDeParams(GetNomeModeloDFe(), conf.WebServices().UF(), conf.WebServices().Ambiente(),
                                            LayOutToServico(LayOutServico), VersaoDFToDbl(conf.Geral().VersaoDF()));
    return TextoVersaoSchema(versao);
}

QString TFisNFe::GerarNomeArqSchema(TLayOut ALayOut, double VersaoServico)
{
    const QString schema = SchemaDoServico(LayOutToServico(ALayOut));
    QString arquivo;
    // With no schema name, no lookup runs and the name is empty. Otherwise the file found may be
    // for a lower version.
    if (!schema.isEmpty())
        LocalizarArquivoSchema(schema, VersaoServico, arquivo);
    return arquivo;
}

QString TFisNFe::GerarNomeArqSchemaEvento(TSchemaNFe ASchemaEventoNFe, double VersaoServico)
{
    // A version that TTabelaServicos::Centesimos counts as zero gives no name.
    if (TTabelaServicos::Centesimos(VersaoServico) == 0)
        return {};
    QString nome = SchemaEventoToStr(ASchemaEventoNFe);
    if (ASchemaEventoNFe == TSchemaNFe::schEnvEPEC)
        nome += GetNomeModeloDFe();
    // The name is built, not searched for: PathSchemas, then the event schema name (for EPEC
    // followed by the model, "NFe" or "NFCe"), then "_v" and the version. A version of 1.0 ends in
    // "_v1.00.xsd".
    return Configuracoes().Arquivos().PathSchemas() + nome + SeparadorVersao() + TextoVersaoSchema(VersaoServico)
           + QStringLiteral(".xsd");
}

QString TFisNFe::HostSVRS(TnfModeloDF Modelo, TFisTipoAmbiente Ambiente)
{
    return TabelaServicos().HostSVRS(ModeloDFToPrefixo(Modelo), Ambiente);
}

void TFisNFe::EnviarEmail(const QString& sPara, const QString& sAssunto, const QStringList& sMensagem,
                          const QStringList& sCC, const QStringList& Anexos, const QByteArray* StreamNFe,
                          const QString& NomeArq, const QStringList& sReplyTo, const QStringList& sBCC)
{
    SetStatus(TStatusFisNFe::stNFeEmail);
    // The guard sets the status back to idle when the base send returns or throws.
    const auto ocioso = qScopeGuard([this] { SetStatus(TStatusFisNFe::stIdle); });
    TFisDFe::EnviarEmail(sPara, sAssunto, sMensagem, sCC, Anexos, StreamNFe, NomeArq, sReplyTo, sBCC);
}

bool TFisNFe::CstatConfirmada(int AValue)
{
    return AValue == 100 || AValue == 150;
}

bool TFisNFe::CstatProcessado(int AValue)
{
    // Accepts the same two codes as CstatConfirmada.
    return AValue == 100 || AValue == 150;
}

bool TFisNFe::CstatCancelada(int AValue)
{
    return AValue == 101 || AValue == 135 || AValue == 151 || AValue == 155;
}

bool TFisNFe::EhAutorizacao(TnfVersaoDF AVersao, TnfModeloDF AModelo, int AUFCodigo)
{
    // Versions below 3.1 give false. At 3.10 only NFC-e with state code 13 gives false; every
    // other case, including later versions, gives true.
    if (VersaoDFToDbl(AVersao) < 3.1)
        return false;
    return !(AVersao == TnfVersaoDF::ve310 && AModelo == TnfModeloDF::moNFCe && AUFCodigo == 13);
}

TSchemaNFe TFisNFe::IdentificaSchema(const QString& AXML)
{
    // The first match wins, in this order. A text with both "<infNFe" and "<infEvento" counts as a
    // document, and a text with none of the tags also gives schNfe.
    if (AXML.contains(u"<infNFe"))
        return TSchemaNFe::schNfe;
    if (AXML.contains(u"<infCanc"))
        return TSchemaNFe::schcancNFe;
    if (AXML.contains(u"<infInut"))
        return TSchemaNFe::schInutNFe;
    if (AXML.contains(u"<infEvento")) {
        const qsizetype abre = AXML.indexOf(u"<tpEvento>");
        const qsizetype fecha = abre < 0 ? -1 : AXML.indexOf(u"</tpEvento>", abre);
        // 10 is the length of "<tpEvento>", so "<tpEvento>110111</tpEvento>" yields "110111". A
        // missing tag gives "", which falls through to schEnvCCe like any unlisted type.
        const QString tipo = fecha < 0 ? QString() : AXML.mid(abre + 10, fecha - abre - 10).trimmed();
        if (tipo == u"110111")
            return TSchemaNFe::schEnvEventoCancNFe;
        if (tipo == u"210200" || tipo == u"210210" || tipo == u"210220" || tipo == u"210240")
            return TSchemaNFe::schEnvConfRecebto;
        if (tipo == u"110140")
            return TSchemaNFe::schEnvEPEC;
        return TSchemaNFe::schEnvCCe;
    }
    return TSchemaNFe::schNfe;
}

TFisDFeDANFeReport* TFisNFe::DANFEParaImprimir()
{
    TFisDFeDANFeReport* danfe = DANFE();
    // When the log handler takes the error, this returns nullptr and the print calls below do
    // nothing.
    if (danfe == nullptr)
        GerarException(QStringLiteral("Componente DANFE não associado."));
    return danfe;
}

void TFisNFe::ImprimirEvento()
{
    // No document is passed, so the printer uses the component's current events.
    if (TFisDFeDANFeReport* danfe = DANFEParaImprimir())
        danfe->ImprimirEVENTO();
}

void TFisNFe::ImprimirEventoPDF()
{
    if (TFisDFeDANFeReport* danfe = DANFEParaImprimir())
        danfe->ImprimirEVENTOPDF();
}

void TFisNFe::ImprimirInutilizacao()
{
    if (TFisDFeDANFeReport* danfe = DANFEParaImprimir())
        danfe->ImprimirINUTILIZACAO();
}

void TFisNFe::ImprimirInutilizacaoPDF()
{
    if (TFisDFeDANFeReport* danfe = DANFEParaImprimir())
        danfe->ImprimirINUTILIZACAOPDF();
}
