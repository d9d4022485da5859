/*
 * Builds the receivables browser. Its parts are a customer picker (a combo plus a code field kept
 * in step), a red warning strip with an F9 action for down payments with no amount received, three
 * side buttons that switch a stack of grids (open titles, settled titles, the customer's
 * products), and the shared action row. FormCreate creates TFrmContaReceberLogica, which owns the
 * customer list and the three models, so grids receive their models only after it exists. Picking
 * a customer reloads everything through AbrirTitulos. The include, edit, settlement, reversal and
 * view windows run modally, and the lists are reloaded once each closes.
 */
#include "finance/receber/TFrmContaReceber.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "core/TClassificacaoErro.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSessaoUsuario.h"
#include "core/TdmConexao.h"
#include "finance/baixa/TGradeTitulos.h"
#include "finance/receber/TFrmContaReceberLogica.h"
#include "finance/receber/TFrmIncluirCtaReceber.h"
#include "platform/db/QueryModel.h"
#include "platform/ui/MessagePresenter.h"

namespace {

// Column names and captions pair by position, eight each; keep the two lists in the same order.
const QStringList kColunasAbertos{QStringLiteral("CODIGO"),   QStringLiteral("NOTAFISCAL"), QStringLiteral("DATA"),
                                  QStringLiteral("DOCUMENTO"), QStringLiteral("TIPO"),       QStringLiteral("HISTORICO"),
                                  QStringLiteral("VENCIMENTO"), QStringLiteral("VALOR")};
const QStringList kTitulosAbertos{QStringLiteral("Código"), QStringLiteral("Nota Nº"),   QStringLiteral("Data"),
                                  QStringLiteral("Número"), QStringLiteral("Tipo"),      QStringLiteral("Histórico"),
                                  QStringLiteral("Vencimento"), QStringLiteral("Total")};
// Seven product columns, paired by position with kTitulosProdutos.
const QStringList kColunasProdutos{QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("DATA_VENDA"),
                                   QStringLiteral("PRODUTO_DESCRICAO"), QStringLiteral("QUANTIDADE"),
                                   QStringLiteral("VALOR_UNITARIO"), QStringLiteral("VALOR_DESCONTO"),
                                   QStringLiteral("VALOR_TOTAL_ITEM")};
const QStringList kTitulosProdutos{QStringLiteral("Cód. Produto"),   QStringLiteral("Data Compra"),
                                   QStringLiteral("Produto"),        QStringLiteral("Qtde"),
                                   QStringLiteral("Valor Unitário"), QStringLiteral("Desc. Unitário"),
                                   QStringLiteral("Valor Total")};

// Returns 0 when no session exists; the logic and the windows then receive company 0.
int empresaDaSessao() { return SessaoEmpresa ? SessaoEmpresa->DadosEmpresa().EMPRESA : 0; }
int usuarioDaSessao() { return SessaoUsuario ? SessaoUsuario->UsuarioID() : 0; }

// Action failures are shown in a message box. Load failures in FormCreate and
// MostrarEntradasSemValorPago are only logged through RegistrarErro.
void erro(const std::exception& e)
{
    MessagePresenter::current().showStandardBox(StandardBox::Error, QString(), TClassificacaoErro::Mensagem(e),
                                                StandardButtons::Ok);
}

} // namespace

