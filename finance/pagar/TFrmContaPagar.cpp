/*
 * Builds the payables window: a supplier combo, a code field, an "all suppliers" check box, and a
 * stacked widget with an open-titles grid and a settled-titles grid, plus page buttons and an
 * action row. All filter and page state lives in TFrmContaPagarLogica, which only FormCreate
 * creates, while the constructor connects signals whose handlers dereference FLogica. FormCreate
 * therefore has to run before any widget is used. Each action first asks the logic whether it may
 * start, then opens a modal window, deletes it, and reloads both lists through AbrirTitulos.
 */
#include "finance/pagar/TFrmContaPagar.h"

#include <QCheckBox>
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
#include "core/TSistemaMensagens.h"
#include "core/TdmConexao.h"
#include "finance/baixa/TGradeTitulos.h"
#include "finance/pagar/TFrmContaPagarLogica.h"
#include "finance/pagar/TFrmIncluirCtaPagar.h"
#include "platform/db/QueryModel.h"
#include "platform/ui/MessagePresenter.h"

namespace {

// Column names and captions are parallel lists, matched index by index (seven each), so an edit to
// one needs the same edit to the other.
const QStringList kColunasAbertos{QStringLiteral("CODIGO"), QStringLiteral("NOTAFISCAL"), QStringLiteral("DATA"),
                                  QStringLiteral("DOCUMENTO"), QStringLiteral("HISTORICO"),
                                  QStringLiteral("VENCIMENTO"), QStringLiteral("VALOR")};
const QStringList kTitulosAbertos{QStringLiteral("Código"), QStringLiteral("Nota Nº"), QStringLiteral("Data"),
                                  QStringLiteral("Número"), QStringLiteral("Histórico"), QStringLiteral("Vencimento"),
                                  QStringLiteral("Total")};

// 0 when no session object exists.
int empresaDaSessao() { return SessaoEmpresa ? SessaoEmpresa->DadosEmpresa().EMPRESA : 0; }
int usuarioDaSessao() { return SessaoUsuario ? SessaoUsuario->UsuarioID() : 0; }

// Shows the exception through TClassificacaoErro::Mensagem in an error box with only OK.
void erro(const std::exception& e)
{
    MessagePresenter::current().showStandardBox(StandardBox::Error, QString(), TClassificacaoErro::Mensagem(e),
                                                StandardButtons::Ok);
}

} // namespace

TFrmContaPagar::TFrmContaPagar(QWidget* AOwner) : TfrmUniversal(AOwner)
{
    setObjectName(QStringLiteral("FrmContaPagar"));
    setWindowTitle(QStringLiteral(" Contas a Pagar - Baixar Pagamento de Fornecedor"));
    resize(1100, 600);
    auto* layout = new QVBoxLayout(this);

    auto* topo = new QHBoxLayout();
    topo->addWidget(new QLabel(QStringLiteral("Fornecedor:"), this));
    cbFornecedor = new QComboBox(this);
    cbFornecedor->setObjectName(QStringLiteral("cbFornecedor"));
    cbFornecedor->setMinimumWidth(360);
    topo->addWidget(cbFornecedor);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // Accepts digits only, from 0 to 999999999, so toInt on the text cannot be handed letters.
    Edit1->setValidator(new QIntValidator(0, 999999999, Edit1));
    Edit1->setMaximumWidth(90);
    topo->addWidget(Edit1);
    chkTodosFornecedores = new QCheckBox(QStringLiteral("Todos os Fornecedores"), this);
    chkTodosFornecedores->setObjectName(QStringLiteral("chkTodosFornecedores"));
    topo->addWidget(chkTodosFornecedores);
    topo->addStretch(1);
    layout->addLayout(topo);

    auto* meio = new QHBoxLayout();
    auto* lado = new QVBoxLayout();
    btnCarteira = new QPushButton(QStringLiteral("Carteira"), this);
    btnCarteira->setObjectName(QStringLiteral("btnCarteira"));
    btnHistorico = new QPushButton(QStringLiteral("Histórico"), this);
    btnHistorico->setObjectName(QStringLiteral("btnHistorico"));
    lado->addWidget(btnCarteira);
    lado->addWidget(btnHistorico);
    lado->addStretch(1);
    meio->addLayout(lado);
    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    GridAbertos = CriarGradeTitulos(PageControl1, "GridAbertos");
    GridBaixados = CriarGradeTitulos(PageControl1, "GridBaixados");
    PageControl1->addWidget(GridAbertos);
    PageControl1->addWidget(GridBaixados);
    meio->addWidget(PageControl1, 1);
    layout->addLayout(meio, 1);

    layout->addLayout(CriarAcoesTitulos(this));

    connect(btnCarteira, &QPushButton::clicked, this, &TFrmContaPagar::btnCarteiraClick);
    connect(btnHistorico, &QPushButton::clicked, this, &TFrmContaPagar::btnHistoricoClick);
    connect(chkTodosFornecedores, &QCheckBox::toggled, this, &TFrmContaPagar::TodosAlterado);
    // QComboBox::activated fires only on user choice, so the setCurrentIndex calls in this file
    // never trigger a reload by themselves.
    connect(cbFornecedor, &QComboBox::activated, this, &TFrmContaPagar::FornecedorEscolhido);
    connect(Edit1, &QLineEdit::editingFinished, this, &TFrmContaPagar::CodigoDigitado);
}

