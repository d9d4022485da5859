#include "pos/dialogos/TDialogoPDV.h"

#include <QAction>
#include <QBoxLayout>
#include <QPushButton>

TDialogoPDV::TDialogoPDV(const QString& ANome, const QString& ATitulo, QWidget* AOwner, bool ABotoes) : QDialog(AOwner)
{
    setObjectName(ANome);
    setWindowTitle(ATitulo);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    Corpo = new QVBoxLayout;
    layout->addLayout(Corpo);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    if (ABotoes) {
        btnConfirmar = new QPushButton(QStringLiteral("F5 - Confirmar"), this);
        btnConfirmar->setObjectName(QStringLiteral("btnConfirmar"));
        btnConfirmar->setAutoDefault(false);
        botoes->addWidget(btnConfirmar);
        connect(btnConfirmar, &QPushButton::clicked, this, &TDialogoPDV::ConfirmarClick);
        auto* confirmar = new QAction(QStringLiteral("F5 - Confirmar"), this);
        confirmar->setObjectName(QStringLiteral("acConfirmar"));
        confirmar->setShortcut(QKeySequence(Qt::Key_F5));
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

void TDialogoPDV::ConfirmarClick()
{
    if (Confirmar())
        accept();
}
