#pragma once

// The point of sale's data module: the queries over this terminal's open sale and what stands
// around it (its items, the product search, its card receipts, cheques and store-credit
// instalments, the cash register and sales orders), the tax computation run on every write of an
// item, and the counter's fiscal engine, mail, printouts, receipt printer and scale.
//
// The sale screen makes one (and frees it) over the program's data module; ModuloPDV() gives the
// live one to the NFC-e service and the issued-documents list. While it lives its item query is
// the open sale's items that the re-discount of an item edits (TUtilitarios::ItensVendaAberta).
//
// Transactions: the module never starts, commits or rolls back one. Its posts and statements join
// the connection's transaction when the caller holds one open, else each commits alone; the sale
// screen runs each item change as one transaction (item, stock exit, taxes and sale totals).
// UI thread only.

#include <functional>
#include <memory>

#include <QObject>
#include <QString>

#include "platform/devices/TFisBAL.h"
#include "platform/devices/TFisPosPrinter.h"
#include "pos/impostos/CalculoImpostos.h"

class EditBuffer;
class Query;
class TdmConexao;
class TFisDFeDANFeReport;
class TFisMail;
class TFisNFe;
class TItensVendaPDV;
class TLeitorContextoImpostos;

// The two NFC-e printouts of the module.
enum class TTipoDANFCe { EscPos, Relatorio };

class TModuloPDV : public QObject
{
    Q_OBJECT

public:
    // The factory of the NFC-e printouts (ESC/POS on the receipt printer, and the report), which
    // the program installs at start-up; without one the module has no printouts.
    using TFabricaDANFCe = std::function<TFisDFeDANFeReport*(TTipoDANFCe tipo, TModuloPDV& modulo)>;
    static void DefinirFabricaDANFCe(TFabricaDANFCe fabrica);

    // The statements of QryVendaItem (:ID) and QryGetCartao (:EMPRESA, :IDVENDA), for a sale's
    // document built away from the counter.
    [[nodiscard]] static QString SqlItensVenda();
    [[nodiscard]] static QString SqlCartoesVenda();

    // Makes the queries and components and runs ConfigurarEmail (the active company's settings).
    explicit TModuloPDV(TdmConexao& conexao, QObject* parent = nullptr);
    ~TModuloPDV() override;
    TModuloPDV(const TModuloPDV&) = delete;
    TModuloPDV& operator=(const TModuloPDV&) = delete;

    // --- Queries -------------------------------------------------------------------------------
    // The one sale the screen holds, :ID (VENDAS, key CODIGO); a post writes the row only while
    // its STATUS is still the one read (else it raises, writing nothing).
    EditBuffer* QryVenda = nullptr;
    // The items of sale :ID with the product's tax codes (VENDAS_ITENS, key CODIGO + ITEM;
    // the product's columns are read only). Every post computes the item's taxes first; a failure
    // raises from the post and nothing is written.
    EditBuffer* QryVendaItem = nullptr;
    // The company's active products (:EMP); filled by FiltrarProdutos.
    EditBuffer* QryPesqProd = nullptr;
    // Cheques and store-credit instalments of sale :NOTAFISCAL in company :EMPRESA
    // (FIN_CTARECEBER, key CODIGO).
    EditBuffer* QryCtaReceberCheque = nullptr;
    EditBuffer* QryCtaReceberParcela = nullptr;
    // Read-only.
    std::unique_ptr<Query> QryGetCartao;           // :EMPRESA, :IDVENDA
    std::unique_ptr<Query> QryMovimento;           // :EMPRESA, :ID, :NOME_TERMINAL
    std::unique_ptr<Query> QryPedidoVenda;         // :CODIGO, :EMPRESA
    std::unique_ptr<Query> QryPedidoVendaItens;    // :CODIGO, :EMPRESA
    std::unique_ptr<Query> QryTotaisValoresCaixa;  // :ID_CAIXA
    std::unique_ptr<Query> QryFBProduto;           // :PRODUTO (its id), :EMPRESA
    std::unique_ptr<Query> QryCalcularVenda;       // :ID

    // The product search of the sale screen: the base text up to "/*where*/" and then the one
    // condition it offers, description containing the text or reference or barcode beginning
    // with it (its first 19 characters), ordered by description; products without stock left out
    // when asked. The text is bound, never written into the statement.
    void FiltrarProdutos(const QString& aTexto, bool aSomenteComEstoque);

    // --- Components ------------------------------------------------------------------------------
    [[nodiscard]] TFisNFe& FisNFe1() const { return *FFisNFe; }
    [[nodiscard]] TFisMail& FisMail1() const { return *FFisMail; }
    [[nodiscard]] TFisDFeDANFeReport* FisNFeDANFeESCPOS1() const { return FDanfeEscPos; }
    [[nodiscard]] TFisDFeDANFeReport* FisNFeDANFCeFortes1() const { return FDanfeRelatorio; }
    TFisPosPrinter FisPosPrinter1;
    TFisBAL FisBAL1;
    // The folder of the NFC-e PDFs, set by SetCertificado ("NFCe/PDF" under the data root).
    [[nodiscard]] const QString& PastaPDF() const { return FPastaPDF; }
    // The weight-label layout (item entry never decodes a label).
    QString FisInStore1Layout = QStringLiteral("2CCCC0TTTTTTDV");
    // '' for a valid GTIN, else the reason.
    [[nodiscard]] static QString ValidarGTIN(const QString& aGTIN);

    // --- Operations ------------------------------------------------------------------------------
    // Computes and stores the taxes of item aItem of sale aCodigoVenda through QryVendaItem (which
    // is reopened on that sale). Raises "Item %d não encontrado na venda %d", or "Erro ao calcular
    // impostos do item: " + the reason with the edit cancelled.
    void CalcularImpostoItem(int aCodigoVenda, int aItem);
    // Sets the engine up for NFC-e issuing from the active company and terminal (the CA file of
    // the data root trusted too); a certificate that does not load raises its message, and so
    // does a company without an environment (TConfiguracaoFiscal::MensagemSemAmbiente), once the
    // rest is set.
    void SetCertificado();
    // The rate type of a PIS or COFINS situation: aTabela is 'CAD_CST_PIS' or 'CAD_CST_COFINS'.
    // Raises "ID de CST inválido: %d" outside 1..99 and "CST %d não encontrado na tabela %s".
    [[nodiscard]] QString GetTipoAliquotaCST(int aID, const QString& aTabela);
    [[nodiscard]] static bool AliquotaCSTPercentual(const QString& aTipo)
    {
        return Impostos::AliquotaCSTPercentual(aTipo);
    }

    // The active company's mail settings into aMail (host, port, user and sender, deciphered
    // password, SSL and TLS, sender name, 3 attempts); run on FisMail1 at creation.
    static void ConfigurarEmail(TFisMail& aMail);

private:
    // The tax computation of QryVendaItem's pending row, written into it.
    void CalcularImpostos();
    [[nodiscard]] Impostos::TEntradaImpostos LerEntrada();

    TdmConexao& FConexao;
    std::unique_ptr<TFisNFe> FFisNFe;
    std::unique_ptr<TFisMail> FFisMail;
    TFisDFeDANFeReport* FDanfeEscPos = nullptr;
    TFisDFeDANFeReport* FDanfeRelatorio = nullptr;
    std::unique_ptr<TItensVendaPDV> FItens;
    QString FSqlPesqProd;
    QString FPastaPDF;
    // Prepared once for the module's life.
    std::unique_ptr<TLeitorContextoImpostos> FContexto;
};

// The live module, or null.
[[nodiscard]] TModuloPDV* ModuloPDV();
