/*
 * Scopes order queries to the session's company: Empresa gives its number, or 0 without a selected
 * company, and FiltroAbertos builds the search filter of its open orders that no sale holds.
 */
#include "pos/pedidos/PedidosDaEmpresa.h"

#include "core/TSessaoEmpresa.h"
#include "core/TSituacaoVenda.h"

namespace PedidosDaEmpresa {

int Empresa()
{
    return SessaoEmpresa && SessaoEmpresa->EmpresaSelecionada() ? SessaoEmpresa->DadosEmpresa().EMPRESA : 0;
}

QString VendaSeguraPedido(const QString& AAlias)
{
    return TSituacaoVenda::CondicaoSql(AAlias, "SEGURA_PEDIDO");
}

// The NOT EXISTS drops an order as soon as any sale, aliased PV, holds it.
QString FiltroAbertos()
{
    // A number, never text typed by anyone.
    return QStringLiteral("STATUS = 'ABERTO' AND EMPRESA = %1 AND NOT EXISTS (SELECT 1 FROM VENDAS PV WHERE "
                          "PV.ID_PEDIDO = VIEW_PEDIDOSVENDAS.CODIGO AND %2)")
        .arg(Empresa())
        .arg(VendaSeguraPedido(QStringLiteral("PV")));
}

} // namespace PedidosDaEmpresa
