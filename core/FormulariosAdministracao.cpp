#include "core/FormulariosAdministracao.h"

#include "core/TfrmProvisorio.h"
#include "core/administracao/TFrmAtualiza.h"
#include "core/administracao/TFrmServidorSistema.h"
#include "core/administracao/TfrmBackup.h"

TfrmUniversal* CriarFrmConfigEmpresa(QWidget* AOwner)
{
    return CriarProvisorio(AOwner, QStringLiteral("FrmConfigEmpresa"), QStringLiteral("Configurações da Empresa"));
}

TfrmUniversal* CriarFrmCadUsuario(QWidget* AOwner)
{
    return CriarProvisorio(AOwner, QStringLiteral("FrmCadUsuario"), QStringLiteral("Usuários"));
}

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
