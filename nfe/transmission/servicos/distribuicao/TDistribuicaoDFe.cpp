/*
 * Runs the national DF-e distribution query on the shared web-service flow. DefinirURL looks up
 * the AN endpoint for the key's model, and DefinirDadosMsg builds distDFeInt from the public
 * inputs. TratarResposta cuts the result out of the SOAP reply and reads the batch into the owned
 * TRetDistDFeInt. Only when the whole batch was read does it call GuardarDocumentos, which names
 * each invoice or event document, records the path on the item, in NomeArq and in ListaArqs, and
 * writes the file when saving is configured.
 */
#include "nfe/transmission/servicos/distribuicao/TDistribuicaoDFe.h"

#include "nfe/model/codes/ConversaoNFeIde.h"
#include "nfe/transmission/EFisNFeException.h"
#include "nfe/transmission/TArquivosConfNFe.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/TWebServicesConf.h"
#include "nfe/transmission/distribuicao/TDistDFeInt.h"
#include "nfe/transmission/servicos/RecorteRetorno.h"

namespace {

// Event schemas, summary or processed: these go to event folders and obey SalvarEvento. Together
// with ehNFe they are the only schemas GuardarDocumentos names.
bool ehEvento(TSchemaDFe schema)
{
    return schema == TSchemaDFe::schresEvento || schema == TSchemaDFe::schprocEventoNFe;
}

bool ehNFe(TSchemaDFe schema)
{
    return schema == TSchemaDFe::schresNFe || schema == TSchemaDFe::schprocNFe;
}

} // namespace

TDistribuicaoDFe::TDistribuicaoDFe(TFisNFe& AOwner) : TNFeWebService(AOwner)
{
    TDistribuicaoDFe::Clear();
}

TDistribuicaoDFe::~TDistribuicaoDFe() = default;

void TDistribuicaoDFe::Clear()
{
    TNFeWebService::Clear();
    Status = TStatusFisNFe::stDistDFeInt;
    Layout = TLayOut::LayDistDFeInt;
    ArqEnv = QStringLiteral("con-dist-dfe");
    ArqResp = QStringLiteral("dist-dfe");
    BodyElement = QStringLiteral("nfeDistDFeInteresse");
    // Emptied at every Clear so no SOAP header is sent at any layout version.
    HeaderElement.clear();
    NomeArq.clear();
    ListaArqs.clear();
    // A fresh reply object each time, so no docZip item of an earlier batch survives.
    FretDistDFeInt = std::make_unique<TRetDistDFeInt>(FisNFe(), QStringLiteral("NFe"));
}

void TDistribuicaoDFe::DefinirURL()
{
    // The endpoint fields are emptied before the lookup so nothing of a previous service stays in
    // them.
    VersaoServico.clear();
    URL.clear();
    Servico.clear();
    SoapAction.clear();
    const TConfiguracoesNFe& conf = ConfiguracoesNFe();
    double versao = VersaoDFToDbl(conf.Geral().VersaoDF());
    FisNFe().LerServicoDeParams(ModeloDFToPrefixo(ModeloPorChave(chNFe.trimmed())), QStringLiteral("AN"),
                                conf.WebServices().Ambiente(), LayOutToServico(Layout), versao, URL, Servico, SoapAction);
    VersaoServico = FisNFe().TextoVersaoSchema(versao);
}

void TDistribuicaoDFe::DefinirServicoEAction()
{
    Servico = NamespaceWsdl() + QStringLiteral("NFeDistribuicaoDFe");
    SoapAction = Servico + QStringLiteral("/nfeDistDFeInteresse");
}

void TDistribuicaoDFe::DefinirDadosMsg()
{
    // Element names for the key query are given here. The inputs are copied as they stand, except
    // that ultNSU, NSU and the key are trimmed so stray spaces never reach the message.
    TDistDFeInt pedido(VersaoServico, QStringLiteral("xmlns=\"") + FisNFe().GetNameSpaceURI() + u'"',
                       QStringLiteral("nfeDadosMsg"), QStringLiteral("consChNFe"), QStringLiteral("chNFe"), true);
    pedido.tpAmb = ConfiguracoesNFe().WebServices().Ambiente();
    pedido.cUFAutor = cUFAutor;
    pedido.CNPJCPF = CNPJCPF;
    pedido.ultNSU = ultNSU.trimmed();
    pedido.NSU = NSU.trimmed();
    pedido.Chave = chNFe.trimmed();
    DadosMsg = pedido.GerarXML();
}

