// The component's authorisation operations: the batch sent and followed to its protocols, the
// situation query of a key or of the loaded documents, and the cancellation of the loaded
// documents.

#include "nfe/transmission/TFisNFe.h"

#include "nfe/model/TNFe.h"
#include "nfe/transmission/colecao/NotaFiscal.h"
#include "nfe/transmission/colecao/TNotasFiscais.h"
#include "nfe/transmission/evento/TEventoNFe.h"
#include "nfe/transmission/servicos/TWebServices.h"
#include "nfe/transmission/servicos/autorizacao/TNFeRecepcao.h"
#include "nfe/transmission/servicos/autorizacao/TNFeRetRecepcao.h"
#include "nfe/transmission/servicos/consulta/TNFeConsulta.h"
#include "nfe/transmission/servicos/evento/TNFeEnvEvento.h"

namespace {

// Batch cap; a collection of 51 documents is refused here, before anything is signed, with 51 in
// the message.
constexpr int MaximoNFe = 50;

} // namespace

bool TFisNFe::Enviar(qint64 ALote, bool Imprimir, bool Sincrono, bool Zipado)
{
    // The numeric batch id is written in decimal, so batch 7 goes as "7".
    return Enviar(QString::number(ALote), Imprimir, Sincrono, Zipado);
}

bool TFisNFe::Enviar(const QString& ALote, bool Imprimir, bool Sincrono, bool Zipado)
{
    // Both services are cleared first so that, after any refusal below, Enviar's and Retorno's
    // cStat read 0 rather than an earlier batch's results.
    WebServices().Enviar().Clear();
    WebServices().Retorno().Clear();

    TNotasFiscais& notas = NotasFiscais();
    const int quantidade = notas.Count();
    if (quantidade == 0) {
        GerarException(QStringLiteral("ERRO: Nenhuma NF-e adicionada ao Lote"));
        // Reached only when GerarException does not raise because a log handler marked the error
        // handled; the same holds for every early return below.
        return false;
    }
    if (quantidade > MaximoNFe) {
        GerarException(QStringLiteral("ERRO: Conjunto de NF-e transmitidas (máximo de 50 NF-e) excedido. "
                                      "Quantidade atual: ")
                       + QString::number(quantidade));
        return false;
    }
    // An NFC-e goes alone: refused here too, before any document is signed.
    if (Configuracoes().Geral().ModeloDF() == TnfModeloDF::moNFCe && quantidade > 1) {
        GerarException(QStringLiteral("ERRO: Conjunto de NFC-e transmitidas (máximo de 1 NFC-e) excedido. "
                                      "Quantidade atual: ")
                       + QString::number(quantidade));
        return false;
    }

    // Signing comes before validation, and a failure in either raises before anything is sent; the
    // collection keeps whatever was signed.
    notas.Assinar();
    notas.Validar();
    // Envia raises on every outcome but success, so printing below runs only after a send that
    // confirmed at least one document.
    const bool resultado = WebServices().Envia(ALote, Sincrono, Zipado);

    if (Imprimir && DANFE() != nullptr) {
        for (int i = 0; i < notas.Count(); ++i) {
            // Only confirmed documents print: in a batch of three with one authorised, one DANFE
            // prints and the other two keep their procNFe cStat.
            if (notas.Items(i).Confirmada())
                notas.Items(i).Imprimir();
        }
    }
    return resultado;
}

bool TFisNFe::Consultar(const QString& AChave, bool AExtrairEventos)
{
    TNotasFiscais& notas = NotasFiscais();
    // A key alone is enough: with an empty collection and a key, that key is queried.
    if (notas.Count() == 0 && AChave.isEmpty()) {
        GerarException(QStringLiteral("ERRO: Nenhuma Nota Fiscal Eletrônica ou Chave Informada!"));
        return false;
    }
    TNFeConsulta& consulta = WebServices().Consulta();
    if (!AChave.isEmpty()) {
        // The loaded documents are discarded before a key query, so NotasFiscais is empty
        // afterwards whatever it held.
        notas.Clear();
        consulta.setNFeChave(AChave);
        consulta.ExtrairEventos = AExtrairEventos;
        (void)consulta.Executar();
        // True whatever Executar returned; the outcome is read from the query's cStat, XMotivo and
        // Protocolo.
        return true;
    }
    for (int i = 0; i < notas.Count(); ++i) {
        // The same service object is reused for each document's NumID, in collection order.
        consulta.setNFeChave(notas.Items(i).NumID());
        consulta.ExtrairEventos = AExtrairEventos;
        (void)consulta.Executar();
    }
    return true;
}

bool TFisNFe::Cancelamento(const QString& AJustificativa, qint64 ALote)
{
    TNotasFiscais& notas = NotasFiscais();
    if (notas.Count() == 0) {
        GerarException(QStringLiteral("ERRO: Nenhuma Nota Fiscal Eletrônica Informada!"));
        return false;
    }
    TNFeConsulta& consulta = WebServices().Consulta();
    for (int i = 0; i < notas.Count(); ++i) {
        NotaFiscal& nota = notas.Items(i);
        consulta.setNFeChave(nota.NumID());
        // A refused situation query raises with its message; continue matters only when that error
        // was handled, and it skips the document's cancellation.
        if (!consulta.Executar()) {
            GerarException(consulta.Msg);
            continue;
        }

        TEventoNFe& eventos = EventoNFe();
        // The event list is rebuilt for each document, so every cancellation goes alone as batch
        // ALote.
        eventos.Evento.Clear();
        TInfEvento& evento = eventos.Evento.New().InfEvento;
        evento.CNPJ = nota.NFe().Emit.CNPJCPF;
        // The issuing body is the key's first two digits, the state code: a key starting with 35
        // gives 35.
        evento.setcOrgao(consulta.NFeChave().left(2).toInt());
        evento.dhEvento = TDateTime::agora();
        evento.tpEvento = TFisTipoEvento::teCancelamento;
        evento.chNFe = consulta.NFeChave();
        // The protocol comes from the query just made, so a document loaded without its procNFe
        // can still be cancelled.
        evento.detEvento.nProt = consulta.Protocolo;
        evento.detEvento.xJust = AJustificativa;
        try {
            (void)EnviarEvento(ALote);
        } catch (const std::exception& e) {
            // The authority's reason when it gave one; else the failure's own message (a
            // transport or signing failure has no reason to show).
            const QString motivo = WebServices().EnvEvento().xMotivo;
            if (motivo.isEmpty())
                throw;
            // An empty reason rethrows above, so this line always carries the authority's xMotivo.
            GerarException(motivo);
        }
    }
    return true;
}
