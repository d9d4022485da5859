/*
 * Computes NF-e wizard item taxes and writes a sale's totals. The constructor builds one
 * TLeitorContextoImpostos on the given connection, and ImpostosNFe's functions compute on the
 * context it reads. AtualizarTotais sums the sale's VENDAS_ITENS rows with SqlSomaProduto and
 * reads freight and insurance from VENDAS. It then rewrites the sale's header columns in one
 * transaction, and FCalculandoImpostos stays raised until it returns. The active company is looked
 * up at every AtualizarTotais call, never cached.
 */
#include "fiscal/emissao/TCalculoImpostosNFe.h"

#include "core/TDadosEmpresa.h"
#include "core/TSessaoEmpresa.h"
#include "core/caixa/TOrdemTravas.h"
#include "platform/db/Query.h"
#include "platform/db/TransactionGuard.h"
#include "platform/money/Errors.h"
#include "pos/impostos/TLeitorContextoImpostos.h"

namespace {

// Raises InvalidOperationError when there is no company session or no company is selected, so
// AtualizarTotais stops before it opens a transaction or reads any row.
const TDadosEmpresa& empresa()
{
    if (!SessaoEmpresa || !SessaoEmpresa->EmpresaSelecionada())
        throw InvalidOperationError(QStringLiteral("Nenhuma empresa ativa."));
    return SessaoEmpresa->DadosEmpresa();
}

} // namespace

TCalculoImpostosNFe::TCalculoImpostosNFe(Connection& aConexao)
    : FConexao(aConexao), FContexto(std::make_unique<TLeitorContextoImpostos>(aConexao))
{
}

// Defaulted here rather than in the header because the unique_ptr's TLeitorContextoImpostos is
// only forward-declared there, and its destructor needs the complete type.
TCalculoImpostosNFe::~TCalculoImpostosNFe() = default;

QString TCalculoImpostosNFe::ObterTipoAliquotaCST(int aID, const QString& aTabela)
{
    return FContexto->ObterTipoAliquotaCST(aID, aTabela);
}

ImpostosNFe::TContextoItemNFe TCalculoImpostosNFe::LerContexto(const ImpostosNFe::TItemNFe& aItem)
{
    return FContexto->LerContexto(aItem.ID_PRODUTO, aItem.IDCSTPIS, aItem.IDCSTCOFINS, aItem.ID_CST_IBS_CBS);
}

// The order is required: CalcularTotalItem writes the item's total into aItem first, so the ICMS
// step works on the updated item, using the context read for its product and situations. The text
// returned is CalcularICMS's.
QString TCalculoImpostosNFe::CalcularItem(ImpostosNFe::TItemNFe& aItem)
{
    ImpostosNFe::CalcularTotalItem(aItem);
    return ImpostosNFe::CalcularICMS(aItem, LerContexto(aItem));
}