TFrmContaPagar::~TFrmContaPagar() = default;

void TFrmContaPagar::FormCreate()
{
    TfrmUniversal::FormCreate();
    // The window's objectName also becomes the functionality the logic checks rights against.
    Inicializar(TTipoFormulario::tfConsulta, objectName());
    btnHistorico->setText(QStringLiteral("Histórico de\nBaixa"));
    FLogica = std::make_unique<TFrmContaPagarLogica>(ConexaoDoPrograma(), empresaDaSessao(), objectName());
    // A failed supplier load is logged, and the window still opens with an empty or partial combo.
    try {
        FLogica->CarregarFornecedores();
    } catch (const std::exception& e) {
        RegistrarErro(QStringLiteral("ERRO_CARREGAR_FORNECEDORES"), TClassificacaoErro::Mensagem(e));
    }
    for (const TFornecedorLista& f : FLogica->Fornecedores())
        cbFornecedor->addItem(f.TEXTO, f.CODIGO);
    cbFornecedor->setCurrentIndex(0);
    Edit1->setText(QStringLiteral("0"));
    // The grids show the logic's own models, which stay valid as long as FLogica lives.
    GridAbertos->setModel(&FLogica->Abertos());
    GridBaixados->setModel(&FLogica->Baixados());
    {
        const QSignalBlocker bloqueio(chkTodosFornecedores);
        chkTodosFornecedores->setChecked(true);
    }
    TodosAlterado(true);
    // Starts on the open-titles page and enables that page's buttons.
    btnCarteiraClick();
}

void TFrmContaPagar::AbrirTitulos()
{
    try {
        FLogica->AbrirTitulos();
    } catch (const std::exception& e) {
        erro(e);
        return;
    }
    // Grid columns are configured again after every reload, because each reload resets the models.
    ConfigurarGradeTitulos(GridAbertos, kColunasAbertos, kTitulosAbertos);
    // A payable's settlement pays: its column speaks of payment.
    QStringList legendasBaixados = LegendasTitulosBaixados();
    legendasBaixados.replace(ColunasTitulosBaixados().indexOf(QStringLiteral("VALOR_PAGO")), QStringLiteral("Valor Pago"));
    ConfigurarGradeTitulos(GridBaixados, ColunasTitulosBaixados(), legendasBaixados);
    // Selecting row 0 gives each non-empty grid a current row, which TituloSelecionado reads.
    for (QTableView* g : {GridAbertos, GridBaixados}) {
        if (g->model()->rowCount() > 0)
            g->selectRow(0);
    }
}

void TFrmContaPagar::TodosAlterado(bool ATodos)
{
    FLogica->DefinirTodos(ATodos);
    // While all suppliers are listed, the combo and code field are locked. Unchecking unlocks them
    // but does not reload; the supplier stays 0 until one is picked.
    cbFornecedor->setEnabled(!ATodos);
    Edit1->setEnabled(!ATodos);
    if (ATodos) {
        cbFornecedor->setCurrentIndex(0);
        Edit1->setText(QStringLiteral("0"));
        AbrirTitulos();
    }
}

void TFrmContaPagar::FornecedorEscolhido(int AIndice)
{
    // The combo item's data is the supplier code, mirrored into Edit1 so both inputs agree.
    const int codigo = cbFornecedor->itemData(AIndice).toInt();
    Edit1->setText(QString::number(codigo));
    FLogica->DefinirFornecedor(codigo);
    AbrirTitulos();
}

void TFrmContaPagar::CodigoDigitado()
{
    const int indice = cbFornecedor->findData(Edit1->text().toInt());
    if (indice < 0)
        return;
    cbFornecedor->setCurrentIndex(indice);
    FornecedorEscolhido(indice);
}

