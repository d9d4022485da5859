#pragma once

// "Baixa de Parcela Cartão": one card instalment of the session's company, settled net of its fee
// into a bank account ("&Baixar (F4)") or reversed ("Estornar (F6)"). A thin dialog over
// TFrmBaixarCartaoLogica.

#include <QDialog>

#include "finance/cartao/TFrmBaixarCartaoLogica.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TEditCodigoPesquisa;

class TFrmBaixarCartao : public QDialog
{
    Q_OBJECT

public:
    explicit TFrmBaixarCartao(QWidget* AOwner = nullptr);

    // Reads the row; settling (ABaixar: "Baixar" on, the payment date today) or reversing
    // ("Estornar" on, the data panel off). False when the company has no such row.
    bool Abrir(int ACodigo, bool ABaixar);
    void btnBaixarClick();
    void btnEstornarClick();
    // CalcularLiquido, when the focus leaves the value, the fee or the received value.
    void CalcularLiquido();

    [[nodiscard]] TFrmBaixarCartaoLogica& Logica() { return FLogica; }

    QLineEdit* dbDocumento = nullptr;
    QDateEdit* dbVencimento = nullptr;
    QLineEdit* dbValor = nullptr;
    QLineEdit* dbTarifa = nullptr;
    QDateEdit* dbDataPagto = nullptr;
    QLineEdit* dbValorPago = nullptr;
    QComboBox* cbEmpresa = nullptr;
    QComboBox* cbConta = nullptr;
    TEditCodigoPesquisa* edtPlanoContas = nullptr;
    QPlainTextEdit* memHistorico = nullptr;
    QWidget* pnlDados = nullptr;
    QPushButton* btnBaixar = nullptr;
    QPushButton* btnEstornar = nullptr;
    QPushButton* btnSair = nullptr;

protected:
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;

private:
    void Mostrar();
    void Ler();

    TFrmBaixarCartaoLogica FLogica;
};
