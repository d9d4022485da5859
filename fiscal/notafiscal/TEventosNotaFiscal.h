#pragma once

// What the NF-e list does with the authority for one document of the sale table: the
// cancellation and its local effects, the correction letter, the voiding of a number range and
// the situation query. The windows ask and show; this class sends and writes.
//
// A cancellation registered by the authority (135, or 155 after the term) is recorded first and
// alone: the row's cancellation columns with the authority's code, protocol and processed event,
// and the rest set waiting, in one transaction. What follows commits after it and never undoes
// it (TCancelamentoRegistrado): the sales order cancelled with the sale, the stock that the sale
// itself took out returned (none for an NF-e of the wizard), the open receivables cancelled, then
// its money reversed, which waits for a register when cash must be handed back and the user has
// none open. It is recorded once: a row already cancelled is left alone (what of it still waits is
// finished), and a second "Cancelar" of a document whose record failed asks the authority (573
// and then the situation) and records it without a new event.

#include <QString>
#include <QStringList>

#include "platform/money/TDateTime.h"

#include "nfe/model/codes/ConversaoUFEventos.h"
#include "fiscal/sefaz/TConversaSefaz.h"
#include "pos/venda/TCancelamentoRegistrado.h"

class Connection;
class TFisNFe;
class TInfEvento;

// The sale row's columns the actions read.
struct TDocumentoNFe
{
    int CODIGO = 0;
    int EMPRESA = 0;
    int NUMERO_NOTAFISCAL = 0;
    QString SERIE;
    QString NFE_ARQUIVO;
    QString NFE_CHAVEACESSO;
    QString NFE_PROTOCOLOUSO;
    QString NFE_RECIBO;
    QString NFE_TRANSMITIDO;
    QString NFE_SITUACAOCODIGO;
    QString NFE_SITUACAOSEFAZ;
    QString OPERACAO;
    QString STATUS;
};

// The authority's registration of a cancellation.
struct TRegistroCancelamento
{
    int cStat = 0;
    QString nProt;
    QString xMotivo;
    // The processed event (procEventoNFe), when the reply carried it.
    QString Xml;
    // The engine's failure to write the event's file after the answer (the answer stands).
    QString FalhaArquivo;
};

// Who cancels: the company (its cancelled-sale account) and the user.
struct TAutorCancelamento
{
    int Empresa = 0;
    int PlanoContasCancelada = 0;
    QString Usuario;
};

class TEventosNotaFiscal
{
public:
    TEventosNotaFiscal(TFisNFe& AFisNFe, Connection& AConexao);

    // The row of that sale; CODIGO 0 when there is none.
    [[nodiscard]] static TDocumentoNFe LerDocumento(Connection& AConexao, int ACodigo);
    [[nodiscard]] static QString Seis(int ANumero);
    // What the list tells of a cancellation recorded whose event file the engine failed to write.
    [[nodiscard]] static QString TextoEventoNaoGravado(int ANumero, const TRegistroCancelamento& ARegistro);
    // What the list tells when the record of a cancellation the authority registered raised
    // (AFalha): read from the sale as it is now. Recorded after all (what followed failed): what
    // still waits and its keys; still cancellable: "Cancelar | F4" again records it with no new
    // event; in any other situation, its words, and no key.
    [[nodiscard]] static QString TextoCancelamentoNaoGravado(Connection& AConexao, int ACodigo, int ANumero,
                                                             const TRegistroCancelamento& ARegistro,
                                                             const QString& AFalha);

    // Loads the document's XML into the engine's emptied collection. Raises when it cannot.
    void CarregarDocumento(const TDocumentoNFe& ADocumento);

    // Sends the cancellation event (sequence 1) with the justification and gives the
    // authority's registration (135, 155, or the situation's 101/151/155 after a 573). Any
    // other answer raises "Ocorreu o seguinte erro ao cancelar a nota fiscal eletrônica:...";
    // transport failures and time-outs raise the engine's message. Writes nothing.
    [[nodiscard]] TRegistroCancelamento EnviarCancelamento(const TDocumentoNFe& ADocumento, const QString& ACNPJ,
                                                           const QString& AJustificativa);
    // The record of a registered cancellation in one transaction of the program's connection
    // (dmConexao), a row another terminal holds waited for and read again; then, recorded now or
    // before, what of it still waits (TCancelamentoRegistrado::Finalizar, never raising), told in
    // AFinal. False when the row was already cancelled (its record left as it is). Raises only
    // when the record was not written (nothing written).
    static bool AplicarCancelamento(int ACodigo, const TRegistroCancelamento& ARegistro, const TAutorCancelamento& AAutor,
                                    TCancelamentoRegistrado::TFinal* AFinal = nullptr);
    // Checkpoints: the record written, not committed; the record committed, nothing of what follows.
    static constexpr const char* PassoVenda = "nfe.cancelamento.venda";
    static constexpr const char* PassoRegistrado = "nfe.cancelamento.registrado";

    // The correction letter's next sequence from the authority's situation of the key.
    [[nodiscard]] int ProximaSequenciaCCe(const QString& AChave);
    // Sends the letter with sequence ASequencia and the counted one-line text; raises
    // "Ocorreu o seguinte erro ao enviar a correção..." (after logging the Part's text) for an
    // answer other than 135. On 135 appends " [Carta de Correção Enviada]" to the row.
    void EnviarCCe(const TDocumentoNFe& ADocumento, const QString& ACNPJ, const QString& ATexto, int ASequencia);

    // The list's "Inutilizar" once the dialog is confirmed: the range checked again under the
    // NF-e numbering lock (RegrasEventosNFe::ConferirInutilizacao; a refusal raised with its
    // text, nothing sent), then voided and recorded by the one conversation
    // (TConversaSefaz::Inutilizar): 102 records the range; 563 to one number records that number
    // (voided there before, its record here lost), told in Aviso; 563 to a range raises the advice
    // to void the rest one by one; a record that failed after the authority voided raises naming
    // the numbers.
    [[nodiscard]] TConversaSefaz::TInutilizacao InutilizarFaixa(int AEmpresa, const QString& ACNPJ,
                                                                const QString& AJustificativa, int AAno, int ASerie,
                                                                int ANumInicial, int ANumFinal);

    // The situation query of the loaded document and the window's lines.
    [[nodiscard]] QStringList ConsultarSituacao(const TDocumentoNFe& ADocumento);

    // An event batch's number: now as "yymmddhhnnsszzz" (251211153000000 at 11/12/2025
    // 15:30:00.000), one more than the last one given when that is not above it, so that no two
    // batches of this program share a number. Every event the program sends takes it.
    [[nodiscard]] static qint64 NumeroLote();

private:
    // The document loaded, the engine's event list emptied with a new batch number, and one
    // event of that type for the document's key.
    TInfEvento& NovoEvento(const TDocumentoNFe& ADocumento, const QString& ACNPJ, TFisTipoEvento ATipo, qint64& ALote);

    TFisNFe& FFisNFe;
    Connection& FConexao;
};
