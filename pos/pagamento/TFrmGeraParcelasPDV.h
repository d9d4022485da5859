#pragma once

// "Gerar Parcelas": the store-credit dialog over TFrmGeraParcelasPDVLogica. F3 generates, F11
// deletes, "Gravar" records and confirms, F5 confirms, Esc leaves; F8 searches in the code edits.

#include <QDialog>

#include "platform/money/Currency.h"
#include "pos/pagamento/TFrmGeraParcelasPDVLogica.h"

class QLineEdit;
class QPushButton;
class QTableWidget;
class TEditCodigoPesquisa;

class TFrmGeraParcelasPDV : public QDialog
{
    Q_OBJECT

public:
    explicit TFrmGeraParcelasPDV(TdmConexao& conexao, QWidget* AOwner = nullptr);

    [[nodiscard]] TFrmGeraParcelasPDVLogica& Logica() { return FLogica; }
    // Reads the sale into the boxes and the grid.
    void Abrir(Currency aValorReceber, int aIDVenda);
    // The payment-method name shown; the instalments are in the database.
    static QString Executar(TdmConexao& conexao, QWidget* AOwner, Currency aValorReceber, int aIDVenda);

    TEditCodigoPesquisa* EditCliente = nullptr;
    TEditCodigoPesquisa* EditFormaPagto = nullptr;
    QLineEdit* EditNomeFormaPagto = nullptr;
    QTableWidget* GridParcelas = nullptr;
    QPushButton *btnGerarParcelas = nullptr, *btnExcluirParcelas = nullptr, *btnGravar = nullptr, *btnSair = nullptr;

    void GerarParcelasClick();
    void ExcluirParcelasClick();
    void GravarClick();
    void ConfirmarClick();

protected:
    void reject() override;
    void done(int AResultado) override;

private:
    void MostrarParcelas();
    void CelulaAlterada(int ALinha);

    TFrmGeraParcelasPDVLogica FLogica;
    bool FMostrando = false;
};
