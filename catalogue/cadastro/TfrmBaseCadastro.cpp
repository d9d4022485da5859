#include "catalogue/cadastro/TfrmBaseCadastro.h"

#include <functional>

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

#include "core/TClassificacaoErro.h"
#include "core/TSistemaMensagens.h"
#include "core/TdmConexao.h"
#include "platform/db/EditBuffer.h"

namespace {

// Enter and double click of the grid: the edit step, on the current row only.
class FiltroGrade : public QObject
{
public:
    // The filter is parented to the grid, so it is deleted with the grid.
    FiltroGrade(QTableView* AGrade, std::function<void()> AEditar) : QObject(AGrade), FEditar(std::move(AEditar))
    {
        AGrade->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override
    {
        if (AEvento->type() == QEvent::KeyPress) {
            const int tecla = static_cast<QKeyEvent*>(AEvento)->key();
            if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
                // Enter is consumed even when the callback does nothing, so the grid never sees
                // it.
                FEditar();
                return true;
            }
        }
        return QObject::eventFilter(AObjeto, AEvento);
    }

private:
    std::function<void()> FEditar;
};

QPushButton* CriarBotao(QWidget* APai, const QString& ANome, const QString& ATexto)
{
    auto* botao = new QPushButton(ATexto, APai);
    botao->setObjectName(ANome);
    // With no auto-default and no focus, Enter never presses these buttons, and clicking one
    // leaves the focus in the search box or the editor.
    botao->setAutoDefault(false);
    botao->setFocusPolicy(Qt::NoFocus);
    botao->setMinimumHeight(32);
    return botao;
}

} // namespace

