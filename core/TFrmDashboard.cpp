/*
 * Builds the dashboard placeholder: a centred 14-point "Em construção" label and a refresh
 * counter. AposConfigurar makes sure the form ends up initialised as tfDashboard.
 */
#include "core/TFrmDashboard.h"

#include <QLabel>
#include <QVBoxLayout>

#include "platform/ui/Aparencia.h"

TFrmDashboard::TFrmDashboard(QWidget* AOwner) : TfrmUniversal(AOwner)
{
    setObjectName(QStringLiteral("FrmDashboard"));
    setWindowTitle(QStringLiteral("Dashboard"));
    auto* layout = new QVBoxLayout(this);
    auto* aviso = new QLabel(QStringLiteral("Em construção"), this);
    aviso->setObjectName(QStringLiteral("lblEmConstrucao"));
    aviso->setFont(FonteSegoeUI(14));
    aviso->setAlignment(Qt::AlignCenter);
    layout->addWidget(aviso);
}

void TFrmDashboard::AtualizarGrafico()
{
    // Only counts the calls; QuantidadeAtualizacoes reads the count.
    ++FAtualizacoes;
}

void TFrmDashboard::AposConfigurar()
{
    // The dashboard is a window of its own kind.
    if (TipoFormulario() != TTipoFormulario::tfDashboard)
        Inicializar(TTipoFormulario::tfDashboard, QString());
}
