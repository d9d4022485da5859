/*
 * Loads a TProduto from CAD_PRODUTOS either by code or by company, supplier and maker code. Both
 * lookups lead into Carregar, which clears the record, copies the columns and then fetches the
 * IBPT rates of the product's NCM and IPI exception.
 */
#include "catalogue/registros/TProduto.h"

#include "core/TdmConexao.h"
#include "platform/db/Query.h"

namespace Registros {

void TProduto::Limpar() { *this = TProduto(); }

void TProduto::GetIDProduto(int aIDProduto)
{
    if (aIDProduto == 0)
        return;
    Query q(ConexaoDoPrograma(), QStringLiteral("SELECT * FROM CAD_PRODUTOS WHERE CODIGO = :CODIGO"));
    q.param(QStringLiteral("CODIGO")).setInteger(aIDProduto);
    q.open();
    if (!q.isEmpty())
        Carregar(q);
}

bool TProduto::GetByCodFornecedor(int aEmpresa, int aIDFornecedor, const QString& aCodPropFornec)
{
    if (aIDFornecedor == 0)
        return false;
    Query q(ConexaoDoPrograma(), QStringLiteral("SELECT * FROM CAD_PRODUTOS WHERE EMPRESA = :EMPRESA AND FORNECEDOR = "
                                                ":FORNECEDOR AND CODIGO_FABRICANTE = :CODIGO_FABRICANTE"));
    q.param(QStringLiteral("EMPRESA")).setInteger(aEmpresa);
    q.param(QStringLiteral("FORNECEDOR")).setInteger(aIDFornecedor);
    q.param(QStringLiteral("CODIGO_FABRICANTE")).setString(aCodPropFornec);
    q.open();
    if (q.isEmpty())
        return false;
    Carregar(q);
    return true;
}

void TProduto::Carregar(const Query& q)
{
    auto t = [&q](const char* coluna) { return q.field(QString::fromLatin1(coluna)).asString(); };
    auto i = [&q](const char* coluna) { return q.field(QString::fromLatin1(coluna)).asInteger(); };
    auto v = [&q](const char* coluna) { return q.field(QString::fromLatin1(coluna)).asCurrency(); };
    // Clearing comes before any field is read. Fields with no column here, such as CNPJFabForn,
    // cBenef, xPed, nItemPed, the entry CFOPs and CFOPSaiIntNaoContr, end up empty or 0.
    Limpar();
    IDProduto = i("CODIGO");
    CodProprio = t("REFERENCIA");
    CodPropFornec = t("CODIGO_FABRICANTE");
    IDFornec = i("FORNECEDOR");
    Descricao = t("DESCRICAO");
    Unidade = t("UNIDADE");
    GTIN = t("CODIGO_BARRA");
    EXTIPI = t("EXTIPI");
    VlrCusto = v("PRC_CUSTO");
    // PRC_VENDA is read here and again into PRC_VENDA below, so after a load VlrVenda and
    // PRC_VENDA hold the same value.
    VlrVenda = v("PRC_VENDA");
    NCM = t("ID_NCM");
    CEST = t("ID_CEST");
    Origem = i("ID_CST_ORIGEM");
    CST_ICSM = i("ID_CST_ICMS");
    CSOSN = i("ID_CSOSN_ICMS");
    ANP = t("ID_ANP");
    IndEscala = t("INDESCALA");
    CST_IPI = i("ID_CST_IPI");
    CST_PIS = i("ID_CST_PIS");
    CST_COFINS = i("ID_CST_COFINS");
    ALIQ_ICMS = v("ALIQ_ICMS");
    ALIQ_IPI = v("ALIQ_IPI");
    ALIQ_PIS = v("ALIQ_PIS");
    ALIQ_COFINS = v("ALIQ_COFINS");
    CFOPSaiInt = i("CFOP_DENTRO_ESTADO");
    CFOPSaiExt = i("CFOP_FORA_ESTADO");
    CFOPExterior = i("CFOP_EXPORTACAO");
    CFOPSaiExtNaoContr = i("CFOP_FORA_NAO_CONT");
    MG_LUCRO = v("MG_LUCRO");
    PRC_VENDA = v("PRC_VENDA");
    QtdFracao = v("QTD_FRACAO");
    // Runs last because it needs NCM, EXTIPI and Origem already read. Without a CAD_IBPT row, the
    // rates stay at the zero that Limpar set.
    IBPT.GetIBPT(NCM, EXTIPI, Origem);
}

} // namespace Registros
