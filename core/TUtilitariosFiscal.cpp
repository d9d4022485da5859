// The fiscal rules of TUtilitarios: CFOP, state and NCM checks, the IBS/CBS columns of the tax
// reform tables and the fiscal values of a product's last purchase.

#include "core/TUtilitarios.h"

#include <optional>

#include "core/TUtilitariosInterno.h"
#include "platform/db/DbError.h"

namespace {

// The customer's END_UF, or nothing when the customer does not exist.
std::optional<QString> ufDoCliente(int cliente)
{
    auto q = novaConsulta(QStringLiteral("SELECT END_UF FROM CAD_CLIENTES\nWHERE\nCODIGO=:ID"));
    q->param(QStringLiteral("ID")).setInteger(cliente);
    q->open();
    // A missing customer row gives nullopt, which callers tell apart from a customer whose END_UF
    // is empty.
    if (q->isEmpty())
        return std::nullopt;
    return q->field(QStringLiteral("END_UF")).asString();
}

// The columns the reform look-ups may read: the name is written into the statement, so it must
// be one of these (compared in upper case).
const QStringList& colunasCstIbsCbs()
{
    static const QStringList colunas = {
        QStringLiteral("ID"), QStringLiteral("CST_CODIGO"), QStringLiteral("NOME"),
        QStringLiteral("DESCRICAO_DETALHADA"), QStringLiteral("CCLASSTRIB"), QStringLiteral("NOME_CCLASSTRIB"),
        QStringLiteral("DESCRICAO_CCLASSTRIB"), QStringLiteral("LC_REDACAO"), QStringLiteral("LC_214_25"),
        QStringLiteral("TIPO_ALIQUOTA"), QStringLiteral("PRED_IBS"), QStringLiteral("PRED_CBS"),
        QStringLiteral("IND_TRIB_REGULAR"), QStringLiteral("IND_CRED_PRES_OPER"), QStringLiteral("IND_MONO_PADRAO"),
        QStringLiteral("IND_MONO_RETEN"), QStringLiteral("IND_MONO_RET"), QStringLiteral("IND_MONO_DIF"),
        QStringLiteral("IND_ESTORNO_CRED"), QStringLiteral("DATA_INICIO_VIG"), QStringLiteral("DATA_FIM_VIG"),
        QStringLiteral("DATA_ATUALIZACAO"), QStringLiteral("IND_NFE_ABI"), QStringLiteral("IND_NFE"),
        QStringLiteral("IND_NFCE"), QStringLiteral("IND_CTE"), QStringLiteral("IND_CTE_OS"), QStringLiteral("IND_BPE"),
        QStringLiteral("IND_BPE_TA"), QStringLiteral("IND_BPE_TM"), QStringLiteral("IND_NF3E"),
        QStringLiteral("IND_NFSE"), QStringLiteral("IND_NFSE_VIA"), QStringLiteral("IND_NFCOM"),
        QStringLiteral("IND_NFAG"), QStringLiteral("IND_NFGAS"), QStringLiteral("IND_DERE"), QStringLiteral("ANEXO"),
        QStringLiteral("LINK"), QStringLiteral("ATIVO"), QStringLiteral("OBSERVACOES"),
        QStringLiteral("DATA_CADASTRO"), QStringLiteral("DATA_ALTERACAO"), QStringLiteral("USUARIO_ALTERACAO"),
    };
    return colunas;
}

const QStringList& colunasReformaNcm()
{
    static const QStringList colunas = {
        QStringLiteral("ID"), QStringLiteral("ID_NCM"), QStringLiteral("ID_CST_IBS_CBS"),
        QStringLiteral("ALIQUOTA_IBS_UF"), QStringLiteral("ALIQUOTA_IBS_MUN"), QStringLiteral("ALIQUOTA_CBS"),
        QStringLiteral("ALIQUOTA_IS"), QStringLiteral("TEM_IMPOSTO_SELETIVO"), QStringLiteral("CST_IS"),
        QStringLiteral("CCLASS_TRIB_IS"), QStringLiteral("CCRED_PRES"), QStringLiteral("ATIVO"),
        QStringLiteral("OBSERVACOES"), QStringLiteral("DATA_CADASTRO"), QStringLiteral("DATA_ALTERACAO"),
        QStringLiteral("USUARIO_ALTERACAO"),
    };
    return colunas;
}

// Raises DbError, as the database would for an unknown column, before any SQL runs.
QString colunaPermitida(const QStringList& colunas, const QString& campo, const QString& tabela)
{
    // Trimmed and upper-cased before the check, so " pred_ibs " passes as PRED_IBS, and that
    // normalised name is what enters the SQL. The error quotes the name as given.
    const QString nome = campo.trimmed().toUpper();
    if (!colunas.contains(nome))
        throw DbError(QStringLiteral("Coluna \"%1\" não permitida na consulta de %2.").arg(campo, tabela));
    return nome;
}

// The active CAD_CST_IBS_CBS row of that id, open (possibly without rows).
std::unique_ptr<Query> abrirCstIbsCbs(int aIDCST, const QString& coluna)
{
    // The column is placed in the SQL text, so it must come from colunaPermitida. Rows with ATIVO
    // other than 'SIM' are left out.
    auto q = novaConsulta(QStringLiteral("SELECT %1 FROM CAD_CST_IBS_CBS WHERE ID = :ID AND ATIVO = 'SIM'").arg(coluna));
    q->param(QStringLiteral("ID")).setInteger(aIDCST);
    q->open();
    return q;
}

// Upper-cases the chosen column and cuts it to `limite` characters when `limite` is positive; a
// 75-character description comes back as its first 60. Any failure is logged under `operacao` and
// gives an empty string.
QString textoDoCfop(int nCFOP, const QString& operacao, const QString& coluna, int limite)
{
    return protegido(operacao, QString(), [&] {
        auto q = novaConsulta(QStringLiteral("SELECT DESCRICAO, DETALHE FROM CAD_CFOP\nWHERE CODIGO=:CODIGO"));
        q->param(QStringLiteral("CODIGO")).setInteger(nCFOP);
        q->open();
        const QString texto = q->field(coluna).asString().toUpper();
        return limite > 0 ? texto.left(limite) : texto;
    });
}

// The column divided by the units, rounded once to four decimals (NBR 5891: a tail of exactly 5
// goes to the even digit, as Currency's division does); 0 for no units.
Currency porUnidade(const Query& q, const char* coluna, Currency unidades)
{
    if (unidades <= Currency(0))
        return {};
    return q.field(QString::fromLatin1(coluna)).asCurrency() / unidades;
}

// The retained ST a sale repeats is the one its own product bore when the shop bought it: the
// product's latest item (latest DATAENTRADA, then purchase; by IDPRODUTO, never the supplier's
// code another product may share) of a purchase of the active company that was posted and not
// cancelled by its supplier, per unit of the product. Nothing for a code that is no number, no
// such purchase or a failure (logged as "GetCompraItemFiscal").
std::unique_ptr<TCompraItemFiscal> compraItemFiscal(const QString& aProduto)
{
    bool numero = false;
    const int produto = aProduto.trimmed().toInt(&numero);
    // " 42 " is read as 42, while "42a", "" or "0" return nullptr without touching the database.
    if (!numero || produto <= 0)
        return nullptr;
    // The empty pointer is the neutral value, so a database failure looks to the caller like no
    // purchase found.
    return protegido(QStringLiteral("GetCompraItemFiscal"), std::unique_ptr<TCompraItemFiscal>(), [&] {
        auto q = novaConsulta(QStringLiteral(
            "SELECT FIRST 1 I.*, C.CODIGO AS COMPRA FROM COMPRAS_ITENS I JOIN COMPRAS C ON C.CODIGO = I.CODIGO\n"
            "WHERE I.IDPRODUTO = :IDPRODUTO AND C.EMPRESA = :EMPRESA AND C.ATUALIZADO = 'SIM'\n"
            "  AND COALESCE(C.CANCELADA_FORNECEDOR, 'NAO') <> 'SIM'\n"
            "ORDER BY C.DATAENTRADA DESC NULLS LAST, C.CODIGO DESC, I.ID DESC"));
        q->param(QStringLiteral("IDPRODUTO")).setInteger(produto);
        q->param(QStringLiteral("EMPRESA")).setInteger(empresaAtiva().EMPRESA);
        q->open();
        if (q->isEmpty())
            return std::unique_ptr<TCompraItemFiscal>();

        auto item = std::make_unique<TCompraItemFiscal>();
        // ID holds the purchase's code (the COMPRA alias), not the item row's own ID.
        item->ID = q->field(QStringLiteral("COMPRA")).asInteger();
        // CodFabricante holds the item's PRODUTO column as stored on the purchase.
        item->CodFabricante = q->field(QStringLiteral("PRODUTO")).asString();
        item->Descricao = q->field(QStringLiteral("DESCRICAO")).asString();
        item->QTDE = q->field(QStringLiteral("QUANTIDADE")).asCurrency();
        // The units of the product that entered: a box of 12 is 12 units, as the posting counts.
        const Currency fracao = q->field(QStringLiteral("QTDE_FRACIONADO")).asCurrency();
        // Two boxes with QTDE_FRACIONADO 12 give 2 × 12 ÷ 1 = 24 units; a fraction of 0 or below
        // keeps QTDE as the unit count.
        item->UNIDADES = fracao > Currency(0) ? Currency::multiplicarDividirABNT(item->QTDE, fracao, Currency(1), 4)
                                              : item->QTDE;
        item->PICMS = q->field(QStringLiteral("ICMS")).asCurrency();
        // Per-unit values divide by UNIDADES, not QTDE: ICMS_VALOR 36.00 over those 24 units gives
        // 1.5000, where dividing by the 2 boxes would give 18.
        item->VICMS = porUnidade(*q, "ICMS_VALOR", item->UNIDADES);
        item->VBCST = porUnidade(*q, "VBCST", item->UNIDADES);
        item->VICMSST = porUnidade(*q, "VICMSST", item->UNIDADES);
        item->VBCSTRet = porUnidade(*q, "VBCSTRET", item->UNIDADES);
        item->VICMSSTRet = porUnidade(*q, "VICMSSTRET", item->UNIDADES);
        item->VICMSSubstituto = porUnidade(*q, "VICMSSUBSTITUTO", item->UNIDADES);
        item->VBCEfet = porUnidade(*q, "VBCEFET", item->UNIDADES);
        item->VICMSEfet = porUnidade(*q, "VICMSEFET", item->UNIDADES);
        // The Total fields keep the whole item's amounts undivided, alongside the per-unit values
        // above.
        item->TotalVBCSTRet = q->field(QStringLiteral("VBCSTRET")).asCurrency();
        item->TotalVICMSSTRet = q->field(QStringLiteral("VICMSSTRET")).asCurrency();
        item->TotalVICMSSubstituto = q->field(QStringLiteral("VICMSSUBSTITUTO")).asCurrency();
        item->TotalVBCST = q->field(QStringLiteral("VBCST")).asCurrency();
        item->TotalVICMSST = q->field(QStringLiteral("VICMSST")).asCurrency();
        // Rates and reductions are copied as they are, since a percentage does not change with the
        // quantity.
        item->PICMSST = q->field(QStringLiteral("PICMSST")).asCurrency();
        item->PST = q->field(QStringLiteral("PST")).asCurrency();
        item->PREDBCEfet = q->field(QStringLiteral("PREDBCEFET")).asCurrency();
        item->PICMSEfet = q->field(QStringLiteral("PICMSEFET")).asCurrency();
        item->PREDBCST = q->field(QStringLiteral("PREDBCST")).asCurrency();
        return item;
    });
}

} // namespace

