#pragma once

// A numeric edit bound to a number field of a register (quantities, prices, rates): the value is
// shown with the column's edit format ("0.00", pt-BR decimal comma), right aligned, and what is
// typed in pt-BR form ("1.234,56") is stored as the column's number; an empty edit stores NULL.
// Text that is no number leaves the field as it was and is shown again when the edit is left.

#include <QLineEdit>

#include "catalogue/cadastro/TLigacaoCampo.h"

class TCampoNumero : public QLineEdit
{
    Q_OBJECT

public:
    explicit TCampoNumero(QWidget* AParent = nullptr);

    void Ligar(EditBuffer* ABuffer, const QString& ACampo) { FLigacao.Ligar(ABuffer, ACampo); }
    // The edit format when the column has none ("0.00" for decimals, "0" for integers otherwise).
    void DefinirFormato(const QString& AFormato) { FFormato = AFormato; }
    [[nodiscard]] TLigacaoCampo& Ligacao() { return FLigacao; }

private:
    void Carregar();
    void Editado();
    [[nodiscard]] QString FormatoEdicao() const;

    TLigacaoCampo FLigacao;
    QString FFormato;
};
