#include "pos/pedidos/PedidosDaEmpresa.h"

#include "core/TSessaoEmpresa.h"

namespace PedidosDaEmpresa {

int Empresa()
{
    return SessaoEmpresa && SessaoEmpresa->EmpresaSelecionada() ? SessaoEmpresa->DadosEmpresa().EMPRESA : 0;
}

QString EstadosQueSeguramPedido() { return QStringLiteral("'ABERTO', 'AGUARDANDO_SEFAZ'"); }

QString FiltroAbertos()
{
    // A number, never text typed by anyone.
    return QStringLiteral("STATUS = 'ABERTO' AND EMPRESA = %1 AND NOT EXISTS (SELECT 1 FROM VENDAS PV WHERE "
                          "PV.ID_PEDIDO = VIEW_PEDIDOSVENDAS.CODIGO AND PV.STATUS IN (%2))")
        .arg(Empresa())
        .arg(EstadosQueSeguramPedido());
}

} // namespace PedidosDaEmpresa