bool TDistribuicaoDFe::TratarResposta()
{
    // The result may come wrapped in either element name, so both are tried.
    RetWS = RecortarRetorno(RetornoWS, {QStringLiteral("nfeDistDFeInteresseResult"), QStringLiteral("nfeResultMsg")});
    ChecarRespostaVazia();
    TRetDistDFeInt& retorno = *FretDistDFeInt;
    retorno.XmlRetorno = RetWS;
    // A batch read in part would hand its last NSU to the caller with documents missing.
    if (!retorno.LerXml()) {
        // Items read before the failure lose their file name, and GuardarDocumentos does not run,
        // so nothing of this batch is listed or written.
        for (int i = 0; i < retorno.docZip.Count(); ++i)
            retorno.docZip[i].NomeArq.clear();
        Msg = QStringLiteral("Falha ao ler o retorno da Distribuição DF-e: ") + retorno.MsgErro();
        return false;
    }
    GuardarDocumentos();
    Msg = retorno.xMotivo;
    return retorno.cStat == 137 || retorno.cStat == 138;
}

void TDistribuicaoDFe::GuardarDocumentos()
{
    TArquivosConfNFe& arquivos = ConfiguracoesNFe().Arquivos();
    TRetDistDFeInt& retorno = *FretDistDFeInt;
    for (int i = 0; i < retorno.docZip.Count(); ++i) {
        TdocZipCollectionItem& item = retorno.docZip[i];
        // NomeArq is emptied for every item, so after the loop it holds the last item's file only
        // when that last item was named. Earlier names remain in ListaArqs.
        NomeArq.clear();
        item.NomeArq.clear();
        // An item with empty XML is skipped. So is any other schema, and any item for which
        // GerarNomeArquivo returns an empty name.
        if (item.XML.isEmpty())
            continue;
        // Only the invoice's documents are named here, and only from a 44-digit key.
        const QString nome = ehNFe(item.schema) || ehEvento(item.schema) ? retorno.GerarNomeArquivo(item) : QString();
        if (nome.isEmpty())
            continue;

        // The folder date only matters with EmissaoPathNFe: the invoice's emission date comes
        // first, then the event summary's, then the processed event's. Without that option the
        // date stays null.
        TDateTime data;
        if (arquivos.EmissaoPathNFe()) {
            data = item.resDFe.dhEmi;
            if (data.isNull())
                data = item.resEvento.dhEvento;
            if (data.isNull())
                data = item.procEvento.dhEvento;
        }
        QString pasta;
        // Event summaries and processed events take their folder from the event type and the
        // event's own CNPJ field; invoices take it from the summary's issuer.
        if (item.schema == TSchemaDFe::schresEvento)
            pasta = arquivos.GetPathDownloadEvento(item.resEvento.tpEvento, item.resDFe.xNome, item.resEvento.CNPJCPF,
                                                   item.resDFe.IE, data);
        else if (item.schema == TSchemaDFe::schprocEventoNFe)
            pasta = arquivos.GetPathDownloadEvento(item.procEvento.tpEvento, item.resDFe.xNome, item.procEvento.CNPJ,
                                                   item.resDFe.IE, data);
        else
            pasta = arquivos.GetPathDownload(item.resDFe.xNome, item.resDFe.CNPJCPF, item.resDFe.IE, data);

        NomeArq = TRetDistDFeInt::JuntarCaminho(pasta, nome);
        item.NomeArq = NomeArq;
        ListaArqs.append(NomeArq);
        // A document not written fails the query: its NSU must not be passed over.
        if (arquivos.Salvar() && (!ehEvento(item.schema) || arquivos.SalvarEvento())
            && !FisNFe().Gravar(NomeArq, item.XML))
            throw EFisNFeException(QStringLiteral("Documento do NSU %1 não foi gravado: %2").arg(item.NSU, NomeArq));
    }
}

QString TDistribuicaoDFe::TextoResultado() const
{
    const TRetDistDFeInt& r = *FretDistDFeInt;
    return QStringLiteral("Versão Layout: ") + r.versao + QStringLiteral(" \r\nAmbiente: ") + TpAmbToStr(r.tpAmb)
           + QStringLiteral(" \r\nVersão Aplicativo: ") + r.verAplic + QStringLiteral(" \r\nStatus Código: ")
           + QString::number(r.cStat) + QStringLiteral(" \r\nStatus Descrição: ") + r.xMotivo
           + QStringLiteral(" \r\nResposta: ") + TextoDataHora(r.dhResp) + QStringLiteral(" \r\nÚltimo NSU: ") + r.ultNSU
           + QStringLiteral(" \r\nMáximo NSU: ") + r.maxNSU + QStringLiteral(" \r\n");
}

QString TDistribuicaoDFe::TextoFalha(const std::exception& E) const
{
    (void)E;
    return QStringLiteral("WebService Distribuição de DFe:\r\n- Inativo ou Inoperante tente novamente.");
}
