#pragma once

// "Contas a Pagar - Pagamento de Titulos": the settlement, the reversal and the read-only view
// of one payable. A thin dialog over TFrmCtaPagarBaixasLogica; the title follows the row.

#include <QDialog>

#include "finance/pagar/TFrmCtaPagarBaixasLogica.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class TEditCodigoPesquisa;

class TFrmCtaPagarBaixas : public QDialog
{
    Q_OBJECT

public:
    enum class TModo { Baixar, Estornar, Visualizar };

    TFrmCtaPagarBaixas(int AEmpresa, int AUsuario, int ACaixa, const QString& ATerminal, QWidget* AOwner = nullptr);

    // Reads the title and prepares the mode: Baixar edits it (paid from the register, today)
    // with "Estornar" off; Estornar and Visualizar show it read-only, Visualizar with no action
    // but leaving. False when the title is not found.
    bool Abrir(int ACodigo, TModo AModo);

    void btnBaixarClick();
    void btnEstornarClick();
    void btnCancelarClick();

    [[nodiscard]] TFrmCtaPagarBaixasLogica& Logica() { return FLogica; }

    QWidget* pnlDados = nullptr;
    QLineEdit* edtFornecedor = nullptr;
    QLineEdit* edtNomeFornecedor = nullptr;
    QLineEdit* edtData = nullptr;
    QLineEdit* edtVencimento = nullptr;
    QLineEdit* edtDocumento = nullptr;
    QLineEdit* edtNossoNumero = nullptr;
    QLineEdit* edtValor = nullptr;
    TEditCodigoPesquisa* edtPlanoConta = nullptr;
    QLineEdit* edtDesconto = nullptr;
    QLineEdit* edtDescontoValor = nullptr;
    QLineEdit* edtJuros = nullptr;
    QLineEdit* edtJurosValor = nullptr;
    QLineEdit* edtMulta = nullptr;
    QLineEdit* edtCartorio = nullptr;
    QLineEdit* edtOutrasDespesas = nullptr;
    QLineEdit* edtDespesaTotal = nullptr;
    QLineEdit* edtDataPagto = nullptr;
    QLineEdit* edtValorPago = nullptr;
    QLineEdit* edtHistorico = nullptr;
    QPlainTextEdit* memObservacao = nullptr;
    QComboBox* rgContaRecebimento = nullptr;
    QGroupBox* gbDestino = nullptr;
    TEditCodigoPesquisa* edtContaCredito = nullptr;
    QPushButton* btnBaixar = nullptr;
    QPushButton* btnEstornar = nullptr;
    QPushButton* btnCancelar = nullptr;
    QPushButton* btnSair = nullptr;

protected:
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;

private:
    void Exibir();
    void LerCampos();
    void Focar(TCampoBaixaPagar ACampo);
    void ConfigurarDestino(int AIndice);

    TFrmCtaPagarBaixasLogica FLogica;
};
