#pragma once

// "Movimentação entre Contas": moves an amount out of or into an origin (an open register, an
// open safe or an active bank account) against a counterpart of the company. A thin dialog over
// TfrmMovimentacaoContasLogica: the caller sets the origin in Logica() and runs exec(), which
// refuses to open (telling why) when the origin is missing or nothing can be the counterpart.
// It ends with OK after a move.

#include <QDialog>

#include "finance/cofre/TfrmMovimentacaoContasLogica.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TfrmMovimentacaoContas : public QDialog
{
    Q_OBJECT

public:
    // The logged-in user and the active company; the origin is the caller's to set.
    explicit TfrmMovimentacaoContas(QWidget* AOwner = nullptr);

    [[nodiscard]] TfrmMovimentacaoContasLogica& Logica() { return FLogica; }

    // FormShow's loading, then the modal loop; Rejected at once when the loading failed.
    int exec() override;
    // The loading alone: origin, kinds, counterparts, history; false (told) when it failed.
    bool FormShow();
    void AtualizarHistorico();
    void btnConfirmarClick();
    // "Cancelar" and Esc: asks "Deseja cancelar a movimentação?"; Yes ends with Cancel.
    void reject() override;

    QLabel* lblTitulo = nullptr;
    QLabel* lblOrigem = nullptr;
    QLabel* lblSaldo = nullptr;
    QRadioButton* rbSangria = nullptr;
    QRadioButton* rbSuprimento = nullptr;
    QComboBox* cmbDestino = nullptr;
    QLineEdit* edtValor = nullptr;
    QComboBox* cmbEspecie = nullptr;
    QDateEdit* dtpData = nullptr;
    QLineEdit* edtDocumento = nullptr;
    QLineEdit* edtHistorico = nullptr;
    QPushButton* btnConfirmar = nullptr;
    QPushButton* btnCancelar = nullptr;

protected:
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;

private:
    [[nodiscard]] TfrmMovimentacaoContasLogica::TEntrada Entrada() const;

    TfrmMovimentacaoContasLogica FLogica;
};
