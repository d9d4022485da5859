#pragma once

// What an item's taxes depend on, read from the database: the product's ICMS situation and base
// reduction, the active company's regime and reform switch, the rate types of the PIS and COFINS
// situations and the reductions of the IBS/CBS situation. The counter's data module and the NF-e
// wizard both read it here, so a product costs the same taxes in either.

#include <memory>

#include <QString>

#include "pos/impostos/CalculoImpostos.h"

class Connection;
class Query;

class TLeitorContextoImpostos
{
public:
    // The statements are prepared once; the company is the active one of the company session,
    // read at each call.
    explicit TLeitorContextoImpostos(Connection& aConexao);
    ~TLeitorContextoImpostos();
    TLeitorContextoImpostos(const TLeitorContextoImpostos&) = delete;
    TLeitorContextoImpostos& operator=(const TLeitorContextoImpostos&) = delete;

    // The trimmed ALIQUOTA_TIPO of situation aID in aTabela ("CAD_CST_PIS" or "CAD_CST_COFINS";
    // any other name raises InvalidArgumentError "Tabela de CST inválida: %s" before any SQL
    // runs). Raises InvalidArgumentError "ID de CST inválido: %d" outside 1 to 99 and
    // PlatformError "CST %d não encontrado na tabela %s" without a row.
    [[nodiscard]] QString ObterTipoAliquotaCST(int aID, const QString& aTabela);

    // The context of an item of product aProduto (its CODIGO, within the active company; a
    // product not found there gives no ICMS situation) with those PIS, COFINS and IBS/CBS
    // situations. The rate types
    // are read outside Simples Nacional only, and a failure of their look-up is kept as text; the
    // reductions only with the reform on. Raises InvalidOperationError "Nenhuma empresa ativa."
    // without an active company.
    [[nodiscard]] Impostos::TContextoImpostos LerContexto(int aProduto, int aIDCSTPIS, int aIDCSTCOFINS,
                                                          int aIDCSTIBSCBS);

private:
    std::unique_ptr<Query> FProduto;
    std::unique_ptr<Query> FTipoPIS;
    std::unique_ptr<Query> FTipoCOFINS;
    std::unique_ptr<Query> FReducaoIBSCBS;
};
