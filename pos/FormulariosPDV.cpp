#include "pos/FormulariosPDV.h"

#include "core/TfrmProvisorio.h"

TfrmUniversal* CriarFrmPDV(QWidget* AOwner)
{
    return CriarProvisorio(AOwner, QStringLiteral("FrmPDV"), QStringLiteral("PDV"));
}

TfrmUniversal* CriarFrmPedidoVendas(QWidget* AOwner)
{
    return CriarProvisorio(AOwner, QStringLiteral("FrmPedidoVendas"), QStringLiteral("Pedido de Vendas"));
}
