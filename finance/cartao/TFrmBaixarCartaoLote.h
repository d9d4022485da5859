#pragma once

// "Baixa em Lote - Cartões": the selected instalments' count and totals, the payment date, the
// account and the amount the bank received, with the difference to the net in red or green. A
// thin dialog over TFrmBaixarCartaoLoteLogica, which the browser fills before showing it.

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class TFrmBaixarCartaoLoteLogica;

class TFrmBaixarCartaoLote : public QDialog
{
    Q_OBJECT

public:
    TFrmBaixarCartaoLote(TFrmBaixarCartaoLoteLogica& ALogica, QWidget* AOwner = nullptr);

    // The totals formatted and the bank amount preset with the net.
    void CarregarDados();
    void btnConfirmarClick();
    void AtualizarDiferenca();

    QDateEdit* dtpDataPagamento = nullptr;
    QComboBox* cbContaBancaria = nullptr;
    QLineEdit* edtValorBanco = nullptr;
    QLineEdit* edtQuantidade = nullptr;
    QLineEdit* edtValorBruto = nullptr;
    QLineEdit* edtTotalTaxas = nullptr;
    QLineEdit* edtValorLiquido = nullptr;
    QLabel* lblDiferenca = nullptr;
    QPushButton* btnConfirmar = nullptr;
    QPushButton* btnCancelar = nullptr;

private:
    TFrmBaixarCartaoLoteLogica& FLogica;
};