void TFrmContaPagar::AplicarBotoes()
{
    const TBotoesContaPagar b = FLogica->Botoes();
    btnIncluir->setEnabled(b.Incluir);
    btnBaixar->setEnabled(b.Baixar);
    btnEditar->setEnabled(b.Editar);
    btnVisualizar->setEnabled(b.Visualizar);
    btnEstornar->setEnabled(b.Estornar);
}

void TFrmContaPagar::btnCarteiraClick()
{
    FLogica->DefinirPagina(TFrmContaPagarLogica::TPagina::Carteira);
    PageControl1->setCurrentWidget(GridAbertos);
    AplicarBotoes();
}

void TFrmContaPagar::btnHistoricoClick()
{
    FLogica->DefinirPagina(TFrmContaPagarLogica::TPagina::Historico);
    PageControl1->setCurrentWidget(GridBaixados);
    AplicarBotoes();
}

std::optional<int> TFrmContaPagar::TituloSelecionado() const
{
    // With no current row the index is -1, which the logic turns into an empty result.
    auto* g = qobject_cast<QTableView*>(PageControl1->currentWidget());
    return FLogica->TituloDaLinha(g ? g->currentIndex().row() : -1);
}

void TFrmContaPagar::btnIncluirClick()
{
    if (!FLogica->PodeIniciarInclusao())
        return;
    // The QPointer becomes null if the window is destroyed elsewhere, and deleting a null pointer
    // does nothing.
    QPointer<TFrmIncluirCtaPagar> janela = new TFrmIncluirCtaPagar(empresaDaSessao(), this);
    // When every supplier is listed, the new title starts with no supplier (0).
    janela->Logica().IdFornecedor = FLogica->Todos() ? 0 : FLogica->Fornecedor();
    janela->Novo();
    janela->exec();
    delete janela.data();
    // Both lists reload whether or not anything was saved.
    AbrirTitulos();
}

void TFrmContaPagar::btnEditarClick()
{
    const std::optional<int> titulo = TituloSelecionado();
    if (!titulo || !FLogica->PodeIniciarEdicao())
        return;
    QPointer<TFrmIncluirCtaPagar> janela = new TFrmIncluirCtaPagar(empresaDaSessao(), this);
    try {
        // exec runs only when Editar returned true for the title.
        if (janela->Editar(*titulo))
            janela->exec();
    } catch (const std::exception& e) {
        erro(e);
    }
    delete janela.data();
    AbrirTitulos();
}

void TFrmContaPagar::AbrirBaixas(int ACodigo, TFrmCtaPagarBaixas::TModo AModo, int ACaixa)
{
    // The settlement window gets the company, user, register and terminal name; the terminal name
    // is empty without dmConexao.
    QPointer<TFrmCtaPagarBaixas> janela = new TFrmCtaPagarBaixas(empresaDaSessao(), usuarioDaSessao(), ACaixa,
                                                                  dmConexao ? dmConexao->NomeTerminal : QString(), this);
    try {
        if (janela->Abrir(ACodigo, AModo))
            janela->exec();
    } catch (const std::exception& e) {
        erro(e);
    }
    delete janela.data();
    AbrirTitulos();
}

void TFrmContaPagar::btnBaixarClick()
{
    int caixa = 0;
    const std::optional<int> titulo = TituloSelecionado();
    // PodeIniciarBaixa fills caixa with the user's open register id.
    if (!titulo || !FLogica->PodeIniciarBaixa(caixa))
        return;
    AbrirBaixas(*titulo, TFrmCtaPagarBaixas::TModo::Baixar, caixa);
}

void TFrmContaPagar::btnEstornarClick()
{
    int caixa = 0;
    const std::optional<int> titulo = TituloSelecionado();
    // Rights and register are checked before a title is required. With no selection the title
    // passed is 0, which always demands an open register; only after that does the missing
    // document get reported.
    if (!FLogica->PodeIniciarEstorno(caixa, titulo.value_or(0)))
        return;
    if (!titulo) {
        TSistemaMensagens::Avisar(QStringLiteral("Primeiro você deve localize um documento"));
        return;
    }
    AbrirBaixas(*titulo, TFrmCtaPagarBaixas::TModo::Estornar, caixa);
}

void TFrmContaPagar::btnVisualizarClick()
{
    const std::optional<int> titulo = TituloSelecionado();
    // Viewing checks no right, and passes the user's register id, or 0 when none is open.
    if (titulo)
        AbrirBaixas(*titulo, TFrmCtaPagarBaixas::TModo::Visualizar, FLogica->CaixaDoUsuario());
}
