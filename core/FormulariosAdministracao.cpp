/*
 * Three factories, each handing its owner to CriarFormulario with one administration window type
 * and returning that window as a TfrmUniversal.
 */
#include "core/FormulariosAdministracao.h"

#include "core/administracao/TFrmAtualiza.h"
#include "core/administracao/TFrmServidorSistema.h"
#include "core/administracao/TfrmBackup.h"

TfrmUniversal* CriarfrmBackup(QWidget* AOwner)
{
    return CriarFormulario<TfrmBackup>(AOwner);
}

TfrmUniversal* CriarFrmServidorSistema(QWidget* AOwner)
{
    return CriarFormulario<TFrmServidorSistema>(AOwner);
}

TfrmUniversal* CriarFrmAtualiza(QWidget* AOwner)
{
    return CriarFormulario<TFrmAtualiza>(AOwner);
}
