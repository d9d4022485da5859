#pragma once

// The main window's page control: the dashboard in the first tab and the module windows in the
// tabs after it, each window at most once per component name while it sits in its tab. A tab's
// window can be taken out as a free-standing window (undocked); its tab stays, hidden, and still
// owns it. Tabs are closed only here, after the window's close query agreed.

#include <functional>

#include <QTabWidget>

class TfrmUniversal;

class TPageControl : public QTabWidget
{
    Q_OBJECT

public:
    using TFabrica = std::function<TfrmUniversal*(QWidget* AOwner)>;

    explicit TPageControl(QWidget* AParent);

    // No style elements, no hot tracking, tab height 25, automatic width; one row that scrolls.
    void ConfigurarPageControl();
    // What a window in a tab needs never grows the main window past the screen: the tabs ask
    // no more room than the tab bar's height (a larger window scrolls or is laid out inside).
    [[nodiscard]] QSize minimumSizeHint() const override;
    // A new visible tab sheet with that caption.
    QWidget* CriarAba(const QString& ACaption);
    // The dashboard's tab, made from the window the factory gives; it becomes active.
    TfrmUniversal* CriarAbaDashboard(const TFabrica& AFabrica);

    // The window of that component name in its tab (made active), or a new tab with the
    // window the factory makes. A failing factory leaves no tab behind and raises again.
    TfrmUniversal* AbrirFormularioEmAba(const QString& ANomeComponente, const TFabrica& AFabrica);

    // Closes one tab when its window agrees; never the dashboard's. True when it was closed.
    bool FecharAba(QWidget* AAba);
    // Closes every tab but AAba and the dashboard's, from the last to the first.
    void FecharAba(QWidget* AAba, bool ATodasExcetoEssa);
    // Closes every tab but the dashboard's, from the last to the first.
    void FecharTodas();
    // Closes every tab but the dashboard's without asking the windows (their user lost his
    // access): unsaved changes are dropped.
    void DescartarTodas();
    // Takes the tab's window out as a free-standing window and hides the tab.
    void DesacoplarFormulario(QWidget* AAba);

    // The first window of the sheet among its child controls (docked only), or among every
    // window it owns (undocked included); nullptr when there is none.
    [[nodiscard]] static TfrmUniversal* PrimeiroFormulario(const QWidget* AAba, bool AIncluirJanelas);
    // How many tabs own a window of that component name (undocked ones included).
    [[nodiscard]] int ContarAbasDoFormulario(const QString& ANomeComponente) const;
    void NumerarAbasDuplicadas(const QString& ANomeComponente);

    // The keyboard goes to the active tab's window, so that its keys, Esc included, reach it;
    // nothing when the focus is in it already.
    void FocarAbaAtiva();

    [[nodiscard]] QWidget* AbaDashboard() const { return FAbaDashboard; }
    [[nodiscard]] QWidget* AbaAtiva() const { return currentWidget(); }
    [[nodiscard]] bool EhAba(const QWidget* AAba) const;

Q_SIGNALS:
    // PageControlChange: the active tab changed (or an operation asks for it to be redone).
    void PageControlChange();

private:
    // The visible tab left of AAba, else the dashboard's.
    [[nodiscard]] QWidget* AbaAnterior(QWidget* AAba) const;
    void MudouAba();

    QWidget* FAbaDashboard = nullptr;
    // While an operation runs, it announces the change itself, once.
    int FOperando = 0;
};
