#include "pos/pedidos/PedidosDaEmpresa.h"

#include "core/TSessaoEmpresa.h"

namespace PedidosDaEmpresa {

int Empresa()
{
    return SessaoEmpresa && SessaoEmpresa->EmpresaSelecionada() ? SessaoEmpresa->DadosEmpresa().EMPRESA : 0;
}

QString VendaSeguraPedido(const QString& AVenda)
{
    // An alias of the statement, never text typed by anyone. A contingency NF-e's stored outcome
    // ('CONTIGENCIA', not sent) commits before its closing, which bills the order.
    return QStringLiteral("(%1.STATUS IN ('ABERTO', 'AGUARDANDO_SEFAZ') OR (%1.STATUS = 'CONTIGENCIA' AND "
                          "%1.NFE_TRANSMITIDO = 'NAO'))")
        .arg(AVenda);
}

QString FiltroAbertos()
{
    // A number, never text typed by anyone.
    return QStringLiteral("STATUS = 'ABERTO' AND EMPRESA = %1 AND NOT EXISTS (SELECT 1 FROM VENDAS PV WHERE "
                          "PV.ID_PEDIDO = VIEW_PEDIDOSVENDAS.CODIGO AND %2)")
        .arg(Empresa())
        .arg(VendaSeguraPedido(QStringLiteral("PV")));
}

} // namespace PedidosDaEmpresa
