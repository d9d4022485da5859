#pragma once

// "Lançar Contas a Pagar": the entry and edit of one payable. A thin dialog over
// TFrmIncluirCtaPagarLogica; it ends with OK after a save.

#include <QDialog>

#include "finance/pagar/TFrmIncluirCtaPagarLogica.h"

class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TEditCodigoPesquisa;

class TFrmIncluirCtaPagar : public QDialog
{
    Q_OBJECT

public:
    TFrmIncluirCtaPagar(int AEmpresa, QWidget* AOwner = nullptr);

    // A new title with the defaults (IdFornecedor of the logic preselects the supplier).
    void Novo();
    // An open title of the company; False when there is none.
    bool Editar(int ACodigo);
    // A new payable of that purchase, tied to it (TFrmIncluirCtaPagarLogica::NovoDaCompra).
    bool NovoDaCompra(int ACompra, bool AFrete);

    void btnSalvarClick();

    [[nodiscard]] TFrmIncluirCtaPagarLogica& Logica() { return FLogica; }

    TEditCodigoPesquisa* edtFornecedor = nullptr;
    TEditCodigoPesquisa* edtPlanoConta = nullptr;
    QLineEdit* edtData = nullptr;
    QDateEdit* dtpVencimento = nullptr;
    QLineEdit* edtNotaFiscal = nullptr;
    QLineEdit* edtDocumento = nullptr;
    QLineEdit* edtNossoNumero = nullptr;
    QLineEdit* edtValor = nullptr;
    QLineEdit* edtHistorico = nullptr;
    QPlainTextEdit* memObservacao = nullptr;
    QPushButton* btnSalvar = nullptr;
    QPushButton* btnCancelar = nullptr;

private:
    void Exibir();
    void LerCampos();

    TFrmIncluirCtaPagarLogica FLogica;
};
