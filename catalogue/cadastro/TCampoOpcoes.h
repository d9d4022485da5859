#pragma once

// A radio group bound to a field of a register: each item maps its caption to the value stored
// ("Jurídica" 'JURIDICA', "Física" 'FISICA'; or numbers); the register's grid shows the value by
// that caption. A stored value of no item checks none, or the item named for any other value.
// Enabled only while the record is being inserted or edited.

#include <QGroupBox>
#include <QList>
#include <QVariant>

#include "catalogue/cadastro/TLigacaoCampo.h"

class QButtonGroup;
class QGridLayout;
class QRadioButton;

class TCampoOpcoes : public QGroupBox
{
    Q_OBJECT

public:
    explicit TCampoOpcoes(const QString& ATitulo = QString(), QWidget* AParent = nullptr);

    void Ligar(EditBuffer* ABuffer, const QString& ACampo) { FLigacao.Ligar(ABuffer, ACampo); }
    // Items are laid out in this many columns (1 unless set).
    void DefinirColunas(int AColunas) { FColunas = AColunas > 0 ? AColunas : 1; }
    QRadioButton* AdicionarItem(const QString& ATexto, const QVariant& AValor);
    // The item checked for a stored value that is no item's (an older default, say) or none.
    void DefinirItemPadrao(int AIndice)
    {
        FPadrao = AIndice;
        Carregar();
    }
    // The checked item, -1 for none.
    [[nodiscard]] int ItemIndex() const;
    [[nodiscard]] TLigacaoCampo& Ligacao() { return FLigacao; }

Q_SIGNALS:
    // The user chose an item (after its value was stored).
    void ItemEscolhido(int AIndice);

private:
    void Carregar();

    TLigacaoCampo FLigacao;
    QButtonGroup* FGrupo = nullptr;
    QGridLayout* FLayout = nullptr;
    QList<QVariant> FValores;
    int FColunas = 1;
    int FPadrao = -1;
};