TFrmContaReceber::TFrmContaReceber(QWidget* AOwner) : TfrmUniversal(AOwner)
{
    setObjectName(QStringLiteral("FrmContaReceber"));
    setWindowTitle(QStringLiteral("Contas a Receber - Recebimento de Titulos"));
    resize(1100, 600);
    auto* layout = new QVBoxLayout(this);

    auto* topo = new QHBoxLayout();
    topo->addWidget(new QLabel(QStringLiteral("Cliente:"), this));
    cbClientes = new QComboBox(this);
    cbClientes->setObjectName(QStringLiteral("cbClientes"));
    cbClientes->setMinimumWidth(420);
    topo->addWidget(cbClientes);
    EditCodCliente = new QLineEdit(this);
    EditCodCliente->setObjectName(QStringLiteral("EditCodCliente"));
    // Limits the field to digits within int range, so the toInt in CodigoDigitado reads the typed
    // number.
    EditCodCliente->setValidator(new QIntValidator(0, 999999999, EditCodCliente));
    EditCodCliente->setMaximumWidth(90);
    topo->addWidget(EditCodCliente);
    topo->addStretch(1);
    layout->addLayout(topo);

    auto* aviso = new QHBoxLayout();
    lblEntradasSemValorPago = new QLabel(this);
    lblEntradasSemValorPago->setObjectName(QStringLiteral("lblEntradasSemValorPago"));
    lblEntradasSemValorPago->setWordWrap(true);
    lblEntradasSemValorPago->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
    aviso->addWidget(lblEntradasSemValorPago, 1);
    btnCorrigirEntradas = new QPushButton(QStringLiteral("F9 | Corrigir Entradas"), this);
    btnCorrigirEntradas->setObjectName(QStringLiteral("btnCorrigirEntradas"));
    btnCorrigirEntradas->setAutoDefault(false);
    aviso->addWidget(btnCorrigirEntradas);
    layout->addLayout(aviso);
    acCorrigirEntradas = new QAction(QStringLiteral("F9 | Corrigir Entradas"), this);
    acCorrigirEntradas->setObjectName(QStringLiteral("acCorrigirEntradas"));
    acCorrigirEntradas->setShortcut(QKeySequence(Qt::Key_F9));
    // F9 fires only while the focus is inside this window.
    acCorrigirEntradas->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(acCorrigirEntradas);
    connect(acCorrigirEntradas, &QAction::triggered, this, &TFrmContaReceber::btnCorrigirEntradasClick);
    // The click triggers the action, so the button and F9 run the same slot, and disabling the
    // action is what turns F9 off.
    connect(btnCorrigirEntradas, &QPushButton::clicked, acCorrigirEntradas, &QAction::trigger);
    // Hidden and disabled until MostrarEntradasSemValorPago finds titles to correct.
    lblEntradasSemValorPago->hide();
    btnCorrigirEntradas->hide();
    acCorrigirEntradas->setEnabled(false);

    auto* meio = new QHBoxLayout();
    auto* lado = new QVBoxLayout();
    // Captures the layout by reference; each call creates one side button, names it and connects
    // its click to the given member slot.
    const auto lateral = [&](QPushButton*& ACampo, const char* ANome, const QString& ATexto,
                             void (TFrmContaReceber::*AAcao)()) {
        ACampo = new QPushButton(ATexto, this);
        ACampo->setObjectName(QString::fromLatin1(ANome));
        ACampo->setAutoDefault(false);
        ACampo->setMinimumHeight(48);
        lado->addWidget(ACampo);
        connect(ACampo, &QPushButton::clicked, this, AAcao);
    };
    lateral(btnCarteira, "btnCarteira", QStringLiteral("Carteira"), &TFrmContaReceber::btnCarteiraClick);
    // A Qt button breaks its caption on "\n".
    lateral(btnHistorico, "btnHistorico", QStringLiteral("Histórico de\nBaixa"), &TFrmContaReceber::btnHistoricoClick);
    lateral(btnProdutos, "btnProdutos", QStringLiteral("Histórico de\nProdutos"), &TFrmContaReceber::btnProdutosClick);
    lado->addStretch(1);
    meio->addLayout(lado);
    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The three grids share one factory; the pages are selected with setCurrentWidget, so their
    // order in the stack has no effect.
    GridAbertos = CriarGradeTitulos(PageControl1, "GridAbertos");
    GridBaixados = CriarGradeTitulos(PageControl1, "GridBaixados");
    GridProdutos = CriarGradeTitulos(PageControl1, "GridProdutos");
    for (QTableView* g : {GridAbertos, GridBaixados, GridProdutos})
        PageControl1->addWidget(g);
    meio->addWidget(PageControl1, 1);
    layout->addLayout(meio, 1);

    layout->addLayout(CriarAcoesTitulos(this));

    // activated fires only on a user choice, not on setCurrentIndex, which is why CodigoDigitado
    // calls ClienteEscolhido itself.
    connect(cbClientes, &QComboBox::activated, this, &TFrmContaReceber::ClienteEscolhido);
    // Fires on Enter or when the field loses focus.
    connect(EditCodCliente, &QLineEdit::editingFinished, this, &TFrmContaReceber::CodigoDigitado);
}

TFrmContaReceber::~TFrmContaReceber() = default;

