/*
 * Each factory builds one administration window through CriarFormulario with the given owner and
 * returns it as a TfrmUniversal.
 */
#include "admin/FormulariosAdmin.h"

#include "admin/configuracao/TFrmConfigEmpresa.h"
#include "admin/usuarios/TFrmCadUsuario.h"

// Builds the company settings window, owned by AOwner.
TfrmUniversal* CriarFrmConfigEmpresa(QWidget* AOwner)
{
    return CriarFormulario<TFrmConfigEmpresa>(AOwner);
}

// Builds the user register window, owned by AOwner.
TfrmUniversal* CriarFrmCadUsuario(QWidget* AOwner)
{
    return CriarFormulario<TFrmCadUsuario>(AOwner);
}
