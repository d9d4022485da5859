#pragma once

// "Emissao de NFe": the back-office wizard in which an NF-e is written by hand or from a sales
// order. Three pages with hidden tabs (header and parties; items and payment; taxes, remarks,
// referenced key and transport), moved through with "Proximo" and "Voltar". A thin window over
// TFrmCadNFeLogica; the payment tab's rows are TParcelasNFe's. Keys: F5 saves, F6 imports an
// order, F3 transmits, Esc closes, F8 searches in the code edits, Delete removes the current item.
// Saving needs the right to include (a new NF-e) or to alter; transmitting the right to alter.

#include <functional>
#include <memory>

#include "core/TfrmUniversal.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTableView;
class QueryModel;
class TEditCodigoPesquisa;
class TFrmCadNFeLogica;

class TFrmCadNFe : public TfrmUniversal
{
    Q_OBJECT

public:
    // The order the user picks for "F6 | Importar" (0: none); a search dialog unless a test
    // replaces it.
    static std::function<int(QWidget*)> EscolherPedido;

    explicit TFrmCadNFe(QWidget* AOwner = nullptr);
    ~TFrmCadNFe() override;

    void FormCreate() override;
    // As the NF-e list opens the wizard: a new NF-e (code -1, insert state) or an existing one
    // (edit state).
    void NovaNFe();
    void AbrirNFe(int ACodigo);

    [[nodiscard]] TFrmCadNFeLogica& Logica() { return *FLogica; }

    void btnGravarClick();
    void btnImportarClick();
    void btnTransmitirClick();
    void btnProximoCabecalhoClick();
    void btnVoltarItensClick();
    void btnProximoItensClick();
    void btnVoltarFechamentoClick();

    QPushButton* btnGravar = nullptr;
    QPushButton* btnImportar = nullptr;
    QPushButton* btnTransmitir = nullptr;
    QPushButton* btnSair = nullptr;
    QStackedWidget* PageControl1 = nullptr;
    QWidget* TabCabecalho = nullptr;
    QWidget* TabItens = nullptr;
    QWidget* TabFechamento = nullptr;
    QWidget* Panel2 = nullptr;
    QLineEdit* DBEdit1 = nullptr;
    TEditCodigoPesquisa* edtCliente = nullptr;
    TEditCodigoPesquisa* edtFormaPagto = nullptr;
    TEditCodigoPesquisa* edtVendedor = nullptr;
    TEditCodigoPesquisa* edtCFOP = nullptr;
    TEditCodigoPesquisa* edtTransportadora = nullptr;
    QComboBox* cbFinalidade = nullptr;
    QPushButton* btnProximoCabecalho = nullptr;
    QTabWidget* PageProdutos = nullptr;
    QWidget* TabProdutos = nullptr;
    QWidget* TabPagamento = nullptr;
    QTableView* GridItens = nullptr;
    QLineEdit* edtPesquisa = nullptr;
    QTableView* GridPesquisa = nullptr;
    QLabel* lblTotalNota = nullptr;
    QLabel* lblTotalProdutos = nullptr;
    QLabel* lblTotalDesconto = nullptr;
    QPushButton* btnVoltarItens = nullptr;
    QPushButton* btnProximoItens = nullptr;
    QGroupBox* PanelContasReceber = nullptr;
    QTableView* GridContasReceber = nullptr;
    QPushButton* btnGerar = nullptr;
    QPushButton* btnExcluir = nullptr;
    QGroupBox* GroupCartao = nullptr;
    QComboBox* cbFormaCartao = nullptr;
    QComboBox* cbBandeira = nullptr;
    QLineEdit* edtNSU = nullptr;
    QPushButton* btnParcelar = nullptr;
    QPushButton* btnExcluirParcelas = nullptr;
    QTableView* GridFaturaCartao = nullptr;
    QTableView* GridCartao = nullptr;
    QTabWidget* PageFechamento = nullptr;
    QWidget* TabNotaReferencia = nullptr;
    QLineEdit* edtChaveReferencia = nullptr;
    QPushButton* btnVoltarFechamento = nullptr;

protected:
    void keyPressEvent(QKeyEvent* AEvento) override;
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;

private:
    QWidget* CriarCabecalho();
    QWidget* CriarItens();
    QWidget* CriarPagamento();
    QWidget* CriarFechamento();
    void AtualizarBotoes();
    void AtualizarTotais();
    void MostrarNotaReferencia();
    void ConfigurarAbaPagamento();
    void AbrirPagamento();
    void GerarClick();
    void ExcluirClick();
    void ParcelarClick();
    void ExcluirParcelasClick();
    void PesquisaAlterada(const QString& ATexto);
    void AdicionarPesquisa();
    void ExcluirItemAtual();
    void Focar(const QString& ACampo);

    std::unique_ptr<TFrmCadNFeLogica> FLogica;
    QueryModel* FContasReceber = nullptr;
    QueryModel* FFaturaCartao = nullptr;
    QueryModel* FCartao = nullptr;
    bool FDebito = false;
};

// The registry's factory: the wizard with a new NF-e when a company is active (the NF-e list
// opens it with NovaNFe or AbrirNFe itself).
[[nodiscard]] TfrmUniversal* CriarFrmCadNFe(QWidget* AOwner);

struct TAberturaCadNFe;

// How the NF-e list opens the wizard (installed at start-up): a new NF-e, or the document
// chosen with the controls its state allows; returns when the wizard closed.
void AbrirCadNFeDaLista(QWidget* AOwner, const TAberturaCadNFe& AAbertura);
