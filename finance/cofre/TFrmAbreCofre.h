#pragma once

// "Cofre": the borderless opening dialog. The operator (the logged-in user) with his name, his
// password and "Valor Abertura R$"; F2 concludes, Esc leaves. A thin dialog over
// TFrmAbreCofreLogica; it ends with OK when the safe opened.

#include "core/TfrmUniversal.h"
#include "finance/cofre/TFrmAbreCofreLogica.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TFrmAbreCofre : public TfrmUniversal
{
    Q_OBJECT

public:
    // The safe is opened for company AEmpresa, on this terminal, by operator AOperador.
    TFrmAbreCofre(int AEmpresa, int AOperador, QWidget* AOwner = nullptr);

    void btnOKClick();
    void btnCancelarClick();
    // The new safe's CODIGO once opened.
    [[nodiscard]] int Cofre() const { return FCofre; }
    [[nodiscard]] TFrmAbreCofreLogica& Logica() { return FLogica; }

    QLineEdit* EditOperador = nullptr;
    QLineEdit* EditNome = nullptr;
    QLineEdit* EditSenha = nullptr;
    QLineEdit* EditValor = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancelar = nullptr;

protected:
    void showEvent(QShowEvent* AEvento) override;
    void keyPressEvent(QKeyEvent* AEvento) override;
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;

private:
    TFrmAbreCofreLogica FLogica;
    int FOperador = 0;
    int FCofre = 0;
    bool FCarregado = false;
};
