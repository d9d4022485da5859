#pragma once

// A date edit bound to a date field of a register: "dd/mm/yyyy" typed over a mask; an empty
// edit stores NULL, and so does a date that does not exist (it is shown empty when the edit is
// left), so that a required date is never taken from half-typed text.

#include <QLineEdit>

#include "catalogue/cadastro/TLigacaoCampo.h"

class TCampoData : public QLineEdit
{
    Q_OBJECT

public:
    explicit TCampoData(QWidget* AParent = nullptr);

    void Ligar(EditBuffer* ABuffer, const QString& ACampo) { FLigacao.Ligar(ABuffer, ACampo); }
    [[nodiscard]] TLigacaoCampo& Ligacao() { return FLigacao; }

private:
    void Carregar();
    void Editado();

    TLigacaoCampo FLigacao;
};