// The CFOP is chosen in this order: the customer's own CFOP when above 0; else 0 for an unknown
// customer; else the company's in-state or out-of-state default, by END_UF. Any failure gives 0.
int TUtilitarios::GetCFOP(int aCliente)
{
    return protegido(QStringLiteral("GetCFOP"), 0, [&] {
        // GetCFOPCliente swallows its own failure as 0, so a failed read falls through to the UF
        // rule instead of ending here.
        const int proprio = GetCFOPCliente(aCliente);
        if (proprio > 0)
            return proprio;
        const std::optional<QString> uf = ufDoCliente(aCliente);
        if (!uf)
            return 0;
        const TDadosEmpresa& empresa = empresaAtiva();
        // The comparison is exact and case-sensitive: "sp" and "SP" count as different states.
        return *uf == empresa.END_UF ? empresa.NFE_CFOP_DENTRO_ET : empresa.NFE_CFOP_FORA_ET;
    });
}

int TUtilitarios::GetCFOPCliente(int nCliente)
{
    return protegido(QStringLiteral("GetCFOPCliente"), 0, [&] {
        auto q = novaConsulta(QStringLiteral(" SELECT CFOP from CAD_CLIENTES \nWHERE CODIGO=:CODIGO"));
        q->param(QStringLiteral("CODIGO")).setInteger(nCliente);
        q->open();
        return q->field(QStringLiteral("CFOP")).asInteger();
    });
}

