#pragma once

// "Lançamento Bancário": a new credit or debit entry on one of the company's accounts, with the
// optional balance update. A thin dialog over TFormLancamentoBancarioLogica; it ends with OK
// after a saved entry.

#include <QDialog>

#include "finance/banco/TFormLancamentoBancarioLogica.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

class TFormLancamentoBancario : public QDialog
{
    Q_OBJECT

public:
    TFormLancamentoBancario(int AIdEmpresa, int AIdUsuario, QWidget* AOwner = nullptr);

    // Prepares a new entry and shows its defaults.
    void NovoLancamento();
    void btnSalvarClick();
    // "Cancelar" and Esc: asks, and ends with Cancel on Yes.
    void reject() override;

    [[nodiscard]] TFormLancamentoBancarioLogica& Logica() { return FLogica; }

    QLabel* lblTitulo = nullptr;
    QDateEdit* dtpData = nullptr;
    QComboBox* cbxTipoMovimentacao = nullptr;
    QCheckBox* chkEfetivar = nullptr;
    QComboBox* cbxConta = nullptr;
    QLabel* lblSaldo = nullptr;
    QLineEdit* edtValor = nullptr;
    QLineEdit* edtDocumento = nullptr;
    QLineEdit* edtHistorico = nullptr;
    QPlainTextEdit* memObservacoes = nullptr;

private:
    void Exibir();
    void LerCampos();
    void Focar(TCampoBancario ACampo);

    TFormLancamentoBancarioLogica FLogica;
};
