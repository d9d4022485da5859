#pragma once

// A product with its fiscal data, as the purchase-invoice entry matches it and the fiscal
// builders read it, with the IBPT rates of its NCM.

#include <QString>

#include "catalogue/registros/TIBPT.h"
#include "platform/money/Currency.h"

class Query;

namespace Registros {

struct TProduto
{
    int IDProduto = 0;
    QString CodProprio;
    QString CodPropFornec;
    int IDFornec = 0;
    QString CNPJFabForn;
    QString Descricao;
    QString Unidade;
    QString GTIN;
    QString cBenef;
    QString EXTIPI;
    Currency VlrCusto;
    Currency VlrVenda;
    QString NCM;
    QString CEST;
    // Goods origin 0 to 8.
    int Origem = 0;
    int CST_ICSM = 0;
    int CSOSN = 0;
    QString ANP;
    QString IndEscala;
    int CST_IPI = 0;
    int CST_PIS = 0;
    int CST_COFINS = 0;
    Currency ALIQ_ICMS;
    Currency ALIQ_IPI;
    Currency ALIQ_PIS;
    Currency ALIQ_COFINS;
    // Purchase order and its item: filled by the caller.
    QString xPed;
    int nItemPed = 0;
    TIBPT IBPT;
    // Entry CFOPs: filled by the caller.
    int CFOPEntInt = 0;
    int CFOPEntExt = 0;
    int CFOPSaiInt = 0;
    int CFOPSaiExt = 0;
    int CFOPExterior = 0;
    int CFOPSaiIntNaoContr = 0;
    int CFOPSaiExtNaoContr = 0;
    Currency MG_LUCRO;
    Currency PRC_VENDA;
    Currency QtdFracao;

    // Every field empty or 0, the IBPT rates cleared.
    void Limpar();
    // The product with that CODIGO; nothing for 0. The record is cleared and filled only when
    // the row exists: an unknown code keeps the previous product (callers check IDProduto).
    void GetIDProduto(int aIDProduto);
    // The product of company aEmpresa registered for that supplier with that maker code (another
    // company's product is never its match); False, record unchanged, when there is none or the
    // supplier is 0. Database errors of both loads pass to the caller.
    [[nodiscard]] bool GetByCodFornecedor(int aEmpresa, int aIDFornecedor, const QString& aCodPropFornec);

private:
    void Carregar(const Query& q);
};

} // namespace Registros
