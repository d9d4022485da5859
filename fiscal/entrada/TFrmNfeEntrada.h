#pragma once

// "Compra - Nota de Entrada [XML]": the company's purchases by period, the import of a
// supplier's NF-e file, and the items of the purchase in hand matched to products and priced.
// A thin window over TImportacaoNFeEntrada and TItensEntradaNFe; the product search and the
// product register open modally. Importing, matching and pricing need the right to include or
// to alter. The header's CFOP, plan of accounts and carrier are code-and-search edits bound to
// the purchase: a code that names a row (or an emptied box) is written at once; "Procurar"
// opens a purchase of the company from the search dialog.

#include <functional>
#include <memory>
#include <optional>

#include <QDate>

#include "core/TfrmUniversal.h"
#include "fiscal/entrada/TBaixaEntradaNFe.h"
#include "fiscal/entrada/TItensEntradaNFe.h"

class EditBuffer;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class TDistribuicaoEntradaNFe;
class TEditCodigoPesquisa;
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
    // An input box (title, prompt): the text typed, nothing when cancelled.
    static std::function<std::optional<QString>(QWidget*, const QString&, const QString&)> PerguntarTexto;
    // The purchase search of "Procurar" over the company's purchases; the chosen CODIGO.
    static std::function<std::optional<int>(QWidget*, int)> ProcurarCompra;
    // The payable entry (Contas a Pagar's "Incluir") of that purchase, tied to it: its goods, or
    // its freight when the flag says so. A dialog unless a test replaces it.
    static std::function<void(QWidget*, int, bool)> IncluirParcelaCompra;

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
    // "Procurar": the chosen purchase loaded as "Visualizar" loads it.
    void SpeedButton2Click();
    // "Gravar": every item matched, the quantities computed, then the payables page.
    void SpeedButton5Click();
    // "Confirmar Comprar": the stock entered and the purchase posted, after a yes.
    void SpeedButton8Click();
    void btnIncluirParcelaClick();
    void btnIncluirFreteClick();
    void btnExcluirFreteDobradoClick();
    // "Estornar": the stock taken out again, after a yes.
    void SpeedButton4Click();
    // "Excluir": an open purchase removed with its payables, after a yes.
    void SpeedButton3Click();
    // "Manter Parcelas": the payables of a purchase its supplier cancelled made payable again,
    // after a yes (the shop paid the supplier all the same).
    void btnManterParcelasClick();
    // DF-e distribution: the next batch by the last NSU, one document by its key, and the last
    // NSU set by hand (administrators only).
    void btnDistrDFePorUltNSUClick();
    void btnDistrDFePorChaveClick();
    void btnAtlUltNSUClick();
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
    // The purchase page: header and items, or its payables.
    QStackedWidget* PaginaEntrada = nullptr;
    QWidget* TabGravarEntrada = nullptr;
    QWidget* TabFaturaEntrada = nullptr;
    QTableView* GridFaturas = nullptr;
    QTableView* GridFrete = nullptr;
    QPushButton* SpeedButton8 = nullptr;
    QPushButton* btnIncluirParcela = nullptr;
    QPushButton* btnIncluirFrete = nullptr;
    QPushButton* btnExcluirFreteDobrado = nullptr;
    QDateEdit* edDataInicio = nullptr;
    QDateEdit* edDataFim = nullptr;
    QPushButton* btnFiltrar = nullptr;
    QPushButton* SpeedButton6 = nullptr;
    QTableView* JvDBGrid1 = nullptr;
    QPushButton* btnDistrDFePorUltNSU = nullptr;
    QPushButton* btnDistrDFePorChave = nullptr;
    QPushButton* btnAtlUltNSU = nullptr;
    // "Dados" (the last reply) and "Log"; shown to administrators only.
    QTabWidget* pgRespostas = nullptr;
    QPlainTextEdit* MemoDados = nullptr;
    QPlainTextEdit* memoLog = nullptr;
    // Header "Nota Fiscal de Entrada": the invoice's own data read-only, the supplier shown, the
    // CFOP, plan of accounts and carrier editable while the purchase is open.
    QLineEdit* edNotaFiscal = nullptr;
    QLineEdit* edDataNF = nullptr;
    QLineEdit* edDataEntrada = nullptr;
    QLineEdit* edSerie = nullptr;
    QLineEdit* edModelo = nullptr;
    TEditCodigoPesquisa* edFornecedor = nullptr;
    TEditCodigoPesquisa* edCFOP = nullptr;
    TEditCodigoPesquisa* edPlanoContas = nullptr;
    TEditCodigoPesquisa* edTransportadora = nullptr;
    QTableView* GridProduto = nullptr;
    QPushButton* btnLoc = nullptr;
    QPushButton* btnCadastrar = nullptr;
    QPushButton* btnDesvincularTodos = nullptr;
    QPushButton* btnDesvincular = nullptr;
    QPushButton* BtnNovo = nullptr;
    QPushButton* SpeedButton2 = nullptr;
    QPushButton* SpeedButton3 = nullptr;
    QPushButton* btnManterParcelas = nullptr;
    QPushButton* SpeedButton4 = nullptr;
    QPushButton* SpeedButton5 = nullptr;

private:
    [[nodiscard]] bool PodeMexer() const { return PodeIncluir() || PodeAlterar(); }
    void ConsultarEntradas();
    void CarregarItens();
    void CarregarParcelas();
    // The purchase put away (the four datasets closed): nothing in hand, header and items shown.
    void FecharCompra();
    void MostrarAvisos(const QList<TAvisoEntrada>& AAvisos);
    // The distribution on the NF-e data module's engine, set up for the company, its lines going
    // to the "Log" page.
    [[nodiscard]] std::unique_ptr<TDistribuicaoEntradaNFe> Distribuicao();
    // A header code looked up: written when it names a row or was emptied, else put back.
    void CabecalhoPesquisado(TEditCodigoPesquisa* AEdit);
    void ItemEditado(int ALinha, int AColuna);
    void ProximoItem();
    [[nodiscard]] int ItemAtual() const;
    [[nodiscard]] bool ItemVinculado() const;
    void Informar(const QString& ATexto, const QString& ATitulo = {});
    [[nodiscard]] bool Confirmar(const QString& ATexto);

    std::unique_ptr<TItensEntradaNFe> FItens;
    QStandardItemModel* FLista = nullptr;
    EditBuffer* FEntrada = nullptr;
    QStandardItemModel* FItensModelo = nullptr;
    QStandardItemModel* FFaturas = nullptr;
    QStandardItemModel* FFrete = nullptr;
    int FCompra = 0;
    int FFornecedor = 0;
    bool FCarregando = false;
};
