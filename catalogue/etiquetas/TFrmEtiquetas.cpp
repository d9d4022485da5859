/*
 * Builds the label printing window and passes each user action to TFrmEtiquetasLogica, which owns
 * the queries and the rules, while the window only mirrors its state. A stacked widget holds the
 * queue page and the products page, and a floating panel holds the layout choice. After each logic
 * call that can change the page, MostrarPagina shows the page the logic reports. The logic's state
 * callback, EstadoMudou, shows or hides the panel and enables Confirmar. Each button shares one
 * QAction with its F-key, so a click and the key run the same handler, and the grids read the
 * logic's buffers through TGradeBuffer.
 */
#include "catalogue/etiquetas/TFrmEtiquetas.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "catalogue/cadastro/TGradeBuffer.h"
#include "catalogue/etiquetas/TFrmConfigEtiqueta.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSistemaMensagens.h"
#include "core/TdmConexao.h"

namespace {

// Buttons never take focus, so a click leaves the keyboard in the box being typed in. Auto-default
// is off so that Return does not press them.
QPushButton* Botao(const QString& nome, const QString& texto, QWidget* pai)
{
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(nome);
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Wraps the edit in a group box whose title is the caption with its key, adds the group to the
// given row and returns the edit itself.
QLineEdit* Caixa(const QString& nome, const QString& grupo, QWidget* pai, QBoxLayout* layout)
{
    auto* g = new QGroupBox(grupo, pai);
    auto* l = new QHBoxLayout(g);
    auto* e = new QLineEdit(g);
    e->setObjectName(nome);
    l->addWidget(e);
    layout->addWidget(g);
    return e;
}

// The keys the product and quantity boxes take: digits and the keys that move or leave.
bool TeclaAceita(const QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        return true;
    default:
        break;
    }
    const QString t = e->text();
    // Keys without a character (arrows, Delete, Home) type nothing.
    if (t.isEmpty() || (e->modifiers() & Qt::ControlModifier))
        return true;
    // Only one ASCII digit passes: "7" is accepted, while "a" or "-" fails and eventFilter
    // swallows the key.
    return t.size() == 1 && t[0] >= QLatin1Char('0') && t[0] <= QLatin1Char('9');
}

} // namespace

