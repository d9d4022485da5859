#include "app/TPortaJanelas.h"

#include <QPointer>

#include "core/TSessaoUsuario.h"
#include "core/TSistemaMensagens.h"
#include "core/TfrmUniversal.h"
#include "fiscal/FormulariosFiscal.h"

namespace {

bool PodeVer(const QString& ACodigo)
{
    const bool logado = SessaoUsuario && SessaoUsuario->EstaLogado();
    if (TfrmUniversal::TemPermissaoCodigo(ACodigo, QStringLiteral("VISUALIZAR")))
        return true;
    if (!logado || SessaoUsuario->EstaLogado())
        TSistemaMensagens::Erro(QStringLiteral("Você não tem permissão para acessar este formulário."));
    return false;
}

void AbrirModal(TfrmUniversal* AJanela)
{
    QPointer<TfrmUniversal> janela = AJanela;
    // The caller frees the window, so it must not free itself on closing.
    janela->setAttribute(Qt::WA_DeleteOnClose, false);
    janela->exec();
    delete janela.data();
}

} // namespace

bool PodeAbrirFormulario(const TFormularioRegistrado& AFormulario)
{
    return AFormulario.Modo == TModoAbertura::maSobre || PodeVer(AFormulario.CodigoFuncionalidade);
}

void AbrirJanelaDoPDV(const QString& ANome, QWidget* ADono)
{
    // The counter's list of issued sales is no menu window: only the sale screen opens it.
    if (ANome == u"FrmManutencaoNFCePDV") {
        if (PodeVer(QStringLiteral("FrmManutencaoNFCe")))
            AbrirModal(CriarFrmManutencaoNFCePDV(ADono));
        return;
    }
    for (const TFormularioRegistrado& f : FormulariosRegistrados()) {
        if (f.NomeComponente != ANome)
            continue;
        if (PodeAbrirFormulario(f))
            AbrirModal(f.Fabrica(ADono));
        return;
    }
}
