#pragma once

// "Busca Preço" (Shift+L): each change of the text shows the first of the company's active
// products whose description, reference or barcode begins with it (upper-cased): code and
// description, and the sale price. Delete clears the text; Esc closes.

#include <memory>

#include "pos/dialogos/TDialogoPDV.h"

class Connection;
class QLabel;
class QLineEdit;
class Query;

class TFrmBuscaPreco : public TDialogoPDV
{
    Q_OBJECT

public:
    explicit TFrmBuscaPreco(Connection& AConexao, QWidget* AOwner = nullptr);
    ~TFrmBuscaPreco() override;

    QLineEdit* EditPesquisa = nullptr;
    QLabel* lblProduto = nullptr;
    QLabel* lblPreco = nullptr;

    void Pesquisar(const QString& ATexto);

protected:
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;

private:
    std::unique_ptr<Query> FProduto;
};