TFrmEtiquetas::TFrmEtiquetas(QWidget* AOwner) : TfrmUniversal(AOwner)
{
    setObjectName(QStringLiteral("FrmEtiquetas"));
    setWindowTitle(QStringLiteral("Impressão de Etiquetas"));
    // Without a session company the logic works with company 0.
    const int empresa = SessaoEmpresa ? SessaoEmpresa->DadosEmpresa().EMPRESA : 0;
    // The logic is created before the grids because they bind to its buffers below.
    FLogica = std::make_unique<TFrmEtiquetasLogica>(ConexaoDoPrograma(), empresa);

    auto* layout = new QVBoxLayout(this);
    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1);

    // The queue page.
    tsImpressao = new QWidget(PageControl1);
    tsImpressao->setObjectName(QStringLiteral("tsImpressao"));
    tsImpressao->setWindowTitle(QStringLiteral("Lista de Impressão"));
    auto* lf = new QVBoxLayout(tsImpressao);
    auto* topoFila = new QHBoxLayout();
    edtLoc = Caixa(QStringLiteral("edtLoc"), QStringLiteral("F5 | Localizar "), tsImpressao, topoFila);
    edtLoc->setMaxLength(35);
    topoFila->addStretch(1);
    lf->addLayout(topoFila);
    JvDBGrid2 = new QTableView(tsImpressao);
    JvDBGrid2->setObjectName(QStringLiteral("JvDBGrid2"));
    lf->addWidget(JvDBGrid2, 1);
    auto* barraFila = new QHBoxLayout();
    btnPesquisar = Botao(QStringLiteral("btnPesquisar"), QStringLiteral("F2 | Pesquisar"), tsImpressao);
    btnImprimir = Botao(QStringLiteral("btnImprimir"), QStringLiteral("F4 | Imprimir"), tsImpressao);
    btnLimpar = Botao(QStringLiteral("btnLimpar"), QStringLiteral("F3 | Limpar"), tsImpressao);
    SpeedButton3 = Botao(QStringLiteral("SpeedButton3"), QStringLiteral("Configurações"), tsImpressao);
    btnSair = Botao(QStringLiteral("btnSair"), QStringLiteral("Sair | Esc."), tsImpressao);
    for (QPushButton* b : {btnPesquisar, btnImprimir, btnLimpar, SpeedButton3})
        barraFila->addWidget(b);
    barraFila->addStretch(1);
    barraFila->addWidget(btnSair);
    lf->addLayout(barraFila);

    // The products page.
    tsProdutos = new QWidget(PageControl1);
    tsProdutos->setObjectName(QStringLiteral("tsProdutos"));
    tsProdutos->setWindowTitle(QStringLiteral("Lista de Produtos"));
    auto* lp = new QVBoxLayout(tsProdutos);
    auto* topoProdutos = new QHBoxLayout();
    edtQuantidade = Caixa(QStringLiteral("edtQuantidade"), QStringLiteral("F8 | Quantidade"), tsProdutos, topoProdutos);
    // Starts at one label and takes four characters; btnAdicionarClick holds pasted text to the
    // same bound.
    edtQuantidade->setText(QStringLiteral("1"));
    edtQuantidade->setMaxLength(4);
    edtQuantidade->setAlignment(Qt::AlignRight);
    edtLocProduto = Caixa(QStringLiteral("edtLocProduto"), QStringLiteral("F7 | Localizar "), tsProdutos, topoProdutos);
    topoProdutos->addStretch(1);
    lp->addLayout(topoProdutos);
    JvDBGrid1 = new QTableView(tsProdutos);
    JvDBGrid1->setObjectName(QStringLiteral("JvDBGrid1"));
    lp->addWidget(JvDBGrid1, 1);
    auto* barraProdutos = new QHBoxLayout();
    btnAdicionar = Botao(QStringLiteral("btnAdicionar"), QStringLiteral("F6 | Adicionar"), tsProdutos);
    SpeedButton2 = Botao(QStringLiteral("SpeedButton2"), QStringLiteral("Sair | Esc."), tsProdutos);
    barraProdutos->addWidget(btnAdicionar);
    barraProdutos->addStretch(1);
    barraProdutos->addWidget(SpeedButton2);
    lp->addLayout(barraProdutos);
    // The queue page is added first and so becomes the current page; the products page is index 1.
    PageControl1->addWidget(tsImpressao);
    PageControl1->addWidget(tsProdutos);

    // The layout choice, over the queue page until printing ends.
    pnImpressao = new QFrame(this);
    pnImpressao->setObjectName(QStringLiteral("pnImpressao"));
    pnImpressao->setFrameShape(QFrame::StyledPanel);
    pnImpressao->setAutoFillBackground(true);
    auto* lc = new QVBoxLayout(pnImpressao);
    lc->addWidget(new QLabel(QStringLiteral("Selecione a Etiqueta"), pnImpressao));
    cbEtiqueta = new QComboBox(pnImpressao);
    cbEtiqueta->setObjectName(QStringLiteral("cbEtiqueta"));
    cbEtiqueta->setMinimumWidth(280);
    lc->addWidget(cbEtiqueta);
    auto* barraPainel = new QHBoxLayout();
    btnConfirmar = new QPushButton(QStringLiteral("Confirmar"), pnImpressao);
    btnConfirmar->setObjectName(QStringLiteral("btnConfirmar"));
    btnConfirmar->setAutoDefault(false);
    btnSairImp = new QPushButton(QStringLiteral("Sair"), pnImpressao);
    btnSairImp->setObjectName(QStringLiteral("btnSairImp"));
    btnSairImp->setAutoDefault(false);
    barraPainel->addWidget(btnConfirmar);
    barraPainel->addWidget(btnSairImp);
    lc->addLayout(barraPainel);
    pnImpressao->setVisible(false);

    // Each column is given as field, caption and width; the products grid reads the group through
    // its GRUPO_SL alias.
    FGradeFila = new TGradeBuffer(JvDBGrid2, FLogica->QryImpressao);
    FGradeFila->DefinirColunas({{QStringLiteral("CODIGO"), QStringLiteral("Código >>"), 90},
                                {QStringLiteral("REFERENCIA"), QStringLiteral("Referência"), 110},
                                {QStringLiteral("CODIGO_BARRA"), QStringLiteral("Cód. Barra"), 120},
                                {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 300},
                                {QStringLiteral("GRUPO"), QStringLiteral("Grupo"), 150},
                                {QStringLiteral("QTD"), QStringLiteral("Qtd"), 60}});
    FGradeProdutos = new TGradeBuffer(JvDBGrid1, FLogica->QryProdutos);
    FGradeProdutos->DefinirColunas({{QStringLiteral("CODIGO"), QStringLiteral("Código >>"), 90},
                                    {QStringLiteral("REFERENCIA"), QStringLiteral("Referência"), 110},
                                    {QStringLiteral("CODIGO_BARRA"), QStringLiteral("Cód. Barra"), 120},
                                    {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 300},
                                    {QStringLiteral("GRUPO_SL"), QStringLiteral("Grupo"), 150}});
    // Several products can be picked with Shift or Ctrl, and btnAdicionarClick reads every
    // selected row.
    JvDBGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);

    // The shortcut fires while focus is anywhere inside this window. A button's click triggers the
    // action, so the handler runs once per click or key. Actions created without a button work
    // only from the keyboard.
    const auto acao = [this](QPushButton* b, Qt::Key tecla, auto metodo) {
        auto* a = new QAction(b ? b->text() : QString(), this);
        a->setShortcut(QKeySequence(tecla));
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        connect(a, &QAction::triggered, this, metodo);
        if (b)
            connect(b, &QPushButton::clicked, a, &QAction::trigger);
    };
    acao(btnPesquisar, Qt::Key_F2, [this] { btnPesquisarClick(); });
    acao(btnLimpar, Qt::Key_F3, [this] { btnLimparClick(); });
    acao(btnImprimir, Qt::Key_F4, [this] { btnImprimirClick(); });
    acao(btnAdicionar, Qt::Key_F6, [this] { btnAdicionarClick(); });
    // F5 goes to the queue page from either page; F7 and F8 do something only when the products
    // page is showing.
    acao(nullptr, Qt::Key_F5, [this] {
        PageControl1->setCurrentWidget(tsImpressao);
        edtLoc->setFocus();
    });
    acao(nullptr, Qt::Key_F7, [this] {
        if (PageControl1->currentWidget() == tsProdutos)
            edtLocProduto->setFocus();
    });
    acao(nullptr, Qt::Key_F8, [this] {
        if (PageControl1->currentWidget() == tsProdutos)
            edtQuantidade->setFocus();
    });
    connect(SpeedButton3, &QPushButton::clicked, this, [this] { SpeedButton3Click(); });
    connect(btnSair, &QPushButton::clicked, this, [this] { actSairExecute(); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { actSairExecute(); });
    connect(btnConfirmar, &QPushButton::clicked, this, [this] { btnConfirmarClick(); });
    connect(btnSairImp, &QPushButton::clicked, this, [this] { FLogica->btnSairImpClick(); });
    // setText emits textChanged again with the upper-case text, and that second call runs the
    // search, so this call returns to avoid searching twice. The cursor is put back because
    // setText moves it to the end: typing "a" after "AB|C" gives "ABAC" with the cursor still
    // after the new A.
    connect(edtLoc, &QLineEdit::textChanged, this, [this](const QString& texto) {
        // Typed in upper case.
        if (texto != texto.toUpper()) {
            const int cursor = edtLoc->cursorPosition();
            edtLoc->setText(texto.toUpper());
            edtLoc->setCursorPosition(cursor);
            return;
        }
        // Search errors are shown here because an exception must not leave a Qt slot.
        try {
            FLogica->PesquisarFila(texto);
        } catch (const std::exception& e) {
            TSistemaMensagens::TratarErro(e, windowTitle());
        }
    });
    // The search always reads the product box. Changing the quantity therefore re-runs the product
    // search with the current text.
    const auto produtos = [this] {
        try {
            FLogica->PesquisarProdutos(edtLocProduto->text());
        } catch (const std::exception& e) {
            TSistemaMensagens::TratarErro(e, windowTitle());
        }
    };
    connect(edtLocProduto, &QLineEdit::textChanged, this, produtos);
    connect(edtQuantidade, &QLineEdit::textChanged, this, produtos);
    // Lets eventFilter drive the products grid with the arrow keys and drop keys that are not
    // digits.
    edtLocProduto->installEventFilter(this);
    edtQuantidade->installEventFilter(this);
    // Wired last; the logic calls it from Notificar after each change to the panel or the
    // Confirmar state.
    FLogica->setAoMudarEstado([this] { EstadoMudou(); });
}

