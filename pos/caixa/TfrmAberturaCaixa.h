#pragma once

// "Abertura de Caixa": the opening balance of a cashier's shift and where it comes from (a bank
// account or an open safe). F2 opens, Esc leaves. A thin shell over TfrmAberturaCaixaLogica.

#include "core/TfrmUniversal.h"
#include "pos/caixa/TfrmAberturaCaixaLogica.h"

class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class TdmConexao;

class TfrmAberturaCaixa : public TfrmUniversal
{
    Q_OBJECT

public:
    explicit TfrmAberturaCaixa(TdmConexao& ADm, QWidget* AOwner = nullptr);

    // Shows the window modally on the program's data module; True when a shift was opened.
    static bool Executar(QWidget* AOwner = nullptr);

    void FormCreate() override;
    // The F2 action (also the button).
    void AbrirCaixaClick();
    [[nodiscard]] TfrmAberturaCaixaLogica& Logica() { return FLogica; }

    QDateTimeEdit* dtpDataAbertura = nullptr;
    QLineEdit* edtIDOperador = nullptr;
    QLineEdit* edtNomeOperador = nullptr;
    QLineEdit* edtSaldoInicial = nullptr;
    QPlainTextEdit* mmoObservacoes = nullptr;
    QGroupBox* grpOrigem = nullptr;
    QGroupBox* rbOrigem = nullptr;
    QRadioButton* rbBanco = nullptr;
    QRadioButton* rbCofre = nullptr;
    QGroupBox* grpListaOrigem = nullptr;
    QComboBox* cmbOrigemSaldo = nullptr;
    QPushButton* btnAbrirCaixa = nullptr;
    QPushButton* btnCancelar = nullptr;

protected:
    void showEvent(QShowEvent* AEvento) override;

private:
    void MostrarLista();
    void LerCampos();
    void TipoAlterado();

    TfrmAberturaCaixaLogica FLogica;
    bool FExibido = false;
};
