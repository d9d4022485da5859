#include "pos/pedidos/PedidosDaEmpresa.h"

#include "core/TSessaoEmpresa.h"

namespace PedidosDaEmpresa {

int Empresa()
{
    return SessaoEmpresa && SessaoEmpresa->EmpresaSelecionada() ? SessaoEmpresa->DadosEmpresa().EMPRESA : 0;
}

QString FiltroAbertos()
{
    // A number, never text typed by anyone.
    return QStringLiteral("STATUS = 'ABERTO' AND EMPRESA = %1").arg(Empresa());
}

} // namespace PedidosDaEmpresa
