/*
 * Builds the sale screen and the sales-order list through CriarFormulario, both on the global data
 * module dmConexao.
 */
#include "pos/FormulariosPDV.h"

#include "core/TdmConexao.h"
#include "pos/pedidos/TFrmPedidoVendas.h"
#include "pos/venda/TFrmPDV.h"

TfrmUniversal* CriarFrmPDV(QWidget* AOwner)
{
    return CriarFormulario<TFrmPDV>(*dmConexao, AOwner);
}

TfrmUniversal* CriarFrmPedidoVendas(QWidget* AOwner)
{
    return CriarFormulario<TFrmPedidoVendas>(*dmConexao, AOwner);
}
