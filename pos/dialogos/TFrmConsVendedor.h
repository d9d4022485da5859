#pragma once

// "Lista de Vendedores": the collaborators classified 'VENDEDOR' whose name begins with the text
// searched, by name; opened on the sale's seller. Up and Down move in the list; Enter or a
// double-click takes the row and closes, Esc closes; on every close idVendedor and vNome are the
// highlighted row's (0 and empty for an empty list). No company filter: the list is the shop's.

#include "pos/dialogos/TDialogoPDV.h"

class Connection;
class QLineEdit;
class QTableView;
class QueryModel;

class TFrmConsVendedor : public TDialogoPDV
{
    Q_OBJECT

public:
    TFrmConsVendedor(Connection& AConexao, int AVendedor, QWidget* AOwner = nullptr);

    QLineEdit* EditPesquisa = nullptr;
    QTableView* DBGridVendedores = nullptr;
    int idVendedor = 0;
    QString vNome;

    void Pesquisar(const QString& ATexto);
    void done(int AResultado) override;

    // The seller highlighted when the list closed.
    static std::pair<int, QString> Executar(Connection& AConexao, int AVendedor, QWidget* AOwner);

protected:
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;

private:
    QueryModel* FModelo = nullptr;
};
