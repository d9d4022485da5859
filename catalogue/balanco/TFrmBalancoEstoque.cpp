/*
 * Builds the stock count window and its two dialogs, the new-count header and the quantity, and
 * answers the IBalancoJanela calls of the TBalancoEstoqueLogica it owns. The window shows the
 * logic's buffers in three grids: the count's items appear on both the entry page and the view
 * page, and the product search has its own grid. F2, F5, F6, F8 and Del are actions that run the
 * logic's methods through Executar, which refuses while a posting runs and turns exceptions into
 * messages. Typing in the search field runs Pesquisar, and Enter or a double click runs
 * AdicionarEntrada. The logic calls back EstadoCarregado to switch page and header, and Ocupado to
 * lock the actions while it posts.
 */
#include "catalogue/balanco/TFrmBalancoEstoque.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "catalogue/cadastro/TGradeBuffer.h"
#include "catalogue/pesquisa/TFrmPesquisa.h"
#include "catalogue/pesquisa/TLinhaPesquisa.h"
#include "core/TClassificacaoErro.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSessaoUsuario.h"
#include "core/TSistemaMensagens.h"
#include "core/TUtilitarios.h"
#include "core/TdmConexao.h"
#include "platform/db/EditBuffer.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/money/FailureLog.h"

namespace {

// Buttons are never auto-default and take no focus, so Enter in an edit reaches the keyPressEvent
// or eventFilter below instead of clicking whichever button holds focus.
QPushButton* botao(const QString& nome, const QString& texto, QWidget* pai)
{
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(nome);
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Shown values only; without focus, Tab skips them.
QLineEdit* somenteLeitura(const QString& nome, const QString& texto, QWidget* pai)
{
    auto* e = new QLineEdit(texto, pai);
    e->setObjectName(nome);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

// The keypad's Enter carries KeypadModifier, so without this strip it would fail the NoModifier
// tests and not confirm like the main Enter.
Qt::KeyboardModifiers semTeclado(const QKeyEvent* e)
{
    return e->modifiers() & ~Qt::KeypadModifier;
}

} // namespace

// --- New count -------------------------------------------------------------------------------

TFrmNovoBalanco::TFrmNovoBalanco(TNovoBalanco& ADados, QWidget* AOwner) : QDialog(AOwner), FDados(ADados)
{
    // FDados refers to the caller's struct. Only Tipo is ever written to it, in accept; company,
    // date and time are shown read-only.
    setObjectName(QStringLiteral("FrmNovoBalanco"));
    setWindowTitle(QStringLiteral("Novo Balanço"));
    auto* layout = new QVBoxLayout(this);
    auto* dados = new QHBoxLayout();
    edtEmpresa = somenteLeitura(QStringLiteral("edtEmpresa"),
                                QStringLiteral("%1 - %2").arg(ADados.Empresa).arg(ADados.NomeEmpresa), this);
    edtData = somenteLeitura(QStringLiteral("edtData"), ADados.Data.toString(QStringLiteral("dd/MM/yyyy")), this);
    edtHora = somenteLeitura(QStringLiteral("edtHora"), ADados.Hora.toString(QStringLiteral("hh:mm:ss")), this);
    dados->addWidget(new QLabel(QStringLiteral("Empresa"), this));
    dados->addWidget(edtEmpresa, 1);
    dados->addWidget(new QLabel(QStringLiteral("Data"), this));
    dados->addWidget(edtData);
    dados->addWidget(new QLabel(QStringLiteral("Hora"), this));
    dados->addWidget(edtHora);
    layout->addLayout(dados);
    auto* tipo = new QGroupBox(QStringLiteral("Tipo de Balanço"), this);
    tipo->setObjectName(QStringLiteral("rgTipo"));
    auto* lt = new QVBoxLayout(tipo);
    rbBasico = new QRadioButton(QStringLiteral("Balanço por Contagem"), tipo);
    rbBasico->setObjectName(QStringLiteral("rbBasico"));
    rbCompleto = new QRadioButton(QStringLiteral("Balanço Completo"), tipo);
    rbCompleto->setObjectName(QStringLiteral("rbCompleto"));
    (ADados.Tipo == u"BASICO" ? rbBasico : rbCompleto)->setChecked(true);
    lt->addWidget(rbBasico);
    lt->addWidget(rbCompleto);
    layout->addWidget(tipo);
    auto* barra = new QHBoxLayout();
    btnConfirmar = botao(QStringLiteral("btnConfirmar"), QStringLiteral("F5 | Confirmar"), this);
    btnCancelar = botao(QStringLiteral("btnCancelar"), QStringLiteral("F4 | Cancelar"), this);
    barra->addStretch(1);
    barra->addWidget(btnConfirmar);
    barra->addWidget(btnCancelar);
    layout->addLayout(barra);
    connect(btnConfirmar, &QPushButton::clicked, this, &TFrmNovoBalanco::accept);
    connect(btnCancelar, &QPushButton::clicked, this, &TFrmNovoBalanco::reject);
    // Focus goes to the checked type so the arrow keys switch between the two. Any Tipo other than
    // "BASICO" starts on Completo.
    rbCompleto->isChecked() ? rbCompleto->setFocus() : rbBasico->setFocus();
}

// Both the button and the F5/Enter keys pass through here, so Tipo is copied back only on confirm.
// A cancel leaves ADados exactly as it came in.
void TFrmNovoBalanco::accept()
{
    FDados.Tipo = rbBasico->isChecked() ? QStringLiteral("BASICO") : QStringLiteral("COMPLETO");
    QDialog::accept();
}

// Only bare keys are mapped: F5 or Enter confirms, F4 or Esc cancels. A key with a modifier, such
// as Ctrl+F5, goes to QDialog's own handling.
void TFrmNovoBalanco::keyPressEvent(QKeyEvent* AEvento)
{
    const int tecla = AEvento->key();
    if (semTeclado(AEvento) == Qt::NoModifier) {
        if (tecla == Qt::Key_F5 || tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            accept();
            return;
        }
        if (tecla == Qt::Key_F4 || tecla == Qt::Key_Escape) {
            reject();
            return;
        }
    }
    QDialog::keyPressEvent(AEvento);
}

// --- Quantity ---------------------------------------------------------------------------------

TFrmQtdBalancoEstoque::TFrmQtdBalancoEstoque(QWidget* AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("FrmQtdBalancoEstoque"));
    setWindowTitle(QStringLiteral("Quantidade"));
    auto* layout = new QVBoxLayout(this);
    edtQtd = new QLineEdit(this);
    edtQtd->setObjectName(QStringLiteral("edtQtd"));
    edtQtd->setAlignment(Qt::AlignRight);
    layout->addWidget(edtQtd);
    auto* barra = new QHBoxLayout();
    btnOk = botao(QStringLiteral("btnOk"), QStringLiteral("Ok (Enter)"), this);
    btnSair = botao(QStringLiteral("btnSair"), QStringLiteral("Sair (Esc)"), this);
    barra->addWidget(btnOk);
    barra->addWidget(btnSair);
    layout->addLayout(barra);
    connect(btnOk, &QPushButton::clicked, this, &TFrmQtdBalancoEstoque::accept);
    connect(btnSair, &QPushButton::clicked, this, &TFrmQtdBalancoEstoque::reject);
}

// Focus is set once the dialog is shown, so the first keystroke lands in the quantity.
void TFrmQtdBalancoEstoque::showEvent(QShowEvent* AEvento)
{
    QDialog::showEvent(AEvento);
    edtQtd->setFocus();
}

// The dialog stays open on text LerQuantidade refuses. For example "-2" or "abc" brings a message
// and keeps focus in the edit, while an empty field is taken as 1. The value is kept in
// FQuantidade for Quantidade() after exec.
void TFrmQtdBalancoEstoque::accept()
{
    const auto valor = TBalancoEstoqueLogica::LerQuantidade(edtQtd->text());
    if (!valor) {
        TSistemaMensagens::Informar(QStringLiteral("Erro: '%1' não é uma quantidade válida").arg(edtQtd->text()));
        edtQtd->setFocus();
        return;
    }
    FQuantidade = *valor;
    QDialog::accept();
}

// Enter is handled explicitly because no button is a default button.
void TFrmQtdBalancoEstoque::keyPressEvent(QKeyEvent* AEvento)
{
    const int tecla = AEvento->key();
    if (semTeclado(AEvento) == Qt::NoModifier && (tecla == Qt::Key_Return || tecla == Qt::Key_Enter)) {
        accept();
        return;
    }
    if (semTeclado(AEvento) == Qt::NoModifier && tecla == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(AEvento);
}

// --- The count window ---------------------------------------------------------------------------

TFrmBalancoEstoque::TFrmBalancoEstoque(QWidget* AOwner) : TfrmUniversal(AOwner)
{
    // With no company or user session the logic gets company 0 and user 0. It is created first
    // because the grids below bind to its buffers.
    setObjectName(QStringLiteral("FrmBalancoEstoque"));
    setWindowTitle(QStringLiteral("Balanço de Estoque"));
    const int empresa = SessaoEmpresa ? SessaoEmpresa->DadosEmpresa().EMPRESA : 0;
    FLogica = std::make_unique<TBalancoEstoqueLogica>(
        ConexaoDoPrograma(), *this, empresa, SessaoUsuario ? SessaoUsuario->UsuarioID() : 0,
        SessaoUsuario ? SessaoUsuario->NomeUsuario() : QString(), this);

    auto* layout = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout();
    topo->addWidget(new QLabel(QStringLiteral("Empresa"), this));
    cbEmpresa = new QComboBox(this);
    cbEmpresa->setObjectName(QStringLiteral("cbEmpresa"));
    // The company is fixed to the session's; the combo only displays its name.
    cbEmpresa->setEnabled(false);
    topo->addWidget(cbEmpresa, 1);
    lblCabecalho = new QLabel(this);
    lblCabecalho->setObjectName(QStringLiteral("lblCabecalho"));
    topo->addWidget(lblCabecalho, 2);
    layout->addLayout(topo);

    pgcBalanco = new QStackedWidget(this);
    pgcBalanco->setObjectName(QStringLiteral("pgcBalanco"));
    tsConsulta = new QWidget(pgcBalanco);
    tsConsulta->setObjectName(QStringLiteral("tsConsulta"));
    tsConsulta->setWindowTitle(QStringLiteral("Consulta"));
    auto* lc = new QVBoxLayout(tsConsulta);
    grdConsulta = new QTableView(tsConsulta);
    grdConsulta->setObjectName(QStringLiteral("grdConsulta"));
    lc->addWidget(grdConsulta);
    tsLancamento = new QWidget(pgcBalanco);
    tsLancamento->setObjectName(QStringLiteral("tsLancamento"));
    tsLancamento->setWindowTitle(QStringLiteral("Lançamento"));
    auto* ll = new QVBoxLayout(tsLancamento);
    edtPesquisa = new QLineEdit(tsLancamento);
    edtPesquisa->setObjectName(QStringLiteral("edtPesquisa"));
    edtPesquisa->setPlaceholderText(QStringLiteral("Código, código de barras ou descrição (quantidade*código)"));
    ll->addWidget(edtPesquisa);
    grdProdutos = new QTableView(tsLancamento);
    grdProdutos->setObjectName(QStringLiteral("grdProdutos"));
    // The product list stays hidden until the search field holds text; PesquisaMudou and the key
    // filter show and hide it.
    grdProdutos->setVisible(false);
    ll->addWidget(grdProdutos, 1);
    grdItens = new QTableView(tsLancamento);
    grdItens->setObjectName(QStringLiteral("grdItens"));
    ll->addWidget(grdItens, 1);
    pgcBalanco->addWidget(tsConsulta);
    pgcBalanco->addWidget(tsLancamento);
    layout->addWidget(pgcBalanco, 1);

    auto* barra = new QHBoxLayout();
    btnNovo = botao(QStringLiteral("btnNovo"), QStringLiteral("F2 | Novo"), this);
    btnFinalizar = botao(QStringLiteral("btnFinalizar"), QStringLiteral("F5 | Finalizar"), this);
    btnEstornar = botao(QStringLiteral("btnEstornar"), QStringLiteral("F6 | Estornar"), this);
    btnProcurar = botao(QStringLiteral("btnProcurar"), QStringLiteral("F8 | Procurar"), this);
    btnExcluir = botao(QStringLiteral("btnExcluir"), QStringLiteral("Del | Excluir"), this);
    btnSair = botao(QStringLiteral("btnSair"), QStringLiteral("Sair | Esc."), this);
    for (QPushButton* b : {btnNovo, btnFinalizar, btnEstornar, btnProcurar, btnExcluir, btnSair})
        barra->addWidget(b);
    layout->addLayout(barra);

    const QList<TColunaGrade> colunasItens = {{QStringLiteral("REFERENCIA"), QStringLiteral("Codigo"), 110},
                                              {QStringLiteral("PRODUTO_DESCRICAO"), QStringLiteral("Produto"), 320},
                                              {QStringLiteral("QTD_ATUAL"), QStringLiteral("Estoque"), 90},
                                              {QStringLiteral("QTD_NOVO"), QStringLiteral("Contagem"), 90},
                                              {QStringLiteral("QTD_DIFERENCA"), QStringLiteral("Diferença"), 90}};
    FGradeItens = new TGradeBuffer(grdItens, FLogica->QryItens);
    FGradeItens->DefinirColunas(colunasItens);
    // The view page uses the same items buffer as the entry page: an open count shows it on
    // tsLancamento, a closed one on tsConsulta.
    FGradeConsulta = new TGradeBuffer(grdConsulta, FLogica->QryItens);
    FGradeConsulta->DefinirColunas(colunasItens);
    FGradeProdutos = new TGradeBuffer(grdProdutos, FLogica->QryProduto);
    FGradeProdutos->DefinirColunas({{QStringLiteral("CODIGO"), QStringLiteral("Código Produto"), 100},
                                    {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 320},
                                    {QStringLiteral("LOCAL_ESTOQUE"), QStringLiteral("Local Estoque"), 110},
                                    {QStringLiteral("UNIDADE"), QStringLiteral("Und"), 50},
                                    {QStringLiteral("ESTOQUESALDO"), QStringLiteral("Estoque"), 90}});
    // Quantities keep three decimals (0,400 kg of a product sold by weight).
    const auto formatar = [](EditBuffer* ABuffer, const QStringList& AQuantidades) {
        TUtilitarios::FormataCampo(&ABuffer->model());
        QueryModel::ColumnFormat formato;
        formato.displayFormat = QStringLiteral("#,##0.000");
        formato.editFormat = QStringLiteral("0.000");
        for (const QString& coluna : AQuantidades)
            ABuffer->model().setColumnFormat(coluna, formato);
    };
    // The formats are set again each time a buffer emits opened, so every reload shows quantities
    // with three decimals.
    connect(FLogica->QryItens, &EditBuffer::opened, this, [this, formatar] {
        formatar(FLogica->QryItens, {QStringLiteral("QTD_ATUAL"), QStringLiteral("QTD_NOVO"), QStringLiteral("QTD_DIFERENCA")});
    });
    connect(FLogica->QryProduto, &EditBuffer::opened, this,
            [this, formatar] { formatar(FLogica->QryProduto, {QStringLiteral("ESTOQUESALDO")}); });

    // Each button gets a window action with its shortcut. A click triggers that action, and the
    // action's enabled state drives the button, so Ocupado only needs to toggle the actions. Every
    // action goes through Executar.
    auto acao = [this](QPushButton* b, const QKeySequence& tecla, void (TBalancoEstoqueLogica::*metodo)()) {
        auto* a = new QAction(b->text(), this);
        a->setShortcut(tecla);
        addAction(a);
        connect(a, &QAction::triggered, this, [this, metodo] { Executar(metodo); });
        connect(b, &QPushButton::clicked, a, &QAction::trigger);
        connect(a, &QAction::enabledChanged, b, &QPushButton::setEnabled);
    };
    acao(btnNovo, QKeySequence(Qt::Key_F2), &TBalancoEstoqueLogica::NovoBalanco);
    acao(btnFinalizar, QKeySequence(Qt::Key_F5), &TBalancoEstoqueLogica::Finalizar);
    acao(btnEstornar, QKeySequence(Qt::Key_F6), &TBalancoEstoqueLogica::Estornar);
    acao(btnProcurar, QKeySequence(Qt::Key_F8), &TBalancoEstoqueLogica::ProcurarFechado);
    acao(btnExcluir, QKeySequence(Qt::Key_Delete), &TBalancoEstoqueLogica::Excluir);
    // Sair is not one of the actions, so it checks Processando itself and Ocupado disables it
    // separately.
    connect(btnSair, &QPushButton::clicked, this, [this] {
        if (!FLogica->Processando())
            actSairExecute();
    });
    connect(edtPesquisa, &QLineEdit::textChanged, this, [this] { PesquisaMudou(); });
    connect(grdProdutos, &QAbstractItemView::doubleClicked, this, [this] { AdicionarEntrada(); });
    // The filter lets the arrow keys, Enter and Esc work the result list while the caret stays in
    // the search field.
    edtPesquisa->installEventFilter(this);
}

TFrmBalancoEstoque::~TFrmBalancoEstoque() = default;

// Fills the company combo from VIEW_EMPRESA, where a null EMPRESA shows as 1, and selects the
// session's company. findData gives -1 when that company is absent, which leaves the combo blank.
// Any failure, including one in CarregarEstado, is reported and the window stays open.
void TFrmBalancoEstoque::FormCreate()
{
    TfrmUniversal::FormCreate();
    Inicializar(TTipoFormulario::tfProcesso, objectName());
    try {
        Query q(ConexaoDoPrograma(), QStringLiteral("SELECT COALESCE(EMPRESA, 1) AS EMPRESA, EMP_NOME FROM VIEW_EMPRESA"
                                                    " ORDER BY 1"));
        q.open();
        for (; !q.eof(); q.next())
            cbEmpresa->addItem(q.field(QStringLiteral("EMP_NOME")).asString(), q.field(QStringLiteral("EMPRESA")).asInteger());
        cbEmpresa->setCurrentIndex(cbEmpresa->findData(FLogica->Empresa()));
        FLogica->CarregarEstado();
    } catch (const std::exception& e) {
        TSistemaMensagens::TratarErro(e, QStringLiteral("Balanço de Estoque"));
    }
}

void TFrmBalancoEstoque::showEvent(QShowEvent* AEvento)
{
    TfrmUniversal::showEvent(AEvento);
    // Only an open count takes entries, so only then does the search field get focus.
    if (FLogica->BalancoAberto())
        edtPesquisa->setFocus();
}

// Shortcuts reach here as well as clicks, so this check blocks a second action while a posting
// runs. Exceptions are shown as a message rather than left to escape into the event loop.
void TFrmBalancoEstoque::Executar(void (TBalancoEstoqueLogica::*AAcao)())
{
    if (FLogica->Processando())
        return;
    try {
        ((*FLogica).*AAcao)();
    } catch (const std::exception& e) {
        TSistemaMensagens::Informar(QStringLiteral("Erro inesperado: ") + TClassificacaoErro::Mensagem(e),
                                    QStringLiteral("ERRO"));
    }
}

// An open count shows the entry page and a closed one the view page. The label reads code, status,
// type, date and time, then user. It stays empty when QryBalanco has no current row, that is, when
// the company has no count.
void TFrmBalancoEstoque::EstadoCarregado()
{
    const bool aberto = FLogica->BalancoAberto();
    pgcBalanco->setCurrentWidget(aberto ? tsLancamento : tsConsulta);
    QString cabecalho;
    EditBuffer* b = FLogica->QryBalanco;
    if (b->hasCurrent())
        cabecalho = QStringLiteral("Balanço %1 - %2 - %3 - %4 %5 - %6")
                        .arg(b->field(QStringLiteral("CODIGO")).asString(), b->field(QStringLiteral("STATUS")).asString(),
                             b->field(QStringLiteral("TIPO")).asString(),
                             b->field(QStringLiteral("DATA")).asDateTime().toDateTime().toString(QStringLiteral("dd/MM/yyyy")),
                             b->field(QStringLiteral("HORA")).asDateTime().toDateTime().toString(QStringLiteral("hh:mm:ss")),
                             b->field(QStringLiteral("USUARIO")).asString());
    lblCabecalho->setText(cabecalho);
    // The search field is made writable and focused only for an open count; for a closed count it
    // is left as it was.
    if (aberto) {
        edtPesquisa->setReadOnly(false);
        edtPesquisa->setFocus();
    }
}

// Text changes are ignored while the field is read-only, as during a posting. Clearing the field
// after an entry also lands here with empty text, which hides the list and closes the search
// buffer.
void TFrmBalancoEstoque::PesquisaMudou()
{
    if (edtPesquisa->isReadOnly())
        return;
    const bool comTexto = !edtPesquisa->text().trimmed().isEmpty();
    grdProdutos->setVisible(comTexto);
    try {
        if (comTexto)
            FLogica->Pesquisar(edtPesquisa->text());
        else
            FLogica->QryProduto->close();
    } catch (const std::exception& e) {
        TSistemaMensagens::TratarErro(e, QStringLiteral("Pesquisa de produtos do balanço"));
    }
}

// On success the field is cleared and refocused, ready for the next product. On false the typed
// text stays so it can be corrected.
void TFrmBalancoEstoque::AdicionarEntrada()
{
    if (FLogica->Processando())
        return;
    if (FLogica->AdicionarEntrada()) {
        edtPesquisa->clear();
        grdProdutos->setVisible(false);
        edtPesquisa->setFocus();
    }
}

// Enter is always taken, even with no list, and tries an entry. The other keys act only while the
// list is visible and has rows; otherwise they go to the base filter.
bool TFrmBalancoEstoque::eventFilter(QObject* AObjeto, QEvent* AEvento)
{
    if (AObjeto == edtPesquisa && AEvento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(AEvento);
        if (semTeclado(tecla) == Qt::NoModifier) {
            const int k = tecla->key();
            if (k == Qt::Key_Return || k == Qt::Key_Enter) {
                AdicionarEntrada();
                return true;
            }
            const bool lista = grdProdutos->isVisible() && !FLogica->QryProduto->isEmpty();
            if (lista) {
                EditBuffer* p = FLogica->QryProduto;
                switch (k) {
                case Qt::Key_Escape:
                    edtPesquisa->clear();
                    grdProdutos->setVisible(false);
                    return true;
                // PageUp and PageDown jump to the first and last result rather than by a page.
                case Qt::Key_PageUp:
                    p->setCurrentRow(0);
                    return true;
                case Qt::Key_PageDown:
                    p->setCurrentRow(p->rowCount() - 1);
                    return true;
                case Qt::Key_Up:
                    FGradeProdutos->MoverLinha(-1);
                    return true;
                case Qt::Key_Down:
                    FGradeProdutos->MoverLinha(1);
                    return true;
                default:
                    break;
                }
            }
        }
    }
    return TfrmUniversal::eventFilter(AObjeto, AEvento);
}

void TFrmBalancoEstoque::keyPressEvent(QKeyEvent* AEvento)
{
    // While a posting runs, every key is swallowed here so none reaches the base window's
    // handling.
    if (FLogica->Processando()) {
        AEvento->accept();
        return;
    }
    TfrmUniversal::keyPressEvent(AEvento);
}

// Toggles every action of the window, and through enabledChanged its button, plus Sair, which has
// no action. The search field goes read-only, which also stops PesquisaMudou.
void TFrmBalancoEstoque::Ocupado(bool AOcupado)
{
    for (QAction* a : actions())
        a->setEnabled(!AOcupado);
    btnSair->setEnabled(!AOcupado);
    edtPesquisa->setReadOnly(AOcupado);
}

// Modal. The dialog writes only Tipo into ADados, and only when confirmed.
bool TFrmBalancoEstoque::EditarNovoBalanco(TNovoBalanco& ADados)
{
    TFrmNovoBalanco dialogo(ADados, this);
    return dialogo.exec() == QDialog::Accepted;
}

// The quantity has already passed LerQuantidade in the dialog's accept; nullopt means the dialog
// was cancelled.
std::optional<Currency> TFrmBalancoEstoque::PedirQuantidade()
{
    TFrmQtdBalancoEstoque dialogo(this);
    if (dialogo.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialogo.Quantidade();
}

// Lists only the company's closed counts, ordered by CODIGO, and returns the CODIGO of the row
// chosen. nullopt means the search was closed without a choice.
std::optional<int> TFrmBalancoEstoque::EscolherBalancoFechado(Connection& AConexao, int AEmpresa)
{
    TConfigPesquisa config;
    // The company is a number of the session, never typed text.
    config.Sql = QStringLiteral("SELECT * FROM BALANCO_ESTOQUE");
    config.Filtro = QStringLiteral("STATUS = 'FECHADO' AND FK_EMPRESA = %1").arg(AEmpresa);
    config.Ordem = QStringLiteral("CODIGO");
    config.Campos = {{QStringLiteral("CODIGO"), QStringLiteral("Código:"), TTipoBusca::tbIgual},
                     {QStringLiteral("DATA"), QStringLiteral("Data"), TTipoBusca::tbIgual, false, QStringLiteral("dd/mm/yyyy")},
                     {QStringLiteral("STATUS"), QStringLiteral("Status:"), TTipoBusca::tbComecaCom}};
    config.CampoRetorno = QStringLiteral("CODIGO");
    const auto linha = TFrmPesquisa::Executar(AConexao, config, this);
    if (!linha)
        return std::nullopt;
    return linha->Campo(QStringLiteral("CODIGO")).asInteger();
}
