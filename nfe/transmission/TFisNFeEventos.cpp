// The component's event, voiding and CSC operations: events completed from the loaded documents
// and sent, correction letters, number voiding, the NFC-e security codes, and the events written
// out and e-mailed.

#include "nfe/transmission/TFisNFe.h"

#include "nfe/model/TNFe.h"
#include "nfe/model/util/DigitosDFe.h"
#include "nfe/model/util/FusoHorario.h"
#include "nfe/transmission/TWebServicesConf.h"
#include "nfe/transmission/colecao/TNotasFiscais.h"
#include "nfe/transmission/colecao/NotaFiscal.h"
#include "nfe/transmission/evento/TCartaCorrecao.h"
#include "nfe/transmission/evento/TEventoNFe.h"
#include "nfe/transmission/servicos/TWebServices.h"
#include "nfe/transmission/servicos/consulta/TNFeConsulta.h"
#include "nfe/transmission/servicos/csc/TAdministrarCSCNFCe.h"
#include "nfe/transmission/servicos/evento/TNFeEnvEvento.h"

namespace {

// Event batch cap; 21 events are refused before any is completed or sent.
constexpr int MaximoEventos = 20;

} // namespace

bool TFisNFe::EnviarCartaCorrecao(qint64 idLote)
{
    TEventoNFe& eventos = EventoNFe();
    // The current list is discarded, so events added to EventoNFe directly are not sent along with
    // the letters.
    eventos.Evento.Clear();
    const TEventoNFe& cartas = CartaCorrecao().CCe;
    for (int i = 0; i < cartas.Evento.Count(); ++i) {
        const TInfEvento& carta = cartas.Evento[i].InfEvento;
        TInfEvento& evento = eventos.Evento.New().InfEvento;
        evento.CopiarDe(carta);
        // The version is set explicitly and the type forced to teCCe, so every copy goes as a
        // correction letter whatever type the letter held.
        evento.detEvento.versao = carta.detEvento.versao;
        evento.tpEvento = TFisTipoEvento::teCCe;
    }
    return EnviarEvento(idLote);
}

bool TFisNFe::EnviarEvento(qint64 idLote)
{
    TEventoNFe& eventos = EventoNFe();
    const int quantidade = eventos.Evento.Count();
    if (quantidade == 0) {
        GerarException(QStringLiteral("ERRO: Nenhum Evento adicionado ao Lote"));
        return false;
    }
    if (quantidade > MaximoEventos) {
        GerarException(QStringLiteral("ERRO: Conjunto de Eventos transmitidos (máximo de 20) excedido. "
                                      "Quantidade atual: ")
                       + QString::number(quantidade));
        return false;
    }

    TNFeEnvEvento& servico = WebServices().EnvEvento();
    servico.idLote = idLote;
    // The configured environment overrides whatever each event held.
    const TFisTipoAmbiente ambiente = Configuracoes().WebServices().Ambiente();
    TNotasFiscais& notas = NotasFiscais();
    for (int i = 0; i < quantidade; ++i) {
        TInfEvento& evento = eventos.Evento[i].InfEvento;
        if (evento.nSeqEvento == 0)
            evento.nSeqEvento = 1;
        evento.tpAmb = ambiente;
        // Without loaded documents, each event goes as the caller filled it, with only its
        // sequence and environment adjusted.
        if (notas.Count() == 0)
            continue;

        // The event's document among the loaded ones: the one with its key, or the first.
        const QString chave = DigitosDFe::SomenteDigitos(evento.chNFe);
        NotaFiscal* nota = nullptr;
        if (chave.isEmpty()) {
            nota = &notas.Items(0);
        } else {
            for (int j = 0; j < notas.Count() && !nota; ++j) {
                if (notas.Items(j).NumID() == chave)
                    nota = &notas.Items(j);
            }
            if (!nota) {
                // Reached only when handled; nothing is sent, but the earlier events already had
                // their sequence and environment set.
                GerarException(QStringLiteral("Não existe NFe com a chave [") + chave + QStringLiteral("] carregada"));
                return false;
            }
        }
        // Values the caller filled win; each field is taken from the document only when blank.
        if (evento.CNPJ.trimmed().isEmpty())
            evento.CNPJ = nota->NFe().Emit.CNPJCPF;
        // The raw key is tested, not its digits, so a key of separators alone is kept as is.
        if (evento.chNFe.isEmpty())
            evento.chNFe = nota->NumID();
        if (evento.tpEvento == TFisTipoEvento::teCancelamento && evento.detEvento.nProt.trimmed().isEmpty()) {
            evento.detEvento.nProt = nota->NFe().procNFe.nProt;
            // Still none: the authority's situation of the key tells it.
            if (evento.detEvento.nProt.trimmed().isEmpty()) {
                // The shared query service is reused, so its last answer is replaced by this
                // key's.
                TNFeConsulta& consulta = WebServices().Consulta();
                consulta.setNFeChave(evento.chNFe);
                if (!consulta.Executar()) {
                    GerarException(consulta.Msg);
                    return false;
                }
                evento.detEvento.nProt = consulta.Protocolo;
            }
        }
    }

    // Nothing is sent until every event is completed, so one missing key stops the whole batch.
    const bool enviado = servico.Executar();
    if (!enviado)
        GerarException(servico.Msg);
    return enviado;
}

