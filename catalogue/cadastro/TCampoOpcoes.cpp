/*
 * Binds a group of radio buttons to a field: each added item appends its value to FValores, and
 * that position is both the button's id and its grid cell. A click stores that value and emits
 * ItemEscolhido; Carregar checks the matching item, or FPadrao when none matches.
 */
#include "catalogue/cadastro/TCampoOpcoes.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

TCampoOpcoes::TCampoOpcoes(const QString& ATitulo, QWidget* AParent)
    : QGroupBox(ATitulo, AParent), FLigacao(this, [this] { Carregar(); })
{
    FGrupo = new QButtonGroup(this);
    FLayout = new QGridLayout(this);
    setEnabled(false);
    connect(FGrupo, &QButtonGroup::idClicked, this, [this](int AIndice) {
        FLigacao.Gravar(FValores.value(AIndice));
        Q_EMIT ItemEscolhido(AIndice);
    });
}

QRadioButton* TCampoOpcoes::AdicionarItem(const QString& ATexto, const QVariant& AValor)
{
    auto* botao = new QRadioButton(ATexto, this);
    const int indice = static_cast<int>(FValores.size());
    FValores.append(AValor);
    FLigacao.NomearValor(AValor, ATexto);
    FGrupo->addButton(botao, indice);
    // With two columns, item 3 goes to row 1, column 1.
    FLayout->addWidget(botao, indice / FColunas, indice % FColunas);
    Carregar();
    return botao;
}

int TCampoOpcoes::ItemIndex() const
{
    return FGrupo->checkedId();
}

void TCampoOpcoes::Carregar()
{
    const Field valor = FLigacao.Valor();
    const QString texto = valor.isNull() ? QString() : valor.asString();
    int marcado = -1;
    for (int i = 0; i < FValores.size() && !valor.isNull(); ++i)
        if (FValores.at(i).toString() == texto) {
            marcado = i;
            break;
        }
    if (marcado < 0)
        marcado = FPadrao;
    // Exclusivity is lifted so that every button can be unchecked when there is neither a match
    // nor a default (FPadrao -1).
    FGrupo->setExclusive(false);
    for (int i = 0; i < FValores.size(); ++i)
        FGrupo->button(i)->setChecked(i == marcado);
    FGrupo->setExclusive(true);
    setEnabled(FLigacao.Editando());
}
