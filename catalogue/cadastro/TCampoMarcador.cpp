/*
 * Binds a check box to a field: a click stores FMarcado or FDesmarcado, and Carregar checks the
 * box only when the stored value equals FMarcado as a string, enabling it only while the binding
 * is editing.
 */
#include "catalogue/cadastro/TCampoMarcador.h"

TCampoMarcador::TCampoMarcador(const QString& ATexto, QWidget* AParent)
    : QCheckBox(ATexto, AParent), FLigacao(this, [this] { Carregar(); })
{
    setEnabled(false);
    connect(this, &QCheckBox::clicked, this,
            [this](bool AMarcado) { FLigacao.Gravar(AMarcado ? FMarcado : FDesmarcado); });
}

void TCampoMarcador::DefinirValores(const QVariant& AMarcado, const QVariant& ADesmarcado)
{
    FMarcado = AMarcado;
    FDesmarcado = ADesmarcado;
    Carregar();
}

void TCampoMarcador::Carregar()
{
    const Field valor = FLigacao.Valor();
    setChecked(!valor.isNull() && valor.asString() == FMarcado.toString());
    setEnabled(FLigacao.Editando());
}
