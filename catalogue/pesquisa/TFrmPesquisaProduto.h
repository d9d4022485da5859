#pragma once

// "Pesquisa de Produtos": the modal dialog in which the purchase entry links an invoice line to a
// product of the purchase's company by reference, barcode or description. The caller may set idx and the
// text of edtLoc, runs exec() and, on OK, reads the chosen product's columns from QryProduto
// (CODIGO, REFERENCIA, MG_LUCRO, PRC_VENDA, QTD_FRACAO...). F2, Enter or a double click links
// the current product ("Selecione um produto!" without one), Esc leaves; Up and Down in the
// search box move in the list; a click on a grid title makes that column the search column.
// Its rules live in TFrmPesquisaProdutoLogica.

#include <QDialog>

#include "catalogue/pesquisa/TFrmPesquisaProdutoLogica.h"

class QGroupBox;
class TGradeBuffer;
class QLineEdit;
class QPushButton;
class QTableView;

class TFrmPesquisaProduto : public QDialog
{
    Q_OBJECT

    // First, so that idx and QryProduto below can refer to it.
    TFrmPesquisaProdutoLogica FLogica;

public:
    // AEmpresa: the company whose products are offered (the purchase's).
    TFrmPesquisaProduto(Connection& AConexao, int AEmpresa, QWidget* AOwner = nullptr);

    [[nodiscard]] TFrmPesquisaProdutoLogica& Logica() { return FLogica; }
    // Searches with the text of edtLoc.
    void Localizar();
    // "F2 | Vincular".
    void btnVincularClick();
    // A click on the title of grid column AColuna (0 to 2).
    void TituloClicado(int AColuna);

    // The search column (0 reference, 1 barcode, 2 description), the rules' own.
    int& idx;
    EditBuffer* const QryProduto;
    QGroupBox* GroupBox1 = nullptr;
    QLineEdit* edtLoc = nullptr;
    QTableView* DBGrid1 = nullptr;
    QPushButton* btnVincular = nullptr;
    QPushButton* btnSair = nullptr;

protected:
    void showEvent(QShowEvent* AEvento) override;
    void keyPressEvent(QKeyEvent* AEvento) override;
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;

private:
    void AplicarColunas();

    TGradeBuffer* FGrade = nullptr;
};
