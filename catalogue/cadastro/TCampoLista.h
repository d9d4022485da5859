#pragma once

// A combo box bound to a field of a register: each item maps its caption to the value stored
// (the caption itself unless given); the register's grid shows the value by that caption. A stored value of no item shows no item (or, in an
// editable combo, the value as text); choosing no item, or emptying an editable combo, stores
// NULL. Enabled only while the record is being inserted or edited.

#include <QComboBox>
#include <QVariant>

#include "catalogue/cadastro/TLigacaoCampo.h"

class TCampoLista : public QComboBox
{
    Q_OBJECT

public:
    explicit TCampoLista(QWidget* AParent = nullptr);

    void Ligar(EditBuffer* ABuffer, const QString& ACampo) { FLigacao.Ligar(ABuffer, ACampo); }
    // An invalid AValor stores the caption.
    void AdicionarItem(const QString& ATexto, const QVariant& AValor = QVariant());
    // Lets the user type a value of no item (a free-text drop-down list).
    void DefinirEditavel(bool AEditavel);
    [[nodiscard]] TLigacaoCampo& Ligacao() { return FLigacao; }

private:
    void Carregar();
    void Escolhido(int AIndice);

    TLigacaoCampo FLigacao;
    bool FCarregando = false;
};
