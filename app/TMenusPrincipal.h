#pragma once

// The main window's menu, its two toolbars of speed buttons (main: sales, registers, finance,
// reports; secondary) and its status bar, all on the one list of actions the main window holds.

#include <functional>

#include <QList>
#include <QString>

class QAction;
class QLabel;
class QMainWindow;
class QObject;

class TMenusPrincipal
{
public:
    TMenusPrincipal() = delete;

    // The main window's action of that name, or nullptr.
    using TAcharAcao = std::function<QAction*(const QString& ANome)>;

    struct TRotulosStatus
    {
        QLabel* LblEmpresa = nullptr;
        QLabel* LblUsuario = nullptr;
        QLabel* lblStatus = nullptr;
    };

    // The menus "&Sistema" to "Aj&uda"; "&Sair" (Alt+F4) closes the window.
    static void CriarMenus(QMainWindow& AJanela, const TAcharAcao& Acao);
    // The speed buttons, each triggering its action.
    static void CriarBarras(QMainWindow& AJanela, const TAcharAcao& Acao);
    // The blue status bar: company and user on the left, the connection on the right.
    static TRotulosStatus CriarBarraStatus(QMainWindow& AJanela);
    // The four actions that open nothing and stay disabled.
    [[nodiscard]] static QList<QAction*> CriarAcoesInativas(QObject* AOwner);
};