TfrmBaseCadastro::TfrmBaseCadastro(QWidget* AOwner)
    : TfrmUniversal(AOwner),
      FLogica(ConexaoDoPrograma(), *this),
      QryCadastro(&FLogica.QryCadastro()),
      FTabelaPrincipal(FLogica.FTabelaPrincipal),
      FCampoCodigo(FLogica.FCampoCodigo),
      FCampoDescricao(FLogica.FCampoDescricao),
      FCampoStatus(FLogica.FCampoStatus)
{
    setWindowTitle(QStringLiteral("Base para Cadastro"));
    resize(900, 600);

    // PagePrincipal must exist before the pages are built, since both are parented to it.
    PagePrincipal = new QStackedWidget(this);
    PagePrincipal->setObjectName(QStringLiteral("PagePrincipal"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PagePrincipal);
    CriarPaginaPesquisa();
    CriarPaginaCadastro();

    // CriarAcao reads each button's text and name, so it runs after both pages have created the
    // buttons.
    acNovo = CriarAcao(btnNovo, &TfrmBaseCadastro::btnNovoClick);
    acEditar = CriarAcao(btnEditar, &TfrmBaseCadastro::btnEditarClick);
    acExcluir = CriarAcao(btnExcluir, &TfrmBaseCadastro::btnExcluirClick);
    acImprimir = CriarAcao(btnImprimir, &TfrmBaseCadastro::btnImprimirClick);
    acHistorico = CriarAcao(btnHistorico, &TfrmBaseCadastro::btnHistoricoClick);
    acSair = CriarAcao(btnSair, &TfrmBaseCadastro::btnSairClick);
    acSalvar = CriarAcao(btnSalvar, &TfrmBaseCadastro::btnSalvarClick);
    acCancelar = CriarAcao(btnCancelar, &TfrmBaseCadastro::btnCancelarClick);

    // Each record the buffer starts runs QryCadastroNewRecord.
    QryCadastro->setNewRecord([this](EditBuffer&) { QryCadastroNewRecord(); });
    // A change of current row refreshes the buttons through BufferMudouLinha.
    connect(QryCadastro, &EditBuffer::currentChanged, this, [this] { BufferMudouLinha(); });

    // The keys of the window act before its children see them (see eventFilter).
    qApp->installEventFilter(this);
}

TfrmBaseCadastro::~TfrmBaseCadastro()
{
    // qApp is checked because the application object may already be gone when the window is
    // destroyed.
    if (qApp)
        qApp->removeEventFilter(this);
}

void TfrmBaseCadastro::CriarPaginaPesquisa()
{
    TabPesquisa = new QWidget(PagePrincipal);
    TabPesquisa->setObjectName(QStringLiteral("TabPesquisa"));
    auto* layout = new QVBoxLayout(TabPesquisa);

    GroupBoxPesquisa = new QGroupBox(QStringLiteral("F6 | Localizar "), TabPesquisa);
    GroupBoxPesquisa->setObjectName(QStringLiteral("GroupBoxPesquisa"));
    auto* caixa = new QHBoxLayout(GroupBoxPesquisa);
    EditPesq = new QLineEdit(GroupBoxPesquisa);
    EditPesq->setObjectName(QStringLiteral("EditPesq"));
    EditPesq->setAlignment(Qt::AlignCenter);
    EditPesq->setToolTip(QStringLiteral("Digite aqui o que deseja pesquisar..."));
    caixa->addWidget(EditPesq);
    layout->addWidget(GroupBoxPesquisa);

    JvDBGrid1 = new QTableView(TabPesquisa);
    JvDBGrid1->setObjectName(QStringLiteral("JvDBGrid1"));
    // The grid owns the TGradeBuffer, as its constructor states.
    FGrade = new TGradeBuffer(JvDBGrid1, QryCadastro);
    layout->addWidget(JvDBGrid1, 1);

    TabSet1 = new QTabBar(TabPesquisa);
    TabSet1->setObjectName(QStringLiteral("TabSet1"));
    TabSet1->setShape(QTabBar::RoundedSouth);
    TabSet1->addTab(QStringLiteral("Ativos"));
    TabSet1->addTab(QStringLiteral("Inativos"));
    TabSet1->addTab(QStringLiteral("Todos"));
    TabSet1->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(TabSet1);

    auto* barra = new QHBoxLayout();
    btnNovo = CriarBotao(TabPesquisa, QStringLiteral("btnNovo"), QStringLiteral("F2 | Novo"));
    btnEditar = CriarBotao(TabPesquisa, QStringLiteral("btnEditar"), QStringLiteral("F3 | Editar"));
    btnExcluir = CriarBotao(TabPesquisa, QStringLiteral("btnExcluir"), QStringLiteral("Del | Excluir"));
    btnImprimir = CriarBotao(TabPesquisa, QStringLiteral("btnImprimir"), QStringLiteral("F4 | Imprimir"));
    btnHistorico = CriarBotao(TabPesquisa, QStringLiteral("btnHistorico"), QStringLiteral("F7 | Historico"));
    btnSair = CriarBotao(TabPesquisa, QStringLiteral("btnSair"), QStringLiteral("Esc | Sair"));
    // Print and history stay hidden until the rights show them.
    btnImprimir->hide();
    // ConfigurarBotoes is the only place that makes these buttons visible.
    btnHistorico->hide();
    for (QPushButton* botao : {btnNovo, btnEditar, btnExcluir, btnImprimir, btnHistorico})
        barra->addWidget(botao);
    barra->addStretch(1);
    barra->addWidget(btnSair);
    layout->addLayout(barra);

    PagePrincipal->addWidget(TabPesquisa);

    // Each change of text runs the search again, and Enter runs it too.
    connect(EditPesq, &QLineEdit::textChanged, this, [this] { EditPesqChange(); });
    connect(EditPesq, &QLineEdit::returnPressed, this, [this] { Localizar(); });
    connect(TabSet1, &QTabBar::currentChanged, this, [this] { TabSet1Click(); });
    connect(JvDBGrid1, &QAbstractItemView::doubleClicked, this,
            [this] { Executar(&TfrmBaseCadastro::btnEditarClick, "btnEditarClick"); });
    // Unlike a double click, Enter starts the edit step only when there is a current row. On an
    // empty grid it is still swallowed.
    new FiltroGrade(JvDBGrid1, [this] {
        if (QryCadastro->hasCurrent())
            Executar(&TfrmBaseCadastro::btnEditarClick, "btnEditarClick");
    });
}

void TfrmBaseCadastro::CriarPaginaCadastro()
{
    TabCadastro = new QWidget(PagePrincipal);
    TabCadastro->setObjectName(QStringLiteral("TabCadastro"));
    auto* layout = new QVBoxLayout(TabCadastro);

    ScrollBoxPrincipal = new QScrollArea(TabCadastro);
    ScrollBoxPrincipal->setObjectName(QStringLiteral("ScrollBoxPrincipal"));
    ScrollBoxPrincipal->setWidgetResizable(true);
    ScrollBoxPrincipal->setFrameShape(QFrame::NoFrame);
    // The area is created without a parent; setWidget gives it to the scroll area. Derived windows
    // place their editors here, and FocarEdicao searches it.
    FAreaCadastro = new QWidget();
    FAreaCadastro->setObjectName(QStringLiteral("AreaCadastro"));
    ScrollBoxPrincipal->setWidget(FAreaCadastro);
    layout->addWidget(ScrollBoxPrincipal, 1);

    auto* barra = new QHBoxLayout();
    btnSalvar = CriarBotao(TabCadastro, QStringLiteral("btnSalvar"), QStringLiteral("F5 | Salvar"));
    btnCancelar = CriarBotao(TabCadastro, QStringLiteral("btnCancelar"), QStringLiteral("F4 | Cancelar"));
    barra->addStretch(1);
    barra->addWidget(btnSalvar);
    barra->addWidget(btnCancelar);
    layout->addLayout(barra);

    PagePrincipal->addWidget(TabCadastro);
}

QAction* TfrmBaseCadastro::CriarAcao(QPushButton* ABotao, void (TfrmBaseCadastro::*APasso)())
{
    auto* acao = new QAction(ABotao->text(), this);
    // mid(3) drops the "btn" prefix, so btnNovo becomes acNovo. That name is the context Executar
    // logs.
    acao->setObjectName(QStringLiteral("ac") + ABotao->objectName().mid(3));
    addAction(acao);
    connect(acao, &QAction::triggered, this, [this, APasso, acao] {
        Executar(APasso, acao->objectName().toLatin1().constData());
    });
    // A click triggers the action, so clicks and actions share one path into Executar.
    connect(ABotao, &QPushButton::clicked, acao, &QAction::trigger);
    return acao;
}

void TfrmBaseCadastro::FormCreate()
{
    TfrmUniversal::FormCreate();
    try {
        if (windowTitle().trimmed().isEmpty())
            setWindowTitle(QString::fromLatin1(metaObject()->className()));
        {
            // The blocker keeps this reset from firing TabSet1Click, which would search before
            // Inicializar has run.
            const QSignalBlocker bloqueio(TabSet1);
            TabSet1->setCurrentIndex(0);
        }
        PagePrincipal->setCurrentWidget(TabPesquisa);
        Inicializar(TTipoFormulario::tfCadastro, objectName());
    } catch (const std::exception& e) {
        RegistrarErro(QStringLiteral("ERRO_FORM_CREATE"), TClassificacaoErro::Mensagem(e));
        ExibirMensagem(QStringLiteral("Erro ao inicializar formulário: ") + TClassificacaoErro::Mensagem(e),
                       QStringLiteral("ERRO"));
        // After a failed base initialisation, FLogica.FormCreate is skipped.
        return;
    }
    FLogica.FormCreate();
}

void TfrmBaseCadastro::ConfigurarFormulario()
{
    TfrmUniversal::ConfigurarFormulario();
    // Only a top-level window is forced back to its normal state; an embedded one is left as it
    // is.
    if (isWindow())
        setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

void TfrmBaseCadastro::showEvent(QShowEvent* AEvento)
{
    TfrmUniversal::showEvent(AEvento);
    // Spontaneous show events come from the window system (restoring a minimised window, for
    // example), so FormShow runs only for the program's own show.
    if (!AEvento->spontaneous())
        FormShow();
}

void TfrmBaseCadastro::FormShow()
{
    // The close is queued so the window does not leave while it is still inside showEvent.
    if (!FLogica.FormShow())
        QMetaObject::invokeMethod(this, [this] { actSairExecute(); }, Qt::QueuedConnection);
}

void TfrmBaseCadastro::Localizar()
{
    // The text and the tab index are handed to the logic before each search.
    FLogica.DefinirPesquisa(EditPesq->text(), TabSet1->currentIndex());
    FLogica.Localizar();
}

void TfrmBaseCadastro::DefinirColunasGrade(const QList<TColunaGrade>& AColunas)
{
    FGrade->DefinirColunas(AColunas);
}

void TfrmBaseCadastro::btnNovoClick()
{
    ExecutarNovo();
}

void TfrmBaseCadastro::btnEditarClick()
{
    ExecutarEditar();
}

void TfrmBaseCadastro::btnExcluirClick()
{
    ExecutarExcluir();
}

void TfrmBaseCadastro::btnSalvarClick()
{
    ExecutarSalvar();
}

void TfrmBaseCadastro::btnCancelarClick()
{
    ExecutarCancelar();
}

void TfrmBaseCadastro::btnImprimirClick()
{
    FLogica.Imprimir();
}

void TfrmBaseCadastro::btnHistoricoClick()
{
    FLogica.Historico();
}

void TfrmBaseCadastro::btnSairClick()
{
    actSairExecute();
}

void TfrmBaseCadastro::RegistrarOperacao(const QString& ATabela, const QString& AOperacao, int ARegistroID,
                                         const QString& AValoresAntigos, const QString& AValoresNovos)
{
    TfrmUniversal::RegistrarOperacao(ATabela, AOperacao, ARegistroID, AValoresAntigos, AValoresNovos);
}

void TfrmBaseCadastro::RegistrarErro(const QString& ACodigo, const QString& AMensagem)
{
    TfrmUniversal::RegistrarErro(ACodigo, AMensagem);
}

void TfrmBaseCadastro::ConfigurarBotoes()
{
    // The rights decide what is shown. AtualizarInterface only enables or disables, so a button
    // hidden here stays hidden.
    const TBotoesCadastro b = FLogica.BotoesPermitidos();
    const std::pair<QPushButton*, bool> botoes[] = {
        {btnNovo, b.Novo},         {btnEditar, b.Editar},       {btnExcluir, b.Excluir},
        {btnImprimir, b.Imprimir}, {btnHistorico, b.Historico},
    };
    for (const auto& [botao, permitido] : botoes) {
        botao->setEnabled(permitido);
        botao->setVisible(permitido);
    }
    acNovo->setEnabled(b.Novo);
    acEditar->setEnabled(b.Editar);
    acExcluir->setEnabled(b.Excluir);
    acImprimir->setEnabled(b.Imprimir);
    acHistorico->setEnabled(b.Historico);
    // Edit and delete also need a current row (the rights alone would enable them on an empty list).
    AtualizarInterface();
}

void TfrmBaseCadastro::AtualizarInterface()
{
    const TBotoesCadastro b = FLogica.BotoesHabilitados();
    // The navigation state shows the search page; any other state shows the edit page. Only the
    // visible page's buttons are updated.
    if (FLogica.EstadoAtual() == TEstadoFormulario::efNavegacao) {
        PagePrincipal->setCurrentWidget(TabPesquisa);
        Habilitar(btnNovo, acNovo, b.Novo);
        Habilitar(btnEditar, acEditar, b.Editar);
        Habilitar(btnExcluir, acExcluir, b.Excluir);
        Habilitar(btnImprimir, acImprimir, b.Imprimir);
        Habilitar(btnHistorico, acHistorico, b.Historico);
        EditPesq->setEnabled(true);
        JvDBGrid1->setEnabled(true);
        TabSet1->setEnabled(true);
    } else {
        PagePrincipal->setCurrentWidget(TabCadastro);
        Habilitar(btnSalvar, acSalvar, b.Salvar);
        Habilitar(btnCancelar, acCancelar, b.Cancelar);
    }
}

void TfrmBaseCadastro::Habilitar(QPushButton* ABotao, QAction* AAcao, bool AHabilitado)
{
    ABotao->setEnabled(AHabilitado);
    AAcao->setEnabled(AHabilitado);
}

void TfrmBaseCadastro::FocarEdicao()
{
    // No focus is moved while the window or the edit page is hidden.
    if (!isVisible() || !ScrollBoxPrincipal->isVisible())
        return;
    const QList<QWidget*> filhos = FAreaCadastro->findChildren<QWidget*>();
    for (QWidget* filho : filhos) {
        // The first child in findChildren's order that takes Tab focus and is visible and enabled
        // is chosen. Widgets with a focus proxy are skipped, since the proxy is found on its own.
        // Labels and other non-tabbing widgets are passed over.
        if ((filho->focusPolicy() & Qt::TabFocus) && filho->isVisible() && filho->isEnabled() && !filho->focusProxy()) {
            filho->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    // With no focusable editor, the scroll area itself takes the focus.
    ScrollBoxPrincipal->setFocus(Qt::OtherFocusReason);
}

void TfrmBaseCadastro::FocarPesquisa()
{
    if (PagePrincipal->currentWidget() == TabPesquisa && EditPesq->isVisible() && EditPesq->isEnabled())
        EditPesq->setFocus(Qt::OtherFocusReason);
}

void TfrmBaseCadastro::EditPesqChange()
{
    Localizar();
}

void TfrmBaseCadastro::TabSet1Click()
{
    Localizar();
}

void TfrmBaseCadastro::BufferMudouLinha()
{
    // The edit and delete buttons follow whether a row is current, not only a change of state.
    if (FLogica.EstadoAtual() == TEstadoFormulario::efNavegacao)
        AtualizarInterface();
}

// From a key, an exception is only logged, as ERRO_TECLA_ATALHO, with no message shown. From a
// click, it is logged under the upper-cased context ("acNovo" gives "ACNOVO") and shown with the
// form name and the context. Exceptions of unknown type are only logged.
void TfrmBaseCadastro::Executar(void (TfrmBaseCadastro::*APasso)(), const char* AContexto)
{
    try {
        (this->*APasso)();
    } catch (const std::exception& e) {
        if (FPorTecla) {
            RegistrarErro(QStringLiteral("ERRO_TECLA_ATALHO"), TClassificacaoErro::Mensagem(e));
        } else {
            RegistrarErro(QString::fromLatin1(AContexto).toUpper(), TClassificacaoErro::Mensagem(e));
            TSistemaMensagens::TratarErro(e, ObterNomeFormulario() + QStringLiteral(".") + QString::fromLatin1(AContexto));
        }
    } catch (...) {
        RegistrarErro(FPorTecla ? QStringLiteral("ERRO_TECLA_ATALHO") : QString::fromLatin1(AContexto).toUpper(),
                      QStringLiteral("Erro desconhecido"));
    }
}

bool TfrmBaseCadastro::TratarTecla(QKeyEvent* ATecla)
{
    // Keys with Ctrl, Alt or Meta are left to other shortcuts.
    if (ATecla->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    // The key table maps the current state and the key to an action, and says whether that
    // action's button must be enabled.
    const TTeclaCadastro tecla = TfrmBaseCadastroLogica::AcaoDaTecla(FLogica.EstadoAtual(), ATecla->key());
    QPushButton* botao = nullptr;
    void (TfrmBaseCadastro::*passo)() = nullptr;
    switch (tecla.Acao) {
    case TAcaoCadastro::acNenhuma:
        return false;
    case TAcaoCadastro::acSair:
        botao = btnSair;
        passo = &TfrmBaseCadastro::btnSairClick;
        break;
    case TAcaoCadastro::acNovo:
        botao = btnNovo;
        passo = &TfrmBaseCadastro::btnNovoClick;
        break;
    case TAcaoCadastro::acEditar:
        botao = btnEditar;
        passo = &TfrmBaseCadastro::btnEditarClick;
        break;
    case TAcaoCadastro::acExcluir:
        botao = btnExcluir;
        passo = &TfrmBaseCadastro::btnExcluirClick;
        break;
    case TAcaoCadastro::acImprimir:
        botao = btnImprimir;
        passo = &TfrmBaseCadastro::btnImprimirClick;
        break;
    case TAcaoCadastro::acHistorico:
        botao = btnHistorico;
        passo = &TfrmBaseCadastro::btnHistoricoClick;
        break;
    case TAcaoCadastro::acSalvar:
        botao = btnSalvar;
        passo = &TfrmBaseCadastro::btnSalvarClick;
        break;
    case TAcaoCadastro::acCancelar:
        botao = btnCancelar;
        passo = &TfrmBaseCadastro::btnCancelarClick;
        break;
    case TAcaoCadastro::acLocalizar:
        if (EditPesq->isVisible() && EditPesq->isEnabled())
            EditPesq->setFocus(Qt::ShortcutFocusReason);
        // Localizar counts as handled even when the search box cannot take the focus.
        return true;
    }
    // Every case that reaches here has set botao. When its button is disabled, the key is not
    // handled and goes on to the control.
    if (tecla.ExigeBotaoHabilitado && !botao->isEnabled())
        return false;
    // The flag makes Executar log without showing a message. It is reset afterwards, which works
    // because Executar catches every exception from the step.
    FPorTecla = true;
    Executar(passo, "FormKeyDown");
    FPorTecla = false;
    return true;
}

bool TfrmBaseCadastro::eventFilter(QObject* AObjeto, QEvent* AEvento)
{
    const QEvent::Type tipo = AEvento->type();
    if (tipo == QEvent::KeyRelease) {
        // A key release forgets the last key, so the next press counts as a new one.
        FUltimaTecla = nullptr;
        return false;
    }
    if ((tipo != QEvent::KeyPress && tipo != QEvent::ShortcutOverride) || !AObjeto->isWidgetType())
        return false;
    auto* alvo = static_cast<QWidget*>(AObjeto);
    // Only keys bound for this window or one of its descendants are handled.
    if (alvo != this && !isAncestorOf(alvo))
        return false;
    // Once per key, at the control that receives it first: the focused one; a key sent to a
    // control without the focus is followed up its parents, which are skipped.
    QWidget* foco = QApplication::focusWidget();
    // With the focus inside the window, the key is handled only at the focused control. Otherwise,
    // when the same event reaches a parent of the control it was last seen at, it is the same key
    // travelling up and is skipped.
    if (foco && (foco == this || isAncestorOf(foco))) {
        if (alvo != foco)
            return false;
    } else if (AEvento == FUltimaTecla && FUltimoAlvo && alvo->isAncestorOf(FUltimoAlvo)) {
        return false;
    }
    FUltimaTecla = AEvento;
    FUltimoAlvo = alvo;

    auto* tecla = static_cast<QKeyEvent*>(AEvento);
    try {
        if (tipo == QEvent::ShortcutOverride) {
            // A key of the table is this window's, never a shortcut of the main window, even
            // while its button is disabled.
            if (!(tecla->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) &&
                TfrmBaseCadastroLogica::AcaoDaTecla(FLogica.EstadoAtual(), tecla->key()).Acao != TAcaoCadastro::acNenhuma) {
                // Accepting the ShortcutOverride makes Qt deliver the key as a KeyPress to the
                // control instead of matching it to a shortcut.
                tecla->accept();
                return true;
            }
            return false;
        }
        // A key the window acted on is consumed here. Passed on, it went up the focused control's
        // parents after the action, which may have changed the state (F4 "Cancelar" back on the
        // search page) and shown a dialog whose key releases cleared the guard above: each parent
        // then took it as a new key (F4 "Imprimir" once per parent).
        return TratarTecla(tecla);
    } catch (const std::exception& e) {
        RegistrarErro(QStringLiteral("ERRO_TECLA_ATALHO"), TClassificacaoErro::Mensagem(e));
    } catch (...) {
        RegistrarErro(QStringLiteral("ERRO_TECLA_ATALHO"), QStringLiteral("Erro desconhecido"));
    }
    // A key whose handling threw is still consumed, so the controls do not act on it a second
    // time.
    return true;
}

void TfrmBaseCadastro::keyPressEvent(QKeyEvent* AEvento)
{
    // Esc was handled by the key table (leave or cancel); Enter presses no default button.
    const int tecla = AEvento->key();
    // Swallowing these keys here keeps the base class from also acting on them.
    if (tecla == Qt::Key_Escape || tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
        AEvento->accept();
        return;
    }
    TfrmUniversal::keyPressEvent(AEvento);
}
