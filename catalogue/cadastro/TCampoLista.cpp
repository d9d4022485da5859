/*
 * Binds a combo box to a field: Carregar selects the item whose data matches the stored value and
 * enables the box only while the binding is editing. A user's pick goes through Escolhido, and
 * typing in an editable box stores the matching item's data, the text itself, or NULL. FCarregando
 * marks changes made by the code itself.
 */
#include "catalogue/cadastro/TCampoLista.h"

#include <QLineEdit>

TCampoLista::TCampoLista(QWidget* AParent) : QComboBox(AParent), FLigacao(this, [this] { Carregar(); })
{
    setEnabled(false);
    connect(this, &QComboBox::activated, this, [this](int AIndice) { Escolhido(AIndice); });
}

void TCampoLista::AdicionarItem(const QString& ATexto, const QVariant& AValor)
{
    FCarregando = true;
    addItem(ATexto, AValor.isValid() ? AValor : QVariant(ATexto));
    FLigacao.NomearValor(AValor, ATexto);
    FCarregando = false;
    Carregar();
}

void TCampoLista::DefinirEditavel(bool AEditavel)
{
    setEditable(AEditavel);
    if (AEditavel)
        connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& ATexto) {
            const int indice = findText(ATexto);
            FLigacao.Gravar(indice >= 0 ? itemData(indice) : (ATexto.isEmpty() ? QVariant() : QVariant(ATexto)));
        });
    Carregar();
}

void TCampoLista::Carregar()
{
    FCarregando = true;
    const Field valor = FLigacao.Valor();
    int indice = -1;
    if (!valor.isNull())
        for (int i = 0; i < count(); ++i)
            if (itemData(i).toString() == valor.asString()) {
                indice = i;
                break;
            }
    setCurrentIndex(indice);
    if (isEditable() && indice < 0)
        setEditText(valor.isNull() ? QString() : valor.asString());
    setEnabled(FLigacao.Editando());
    FCarregando = false;
}

void TCampoLista::Escolhido(int AIndice)
{
    if (!FCarregando)
        FLigacao.Gravar(AIndice >= 0 ? itemData(AIndice) : QVariant());
}
