/*
 * Reads the tax context of one sale item through four statements that the constructor prepares
 * once and every call reuses: each use closes the statement, binds it, opens it and closes it
 * again. LerContexto goes in a fixed order: the active company from the session, the product's
 * columns, the company's regime and reform switch, then the PIS/COFINS rate types through
 * ObterTipoAliquotaCST, and last the IBS/CBS reductions. The result is a TContextoImpostos that
 * CalcularImpostos consumes.
 */
#include "pos/impostos/TLeitorContextoImpostos.h"

#include "core/ItemDaVenda.h"
#include "core/TDadosEmpresa.h"
#include "core/TSessaoEmpresa.h"
#include "platform/db/Query.h"
#include "platform/money/Errors.h"

// FProduto takes its SQL from ItemDaVenda::SqlProduto and is bound by CODIGO and EMPRESA; the
// other three statements bind only ID.
TLeitorContextoImpostos::TLeitorContextoImpostos(Connection& aConexao)
    : FProduto(std::make_unique<Query>(aConexao, ItemDaVenda::SqlProduto())),
      FTipoPIS(std::make_unique<Query>(aConexao, QStringLiteral("SELECT ALIQUOTA_TIPO FROM CAD_CST_PIS WHERE ID = :ID"))),
      FTipoCOFINS(
          std::make_unique<Query>(aConexao, QStringLiteral("SELECT ALIQUOTA_TIPO FROM CAD_CST_COFINS WHERE ID = :ID"))),
      FReducaoIBSCBS(std::make_unique<Query>(
          aConexao, QStringLiteral("SELECT PRED_IBS, PRED_CBS FROM CAD_CST_IBS_CBS WHERE ID = :ID AND ATIVO = 'SIM'")))
{
}

TLeitorContextoImpostos::~TLeitorContextoImpostos() = default;

QString TLeitorContextoImpostos::ObterTipoAliquotaCST(int aID, const QString& aTabela)
{
    // The table comes from a fixed list; only the id reaches the statement, bound.
    Query* q = nullptr;
    // The table name picks one of the prepared statements and is checked before the id, so a call
    // with both wrong reports the table.
    if (aTabela == u"CAD_CST_PIS")
        q = FTipoPIS.get();
    else if (aTabela == u"CAD_CST_COFINS")
        q = FTipoCOFINS.get();
    else
        throw InvalidArgumentError(QStringLiteral("Tabela de CST inválida: %1").arg(aTabela));
    if (aID < 1 || aID > 99)
        throw InvalidArgumentError(QStringLiteral("ID de CST inválido: %1").arg(aID));
    // Closing first lets the reused statement be rebound, whatever state an earlier call left it
    // in.
    q->close();
    q->param(QStringLiteral("ID")).setInteger(aID);
    q->open();
    if (q->isEmpty()) {
        q->close();
        throw PlatformError(QStringLiteral("CST %1 não encontrado na tabela %2").arg(aID).arg(aTabela));
    }
    // Trimmed, so trailing blanks in the stored type do not reach AliquotaCSTPercentual.
    const QString tipo = q->field(QStringLiteral("ALIQUOTA_TIPO")).asString().trimmed();
    q->close();
    return tipo;
}

Impostos::TContextoImpostos TLeitorContextoImpostos::LerContexto(int aProduto, int aIDCSTPIS, int aIDCSTCOFINS,
                                                                 int aIDCSTIBSCBS)
{
    Impostos::TContextoImpostos c;
    // Checked before any query runs.
    if (!SessaoEmpresa || !SessaoEmpresa->EmpresaSelecionada())
        throw InvalidOperationError(QStringLiteral("Nenhuma empresa ativa."));
    const TDadosEmpresa& empresa = SessaoEmpresa->DadosEmpresa();
    Query& produto = *FProduto;
    produto.close();
    produto.param(QStringLiteral("CODIGO")).setInteger(aProduto);
    produto.param(QStringLiteral("EMPRESA")).setInteger(empresa.EMPRESA);
    produto.open();
    // A product that is not found keeps the struct's defaults: ID_CST_ICMS empty, REDBC_ICMS zero
    // and ID_CSOSN_ICMS 0.
    if (!produto.isEmpty()) {
        const Field cst = produto.field(QStringLiteral("ID_CST_ICMS"));
        // A NULL situation gives an empty text, any other gives its integer as text; for example,
        // id 0 gives "0".
        c.ID_CST_ICMS = cst.isNull() ? QString() : QString::number(cst.asInteger());
        c.REDBC_ICMS = produto.field(QStringLiteral("REDBC_ICMS")).asCurrency();
        c.ID_CSOSN_ICMS = produto.field(QStringLiteral("ID_CSOSN_ICMS")).asInteger();
    }
    produto.close();

    c.REGIME_TRIB = empresa.REGIME_TRIB;
    // Only the exact text "SIM" turns the reform on.
    c.GERA_REFORMA_TRIBUTARIA = empresa.GERA_REFORMA_TRIBUTARIA == u"SIM";

    // Only regime 1 skips the look-up; regime 4 still reads the types.
    if (c.REGIME_TRIB != 1) {
        try {
            c.TipoAliquotaPIS = ObterTipoAliquotaCST(aIDCSTPIS, QStringLiteral("CAD_CST_PIS"));
            c.TipoAliquotaCOFINS = ObterTipoAliquotaCST(aIDCSTCOFINS, QStringLiteral("CAD_CST_COFINS"));
        } catch (const PlatformError& erro) {
            c.FalhaTipoAliquota = erro.mensagem();
        }
    }

    // Ids below 1 mean no situation; a missing or inactive one leaves both reductions at zero.
    if (c.GERA_REFORMA_TRIBUTARIA && aIDCSTIBSCBS >= 1) {
        Query& q = *FReducaoIBSCBS;
        q.close();
        q.param(QStringLiteral("ID")).setInteger(aIDCSTIBSCBS);
        q.open();
        if (!q.isEmpty()) {
            c.PRED_IBS = q.field(QStringLiteral("PRED_IBS")).asCurrency();
            c.PRED_CBS = q.field(QStringLiteral("PRED_CBS")).asCurrency();
        }
        q.close();
    }
    return c;
}
