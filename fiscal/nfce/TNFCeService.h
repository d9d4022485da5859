#pragma once

// The counter's NFC-e service: turns the sale open in the point-of-sale module into an NFC-e,
// signs, checks and sends it synchronously, asks the authority and retries with a fresh number
// on a duplicate, issues it off-line in contingency when the authority cannot be reached, prints
// the DANFCe and writes the outcome into the sale row.
//
// Crash safety: before a document leaves (sent, or printed off-line) its signed XML is saved in
// the NFC-e folder and the sale row names it (NFE_ARQUIVO, NFE_CHAVEACESSO), committed; STATUS
// stays 'ABERTO' until the outcome is written back. A sale whose row already names a signed
// document of its number is never given a second one blindly: the authority is asked for that
// key first (authorised: adopted; unknown: built again from the sale with the same number and a
// fresh issue time; no answer: its contingency twin; anything else: the sale waits). A duplicate
// answer takes a new number only once the authority says the key is not held, and the number
// left behind is recorded (TNumerosAbandonados) in the transaction that takes the new one. Every
// write to the sale row commits on its own, so the service must be called with no transaction
// open. A company without an environment gets nothing built or sent.
//
// Checkpoints: "nfce.escrita.antes" (file saved, row not written), "nfce.escrita.gravada" (row
// committed, nothing sent), "nfce.envio.respondido" (the send returned or raised),
// "nfce.numero.novo" (a retry's number committed), "nfce.retorno.antes" and
// "nfce.retorno.gravado" (the write-back).
//
// UI thread only; the sale screen makes one when it opens and frees it before its module.

#include <memory>

#include <QString>
#include <QStringList>

#include "catalogue/registros/TClienteRecord.h"
#include "fiscal/nfce/TSituacaoNFCe.h"
#include "nfe/model/codes/ConversaoNFeServicos.h"
#include "platform/devices/TFisPosPrinter.h"
#include "pos/venda/IServicoNFCe.h"

class NotaFiscal;
class TFisMail;
class TFisNFe;
class TFisNFeDANFeESCPOS;
class TFisNFeDANFCEFR;
class TGeradorNFCe;
class TModuloPDV;

class TNFCeService : public IServicoNFCe
{
public:
    // The terminal's receipt-printer settings, read once per service.
    struct TConfigCache
    {
        QString ModeloEscPos;
        QString PortaEscPos;
        QString TipoDANFE;
        bool CacheValido = false;
    };

    // The service's own code for a document issued off-line.
    static constexpr int StatusContingencia = 999;
    static constexpr int MaxTentativas = 3;

    TNFCeService(TModuloPDV& AModuloPDV, ServicosPDV::TTelaVenda ATela);
    ~TNFCeService() override;
    TNFCeService(const TNFCeService&) = delete;
    TNFCeService& operator=(const TNFCeService&) = delete;

    // Issues the NFC-e of the sale open in the module's QryVenda (items in QryVendaItem); the
    // sale row and the screen already hold the number. True when the authority authorised it or
    // it was issued off-line. Raises "NFCeEnviar chamado com transação aberta" inside a
    // transaction; exceptions of the first build of an attempt reach the caller.
    bool NFCeEnviar(const TVendaFiscalInfo& AVenda) override;
    // The first product of the sale without a known NCM or without its PIS or COFINS situation,
    // named with the field to correct (the document could not be built without them).
    [[nodiscard]] QString RecusaDaVenda(int AIDVenda) override;
    // The DANFCe of the document the last NFCeEnviar left in the engine, consumer copy.
    void ImprimirNFCe() override;
    // The sale's document asked about at the authority on this engine and settled as its answer
    // decides (TResolucaoVendaNFCe::NoBalcao).
    [[nodiscard]] TDestinoVendaComNFCe AntesDeExcluir(int AIDVenda) override;

    [[nodiscard]] const TConfigCache& ConfigCache() const { return FConfigCache; }
    [[nodiscard]] TFisPosPrinter& FisPosPrinter() { return *FFisPosPrinter; }
    // The customer of the last issue.
    [[nodiscard]] const Registros::TClienteRecord& Cliente() const { return mCliente; }

