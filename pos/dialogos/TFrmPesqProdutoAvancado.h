#pragma once

// "Pesquisa Detalhada" (F8): the company's products filtered by code, description (contains),
// reference and barcode (begin with), each a bound parameter; products without stock left out
// when the company refuses negative stock. F2 to F7 focus the edits ("Aplicação" and "Marca" take
// part in no condition), F8 filters and focuses the grid, any change filters again; Enter or a
// double-click on a row takes it and closes with OK; Esc closes.

#include "pos/dialogos/TDialogoPDV.h"

class Connection;
class QLineEdit;
class QTableView;
class QueryModel;

class TFrmPesqProdutoAvancado : public TDialogoPDV
{
    Q_OBJECT

public:
    explicit TFrmPesqProdutoAvancado(Connection& AConexao, QWidget* AOwner = nullptr);

    QLineEdit* EditCodigo = nullptr;
    QLineEdit* EditDescricao = nullptr;
    QLineEdit* EditReferencia = nullptr;
    QLineEdit* EditAplicacao = nullptr;
    QLineEdit* EditMarca = nullptr;
    QLineEdit* EditCodigoBarras = nullptr;
    QTableView* DBGridProdutos = nullptr;
    // The chosen row.
    QString vDescricao;
    QString vReferencia;
    QString vCodigo;

    void Filtrar();
    [[nodiscard]] int Linhas() const;
    void Escolher();

protected:
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;

private:
    QueryModel* FModelo = nullptr;
};
