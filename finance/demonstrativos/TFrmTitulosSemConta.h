#pragma once

// "Títulos sem Conta": the list of TTitulosSemConta with the chart-of-accounts entry to give the
// chosen title (F8 searches the analytic entries) and "F5 | Atribuir Conta"; Esc leaves.

#include <QDialog>

#include "finance/demonstrativos/TTitulosSemConta.h"

class QPushButton;
class QTableView;
class TEditCodigoPesquisa;

class TFrmTitulosSemConta : public QDialog
{
public:
    TFrmTitulosSemConta(Connection& AConexao, int AEmpresa, QWidget* AOwner = nullptr);

    [[nodiscard]] TTitulosSemConta& Logica() { return FLogica; }

    QTableView* grdTitulos = nullptr;
    TEditCodigoPesquisa* edtPlanoConta = nullptr;
    QPushButton* btnAtribuir = nullptr;
    QPushButton* btnSair = nullptr;

private:
    void btnAtribuirClick();

    TTitulosSemConta FLogica;
};
