/*
 * Builds the shared frame of the sale screen's small dialogs: a body layout above a right-aligned
 * button row, with F5 and the confirm button both routed to ConfirmarClick, which asks the
 * subclass's Confirmar before accepting. Subclasses add their controls to Corpo after this
 * constructor has run, which is why showEvent moves the cursor off the buttons.
 */
#include "pos/dialogos/TDialogoPDV.h"

#include <QAction>
#include <QBoxLayout>
#include <QPushButton>

// With ABotoes false, btnConfirmar stays null and no F5 action is made, so only Sair and Esc close
// the dialog.
TDialogoPDV::TDialogoPDV(const QString& ANome, const QString& ATitulo, QWidget* AOwner, bool ABotoes) : QDialog(AOwner)
{
    setObjectName(ANome);
    setWindowTitle(ATitulo);
    setModal(true);
    // Wide enough for its caption and a document number in a readable size.
    setMinimumWidth(360);
    auto* layout = new QVBoxLayout(this);
    Corpo = new QVBoxLayout;
    layout->addLayout(Corpo);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    if (ABotoes) {
        btnConfirmar = new QPushButton(QStringLiteral("F5 - Confirmar"), this);
        btnConfirmar->setObjectName(QStringLiteral("btnConfirmar"));
        // Auto-default off keeps Enter in an edit from pressing a button, leaving each dialog to
        // decide what Enter does.
        btnConfirmar->setAutoDefault(false);
        botoes->addWidget(btnConfirmar);
        connect(btnConfirmar, &QPushButton::clicked, this, &TDialogoPDV::ConfirmarClick);
        auto* confirmar = new QAction(QStringLiteral("F5 - Confirmar"), this);
        confirmar->setObjectName(QStringLiteral("acConfirmar"));
        confirmar->setShortcut(QKeySequence(Qt::Key_F5));
        // WidgetWithChildrenShortcut lets F5 fire while the focus is in any control of the dialog,
        // not only on the dialog itself.
        confirmar->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(confirmar);
        connect(confirmar, &QAction::triggered, this, &TDialogoPDV::ConfirmarClick);
    }
    btnSair = new QPushButton(QStringLiteral("Sair (Esc)"), this);
    btnSair->setObjectName(QStringLiteral("btnSair"));
    btnSair->setAutoDefault(false);
    botoes->addWidget(btnSair);
    layout->addLayout(botoes);
    connect(btnSair, &QPushButton::clicked, this, &QDialog::reject);
}

void TDialogoPDV::showEvent(QShowEvent* AEvento)
{
    QDialog::showEvent(AEvento);
    // The buttons are made before the body, so they would come first: the cursor starts in the
    // body's first field instead, unless the dialog put it somewhere else.
    QWidget* foco = focusWidget();
    // A field that the dialog already focused is kept; only no focus, or focus on one of the two
    // buttons, is replaced.
    if (foco && foco != btnConfirmar && foco != btnSair)
        return;
    // Walks the focus chain once around and takes the first enabled, visible, tab-reachable
    // descendant that is neither button.
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (w != btnConfirmar && w != btnSair && isAncestorOf(w) && w->isVisibleTo(this) && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void TDialogoPDV::ConfirmarClick()
{
    // A False answer leaves the dialog open as it was.
    if (Confirmar())
        accept();
}