TFrmEtiquetas::~TFrmEtiquetas() = default;

void TFrmEtiquetas::FormCreate()
{
    // The base setup runs first. The logic's FormCreate then opens the queue and sets the page to
    // Fila, which MostrarPagina shows.
    TfrmUniversal::FormCreate();
    Inicializar(TTipoFormulario::tfProcesso, objectName());
    FLogica->FormCreate();
    MostrarPagina();
}

void TFrmEtiquetas::MostrarPagina()
{
    const bool fila = FLogica->PaginaAtual() == TFrmEtiquetasLogica::Pagina::Fila;
    // Focus goes to the search box of the page shown.
    PageControl1->setCurrentWidget(fila ? tsImpressao : tsProdutos);
    (fila ? edtLoc : edtLocProduto)->setFocus();
}

void TFrmEtiquetas::EstadoMudou()
{
    btnConfirmar->setEnabled(FLogica->ConfirmarHabilitado());
    // Acts only when visibility actually changes, so repeated notifications while the panel is
    // open neither move it nor take focus. adjustSize comes first so that width() and height() are
    // the panel's own size: a 300×120 panel in an 800×600 window lands at (250, 240).
    if (FLogica->PainelVisivel() && !pnImpressao->isVisible()) {
        pnImpressao->adjustSize();
        pnImpressao->move((width() - pnImpressao->width()) / 2, (height() - pnImpressao->height()) / 2);
        pnImpressao->raise();
        pnImpressao->setVisible(true);
        cbEtiqueta->setFocus();
    } else if (!FLogica->PainelVisivel() && pnImpressao->isVisible()) {
        pnImpressao->setVisible(false);
        edtLoc->setFocus();
    }
}