int TUtilitarios::GetCFOPProduto(int aCliente, int aProduto)
{
    return protegido(QStringLiteral("GetCFOPProduto"), 0, [&] {
        // An unknown customer gives 0 without reading the product.
        const std::optional<QString> uf = ufDoCliente(aCliente);
        if (!uf)
            return 0;
        // Any UF text that differs from the company's, even only in case or spacing, picks the
        // out-of-state column.
        const bool foraDoEstado = *uf != empresaAtiva().END_UF;
        auto q = novaConsulta(
            QStringLiteral("SELECT CFOP_DENTRO_ESTADO, CFOP_FORA_ESTADO FROM CAD_PRODUTOS\nWHERE CODIGO=:CODIGO"));
        q->param(QStringLiteral("CODIGO")).setInteger(aProduto);
        q->open();
        return q->field(foraDoEstado ? QStringLiteral("CFOP_FORA_ESTADO") : QStringLiteral("CFOP_DENTRO_ESTADO"))
            .asInteger();
    });
}

// Defaults to the same state: a customer code of 0 or below, an unknown customer and a failed read
// all give true. Only a known customer with a different END_UF gives false.
bool TUtilitarios::GetChecarMesmaUF(int aCliente)
{
    if (aCliente <= 0)
        return true;
    return protegido(QStringLiteral("GetChecarMesmaUF"), true, [&] {
        const std::optional<QString> uf = ufDoCliente(aCliente);
        return !uf || *uf == empresaAtiva().END_UF;
    });
}

