#pragma once

// The label printing window ("Impressão de Etiquetas", a tab of the main window): the queue page
// with its search and the layout choice panel, and the products page where several products are
// picked and added in a quantity. The rules live in TFrmEtiquetasLogica. The captions' keys work
// (F2 products, F3 clear, F4 print, F5 search the queue, F6 add, F7 search the products, F8 the
// quantity); Esc leaves.

#include <memory>

#include "catalogue/etiquetas/TFrmEtiquetasLogica.h"
#include "core/TfrmUniversal.h"

class QComboBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class TGradeBuffer;

class TFrmEtiquetas : public TfrmUniversal
{
    Q_OBJECT

public:
    explicit TFrmEtiquetas(QWidget* AOwner = nullptr);
    ~TFrmEtiquetas() override;

    void FormCreate() override;
    [[nodiscard]] TFrmEtiquetasLogica& Logica() { return *FLogica; }

    QStackedWidget* PageControl1 = nullptr;
    QWidget* tsImpressao = nullptr;
    QWidget* tsProdutos = nullptr;
    QTableView* JvDBGrid2 = nullptr;
    QTableView* JvDBGrid1 = nullptr;
    QLineEdit* edtLoc = nullptr;
    QLineEdit* edtLocProduto = nullptr;
    QLineEdit* edtQuantidade = nullptr;
    QPushButton* btnPesquisar = nullptr;
    QPushButton* btnImprimir = nullptr;
    QPushButton* btnLimpar = nullptr;
    QPushButton* SpeedButton3 = nullptr;
    QPushButton* btnSair = nullptr;
    QPushButton* btnAdicionar = nullptr;
    QPushButton* SpeedButton2 = nullptr;
    QFrame* pnImpressao = nullptr;
    QComboBox* cbEtiqueta = nullptr;
    QPushButton* btnConfirmar = nullptr;
    QPushButton* btnSairImp = nullptr;

    void btnPesquisarClick();
    void btnAdicionarClick();
    void btnLimparClick();
    void btnImprimirClick();
    void btnConfirmarClick();
    void SpeedButton3Click();

protected:
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;

private:
    void MostrarPagina();
    void EstadoMudou();

    std::unique_ptr<TFrmEtiquetasLogica> FLogica;
    TGradeBuffer* FGradeFila = nullptr;
    TGradeBuffer* FGradeProdutos = nullptr;
};
