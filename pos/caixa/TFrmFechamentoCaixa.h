#pragma once

// "Fechamento de Caixa": the totals of the operator's open shift by payment kind, the counted
// amount and the justified difference. A thin shell over TFrmFechamentoCaixaLogica.

#include "core/TfrmUniversal.h"
#include "pos/caixa/TFrmFechamentoCaixaLogica.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TdmConexao;

class TFrmFechamentoCaixa : public TfrmUniversal
{
    Q_OBJECT

public:
    explicit TFrmFechamentoCaixa(TdmConexao& ADm, QWidget* AOwner = nullptr);

    // Shows the window modally on the program's data module; True when a shift was closed.
    static bool Executar(QWidget* AOwner = nullptr);

    void FormCreate() override;
    void CarregarDadosClick();
    void FecharCaixaClick();
    void CancelarClick();
    [[nodiscard]] TFrmFechamentoCaixaLogica& Logica() { return FLogica; }

    QComboBox* cmbCaixa = nullptr;
    QDateEdit* dtpDataFechamento = nullptr;
    QLineEdit* edtIdCaixa = nullptr;
    QLineEdit* edtOperador = nullptr;
    QLineEdit* edtDinheiro = nullptr;
    QLineEdit* edtCheques = nullptr;
    QLineEdit* edtCartaoDebito = nullptr;
    QLineEdit* edtCartaoCredito = nullptr;
    QLineEdit* edtPIX = nullptr;
    QLineEdit* edtOutros = nullptr;
    QLineEdit* edtSaldoInicial = nullptr;
    QLineEdit* edtTotalEntradas = nullptr;
    QLineEdit* edtTotalSaidas = nullptr;
    QLineEdit* edtSaldoCalculado = nullptr;
    QLineEdit* edtSaldoInformado = nullptr;
    QLineEdit* edtDiferenca = nullptr;
    QPlainTextEdit* mmoJustificativa = nullptr;
    QPlainTextEdit* mmoObsFechamento = nullptr;
    QPushButton* btnCarregarDados = nullptr;
    QPushButton* btnFecharCaixa = nullptr;
    QPushButton* btnCancelar = nullptr;
    QPushButton* btnFechar = nullptr;

protected:
    void showEvent(QShowEvent* AEvento) override;

private:
    void MostrarValores();
    void MostrarDiferenca();
    void LerCampos();

    TFrmFechamentoCaixaLogica FLogica;
    bool FExibido = false;
};
