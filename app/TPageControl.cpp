#include "app/TPageControl.h"

#include <QApplication>
#include <QTabBar>
#include <QVBoxLayout>

#include "core/TfrmUniversal.h"
#include "platform/ui/Aparencia.h"
#include "platform/ui/WaitCursor.h"

namespace {

// Counts an operation that announces the tab change itself.
class TOperacao
{
public:
    explicit TOperacao(int& AContador) : FContador(AContador) { ++FContador; }
    ~TOperacao() { --FContador; }
    TOperacao(const TOperacao&) = delete;
    TOperacao& operator=(const TOperacao&) = delete;

private:
    int& FContador;
};

// Puts the window inside the sheet, filling it, without a border of its own.
void Encaixar(TfrmUniversal* AJanela, QWidget* AAba)
{
    AJanela->hide();
    AJanela->setParent(AAba, Qt::Widget);
    AAba->layout()->addWidget(AJanela);
    AJanela->DefinirAba(AAba);
    AJanela->show();
}

} // namespace

TPageControl::TPageControl(QWidget* AParent) : QTabWidget(AParent)
{
    setObjectName(QStringLiteral("PageControl"));
    connect(this, &QTabWidget::currentChanged, this, [this] {
        if (FOperando == 0)
            MudouAba();
    });
}

void TPageControl::ConfigurarPageControl()
{
    setDocumentMode(true);
    tabBar()->setExpanding(false);
    // Qt's tab bar has one row: with many tabs it scrolls, so the window never grows past the
    // screen.
    tabBar()->setUsesScrollButtons(true);
    tabBar()->setElideMode(Qt::ElideNone);
    setStyleSheet(QStringLiteral("QTabBar::tab { height: 25px; }"));
}

QSize TPageControl::minimumSizeHint() const
{
    return QTabWidget::minimumSizeHint().boundedTo(QSize(320, 200));
}

QWidget* TPageControl::CriarAba(const QString& ACaption)
{
    auto* aba = new QWidget;
    aba->setObjectName(QStringLiteral("Aba%1").arg(count()));
    auto* layout = new QVBoxLayout(aba);
    layout->setContentsMargins(0, 0, 0, 0);
    addTab(aba, ACaption);
    return aba;
}

TfrmUniversal* TPageControl::CriarAbaDashboard(const TFabrica& AFabrica)
{
    TOperacao operacao(FOperando);
    FAbaDashboard = CriarAba(QStringLiteral("Dashboard"));
    TfrmUniversal* dashboard = AFabrica(FAbaDashboard);
    Encaixar(dashboard, FAbaDashboard);
    setCurrentWidget(FAbaDashboard);
    return dashboard;
}

TfrmUniversal* TPageControl::AbrirFormularioEmAba(const QString& ANomeComponente, const TFabrica& AFabrica)
{
    WaitCursor cursor;
    TOperacao operacao(FOperando);
    for (int i = 0; i < count(); ++i) {
        TfrmUniversal* janela = PrimeiroFormulario(widget(i), false);
        if (janela && janela->objectName() == ANomeComponente) {
            setCurrentIndex(i);
            MudouAba();
            return janela;
        }
    }

    QWidget* aba = CriarAba(QString());
    setTabVisible(indexOf(aba), false);
    TfrmUniversal* janela = nullptr;
    try {
        janela = AFabrica(aba);
    } catch (...) {
        removeTab(indexOf(aba));
        aba->deleteLater();
        throw;
    }
    Encaixar(janela, aba);
    setTabText(indexOf(aba), janela->windowTitle());
    setTabVisible(indexOf(aba), true);
    NumerarAbasDuplicadas(ANomeComponente);
    setCurrentWidget(aba);
    MudouAba();
    janela->setVisible(true);
    return janela;
}

bool TPageControl::FecharAba(QWidget* AAba)
{
    if (!AAba || AAba == FAbaDashboard || !EhAba(AAba))
        return false;
    TOperacao operacao(FOperando);
    QWidget* proxima = AbaAnterior(AAba);
    if (TfrmUniversal* janela = PrimeiroFormulario(AAba, true); janela && !janela->FecharPelaAba())
        return false;
    if (currentWidget() == AAba)
        setCurrentWidget(proxima);
    removeTab(indexOf(AAba));
    AAba->deleteLater();
    MudouAba();
    return true;
}

