#pragma once

// "Lançar Contas a Receber": the entry and edit of one receivable. A thin dialog over
// TFrmIncluirCtaReceberLogica; texts are typed upper case; it ends with OK after a save.

#include <QDialog>

#include "finance/receber/TFrmIncluirCtaReceberLogica.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TEditCodigoPesquisa;

class TFrmIncluirCtaReceber : public QDialog
{
    Q_OBJECT

public:
    TFrmIncluirCtaReceber(int AEmpresa, QWidget* AOwner = nullptr);

    // A new title of customer ACliente with the defaults.
    void Novo(int ACliente);
    // A title of the company; False when there is none.
    bool Editar(int ACodigo);
    void btnSalvarClick();

    [[nodiscard]] TFrmIncluirCtaReceberLogica& Logica() { return FLogica; }

    TEditCodigoPesquisa* edtCliente = nullptr;
    TEditCodigoPesquisa* edtVendedor = nullptr;
    TEditCodigoPesquisa* edtPlanoConta = nullptr;
    QLineEdit* edtData = nullptr;
    QDateEdit* dtpVencimento = nullptr;
    QLineEdit* edtNotaFiscal = nullptr;
    QLineEdit* edtDocumento = nullptr;
    QLineEdit* edtNossoNumero = nullptr;
    QLineEdit* edtValor = nullptr;
    QLineEdit* edtHistorico = nullptr;
    QPlainTextEdit* memObservacao = nullptr;
    QComboBox* rgProtesto = nullptr;
    QPushButton* btnSalvar = nullptr;
    QPushButton* btnCancelar = nullptr;

private:
    void Exibir();
    void LerCampos();

    TFrmIncluirCtaReceberLogica FLogica;
};
