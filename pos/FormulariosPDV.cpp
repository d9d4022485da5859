#include "pos/FormulariosPDV.h"

#include "core/TdmConexao.h"
#include "core/TfrmProvisorio.h"
#include "pos/venda/TFrmPDV.h"

TfrmUniversal* CriarFrmPDV(QWidget* AOwner)
{
    return CriarFormulario<TFrmPDV>(*dmConexao, AOwner);
}

TfrmUniversal* CriarFrmPedidoVendas(QWidget* AOwner)
{
    return CriarProvisorio(AOwner, QStringLiteral("FrmPedidoVendas"), QStringLiteral("Pedido de Vendas"));
}
