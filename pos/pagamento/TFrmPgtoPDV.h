#pragma once

// "Fecharmento da Venda": the payment screen over TFrmPgtoPDVLogica. F1 cash, F2 debit, F3
// credit, F4 store credit, F5 conclude, F6 cheque, F7 PIX, F11 clear without asking, Esc leave.
// The conclusion of the sale opens it with Executar and reads the logic's amounts back.

#include <QDialog>

#include "core/TfrmUniversal.h"
#include "pos/pagamento/TFrmPgtoPDVLogica.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class TdmConexao;

class TFrmPgtoPDV : public TfrmUniversal
{
    Q_OBJECT

public:
    TFrmPgtoPDV(TdmConexao& conexao, QWidget* AOwner = nullptr);
    void FormCreate() override;

    [[nodiscard]] TFrmPgtoPDVLogica& Logica() { return FLogica; }
    // Loads the sale, shows the screen and gives Accepted when the payment was concluded.
    int Exibir(int aIDVenda);
    // The window installs the real dialogs into the logic (tests may replace them after).
    void InstalarDialogos();

    QPushButton *btnDinheiro = nullptr, *btnDebito = nullptr, *btnCredito = nullptr, *btnParcelar = nullptr,
                *btnConcluir = nullptr, *btnCheque = nullptr, *btnPIX = nullptr, *btnLimpar = nullptr,
                *btnSair = nullptr;
    QLabel *lblAPagar = nullptr, *lblRecebido = nullptr, *lblReceber = nullptr, *lblTroco = nullptr,
           *lblDesconto = nullptr;
    QWidget *pnlTroco = nullptr, *pnlDesconto = nullptr;
    QPlainTextEdit* mmDetalhamento = nullptr;

protected:
    bool FormCloseQuery() override;

private:
    void Mostrar();
    void Executar(void (TFrmPgtoPDVLogica::*aPasso)());

    TFrmPgtoPDVLogica FLogica;
};