bool TFisNFe::Inutilizar(const QString& ACNPJ, const QString& AJustificativa, int AAno, int ASerie, int ANumInicial,
                         int ANumFinal)
{
    // The model code comes from the configuration, not from the caller.
    WebServices().Inutiliza(ACNPJ, AJustificativa, AAno, Configuracoes().Geral().ModeloDFCodigo(), ASerie,
                            ANumInicial, ANumFinal);
    // Inutiliza raises when the voiding fails, so only success returns here.
    return true;
}

bool TFisNFe::AdministrarCSC(const QString& ARaizCNPJ, TnfIndOperacao AIndOP, int AIdCSC, const QString& ACodigoCSC)
{
    TAdministrarCSCNFCe& servico = WebServices().AdministrarCSCNFCe();
    servico.RaizCNPJ = ARaizCNPJ;
    servico.indOP = AIndOP;
    servico.idCsc = AIdCSC;
    servico.codigoCsc = ACodigoCSC;
    const bool resultado = servico.Executar();
    if (!resultado)
        GerarException(servico.Msg);
    return resultado;
}

bool TFisNFe::GravarStream(QByteArray& AStream)
{
    TEventoNFe& eventos = EventoNFe();
    // The request is generated only when none exists yet; an existing one is kept even if the
    // events changed since. The configured time zone is installed first, before the dates are
    // written.
    if (eventos.XmlEnvio.isEmpty()) {
        InstalarTimeZoneConf(Configuracoes().WebServices().TimeZoneConf());
        eventos.GerarXml();
    }
    // The request text is handed over as UTF-8 bytes.
    AStream = eventos.XmlEnvio.toUtf8();
    return true;
}

void TFisNFe::EnviarEmailEvento(const QString& sPara, const QString& sAssunto, const QStringList& sMensagem,
                                const QStringList& sCC, const QStringList& Anexos, const QStringList& sReplyTo)
{
    QStringList anexos = Anexos;
    QByteArray xml;
    GravarStream(xml);
    // Without a printer this raises "Componente DANFE não associado."; when that is handled, the
    // mail goes without the PDF.
    ImprimirEventoPDF();
    if (TFisDFeDANFeReport* danfe = DANFE())
        anexos.append(danfe->ArquivoPDF());
    // Without events the id is empty and the attachment is named "-procEventoNFe.xml".
    const QString id = EventoNFe().Evento.Count() > 0 ? EventoNFe().Evento[0].InfEvento.id : QString();
    // This component's EnviarEmail is used, so Status is stNFeEmail while the mail is sent and
    // stIdle afterwards.
    EnviarEmail(sPara, sAssunto, sMensagem, sCC, anexos, &xml,
                DigitosDFe::SomenteDigitos(id) + QStringLiteral("-procEventoNFe.xml"), sReplyTo);
}
