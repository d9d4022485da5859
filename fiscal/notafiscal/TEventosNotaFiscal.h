#pragma once

// What the NF-e list does with the authority for one document of the sale table: the
// cancellation and its local effects, the correction letter, the voiding of a number range and
// the situation query. The windows ask and show; this class sends and writes.
//
// A cancellation registered by the authority (135, or 155 after the term) is written in one
// transaction: the row's cancellation columns, the open receivables cancelled, the stock that
// the sale itself took out returned (none for an NF-e of the wizard) and the sales order
// switched back. It is written once: a row already cancelled is
// left alone, and a second "Cancelar" of a document whose local writes failed asks the
// authority (573 and then the situation) and completes them without a new event.

#include <QString>
#include <QStringList>

#include "platform/money/TDateTime.h"

#include "nfe/model/codes/ConversaoUFEventos.h"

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

    // Loads the document's XML into the engine's emptied collection. Raises when it cannot.
    void CarregarDocumento(const TDocumentoNFe& ADocumento);

    // Sends the cancellation event (sequence 1) with the justification and gives the
    // authority's registration (135, 155, or the situation's 101/151/155 after a 573). Any
    // other answer raises "Ocorreu o seguinte erro ao cancelar a nota fiscal eletrônica:...";
    // transport failures and time-outs raise the engine's message. Writes nothing.
    [[nodiscard]] TRegistroCancelamento EnviarCancelamento(const TDocumentoNFe& ADocumento, const QString& ACNPJ,
                                                           const QString& AJustificativa);
    // The local effects of a registered cancellation in one transaction of the program's
    // connection (dmConexao), committed whole or rolled back whole. False when the row was
    // already cancelled (nothing written). Raises on failure, nothing written.
    static bool AplicarCancelamento(int ACodigo, const TRegistroCancelamento& ARegistro, const TAutorCancelamento& AAutor);

    // The correction letter's next sequence from the authority's situation of the key.
    [[nodiscard]] int ProximaSequenciaCCe(const QString& AChave);
    // Sends the letter with sequence ASequencia and the counted one-line text; raises
    // "Ocorreu o seguinte erro ao enviar a correção..." (after logging the Part's text) for an
    // answer other than 135. On 135 appends " [Carta de Correção Enviada]" to the row.
    void EnviarCCe(const TDocumentoNFe& ADocumento, const QString& ACNPJ, const QString& ATexto, int ASequencia);

    // Voids the range for model 55 with the CNPJ's digits; the protocol on 102, else raises
    // "ERRO AO INUTILIZAR\r\n\r\nCódigo: %d\r\nMotivo: %s". Writes nothing.
    [[nodiscard]] QString Inutilizar(const QString& ACNPJ, const QString& AJustificativa, int AAno, int ASerie,
                                     int ANumInicial, int ANumFinal);

    // The list's "Inutilizar" once the dialog is confirmed: the range checked again under the
    // NF-e numbering lock (RegrasEventosNFe::ConferirInutilizacao; a refusal raised with its
    // text, nothing sent), voided at the authority (Inutilizar) and, on 102, its numbers recorded
    // (RegrasEventosNFe::RegistrarInutilizacao). The protocol.
    [[nodiscard]] QString InutilizarFaixa(int AEmpresa, const QString& ACNPJ, const QString& AJustificativa, int AAno,
                                          int ASerie, int ANumInicial, int ANumFinal);

    // The situation query of the loaded document and the window's lines.
    [[nodiscard]] QStringList ConsultarSituacao(const TDocumentoNFe& ADocumento);

    // The open-cash-register test of New, Edit, Cancel, CC-e and Voiding: empty when the user
    // has a register open on this terminal, else the warning to show.
    [[nodiscard]] static QString MensagemCaixa(Connection& AConexao, int AEmpresa, int AUsuario, const QString& ATerminal);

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