// Every sum is wrapped in COALESCE, so a sale with no items yields one row of zeros rather than
// NULLs. T_BC also treats a NULL price, quantity or discount as 0 row by row. With :SIMPLES = 1,
// the CASE without ELSE gives NULL for items whose product's CSOSN is not 900, and SUM skips them.
// Example: items with ICMS 18,00 (CSOSN 102) and 10,00 (CSOSN 900) give TOT_VICMS 10,00 in Simples
// Nacional and 28,00 otherwise.
QString TCalculoImpostosNFe::SqlSomaProduto()
{
    return QStringLiteral(
        "SELECT "
        "COALESCE(SUM(QUANTIDADE), 0) AS TOT_QTDE, "
        "COALESCE(SUM(VLR_UNIT), 0) AS TOT_VUNIT, "
        "COALESCE(SUM(VLR_UNIT * QUANTIDADE), 0) AS TOT_VUNIT_QTDE, "
        "COALESCE(SUM(VLR_DESCONTO), 0) AS TOT_VDESC, "
        "COALESCE(SUM(VLR_TOTAL), 0) AS TOT_VTOTAL, "
        // In Simples Nacional only the CSOSN 900 items declare an ICMS of their own (as the
        // document's items do); a row of another CSOSN that holds one, from an older version or
        // a product changed since, is left out.
        "COALESCE(SUM(CASE WHEN :SIMPLES = 0 OR (SELECT P.ID_CSOSN_ICMS FROM CAD_PRODUTOS P "
        "WHERE P.CODIGO = VENDAS_ITENS.ID_PRODUTO) = 900 THEN BASE_ICMS END), 0) AS TOT_BCICMS, "
        "COALESCE(SUM(CASE WHEN :SIMPLES = 0 OR (SELECT P.ID_CSOSN_ICMS FROM CAD_PRODUTOS P "
        "WHERE P.CODIGO = VENDAS_ITENS.ID_PRODUTO) = 900 THEN VLR_ICMS END), 0) AS TOT_VICMS, "
        "COALESCE(SUM(VLR_IPI), 0) AS TOT_VIPI, "
        "COALESCE(SUM(VPIS), 0) AS TOT_VPIS, "
        "COALESCE(SUM(VCOFINS), 0) AS TOT_VCOFINS, "
        "COALESCE(SUM(VLR_OUTROS), 0) AS TOT_OUTROS, "
        "COALESCE(SUM(BICMS_ST), 0) AS TOT_BCST, "
        "COALESCE(SUM(VLR_ICMS_ST), 0) AS TOT_ST, "
        "COALESCE(SUM(COALESCE(VLR_UNIT, 0) * COALESCE(QUANTIDADE, 0) - COALESCE(VLR_DESCONTO, 0)), 0) AS T_BC, "
        "COALESCE(SUM(VLR_CUSTO_PRODUTO * QUANTIDADE), 0) AS TOT_CUSTO_PRODUTO, "
        "COALESCE(SUM(VLR_IBS_UF), 0) AS TOT_IBS_UF, "
        "COALESCE(SUM(VLR_IBS_MUN), 0) AS TOT_IBS_MUN, "
        "COALESCE(SUM(VLR_CBS), 0) AS TOT_CBS, "
        "COALESCE(SUM(VLR_IS), 0) AS TOT_IS, "
        "COALESCE(SUM(VLR_BASE_IBS_CBS), 0) AS TOT_BASE_IBS_CBS "
        "FROM VENDAS_ITENS "
        "WHERE "
        "CODIGO=:IDVENDA");
}

