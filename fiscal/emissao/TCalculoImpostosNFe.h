#pragma once

// The item taxes and sale totals of the NF-e wizard on the database: what the product, the
// company and the CST tables say about an item, the chain run before an item is posted, and the
// sale's totals from the sums of its items. The arithmetic is ImpostosNFe's, the reading the
// counter's (TLeitorContextoImpostos).

#include <memory>

#include <QString>

#include "fiscal/emissao/CalculoImpostosNFe.h"

class Connection;
class TLeitorContextoImpostos;

class TCalculoImpostosNFe
{
public:
    // The company is the active one of the company session, read at each call.
    explicit TCalculoImpostosNFe(Connection& aConexao);
    ~TCalculoImpostosNFe();
    TCalculoImpostosNFe(const TCalculoImpostosNFe&) = delete;
    TCalculoImpostosNFe& operator=(const TCalculoImpostosNFe&) = delete;

    // The rate type of a PIS or COFINS situation, with the messages of
    // TLeitorContextoImpostos::ObterTipoAliquotaCST.
    [[nodiscard]] QString ObterTipoAliquotaCST(int aID, const QString& aTabela);

    // What the item's taxes depend on, read as the counter reads it (TLeitorContextoImpostos) for
    // the item's product (by its code) and situations.
    [[nodiscard]] ImpostosNFe::TContextoItemNFe LerContexto(const ImpostosNFe::TItemNFe& aItem);

    // The chain run before an item is posted: total, ICMS and its tail. Returns '' or the
    // PIS/COFINS failure's text for the caller to show after "Erro ao calcular PIS/COFINS: ".
    [[nodiscard]] QString CalcularItem(ImpostosNFe::TItemNFe& aItem);

    // The sale's totals from the sums of its items (QrySomaProduto), stored in the sale row in one
    // transaction (the caller's when active): discount, quantity, products, ICMS (in Simples
    // Nacional the CSOSN 900 items'), IPI, PIS, COFINS, other charges, cost, the reform sums with the reform on, and
    // TOTAL_NF = items + the items' ST + freight + insurance + IPI + other charges (+ the selective tax with
    // the reform on). While it runs CalculandoImpostos() is true, so that the item events the
    // wizard attaches do not run again.
    void AtualizarTotais(int aVenda);
    [[nodiscard]] bool CalculandoImpostos() const { return FCalculandoImpostos; }

    // The item sums' statement, for the wizard's data set.
    [[nodiscard]] static QString SqlSomaProduto();

private:
    Connection& FConexao;
    std::unique_ptr<TLeitorContextoImpostos> FContexto;
    bool FCalculandoImpostos = false;
};