void TPageControl::FecharAba(QWidget* AAba, bool ATodasExcetoEssa)
{
    if (!ATodasExcetoEssa) {
        FecharAba(AAba);
        return;
    }
    for (int i = count() - 1; i >= 0; --i) {
        QWidget* aba = widget(i);
        if (aba != AAba && aba != FAbaDashboard)
            FecharAba(aba);
    }
}

void TPageControl::FecharTodas()
{
    FecharAba(nullptr, true);
}

void TPageControl::DescartarTodas()
{
    TOperacao operacao(FOperando);
    setCurrentWidget(FAbaDashboard);
    for (int i = count() - 1; i >= 0; --i) {
        QWidget* aba = widget(i);
        if (aba == FAbaDashboard)
            continue;
        removeTab(i);
        // An undocked window goes with the sheet that owns it.
        aba->deleteLater();
    }
    MudouAba();
}

void TPageControl::DesacoplarFormulario(QWidget* AAba)
{
    if (!AAba || AAba == FAbaDashboard || !EhAba(AAba))
        return;
    TfrmUniversal* janela = PrimeiroFormulario(AAba, false);
    if (!janela)
        return;
    janela->hide();
    // The sheet stays its owner: closing the hidden tab still reaches the window.
    janela->setParent(AAba, Qt::Window);
    janela->resize(900, 537);
    CentralizarNaTela(janela);
    setTabVisible(indexOf(AAba), false);
    janela->show();
}

TfrmUniversal* TPageControl::PrimeiroFormulario(const QWidget* AAba, bool AIncluirJanelas)
{
    if (!AAba)
        return nullptr;
    for (QObject* filho : AAba->children()) {
        auto* janela = qobject_cast<TfrmUniversal*>(filho);
        if (janela && (AIncluirJanelas || !janela->isWindow()))
            return janela;
    }
    return nullptr;
}

int TPageControl::ContarAbasDoFormulario(const QString& ANomeComponente) const
{
    int total = 0;
    for (int i = 0; i < count(); ++i) {
        const TfrmUniversal* janela = PrimeiroFormulario(widget(i), true);
        if (janela && janela->objectName() == ANomeComponente)
            ++total;
    }
    return total;
}

void TPageControl::NumerarAbasDuplicadas(const QString& ANomeComponente)
{
    if (ContarAbasDoFormulario(ANomeComponente) <= 1)
        return;
    int numero = 0;
    for (int i = 0; i < count(); ++i) {
        const TfrmUniversal* janela = PrimeiroFormulario(widget(i), true);
        if (janela && janela->objectName() == ANomeComponente)
            setTabText(i, QStringLiteral("%1 (%2)").arg(janela->windowTitle()).arg(++numero));
    }
}

bool TPageControl::EhAba(const QWidget* AAba) const
{
    return AAba && indexOf(const_cast<QWidget*>(AAba)) >= 0;
}

QWidget* TPageControl::AbaAnterior(QWidget* AAba) const
{
    for (int i = indexOf(AAba) - 1; i >= 0; --i)
        if (isTabVisible(i))
            return widget(i);
    return FAbaDashboard;
}

void TPageControl::FocarAbaAtiva()
{
    TfrmUniversal* janela = PrimeiroFormulario(currentWidget(), false);
    // The field the main window remembers, when it is in this tab (the application's focus may not
    // have arrived yet after a dialog); else the tab's first control that takes focus, else the
    // window itself, which then has none. A tab that becomes the current one starts on its first
    // control, not on the field it last had: that one may be a text field that keeps the main
    // window's keys (Ctrl+C) from the window.
    if (!janela || janela->isAncestorOf(window()->focusWidget()))
        return;
    QWidget* alvo = janela;
    for (QWidget* w = janela->nextInFocusChain(); w && w != janela; w = w->nextInFocusChain()) {
        if (janela->isAncestorOf(w) && w->isVisibleTo(janela) && w->isEnabled()
            && (w->focusPolicy() & Qt::TabFocus) != 0) {
            alvo = w;
            break;
        }
    }
    alvo->setFocus(Qt::OtherFocusReason);
}

void TPageControl::MudouAba()
{
    FocarAbaAtiva();
    Q_EMIT PageControlChange();
}