void TCalculoImpostosNFe::AtualizarTotais(int aVenda)
{
    // Saves the flag's value, raises it, and restores the saved value on any exit, exceptions
    // included. A nested call therefore leaves it true until the outermost call returns.
    struct Guarda
    {
        bool& flag;
        bool antes;
        explicit Guarda(bool& f) : flag(f), antes(f) { flag = true; }
        ~Guarda() { flag = antes; }
    } guarda(FCalculandoImpostos);

    const TDadosEmpresa& e = empresa();
    const bool reforma = e.GERA_REFORMA_TRIBUTARIA == u"SIM";

    TransactionGuard transacao(FConexao);
    Query soma(FConexao, SqlSomaProduto());
    soma.param(QStringLiteral("IDVENDA")).setInteger(aVenda);
    soma.param(QStringLiteral("SIMPLES")).setInteger(RegimeSimplesNacional(e.REGIME_TRIB) ? 1 : 0);
    soma.open();
    auto s = [&soma](const char* campo) { return soma.field(QString::fromLatin1(campo)).asCurrency(); };

    Query venda(FConexao, QStringLiteral("SELECT COALESCE(VLR_FRETE, 0) AS FRETE, COALESCE(VLR_SEGURO, 0) AS SEGURO "
                                         "FROM VENDAS WHERE CODIGO = :CODIGO"));
    venda.param(QStringLiteral("CODIGO")).setInteger(aVenda);
    venda.open();
    // A missing sale raises here, before any write.
    if (venda.isEmpty())
        throw InvalidArgumentError(QStringLiteral("Venda %1 não encontrada.").arg(aVenda));

    const Currency icmsValor = s("TOT_VICMS");
    const Currency icmsBase = s("TOT_BCICMS");
    const Currency ipi = s("TOT_VIPI");
    const Currency outros = s("TOT_OUTROS");
    // The substitution is the items' own, as the document declares it item by item.
    Currency total = s("TOT_VTOTAL") + s("TOT_ST") +
                     venda.field(QStringLiteral("FRETE")).asCurrency() +
                     venda.field(QStringLiteral("SEGURO")).asCurrency() + ipi + outros;
    // The selective tax enters the total only with the reform on and only when positive. Example:
    // items 100,00 + ST 10,00 + freight 5,00 + insurance 2,00 + IPI 3,00 + other 1,00 gives
    // 121,00. An IS of 4,00 then makes it 125,00.
    if (reforma && s("TOT_IS") > Currency())
        total += s("TOT_IS");

    QString sql = QStringLiteral(
        "UPDATE VENDAS SET VLR_DESCONTO = :VLR_DESCONTO, QTDE_PRODUTOS = :QTDE_PRODUTOS, "
        "VALOR_PRODUTOS = :VALOR_PRODUTOS, ICMS_VALOR = :ICMS_VALOR, VLR_ICMS = :VLR_ICMS, "
        "ICMS_BASECALCULO = :ICMS_BASECALCULO, IPI_VALOR = :IPI_VALOR, VLR_PIS = :VLR_PIS, "
        "VLR_COFINS = :VLR_COFINS, VLR_DESPESAS_ASSESSORIAS = :VLR_DESPESAS_ASSESSORIAS, "
        "VLR_CUSTO_PRODUTO = :VLR_CUSTO_PRODUTO, TOTAL_NF = :TOTAL_NF, "
        "ICMS_BASECALCULO_SUBSTITUICAO = :BCST, ICMS_BASECALCULO_SUBSTITUICAO_V = :ST");
    // Without the reform, the reform columns are left out of the UPDATE, so whatever the sale row
    // already holds in them stays as it was.
    if (reforma)
        sql += QStringLiteral(", VLR_BASE_IBS_CBS = :VLR_BASE_IBS_CBS, VLR_IBS_UF = :VLR_IBS_UF, "
                              "VLR_IBS_MUN = :VLR_IBS_MUN, VLR_CBS = :VLR_CBS, VLR_IS = :VLR_IS");
    sql += QStringLiteral(" WHERE CODIGO = :CODIGO");
    Query grava(FConexao, sql);
    grava.param(QStringLiteral("VLR_DESCONTO")).setCurrency(s("TOT_VDESC"));
    grava.param(QStringLiteral("QTDE_PRODUTOS")).setCurrency(s("TOT_QTDE"));
    grava.param(QStringLiteral("VALOR_PRODUTOS")).setCurrency(s("TOT_VUNIT_QTDE"));
    grava.param(QStringLiteral("ICMS_VALOR")).setCurrency(icmsValor);
    grava.param(QStringLiteral("VLR_ICMS")).setCurrency(icmsValor);
    grava.param(QStringLiteral("ICMS_BASECALCULO")).setCurrency(icmsBase);
    grava.param(QStringLiteral("IPI_VALOR")).setCurrency(ipi);
    grava.param(QStringLiteral("VLR_PIS")).setCurrency(s("TOT_VPIS"));
    grava.param(QStringLiteral("VLR_COFINS")).setCurrency(s("TOT_VCOFINS"));
    grava.param(QStringLiteral("VLR_DESPESAS_ASSESSORIAS")).setCurrency(outros);
    grava.param(QStringLiteral("VLR_CUSTO_PRODUTO")).setCurrency(s("TOT_CUSTO_PRODUTO"));
    grava.param(QStringLiteral("TOTAL_NF")).setCurrency(total);
    grava.param(QStringLiteral("BCST")).setCurrency(s("TOT_BCST"));
    grava.param(QStringLiteral("ST")).setCurrency(s("TOT_ST"));
    if (reforma) {
        grava.param(QStringLiteral("VLR_BASE_IBS_CBS")).setCurrency(s("TOT_BASE_IBS_CBS"));
        grava.param(QStringLiteral("VLR_IBS_UF")).setCurrency(s("TOT_IBS_UF"));
        grava.param(QStringLiteral("VLR_IBS_MUN")).setCurrency(s("TOT_IBS_MUN"));
        grava.param(QStringLiteral("VLR_CBS")).setCurrency(s("TOT_CBS"));
        grava.param(QStringLiteral("VLR_IS")).setCurrency(s("TOT_IS"));
    }
    grava.param(QStringLiteral("CODIGO")).setInteger(aVenda);
    // Both cursors are closed only after the last s(...) read, because the lambda reads soma's
    // current row.
    soma.close();
    venda.close();
    // The UPDATE runs inside TOrdemTravas::NomeandoVenda for this sale. The commit follows only if
    // it returns without raising.
    TOrdemTravas::NomeandoVenda(aVenda, [&] { grava.execute(); });
    transacao.commit();
}
