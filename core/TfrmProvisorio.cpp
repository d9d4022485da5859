/*
 * Builds a placeholder module window that shows its caption in large type over the words "Em
 * construção". CriarProvisorio hands it back already initialised as a registration window, with
 * its component name as the code its permissions are checked against.
 */
#include "core/TfrmProvisorio.h"

#include <QLabel>
#include <QVBoxLayout>

#include "platform/ui/Aparencia.h"

TfrmProvisorio::TfrmProvisorio(QWidget* AOwner, const QString& ANomeComponente, const QString& ACaption)
    : TfrmUniversal(AOwner)
{
    setObjectName(ANomeComponente);
    setWindowTitle(ACaption);
    auto* layout = new QVBoxLayout(this);
    auto* titulo = new QLabel(ACaption, this);
    titulo->setObjectName(QStringLiteral("lblTitulo"));
    titulo->setFont(FonteSegoeUI(16, true));
    titulo->setAlignment(Qt::AlignCenter);
    auto* aviso = new QLabel(QStringLiteral("Em construção"), this);
    aviso->setObjectName(QStringLiteral("lblEmConstrucao"));
    aviso->setFont(FonteSegoeUI(12));
    aviso->setAlignment(Qt::AlignCenter);
    // The two stretches keep the pair of labels in the vertical middle however tall the window is.
    layout->addStretch();
    layout->addWidget(titulo);
    layout->addWidget(aviso);
    layout->addStretch();
}

TfrmUniversal* CriarProvisorio(QWidget* AOwner, const QString& ANomeComponente, const QString& ACaption)
{
    auto* formulario = CriarFormulario<TfrmProvisorio>(AOwner, ANomeComponente, ACaption);
    // Its rights are kept under its component name, as the real window's will be.
    formulario->Inicializar(TTipoFormulario::tfCadastro, ANomeComponente);
    return formulario;
}