void TFrmContaReceber::FormCreate()
{
    TfrmUniversal::FormCreate();
    Inicializar(TTipoFormulario::tfConsulta, objectName());
    // The logic must exist before the combo is filled and before the grids take its models.
    FLogica = std::make_unique<TFrmContaReceberLogica>(ConexaoDoPrograma(), empresaDaSessao(), objectName());
    try {
        // On failure the error is logged and the combo is filled with whatever Clientes() holds,
        // possibly nothing.
        FLogica->CarregarClientes();
    } catch (const std::exception& e) {
        RegistrarErro(QStringLiteral("ERRO_CARREGAR_CLIENTES"), TClassificacaoErro::Mensagem(e));
    }
    for (const TClienteLista& c : FLogica->Clientes())
        cbClientes->addItem(c.TEXTO, c.CODIGO);
    // No customer until one is chosen: the lists stay closed.
    cbClientes->setCurrentIndex(-1);
    // The grids hold pointers to models owned by FLogica, which lives as long as the window.
    GridAbertos->setModel(&FLogica->Abertos());
    GridBaixados->setModel(&FLogica->Baixados());
    GridProdutos->setModel(&FLogica->Produtos());
    // Starts on the open-titles page with the buttons applied.
    btnCarteiraClick();
    MostrarEntradasSemValorPago();
}

void TFrmContaReceber::MostrarEntradasSemValorPago()
{
    try {
        FLogica->CarregarEntradasSemValorPago();
    } catch (const std::exception& e) {
        RegistrarErro(QStringLiteral("ERRO_ENTRADAS_SEM_VALOR_PAGO"), TClassificacaoErro::Mensagem(e));
    }
    // An empty warning hides the label and the button and disables F9; a non-empty one shows all
    // three.
    const QString aviso = FLogica->AvisoEntradasSemValorPago();
    lblEntradasSemValorPago->setText(aviso);
    lblEntradasSemValorPago->setVisible(!aviso.isEmpty());
    btnCorrigirEntradas->setVisible(!aviso.isEmpty());
    acCorrigirEntradas->setEnabled(!aviso.isEmpty());
}

void TFrmContaReceber::btnCorrigirEntradasClick()
{
    try {
        (void)FLogica->CorrigirEntradasSemValorPago();
    } catch (const std::exception& e) {
        erro(e);
    }
    MostrarEntradasSemValorPago();
    AbrirTitulos();
}

void TFrmContaReceber::AbrirTitulos()
{
    try {
        FLogica->AbrirTitulos();
    } catch (const std::exception& e) {
        erro(e);
        // On a load error, grids and buttons keep their previous configuration.
        return;
    }
    // Only an opened model has columns to configure; a list not loaded yet is left alone.
    if (FLogica->Abertos().isActive())
        ConfigurarGradeTitulos(GridAbertos, kColunasAbertos, kTitulosAbertos);
    if (FLogica->Baixados().isActive())
        ConfigurarGradeTitulos(GridBaixados, ColunasTitulosBaixados(), LegendasTitulosBaixados());
    if (FLogica->Produtos().isActive())
        ConfigurarGradeTitulos(GridProdutos, kColunasProdutos, kTitulosProdutos);
    for (QTableView* g : {GridAbertos, GridBaixados, GridProdutos}) {
        // Selecting the first row gives TituloSelecionado a current row to read.
        if (g->model()->rowCount() > 0)
            g->selectRow(0);
    }
    AplicarBotoes();
}

void TFrmContaReceber::ClienteEscolhido(int AIndice)
{
    // -1 arrives when nothing is chosen, and nothing is done.
    if (AIndice < 0)
        return;
    const int codigo = cbClientes->itemData(AIndice).toInt();
    // Copies the code into the field, so a later editingFinished finds this index current and does
    // not reload.
    EditCodCliente->setText(QString::number(codigo));
    FLogica->DefinirCliente(codigo, cbClientes->itemText(AIndice));
    AbrirTitulos();
}

void TFrmContaReceber::CodigoDigitado()
{
    if (EditCodCliente->text().trimmed().isEmpty())
        return;
    const int indice = cbClientes->findData(EditCodCliente->text().toInt());
    // An unknown code, or the customer already shown, leaves the lists untouched.
    if (indice < 0 || indice == cbClientes->currentIndex())
        return;
    cbClientes->setCurrentIndex(indice);
    ClienteEscolhido(indice);
}

void TFrmContaReceber::AplicarBotoes()
{
    // Called after every page switch and reload, so the enabled actions follow the logic's current
    // state.
    const TBotoesContaReceber b = FLogica->Botoes();
    btnIncluir->setEnabled(b.Incluir);
    btnEditar->setEnabled(b.Editar);
    btnBaixar->setEnabled(b.Baixar);
    btnEstornar->setEnabled(b.Estornar);
    btnVisualizar->setEnabled(b.Visualizar);
}

void TFrmContaReceber::btnCarteiraClick()
{
    // The logic's page is set before the buttons are re-read, since Botoes() is asked after it.
    FLogica->DefinirPagina(TFrmContaReceberLogica::TPagina::Carteira);
    PageControl1->setCurrentWidget(GridAbertos);
    AplicarBotoes();
}

