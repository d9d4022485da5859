#pragma once

// "Transferência entre Contas": moves an amount from one of the company's accounts to another
// in one transaction. A thin dialog over TFormTransferenciaBancariaLogica; it ends with OK after
// a transfer.

#include <QDialog>

#include "finance/banco/TFormTransferenciaBancariaLogica.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

class TFormTransferenciaBancaria : public QDialog
{
    Q_OBJECT

public:
    // Shows the defaults and loads the accounts.
    TFormTransferenciaBancaria(int AIdEmpresa, int AIdUsuario, QWidget* AOwner = nullptr);

    void btnTransferirClick();
    // "Cancelar" and Esc: asks, and ends with Cancel on Yes.
    void reject() override;

    [[nodiscard]] TFormTransferenciaBancariaLogica& Logica() { return FLogica; }

    QDateEdit* dtpData = nullptr;
    QComboBox* cbxContaOrigem = nullptr;
    QLabel* lblSaldoOrigem = nullptr;
    QComboBox* cbxContaDestino = nullptr;
    QLabel* lblSaldoDestino = nullptr;
    QLineEdit* edtValor = nullptr;
    QLineEdit* edtHistorico = nullptr;
    QPlainTextEdit* memObservacoes = nullptr;

private:
    void Exibir();
    void LerCampos();

    TFormTransferenciaBancariaLogica FLogica;
};
