/*
 * Item discount dialog built on TfrmUniversal rather than TDialogoPDV, so it lays out its own
 * buttons and F5 action. Input is split between the widgets and TFrmDescontoVendaLogica: typing
 * tells the rule which field was edited and its text, leaving a field asks the rule to settle the
 * percentage or the value, and Mostrar copies the rule's texts back into the label and both edits.
 * Executar checks the discount permission, then runs FormCreate and Abrir in that order, and
 * returns the rule's Resultado only when the dialog is accepted.
 */
#include "pos/dialogos/TFrmDescontoVenda.h"

#include <QAction>
#include <QBoxLayout>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/TSistemaMensagens.h"

TFrmDescontoVenda::TFrmDescontoVenda(QWidget* AOwner) : TfrmUniversal(AOwner)
{
    setObjectName(QStringLiteral("FrmDescontoVenda"));
    setWindowTitle(QStringLiteral("Desconto no Item"));
    lblReceber = new QLabel(this);
    lblReceber->setObjectName(QStringLiteral("lblReceber"));
    EditDesconto = new QLineEdit(this);
    EditDesconto->setObjectName(QStringLiteral("EditDesconto"));
    EditDescontoValor = new QLineEdit(this);
    EditDescontoValor->setObjectName(QStringLiteral("EditDescontoValor"));
    // Both edits are right-aligned and filtered, so Enter and focus loss pass through eventFilter.
    for (QLineEdit* e : {EditDesconto, EditDescontoValor}) {
        e->setAlignment(Qt::AlignRight);
        e->installEventFilter(this);
    }
    btnConfirmar = new QPushButton(QStringLiteral("F5 - Confirmar"), this);
    btnConfirmar->setObjectName(QStringLiteral("btnConfirmar"));
    btnSair = new QPushButton(QStringLiteral("Sair (Esc)"), this);
    btnSair->setObjectName(QStringLiteral("btnSair"));
    for (QPushButton* b : {btnConfirmar, btnSair})
        b->setAutoDefault(false);

    auto* edits = new QHBoxLayout;
    edits->addWidget(new QLabel(QStringLiteral("Desconto %"), this));
    edits->addWidget(EditDesconto);
    edits->addWidget(new QLabel(QStringLiteral("ou"), this));
    edits->addWidget(new QLabel(QStringLiteral("Valor"), this));
    edits->addWidget(EditDescontoValor);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnConfirmar);
    botoes->addWidget(btnSair);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblReceber);
    layout->addLayout(edits);
    layout->addLayout(botoes);

    auto* confirmar = new QAction(QStringLiteral("F5 - Confirmar"), this);
    confirmar->setObjectName(QStringLiteral("acConfirmar"));
    confirmar->setShortcut(QKeySequence(Qt::Key_F5));
    confirmar->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(confirmar);
    connect(confirmar, &QAction::triggered, this, &TFrmDescontoVenda::ConfirmarClick);
    connect(btnConfirmar, &QPushButton::clicked, this, &TFrmDescontoVenda::ConfirmarClick);
    connect(btnSair, &QPushButton::clicked, this, &QDialog::reject);
    // textEdited fires only on user typing, not on setText from Mostrar, so refreshing the edits
    // never counts as typing; the rule hears the key before the new text is stored.
    connect(EditDesconto, &QLineEdit::textEdited, this, [this](const QString& t) {
        FLogica.TeclaPercentual();
        FLogica.EditDesconto = t;
    });
    connect(EditDescontoValor, &QLineEdit::textEdited, this, [this](const QString& t) {
        FLogica.TeclaValor();
        FLogica.EditDescontoValor = t;
    });
}

void TFrmDescontoVenda::FormCreate()
{
    TfrmUniversal::FormCreate();
    Inicializar(TTipoFormulario::tfProcesso, QStringLiteral("FrmDescontoVenda"));
}

void TFrmDescontoVenda::Abrir(Currency aPercentual, Currency aReceber)
{
    // The rule gets the starting percentage and amount first; Mostrar then fills the widgets, and
    // the percentage edit gets the cursor with its text selected so typing replaces it.
    FLogica.Abrir(aPercentual, aReceber);
    Mostrar();
    EditDesconto->setFocus();
    EditDesconto->selectAll();
}

void TFrmDescontoVenda::Mostrar()
{
    lblReceber->setText(FLogica.TextoReceber());
    EditDesconto->setText(FLogica.EditDesconto);
    EditDescontoValor->setText(FLogica.EditDescontoValor);
}

bool TFrmDescontoVenda::eventFilter(QObject* AObjeto, QEvent* AEvento)
{
    auto* edit = qobject_cast<QLineEdit*>(AObjeto);
    if (edit && AEvento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(AEvento)->key();
        // Enter moves to the next control, leaving the edit.
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            // focusNextChild makes the edit lose focus, and the FocusOut branch below then runs
            // the rule's settle step.
            focusNextChild();
            return true;
        }
    }
    if (edit && AEvento->type() == QEvent::FocusOut) {
        // The edit that lost focus is settled by its own rule call; Mostrar then redraws both
        // edits, and a refused entry takes the focus back so the cursor stays there.
        const bool aceito = edit == EditDesconto ? FLogica.SairPercentual() : FLogica.SairValor();
        Mostrar();
        if (!aceito)
            edit->setFocus();
    }
    return TfrmUniversal::eventFilter(AObjeto, AEvento);
}

void TFrmDescontoVenda::ConfirmarClick()
{
    // The edit being left first settles the other.
    const bool aceito = EditDescontoValor->hasFocus() ? FLogica.SairValor() : FLogica.SairPercentual();
    Mostrar();
    if (aceito)
        accept();
}

std::optional<TDescontoItem> TFrmDescontoVenda::Executar(QWidget* AOwner, Currency aPercentual, Currency aReceber)
{
    // The permission is checked before any window is built; without it, the error is shown and
    // nothing is returned.
    if (!TFrmDescontoVendaLogica::TemDireitoDesconto()) {
        TSistemaMensagens::Erro(QStringLiteral("Você não tem permissão para acessar este formulário."));
        return std::nullopt;
    }
    TFrmDescontoVenda janela(AOwner);
    // The window lives on the stack, so delete-on-close is switched off; leaving it on would
    // delete a stack object on close, before its rule is read.
    janela.setAttribute(Qt::WA_DeleteOnClose, false);
    janela.FormCreate();
    janela.Abrir(aPercentual, aReceber);
    // Esc, Sair or a refused confirmation returns nothing; only an accepted dialog yields the
    // rule's result.
    if (janela.exec() != QDialog::Accepted)
        return std::nullopt;
    return janela.Logica().Resultado();
}
