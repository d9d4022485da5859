#pragma once

// "Compra - Nota de Entrada [XML]": the company's purchases by period, the import of a
// supplier's NF-e file, and the items of the purchase in hand matched to products and priced.
// A thin window over TImportacaoNFeEntrada and TItensEntradaNFe; the product search and the
// product register open modally. Importing, matching and pricing need the right to include or
// to alter.

#include <functional>
#include <memory>
#include <optional>

#include <QDate>

#include "core/TfrmUniversal.h"
#include "fiscal/entrada/TItensEntradaNFe.h"

class QDateEdit;
class QLabel;
class QPushButton;
class QStackedWidget;
class QStandardItemModel;
class QTableView;

class TFrmNfeEntrada : public TfrmUniversal
{
    Q_OBJECT

public:
    // The file the user picks ("" when none); a dialog unless a test replaces it.
    static std::function<QString(QWidget*)> EscolherArquivoXml;
    // The product search in its barcode mode with that text; nothing when left without a choice.
    static std::function<std::optional<TProdutoVinculo>(QWidget*, const QString&)> PesquisarProduto;
    // The product register in its import mode, pre-filled with those columns; nothing after
    // "Cancelar".
    static std::function<std::optional<TProdutoVinculo>(const QList<QPair<QString, QVariant>>&)> CadastrarProduto;

    explicit TFrmNfeEntrada(QWidget* AOwner = nullptr);
    ~TFrmNfeEntrada() override;

    // The base window's creation, the period from the first of the month to today, the purchase
    // page shown.
    void FormCreate();

    void BtnConsultarCompraClick();
    void BtnLancaCompraClick();
    void btnFiltrarClick();
    // "Visualizar": the purchase selected in the list; its items read-only when it is posted.
    void SpeedButton6Click();
    // "Importa XML".
    void BtnNovoClick();
    void btnLocClick();
    void btnCadastrarClick();
    void btnDesvincularClick();
    void btnDesvincularTodosClick();

    // The purchase in hand (0 none) and loading one.
    [[nodiscard]] int Compra() const { return FCompra; }
    void CarregarCompra(int ACodigo);

    QPushButton* BtnSair = nullptr;
    QPushButton* BtnConsultarCompra = nullptr;
    QPushButton* BtnLancaCompra = nullptr;
    QStackedWidget* PaginaPrincipal = nullptr;
    QWidget* TabConsulta = nullptr;
    QWidget* TabCadastro = nullptr;
    QDateEdit* edDataInicio = nullptr;
    QDateEdit* edDataFim = nullptr;
    QPushButton* btnFiltrar = nullptr;
    QPushButton* SpeedButton6 = nullptr;
    QTableView* JvDBGrid1 = nullptr;
    QLabel* lbCabecalho = nullptr;
    QTableView* GridProduto = nullptr;
    QPushButton* btnLoc = nullptr;
    QPushButton* btnCadastrar = nullptr;
    QPushButton* btnDesvincularTodos = nullptr;
    QPushButton* btnDesvincular = nullptr;
    QPushButton* BtnNovo = nullptr;

private:
    [[nodiscard]] bool PodeMexer() const { return PodeIncluir() || PodeAlterar(); }
    void ConsultarEntradas();
    void CarregarItens();
    void ItemEditado(int ALinha, int AColuna);
    void ProximoItem();
    [[nodiscard]] int ItemAtual() const;
    [[nodiscard]] bool ItemVinculado() const;
    void Informar(const QString& ATexto, const QString& ATitulo = {});
    [[nodiscard]] bool Confirmar(const QString& ATexto);

    std::unique_ptr<TItensEntradaNFe> FItens;
    QStandardItemModel* FLista = nullptr;
    QStandardItemModel* FItensModelo = nullptr;
    int FCompra = 0;
    int FFornecedor = 0;
    bool FCarregando = false;
};
