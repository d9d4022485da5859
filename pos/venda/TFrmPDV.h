#pragma once

// The sale screen: full screen, worked from the keyboard alone. A thin shell over TFrmPDVLogica,
// which holds the sale; this window shows it and maps the keys. Every key is a QAction of the
// window (shared by its side-menu button); an event filter on the product field takes "*", "+",
// "-", "/", Enter, Up and Down before the field, so the four signs never enter it.
//
// F5 concludes the sale through the payment screen and the NFC-e service the window creates;
// F7 prints the cash summary.

#include <memory>

#include <QHash>

#include "core/TfrmUniversal.h"

class IServicoNFCe;
class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;
class TdmConexao;
class TFrmPDVLogica;

class TFrmPDV : public TfrmUniversal
{
    Q_OBJECT

public:
    explicit TFrmPDV(TdmConexao& ADm, QWidget* AOwner = nullptr);
    ~TFrmPDV() override;

    void FormCreate() override;
    [[nodiscard]] TFrmPDVLogica& Logica() const { return *FLogica; }
    // Shows the logic's state: entry line, lists, boxes, status bar.
    void AtualizarTela();
    // True while one of the screen's keys is at work; its other keys wait.
    [[nodiscard]] bool EmAcao() const { return FEmAcao; }
    // Refused while a key is at work (F5 with its document, a payment dialog): a dismissal from
    // outside (the program ending on a signal) asks again once that work has ended.
    void done(int AResultado) override;

    // Header.
    QLabel* lblNomeFantasia = nullptr;
    QLabel* lblTipoDocumento = nullptr;
    // Entry line and lists.
    QLineEdit* EdtProdutoP = nullptr;
    QLineEdit* EditQtde = nullptr;
    QLineEdit* EditValorVenda = nullptr;
    QTableView* DBGridItens = nullptr;
    QTableView* DBGridBuscaP = nullptr;
    // Boxes.
    QLabel* lblPreco = nullptr;
    QLabel* lblQtd = nullptr;
    QLabel* lblTotalItem = nullptr;
    QLabel* lblTotal = nullptr;
    // Status bar.
    QLabel* lblDataHora = nullptr;
    QLabel* lblStatus = nullptr;
    QLabel* lblUsuario = nullptr;
    QLabel* lblCaixa = nullptr;
    QLabel* lblVendedor = nullptr;
    // Side menu and its three groups.
    QPushButton* btnCaixa = nullptr;
    QPushButton* btnClientes = nullptr;
    QPushButton* btnProdutos = nullptr;
    QFrame* pnlCaixa = nullptr;
    QFrame* pnlClientes = nullptr;
    QFrame* pnlProdutos = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;

    // Status and error events of the NFC-e service.
    void ExibirStatusNFCe(const QString& ATexto, bool AErro);
    static void ExibirErroNFCe(const QString& ATexto);

protected:
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;
    bool FormCloseQuery() override;
    void showEvent(QShowEvent* AEvento) override;

private:
    // A key of the map: its action (named "ac" + ANome) and, when given, the button sharing it.
    void Tecla(const QString& ANome, const QString& ATexto, const QKeySequence& ATecla, void (TFrmPDV::*AAcao)(),
               QPushButton* ABotao = nullptr);
    QPushButton* Botao(const QString& ANome, const QString& ATexto, QWidget* APai);
    void MostrarGrupo(QFrame* AGrupo);
    // Takes the keyboard back once a key's windows have closed (the payment screen, a preview), on
    // the field the screen last gave it (the product field while a sale is open): without a window
    // manager nobody else gives it back, and the next key would go nowhere.
    void RecuperarTeclado();
    // Each action, then AtualizarTela.
    void NovaVenda();
    void SelecionarVendedor();
    void ExcluirItem();
    void ConcluirVenda();
    void CancelarVenda();
    void ResumoCaixa();
    void BuscaAvancada();
    void IdentificarCliente();
    void Suprimento();
    void Sangria();
    void RemoverPorLeitor();
    void ImportarPedido();
    void Sair();
    void LimparEntrada();
    void Caixa();
    void CadastroClientes();
    void DescontoItem();
    void ReimprimirNFCe();
    void BuscaPreco();
    void ReceberConta();
    void AbrirGaveta();
    void TextoAlterado(const QString& ATexto);
    void MoverNaLista(int ADelta);

    TdmConexao& FDm;
    std::unique_ptr<TFrmPDVLogica> FLogica;
    std::unique_ptr<IServicoNFCe> FNFCeService;
    bool FExibido = false;
    QHash<int, QAction*> FAtalhosShift;
    // A key's work is under way: the wait boxes let the keyboard through (a second F5, Esc while
    // the sale is concluded), and the screen's keys wait for that work to end.
    bool FEmAcao = false;
};

// The live sale screen, or null (the NFC-e issues reach its logic through it).
[[nodiscard]] TFrmPDV* FrmPDV();
