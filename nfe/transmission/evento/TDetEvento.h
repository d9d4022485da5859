#pragma once

// The body of one NF-e event (detEvento): every field that some event type writes or reads, and
// the item lists of the extension request, the interested party, the financial reconciliation and
// the tax-reform events. Which fields a type uses is the writer's business (TEventoNFe).

#include <QString>

#include "nfe/model/TFisObjectList.h"
#include "nfe/model/codes/ConversaoDFe.h"
#include "nfe/model/codes/ConversaoNFeServicos.h"
#include "nfe/model/codes/ConversaoUFEventos.h"
#include "nfe/transmission/evento/EventoNFeRegistros.h"
#include "platform/money/Currency.h"
#include "platform/money/TDateTime.h"

// The conditions of use of the correction letter, as the layout fixes them.
inline constexpr char16_t XCONDUSO_CCE[] =
    u"A Carta de Correcao e disciplinada pelo paragrafo 1o-A do art. 7o do Convenio S/N, de 15 de dezembro de "
    u"1970 e pode ser utilizada para regularizacao de erro ocorrido na emissao de documento fiscal, desde que o "
    u"erro nao esteja relacionado com: I - as variaveis que determinam o valor do imposto tais como: base de "
    u"calculo, aliquota, diferenca de preco, quantidade, valor da operacao ou da prestacao; II - a correcao de "
    u"dados cadastrais que implique mudanca do remetente ou do destinatario; III - a data de emissao ou de saida.";

class TDetEvento
{
public:
    // As read from a document; the writer writes the batch's version and the type's description.
    QString versao;
    QString descEvento;

    QString xCorrecao;
    // Assigning an empty text stores the correction letter's fixed conditions of use.
    [[nodiscard]] const QString& xCondUso() const { return FxCondUso; }
    void setxCondUso(const QString& valor);

    // Takes over what an event of the given type carries: the fields shared by the types (the
    // conditions of use through setxCondUso, only the first autXML entry) and the item lists of
    // the type itself; versao and the other types' lists stay as they are.
    void CopiarDoTipo(const TDetEvento& origem, TFisTipoEvento tipo);

    QString nProt;
    QString xJust;
    int cOrgaoAutor = 0;
    TnfTipoAutor tpAutor = TnfTipoAutor::taEmpresaEmitente;
    QString verAplic;
    QString chNFeRef;

    // EPEC.
    TDateTime dhEmi;
    TTipoNFe tpNF = TTipoNFe::tnEntrada;
    QString IE;
    TDestinatario dest;
    Currency vNF;
    Currency vICMS;
    Currency vST;

    // Extension requests and their cancellations.
    TFisObjectList<TitemPedidoCollectionItem> itemPedido;
    QString idPedidoCancelado;

    // Delivery proof (110130) and its cancellation.
    TDateTime dhEntrega;
    QString nDoc;
    QString xNome;
    double latGPS = 0;
    double longGPS = 0;
    QString hashComprovante;
    TDateTime dhHashComprovante;
    QString nProtEvento;

    // Interested party (110150).
    TFisObjectList<TautXMLCollectionItem> autXML;
    TAutorizacao tpAutorizacao = TAutorizacao::taNaoInformar;

    // Failed delivery (110192): its times take the offset of the state letters in UF.
    TDateTime dhTentativaEntrega;
    int nTentativa = 0;
    TtpMotivo tpMotivo = TtpMotivo::tmNaoEncontrado;
    QString xJustMotivo;
    QString hashTentativaEntrega;
    TDateTime dhHashTentativaEntrega;
    QString UF;

    // Financial reconciliation (110750) and event cancellation (110001).
    TFisObjectList<TdetPagCollectionItem> detPag;
    QString tpEventoAut;

    // Tax-reform events.
    TFisObjectList<TgCredPresCollectionItem> gCredPres;
    TFisObjectList<TgConsumoCollectionItem> gConsumo;
    TFisObjectList<TgConsumoZFMCollectionItem> gConsumoZFM;
    TFisObjectList<TgPerecimentoCollectionItem> gPerecimento;
    TFisObjectList<TgPerecimentoFornCollectionItem> gPerecimentoForn;
    TFisObjectList<TgItemNaoFornecidoCollectionItem> gItemNaoFornecido;
    TFisObjectList<TgImobilizacaoCollectionItem> gImobilizacao;
    TFisObjectList<TgConsumoCombCollectionItem> gConsumoComb;
    TFisObjectList<TgCreditoCollectionItem> gCredito;
    TIndAceitacao indAceitacao = TIndAceitacao::iaNaoAceite;
    TDateTime dPrevEntrega;

private:
    QString FxCondUso;
};
