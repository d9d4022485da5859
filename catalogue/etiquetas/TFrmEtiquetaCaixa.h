#pragma once

// The shipping-volume label window ("Etiqueta de Volumes", a tab of the main window): the
// shipping rows of the invoice found by "&Procurar - F8", the copies box following the selected
// row's volumes, and "Imprimir..." showing the label in the report preview. F8 searches, Esc
// leaves. The rules live in TFrmEtiquetaCaixaLogica.

#include <memory>

#include "catalogue/etiquetas/TFrmEtiquetaCaixaLogica.h"
#include "core/TfrmUniversal.h"

class QLineEdit;
class QPushButton;
class QTableView;

class TFrmEtiquetaCaixa : public TfrmUniversal
{
    Q_OBJECT

public:
    explicit TFrmEtiquetaCaixa(QWidget* AOwner = nullptr);
    ~TFrmEtiquetaCaixa() override;

    void FormCreate() override;
    [[nodiscard]] TFrmEtiquetaCaixaLogica& Logica() { return *FLogica; }

    QTableView* DBGrid1 = nullptr;
    QLineEdit* EditQtde = nullptr;
    QPushButton* BtnImprimir = nullptr;
    QPushButton* BtnProcurar = nullptr;
    QPushButton* BtnSair = nullptr;

    void BtnProcurarClick();
    void BtnImprimirClick();

protected:
    void keyPressEvent(QKeyEvent* AEvento) override;

private:
    std::unique_ptr<TFrmEtiquetaCaixaLogica> FLogica;
};
