#include "fiscal/FormulariosFiscal.h"

#include "core/TfrmProvisorio.h"
#include "fiscal/entrada/TFrmNfeEntrada.h"

TfrmUniversal* CriarFrmNotaFiscal(QWidget* AOwner)
{
    return CriarProvisorio(AOwner, QStringLiteral("FrmNotaFiscal"), QStringLiteral("Emissão de NF-e"));
}

TfrmUniversal* CriarFrmManutencaoNFCe(QWidget* AOwner)
{
    return CriarProvisorio(AOwner, QStringLiteral("FrmManutencaoNFCe"), QStringLiteral("Manutenção NFC-e"));
}

TfrmUniversal* CriarFrmNfeEntrada(QWidget* AOwner)
{
    return CriarFormulario<TFrmNfeEntrada>(AOwner);
}
