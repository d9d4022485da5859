/*
 * Deletes a sale that never became a document, inside the caller's transaction. Excluir reads the
 * NFC-e number the row holds before the row goes. It then returns the stock, reopens the order and
 * deletes the receivables, the card receivables and the sale, and records the number as left
 * behind. The caller commits or rolls back, and only after the commit hands the same number to
 * LogarNumeroAbandonado.
 */
#include "pos/venda/TExclusaoVenda.h"

#include "core/TGerenciadorLog.h"
#include "core/TUtilitarios.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "pos/pedidos/TPedidoDaVenda.h"
#include "pos/venda/TNumerosAbandonados.h"

TExclusaoVenda::TNumeroFiscal TExclusaoVenda::NumeroFiscal(Connection& aConexao, int aIDVenda)
{
    // Only an NFC-e row with a number above 0 yields a number. Any other sale, or no row at all,
    // gives the default with Empresa 0, an empty Serie and Numero 0.
    Query q(aConexao, QStringLiteral("SELECT EMPRESA, SERIE, NUMERO_NOTAFISCAL FROM VENDAS WHERE CODIGO = :V "
                                     "AND TIPO_NF = 'NFCE' AND NUMERO_NOTAFISCAL > 0"));
    q.param(QStringLiteral("V")).setInteger(aIDVenda);
    q.open();
    if (q.eof())
        return {};
    return {q.field(0).asInteger(), q.field(1).asString(), q.field(2).asInteger()};
}

bool TExclusaoVenda::NomeiaDocumento(Connection& aConexao, int aIDVenda)
{
    // COALESCE and TRIM make a null column count as blank as well as an empty or all-space one.
    Query q(aConexao, QStringLiteral("SELECT COUNT(*) FROM VENDAS WHERE CODIGO = :V AND "
                                     "(TRIM(COALESCE(NFE_ARQUIVO, '')) <> '' OR TRIM(COALESCE(NFE_CHAVEACESSO, '')) <> '')"));
    q.param(QStringLiteral("V")).setInteger(aIDVenda);
    q.open();
    return q.field(0).asInteger() > 0;
}

bool TExclusaoVenda::Excluir(Connection& aConexao, int aIDVenda, const QString& aOrigem, TNumeroFiscal& aNumero)
{
    // Read first, because the row it comes from is deleted further down. The caller gets it
    // through aNumero even when the method returns false.
    aNumero = NumeroFiscal(aConexao, aIDVenda);
    Query itens(aConexao, QStringLiteral("SELECT COUNT(*) FROM VENDAS_ITENS WHERE CODIGO = :V"));
    itens.param(QStringLiteral("V")).setInteger(aIDVenda);
    itens.open();
    const bool temItens = itens.field(0).asInteger() > 0;
    itens.close();
    // A sale with no items skips the stock step entirely. A failed stock return stops here, before
    // any deletion, and leaves the rollback to the caller.
    if (temItens && !TUtilitarios::CancelarEstoqueVenda(aIDVenda, aOrigem, QStringLiteral("Venda cancelada")))
        return false;
    // Its order is open again (it was billed only if the sale came into force).
    TPedidoDaVenda::Reabrir(aConexao, aIDVenda);
    // Receivables and card receivables are deleted before the sale's own row.
    TUtilitarios::SQLExcluirCtaReceber(aIDVenda);
    TUtilitarios::SQLExcluirCtaCartao(aIDVenda);
    TUtilitarios::SQLExcluirVenda(aIDVenda);
    // Recorded on every path that reaches here, including a sale whose number read as 0.
    TNumerosAbandonados::Registrar(aConexao, {aNumero.Empresa, aNumero.Serie, aNumero.Numero,
                                              TNumerosAbandonados::MotivoVendaExcluida, aIDVenda});
    return true;
}

void TExclusaoVenda::LogarNumeroAbandonado(const TNumeroFiscal& aNumero, int aUsuario)
{
    // A number taken for a sale that was then deleted is never used: the back office voids it.
    if (aNumero.Numero <= 0)
        return;
    TGerenciadorLog::LogarSistema(aUsuario, QStringLiteral("PDV"), QStringLiteral("FrmPDV"),
                                  QStringLiteral("NFCE_NUMERO_ABANDONADO"),
                                  QStringLiteral("Número de NFC-e sem venda: empresa %1, série %2, número %3.")
                                      .arg(aNumero.Empresa)
                                      .arg(aNumero.Serie)
                                      .arg(aNumero.Numero),
                                  TNivelLog::nlWarn);
}
