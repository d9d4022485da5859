#include "fiscal/FormulariosFiscal.h"

#include "core/TfrmProvisorio.h"
#include "fiscal/entrada/TFrmNfeEntrada.h"
#include "fiscal/notafiscal/TFrmNotaFiscal.h"

TfrmUniversal* CriarFrmNotaFiscal(QWidget* AOwner)
{
    return CriarFormulario<TFrmNotaFiscal>(AOwner);
}

TfrmUniversal* CriarFrmManutencaoNFCe(QWidget* AOwner)
{
    return CriarProvisorio(AOwner, QStringLiteral("FrmManutencaoNFCe"), QStringLiteral("Manutenção NFC-e"));
}

TfrmUniversal* CriarFrmNfeEntrada(QWidget* AOwner)
{
    return CriarFormulario<TFrmNfeEntrada>(AOwner);
}