// True only when a product of the active company has this REFERENCIA and its ID_NCM finds no
// CAD_NCM row (an empty or unknown NCM). An unknown reference or a failure gives false.
bool TUtilitarios::ChecarNCMProduto(const QString& aReferencia)
{
    return protegido(QStringLiteral("ChecarNCMProduto"), false, [&] {
        auto q = novaConsulta(QStringLiteral(" SELECT * FROM CAD_PRODUTOS P\n"
                                             " LEFT JOIN CAD_NCM NCM ON NCM.CODIGO = P.ID_NCM\n"
                                             " WHERE NCM.CODIGO IS NULL\n"
                                             " AND P.EMPRESA=:EMPRESA\n"
                                             " AND P.REFERENCIA=:REFERENCIA"));
        q->param(QStringLiteral("EMPRESA")).setInteger(empresaAtiva().EMPRESA);
        q->param(QStringLiteral("REFERENCIA")).setString(aReferencia);
        q->open();
        return !q->isEmpty();
    });
}

bool TUtilitarios::ChecarNCMProdutoID(int aProduto)
{
    // Logged under the same name as the reference variant, so log lines do not tell the two apart.
    return protegido(QStringLiteral("ChecarNCMProduto"), false, [&] {
        auto q = novaConsulta(QStringLiteral(" SELECT 1 FROM CAD_PRODUTOS P\n"
                                             " LEFT JOIN CAD_NCM NCM ON NCM.CODIGO = P.ID_NCM\n"
                                             " WHERE NCM.CODIGO IS NULL\n"
                                             " AND P.EMPRESA=:EMPRESA\n"
                                             " AND P.CODIGO=:PRODUTO"));
        q->param(QStringLiteral("EMPRESA")).setInteger(empresaAtiva().EMPRESA);
        q->param(QStringLiteral("PRODUTO")).setInteger(aProduto);
        q->open();
        return !q->isEmpty();
    });
}