void TFrmContaReceber::btnHistoricoClick()
{
    FLogica->DefinirPagina(TFrmContaReceberLogica::TPagina::Historico);
    PageControl1->setCurrentWidget(GridBaixados);
    AplicarBotoes();
}

void TFrmContaReceber::btnProdutosClick()
{
    FLogica->DefinirPagina(TFrmContaReceberLogica::TPagina::Produtos);
    PageControl1->setCurrentWidget(GridProdutos);
    AplicarBotoes();
}

std::optional<int> TFrmContaReceber::TituloSelecionado(bool AQuitados) const
{
    // Row -1 reaches TituloDaLinha when the grid has no current index.
    QTableView* g = AQuitados ? GridBaixados : GridAbertos;
    return FLogica->TituloDaLinha(AQuitados, g->currentIndex().row());
}

void TFrmContaReceber::btnIncluirClick()
{
    // A refusal sends the focus to the customer picker.
    if (!FLogica->PodeIniciarInclusao()) {
        cbClientes->setFocus();
        return;
    }
    QPointer<TFrmIncluirCtaReceber> janela = new TFrmIncluirCtaReceber(empresaDaSessao(), this);
    // An empty code field gives customer 0.
    janela->Novo(EditCodCliente->text().toInt());
    janela->exec();
    // The window is parented to this one and is deleted right after exec; the QPointer is null if
    // it was already destroyed, and deleting null does nothing.
    delete janela.data();
    AbrirTitulos();
}

void TFrmContaReceber::btnEditarClick()
{
    if (!FLogica->PodeIniciarEdicao()) {
        // The focus moves to the picker only when no specific customer is chosen.
        if (!FLogica->Especifico())
            cbClientes->setFocus();
        return;
    }
    const std::optional<int> titulo = TituloSelecionado(false);
    if (!titulo)
        return;
    QPointer<TFrmIncluirCtaReceber> janela = new TFrmIncluirCtaReceber(empresaDaSessao(), this);
    try {
        // A false return (no such title, or refused with a message) skips the dialog; the lists
        // are still reloaded.
        if (janela->Editar(*titulo))
            janela->exec();
    } catch (const std::exception& e) {
        erro(e);
    }
    delete janela.data();
    AbrirTitulos();
}

void TFrmContaReceber::AbrirBaixas(int ACodigo, TFrmCtaReceberBaixas::TModo AModo, int ACaixa)
{
    // ACaixa is the register the caller's check returned, or 0 for viewing. The terminal name is
    // empty without dmConexao.
    QPointer<TFrmCtaReceberBaixas> janela = new TFrmCtaReceberBaixas(
        empresaDaSessao(), usuarioDaSessao(), ACaixa, dmConexao ? dmConexao->NomeTerminal : QString(), this);
    // Only a receipt from the browser names the customer.
    if (AModo == TFrmCtaReceberBaixas::TModo::Baixar)
        janela->Logica().NomeCliente = cbClientes->currentText();
    try {
        if (janela->Abrir(ACodigo, AModo))
            janela->exec();
    } catch (const std::exception& e) {
        erro(e);
    }
    delete janela.data();
    AbrirTitulos();
}

void TFrmContaReceber::btnBaixarClick()
{
    int caixa = 0;
    // PodeIniciarBaixa fills caixa by reference; a refusal stops before any title is read.
    if (!FLogica->PodeIniciarBaixa(caixa))
        return;
    if (const std::optional<int> titulo = TituloSelecionado(false))
        AbrirBaixas(*titulo, TFrmCtaReceberBaixas::TModo::Baixar, caixa);
}

void TFrmContaReceber::btnEstornarClick()
{
    int caixa = 0;
    // The settled grid's title is read before the check and passed as 0 when none is selected, so
    // the logic decides even then; the window opens only for a selected title.
    const std::optional<int> titulo = TituloSelecionado(true);
    if (!FLogica->PodeIniciarEstorno(caixa, titulo.value_or(0)))
        return;
    if (titulo)
        AbrirBaixas(*titulo, TFrmCtaReceberBaixas::TModo::Estornar, caixa);
}

void TFrmContaReceber::btnVisualizarClick()
{
    // The settled grid is used only on the history page; from the open-titles or products page,
    // the open grid's current row is viewed.
    const bool quitados = FLogica->Pagina() == TFrmContaReceberLogica::TPagina::Historico;
    if (const std::optional<int> titulo = TituloSelecionado(quitados))
        AbrirBaixas(*titulo, TFrmCtaReceberBaixas::TModo::Visualizar, 0);
}
