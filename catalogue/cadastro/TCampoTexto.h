#pragma once

// A line edit bound to a text field of a register (or any field shown as text): it takes the
// column's input mask (TUtilitarios::FormataCampo), may turn what is typed into upper case, and
// stores what is typed (without the mask's literals unless the format keeps them); an empty
// edit stores NULL. Read-only while the record is not being inserted or edited.

#include <QLineEdit>

#include "catalogue/cadastro/TLigacaoCampo.h"

class TCampoTexto : public QLineEdit
{
    Q_OBJECT

public:
    explicit TCampoTexto(QWidget* AParent = nullptr);

    void Ligar(EditBuffer* ABuffer, const QString& ACampo) { FLigacao.Ligar(ABuffer, ACampo); }
    // Typed letters become upper case (an upper-case field, as the stored data expects).
    void DefinirMaiusculas(bool AMaiusculas) { FMaiusculas = AMaiusculas; }
    // Typed letters become lower case (a site or e-mail address).
    void DefinirMinusculas(bool AMinusculas) { FMinusculas = AMinusculas; }
    [[nodiscard]] TLigacaoCampo& Ligacao() { return FLigacao; }

private:
    void Carregar();
    void Editado();

    TLigacaoCampo FLigacao;
    bool FMaiusculas = false;
    bool FMinusculas = false;
};