// The description is cut to 60 characters; the detail below passes 0 and comes back whole.
QString TUtilitarios::GetCFOPDescricao(int nCFOP)
{
    return textoDoCfop(nCFOP, QStringLiteral("GetCFOPDescricao"), QStringLiteral("DESCRICAO"), 60);
}

QString TUtilitarios::GetCFOPDetalhe(int nCFOP)
{
    return textoDoCfop(nCFOP, QStringLiteral("GetCFOPDetalhe"), QStringLiteral("DETALHE"), 0);
}

// The column is checked before the id, so a bad name raises even for id 0. Unlike the CFOP
// look-ups, this is not wrapped in protegido, so database errors reach the caller.
QString TUtilitarios::GetCSTIBSCBSCampo(int aIDCST, const QString& aCampo)
{
    const QString coluna = colunaPermitida(colunasCstIbsCbs(), aCampo, QStringLiteral("CAD_CST_IBS_CBS"));
    if (aIDCST <= 0)
        return {};
    return abrirCstIbsCbs(aIDCST, coluna)->field(coluna).asString();
}

// Applies the same checks as GetCSTIBSCBSCampo but reads the value as Currency; an id of 0 or
// below gives a zero Currency.
Currency TUtilitarios::GetCSTIBSCBSCampoValor(int aIDCST, const QString& aCampo)
{
    const QString coluna = colunaPermitida(colunasCstIbsCbs(), aCampo, QStringLiteral("CAD_CST_IBS_CBS"));
    if (aIDCST <= 0)
        return {};
    return abrirCstIbsCbs(aIDCST, coluna)->field(coluna).asCurrency();
}

// The column is checked first. A blank NCM gives a zero Currency without a query, and database
// errors propagate to the caller.
Currency TUtilitarios::GetAliquotaNCM(const QString& aNCM, const QString& aCampo)
{
    const QString coluna = colunaPermitida(colunasReformaNcm(), aCampo, QStringLiteral("REFORMA_TRIBUTARIA_NCM"));
    if (aNCM.trimmed().isEmpty())
        return {};
    // The link names its NCM by CAD_NCM.ID; the code the caller holds is CAD_NCM.CODIGO.
    auto q = novaConsulta(QStringLiteral("SELECT R.%1 FROM REFORMA_TRIBUTARIA_NCM R\n"
                                         "INNER JOIN CAD_NCM N ON N.ID = R.ID_NCM\n"
                                         "WHERE N.CODIGO = :NCM AND R.ATIVO = 'SIM'")
                              .arg(coluna));
    q->param(QStringLiteral("NCM")).setString(aNCM);
    q->open();
    return q->field(coluna).asCurrency();
}

std::unique_ptr<TCompraItemFiscal> TUtilitarios::GetCompraItemFiscal(const QString& aProduto)
{
    return compraItemFiscal(aProduto);
}

// Both this and GetCompraItemFiscal call compraItemFiscal, so they return identical results for
// the same product.
std::unique_ptr<TCompraItemFiscal> TUtilitarios::GetItemFiscal(const QString& aProduto)
{
    return compraItemFiscal(aProduto);
}
