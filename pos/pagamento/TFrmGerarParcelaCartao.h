#pragma once

// "Cartão de Crédito ou Debito | Parcelas": the card dialog over TFrmGerarParcelaCartaoLogica,
// a borderless window: the method, the brand and the NSU on the left, the "Fatura" and
// "Parcelas" tabs on the right. F3 splits, F5 records, F11 deletes, Esc leaves; Enter moves on.

#include <QDialog>

#include "platform/money/Currency.h"
#include "pos/pagamento/TFrmGerarParcelaCartaoLogica.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

class TFrmGerarParcelaCartao : public QDialog
{
    Q_OBJECT

public:
    explicit TFrmGerarParcelaCartao(TdmConexao& conexao, QWidget* AOwner = nullptr);

    [[nodiscard]] TFrmGerarParcelaCartaoLogica& Logica() { return FLogica; }
    void Abrir(Currency aValorReceber, int aIDVenda, const QString& aTipo);
    // The sale's debit or credit card total (by the kind).
    static Currency Executar(TdmConexao& conexao, QWidget* AOwner, Currency aValorReceber, int aIDVenda,
                             const QString& aTipo);

    QComboBox* cbFormaPagto = nullptr;
    QComboBox* cbBandeira = nullptr;
    QLineEdit* EditNSU = nullptr;
    QTabWidget* PgFatura = nullptr;
    QTableWidget* GridFatura = nullptr;
    QTableWidget* GridParcelas = nullptr;
    QPushButton *btnParcelar = nullptr, *btnGravar = nullptr, *btnExcluir = nullptr, *btnSair = nullptr;

    void ParcelarClick();
    void GravarClick();
    void ExcluirClick();

protected:
    void reject() override;
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;

private:
    void LerEscolhas();
    void MostrarFaturas();
    void MostrarParcelas();

    TFrmGerarParcelaCartaoLogica FLogica;
    bool FMostrando = false;
};
