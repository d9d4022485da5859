#pragma once

// "Recebiemnto de Cheque": the cheque dialog over TFrmReceberChequePDVLogica. The cheque typed
// in the boxes goes into the grid with Enter on its amount; Ctrl+Delete deletes the current one
// after asking; F5 or "Gravar" confirms; Esc or "Sair" leaves (the cheques stay).

#include <QDialog>

#include "platform/money/Currency.h"
#include "pos/pagamento/TFrmReceberChequePDVLogica.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TEditCodigoPesquisa;

class TFrmReceberChequePDV : public QDialog
{
    Q_OBJECT

public:
    explicit TFrmReceberChequePDV(TdmConexao& conexao, QWidget* AOwner = nullptr);

    [[nodiscard]] TFrmReceberChequePDVLogica& Logica() { return FLogica; }
    void Abrir(Currency aValorReceber, int aIDVenda);
    // The sale's cheque total.
    static Currency Executar(TdmConexao& conexao, QWidget* AOwner, Currency aValorReceber, int aIDVenda);

    TEditCodigoPesquisa* EditCliente = nullptr;
    QLineEdit *EditBanco = nullptr, *EditAgencia = nullptr, *EditConta = nullptr, *EditNumero = nullptr,
              *EditEmitente = nullptr, *EditValor = nullptr;
    QDateEdit* EditVencimento = nullptr;
    QTableWidget* GridCheques = nullptr;
    QLabel* lblTotais = nullptr;
    QPushButton *btnGravar = nullptr, *btnSair = nullptr;

    void IncluirCheque();
    void ExcluirCheque();
    void GravarClick();

protected:
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;

private:
    void Mostrar();

    TFrmReceberChequePDVLogica FLogica;
    bool FMostrando = false;
};
