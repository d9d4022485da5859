#pragma once

// The item taxes and sale totals of the NF-e wizard on the database: what the product, the
// company and the CST tables say about an item, the chain run before an item is posted, and the
// sale's totals from the sums of its items. The arithmetic is ImpostosNFe's.

#include <memory>

#include <QString>

#include "fiscal/emissao/CalculoImpostosNFe.h"

class Connection;
class Query;

class TCalculoImpostosNFe
{
public:
    // The company is the active one of the company session, read at each call.
    explicit TCalculoImpostosNFe(Connection& aConexao);
    ~TCalculoImpostosNFe();
    TCalculoImpostosNFe(const TCalculoImpostosNFe&) = delete;
    TCalculoImpostosNFe& operator=(const TCalculoImpostosNFe&) = delete;

    // The trimmed ALIQUOTA_TIPO of situation aID in aTabela ("CAD_CST_PIS" or "CAD_CST_COFINS";
    // any other name raises InvalidArgumentError before any SQL runs). Raises
    // InvalidArgumentError "ID de CST inválido: %d" outside 1 to 99 and PlatformError
    // "CST %d não encontrado na tabela %s" without a row.
    [[nodiscard]] QString ObterTipoAliquotaCST(int aID, const QString& aTabela);

    // What the item's taxes depend on: the product's ICMS situation and reduction by the item's
    // reference (else by the reference read as a code), the company's regime and reform switch,
    // the PIS/COFINS rate types (a failure is kept as text) and the IBS/CBS reductions.
    [[nodiscard]] ImpostosNFe::TContextoItemNFe LerContexto(const ImpostosNFe::TItemNFe& aItem);

    // The chain run before an item is posted: total, ICMS and its tail. Returns '' or the
    // PIS/COFINS failure's text for the caller to show after "Erro ao calcular PIS/COFINS: ".
    [[nodiscard]] QString CalcularItem(ImpostosNFe::TItemNFe& aItem);

    // The sale's totals from the sums of its items (QrySomaProduto), stored in the sale row in one
    // transaction (the caller's when active): discount, quantity, products, ICMS (0 in Simples
    // Nacional), IPI, PIS, COFINS, other charges, cost, the reform sums with the reform on, and
    // TOTAL_NF = items + ST + freight + insurance + IPI + other charges (+ the selective tax with
    // the reform on). While it runs CalculandoImpostos() is true, so that the item events the
    // wizard attaches do not run again.
    void AtualizarTotais(int aVenda);
    [[nodiscard]] bool CalculandoImpostos() const { return FCalculandoImpostos; }

    // The item sums' statement, for the wizard's data set.
    [[nodiscard]] static QString SqlSomaProduto();

private:
    Connection& FConexao;
    std::unique_ptr<Query> FProdutoPorReferencia;
    std::unique_ptr<Query> FProdutoPorCodigo;
    std::unique_ptr<Query> FTipoPIS;
    std::unique_ptr<Query> FTipoCOFINS;
    std::unique_ptr<Query> FReducaoIBSCBS;
    bool FCalculandoImpostos = false;
};