    // The engine's status as the wait box shows it under "Enviando NFC-e"; empty closes it.
    [[nodiscard]] static QString TextoStatus(TStatusFisNFe AStatus);

private:
    // The authority's answer to the situation of document 0 (TConversaSefaz::Consultar, the one
    // reading every path shares).
    using TSituacao = TSituacaoNFCe::TSituacao;
    TSituacaoNFCe::TResposta ConsultarSituacao();
    // The denial's protocol the last ConsultarSituacao carried.
    QString FProtocoloDenegacao;
    // A new number for the sale after the authority said the old key is not held: taken, written
    // into the sale row (which names no document then) and the old one recorded as left behind,
    // in one transaction. Raises what the numbering raises.
    int NovoNumero(int AAnterior);
    // The warning of an authorised document that differs from the sale as it is now.
    void AvisarSeDiferente();

    void ImprimirNFCe(bool AViaConsumidor);
    // ImprimirNFCe with a failure reported through the error event (the issue stands).
    void ImprimirComAviso();
    void GravarRetornoNFCe();
    // GravarRetornoNFCe; a failure is told to the cashier once (the authority holds the document
    // authorised, or it was issued off-line, and "F5 - Concluir Venda" records it), FalhaDita set:
    // false.
    bool GravarRetornoDito(int ANumero);
    // The document recorded, its file refused (AFalha): told, naming the key that writes it again.
    void AvisarArquivoNaoGravado(int ANumero, const QString& AFalha);
    void ConfigurarImpressora();
    void FisNFeStatusChange(TFisNFe& ASender);
    void FisNFeTransmitError(int AHttpError, int AInternalError, bool& ARetentar);

    // Signs, checks and saves document 0, then names it in the sale row (committed).
    void EscreverAntes();
    // The document the sale row already names for this number and sale, loaded into the
    // collection; false when there is none to reuse.
    bool CarregarDocumentoDaVenda(int ANumero);
    // Document 0 rebuilt for contingency with the same number and numeric code.
    void GerarContingencia(int ANumero);
    // Builds the document, then gives both printouts (receipt and report, printed, previewed or
    // mailed as PDF) the approximate taxes of that build.
    void Gerar(int ANumero, bool AContingencia, int ACodigoNumerico);
    // The off-line document 0 loaded from the sale row rebuilt (GerarContingencia) when the sale
    // no longer holds what it holds (true: a new document, judged as one); otherwise left as it
    // was loaded (false).
    bool RefazerContingenciaSeDiferente(int ANumero);
    // The sale row through the screen's ReabrirTabela and QryVenda, in edit mode.
    void EditarVenda();
    // The denial recorded alone with its protocol (TDenegacaoRegistrada), told once (FalhaDita).
    void GravarDenegacao(const TSituacaoNFCe::TResposta& AResposta, const QString& AProtocolo, int ANumero);
    void Status(const QString& ATexto);
    void Erro(const QString& ATexto);
    [[nodiscard]] NotaFiscal& Nota() const;

    TModuloPDV& FModuloPDV;
    ServicosPDV::TTelaVenda FTela;
    Registros::TClienteRecord mCliente;
    TConfigCache FConfigCache;
    bool FContigencia = false;
    TFisNFe& FisNFe;
    TFisMail& FisMail;
    std::unique_ptr<TFisPosPrinter> FFisPosPrinter;
    TFisNFeDANFeESCPOS* FisNFeDANFeESCPOS = nullptr;
    TFisNFeDANFCEFR* FisNFeDANFCeFortes = nullptr;
    std::unique_ptr<TGeradorNFCe> FGerador;
    // The items the document that leaves went without the retained ST (the last build's): told
    // once, after it is issued.
    QStringList FItensSemRetido;
};

// The factory the program installs for the sale screen (ServicosPDV::DefinirFabricaServicoNFCe).
[[nodiscard]] std::unique_ptr<IServicoNFCe> CriarServicoNFCePDV(TModuloPDV& AModulo, const ServicosPDV::TTelaVenda& ATela);
