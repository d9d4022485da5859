#pragma once

// The counter's NFC-e from the sale being concluded: the NFC-e service owns one and calls
// GerarNFCe once per attempt (again when a failed send turns into an off-line issue). It fills
// the engine's document from the sale row, its items with the products' tax codes and its card
// groups, and generates the XML; signing, checking and sending are the service's. In the program
// the three queries are the point-of-sale module's QryVenda, QryVendaItem and QryGetCartao; the
// caller has already decided that the sale is a fiscal NFC-e sale.

#include <QString>
#include <QStringList>

#include "catalogue/registros/TClienteRecord.h"
#include "core/TDadosEmpresa.h"
#include "core/TDadosTerminal.h"
#include "fiscal/emissao/GeracaoDFe.h"
#include "platform/money/Currency.h"

class EditBuffer;
class Query;
class TFisDFeDANFeReport;
class TFisNFe;
struct TNFe;

// The approximate taxes the DANFCe prints separately (federal, state, municipal, source, key).
struct TTributosDANFCe
{
    Currency Federal;
    Currency Estadual;
    Currency Municipal;
    QString Fonte;
    QString Chave;
};

// Sets the tax display on an NFC-e printout (the receipt one or the report one; nothing for
// another). Figures without a source (no build made them) print the document's own total.
void AplicarTributosDANFCe(TFisDFeDANFeReport* ADANFE, const TTributosDANFCe& ATributos);

class TGeradorNFCe
{
public:
    // Nothing is owned; everything must outlive the builder. AQryVenda is open on the sale,
    // AQryVendaItem on its items (the product's tax columns joined), AQryGetCartao is prepared
    // with :EMPRESA and :IDVENDA.
    TGeradorNFCe(TFisNFe& AFisNFe, const Registros::TClienteRecord& AmCliente, const TDadosEmpresa& AEmpresa,
                 const TDadosTerminal& ATerminal, EditBuffer& AQryVenda, EditBuffer& AQryVendaItem,
                 Query& AQryGetCartao);

    // Writes the number into the sale (a post that joins the caller's transaction) and builds
    // the document into the engine's emptied collection, then generates its XML. ACodigoNumerico
    // above 0 keeps that numeric code (cNF), so a document built again for the same number keeps
    // its key (within the month of issue); 0 draws a new one. Raises what the conversions raise
    // (a non-numeric series, an unknown origin or code); a reform warning ends it by
    // EGeracaoAbortada with no document generated.
    void GerarNFCe(int ANumero, bool AContingencia, int ACodigoNumerico = 0);

    // The customer a sale's document names: the sale's customer id when above 0, else the
    // customer of the typed document, else customer 1 (the default customer).
    static void CarregarCliente(Registros::TClienteRecord& ACliente, int AIDCliente, const QString& ADocumento);

    // What a sale's document holds of the sale, as one text: the items (product, quantity, unit
    // price, discount, total), the total, the payments and change, the recipient. Two documents
    // of the same sale as it stood are equal in it whatever their issue times or keys.
    [[nodiscard]] static QString ConteudoDaVenda(const TNFe& ANFe);

    // The payments a document declares, one "tPag=vPag" text per line in its order and the change
    // last ("vTroco=..."); PagamentosDaVenda: those the sale as it stands now would declare.
    [[nodiscard]] static QStringList PagamentosDeclarados(const TNFe& ANFe);
    [[nodiscard]] QStringList PagamentosDaVenda();

    // The contingency flag of the last build.
    [[nodiscard]] bool Contigencia() const { return FContigencia; }
    // The tax display of the last build.
    [[nodiscard]] const TTributosDANFCe& Tributos() const { return FTributos; }
    // The items of the last build that went without the retained ST (GeracaoDFe::ItemSemRetido).
    [[nodiscard]] const QStringList& ItensSemRetido() const { return FItensSemRetido; }

private:
    void PreencherItem(TNFe& nfe);
    void PreencherPagamentos(TNFe& nfe);

    TFisNFe& FFisNFe;
    const Registros::TClienteRecord& mCliente;
    const TDadosEmpresa& FEmpresa;
    const TDadosTerminal& FTerminal;
    EditBuffer& FQryVenda;
    EditBuffer& FQryVendaItem;
    Query& FQryGetCartao;
    bool FContigencia = false;
    TTributosDANFCe FTributos;
    // Reform sums of the groups the build wrote.
    GeracaoDFe::TSomaReforma FReforma;
    QStringList FItensSemRetido;
};