void TFrmEtiquetas::btnPesquisarClick()
{
    FLogica->btnPesquisarClick();
    MostrarPagina();
}

void TFrmEtiquetas::btnAdicionarClick()
{
    QList<int> linhas;
    for (const QModelIndex& i : JvDBGrid1->selectionModel()->selectedRows())
        linhas.append(i.row());
    // Disabled while the logic runs, since the logic may show message boxes, so the button cannot
    // be pressed again in the meantime.
    btnAdicionar->setEnabled(false);
    const bool adicionado = FLogica->btnAdicionarClick(edtQuantidade->text(), linhas);
    btnAdicionar->setEnabled(true);
    // The selection is cleared only after a successful addition, so a failed one can be retried
    // with the same picks.
    if (adicionado)
        JvDBGrid1->clearSelection();
    // The logic ends the addition by showing the queue, so this switches to the queue page
    // whatever the outcome.
    MostrarPagina();
}

void TFrmEtiquetas::btnLimparClick()
{
    FLogica->btnLimparClick();
}

void TFrmEtiquetas::btnImprimirClick()
{
    // The combo is emptied even when the logic refuses to print.
    cbEtiqueta->clear();
    if (!FLogica->btnImprimirClick())
        return;
    // The logic has already shown the panel through Notificar when this loop fills the combo with
    // each layout's description, keeping its CODIGO as item data.
    EditBuffer* l = FLogica->QryEtiqueta;
    for (int i = 0; i < l->rowCount(); ++i)
        cbEtiqueta->addItem(l->model().field(i, QStringLiteral("DESCRICAO")).asString(),
                            l->model().field(i, QStringLiteral("CODIGO")).asInteger());
    cbEtiqueta->setCurrentIndex(0);
}

void TFrmEtiquetas::btnConfirmarClick()
{
    // With an empty combo, currentData is invalid and toInt gives 0, which the logic looks up like
    // any other layout code.
    FLogica->btnConfirmarClick(cbEtiqueta->currentData().toInt());
}

void TFrmEtiquetas::SpeedButton3Click()
{
    try {
        // The QPointer turns null if the designer is destroyed while exec runs, and deleting null
        // does nothing.
        QPointer<TfrmUniversal> designer = CriarFrmConfigEtiqueta(this);
        designer->setWindowModality(Qt::ApplicationModal);
        designer->exec();
        delete designer.data();
    } catch (const std::exception& e) {
        TSistemaMensagens::TratarErro(e, windowTitle());
    }
    edtLoc->setFocus();
    // Both lists are re-read after the designer closes, even when it failed to open.
    FLogica->Reler();
}

bool TFrmEtiquetas::eventFilter(QObject* AObjeto, QEvent* AEvento)
{
    if ((AObjeto == edtLocProduto || AObjeto == edtQuantidade) && AEvento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(AEvento);
        // Up and Down move the products grid one row and are consumed, so the box's cursor does
        // not move.
        if (tecla->key() == Qt::Key_Up || tecla->key() == Qt::Key_Down) {
            FGradeProdutos->MoverLinha(tecla->key() == Qt::Key_Up ? -1 : 1);
            return true;
        }
        // A rejected key is consumed, so nothing is typed; all other events go to the base filter.
        if (!TeclaAceita(tecla))
            return true;
    }
    return TfrmUniversal::eventFilter(AObjeto, AEvento);
}
