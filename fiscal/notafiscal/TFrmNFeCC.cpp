/*
 * A dialog that collects a correction letter's text and shows the event's date and user. The memo
 * is guarded twice: eventFilter refuses keystrokes that RegrasEventosNFe does not accept or that
 * would pass the maximum, and TextoAlterado strips pasted text to the same rules. Both counter
 * labels are redrawn from ContadorCCe after every change. The button and F2 both go through
 * ValidarMotivo, which accepts only when the rules return no failure. Callers then read the
 * trimmed text and the date and user fields.
 */
#include "fiscal/notafiscal/TFrmNFeCC.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

#include "fiscal/notafiscal/JanelaEventoNFe.h"
#include "fiscal/notafiscal/RegrasEventosNFe.h"
#include "platform/money/Clock.h"
#include "platform/ui/MessagePresenter.h"

TFrmNFeCC::TFrmNFeCC(QWidget* AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("FrmNFeCC"));
    JanelaEventoNFe::Montar(this, QStringLiteral("Carta de Correção - NF-e"), 550, 400, true);
    LblBarraTitulo = JanelaEventoNFe::Titulo(this, QStringLiteral("Carta de Correção Eletrônica - CC-e"));
    auto* moldura = new QGroupBox(QStringLiteral("  Motivo da Correção (mínimo 15 caracteres - exigência SEFAZ)  "), this);
    auto* m = new QVBoxLayout(moldura);
    memoJustificativa = new QPlainTextEdit(moldura);
    memoJustificativa->setObjectName(QStringLiteral("memoJustificativa"));
    memoJustificativa->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Without this filter, key presses would reach the memo before any character check.
    memoJustificativa->installEventFilter(this);
    m->addWidget(memoJustificativa);
    lblContadorCaracteres = new QLabel(QStringLiteral("Caracteres: 0/1000"), moldura);
    lblContadorCaracteres->setObjectName(QStringLiteral("lblContadorCaracteres"));
    m->addWidget(lblContadorCaracteres);
    layout()->addWidget(moldura);
    painelCaracteres = new QLabel(this);
    painelCaracteres->setObjectName(QStringLiteral("painelCaracteres"));
    layout()->addWidget(painelCaracteres);
    auto* dados = new QHBoxLayout();
    dados->addWidget(new QLabel(QStringLiteral("Data/Hora:"), this));
    edtData = new QLineEdit(this);
    edtData->setObjectName(QStringLiteral("edtData"));
    edtData->setReadOnly(true);
    dados->addWidget(edtData);
    dados->addWidget(new QLabel(QStringLiteral("Usuário:"), this));
    edtUsuario = new QLineEdit(this);
    edtUsuario->setObjectName(QStringLiteral("edtUsuario"));
    edtUsuario->setReadOnly(true);
    dados->addWidget(edtUsuario);
    static_cast<QVBoxLayout*>(layout())->addLayout(dados);
    auto* botoes = new QHBoxLayout();
    botoes->addStretch(1);
    BtnOk = JanelaEventoNFe::Botao(this, "BtnOk", QStringLiteral("&Confirmar [F2]"));
    BtnSair = JanelaEventoNFe::Botao(this, "BtnSair", QStringLiteral("&Cancelar [ESC]"));
    botoes->addWidget(BtnOk);
    botoes->addWidget(BtnSair);
    static_cast<QVBoxLayout*>(layout())->addLayout(botoes);
    connect(BtnOk, &QPushButton::clicked, this, [this] { (void)ValidarMotivo(); });
    connect(BtnSair, &QPushButton::clicked, this, &QDialog::reject);
    connect(memoJustificativa, &QPlainTextEdit::textChanged, this, &TFrmNFeCC::TextoAlterado);
    // The date is fixed when the dialog is built, not when it is confirmed; setDataHoraEvento can
    // replace it.
    edtData->setText(Clock::now().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
    // The counter's caption and colour come from the rules, replacing the placeholder set above.
    AtualizarContador();
    memoJustificativa->setFocus();
}

QString TFrmNFeCC::TextoCorrecao() const
{
    return memoJustificativa->toPlainText().trimmed();
}

void TFrmNFeCC::setTextoCorrecao(const QString& ATexto)
{
    memoJustificativa->setPlainText(ATexto);
    AtualizarContador();
}

QString TFrmNFeCC::DataHoraEvento() const
{
    return edtData->text();
}

void TFrmNFeCC::setDataHoraEvento(const QString& ATexto)
{
    edtData->setText(ATexto);
}

QString TFrmNFeCC::NomeUsuario() const
{
    return edtUsuario->text();
}

void TFrmNFeCC::setNomeUsuario(const QString& ATexto)
{
    edtUsuario->setText(ATexto);
}

void TFrmNFeCC::AtualizarContador()
{
    const RegrasEventosNFe::TContadorCCe c = RegrasEventosNFe::ContadorCCe(memoJustificativa->toPlainText());
    for (QLabel* l : {lblContadorCaracteres, painelCaracteres}) {
        l->setText(c.Caption);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, c.Cor);
        l->setPalette(p);
    }
}

void TFrmNFeCC::TextoAlterado()
{
    // setPlainText below emits textChanged again, and this flag stops that nested call from
    // cleaning the text a second time.
    if (FAjustando)
        return;
    // Pasted text keeps only what could be typed, and the memo holds at most 1000 characters.
    const QString texto = memoJustificativa->toPlainText();
    QString limpo;
    for (const QChar c : texto)
        if (c == u'\n' || RegrasEventosNFe::AceitaCaractereCCe(c))
            limpo += c;
    limpo.truncate(RegrasEventosNFe::MaximoCCe);
    if (limpo != texto) {
        FAjustando = true;
        memoJustificativa->setPlainText(limpo);
        // setPlainText moves the cursor to the start, so it is put back at the end, where the
        // paste finished.
        memoJustificativa->moveCursor(QTextCursor::End);
        FAjustando = false;
    }
    AtualizarContador();
}

bool TFrmNFeCC::eventFilter(QObject* AObjeto, QEvent* AEvento)
{
    if (AObjeto == memoJustificativa && AEvento->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(AEvento);
        // These keys are not filtered, so F2 (confirm) and Escape (cancel) still reach the dialog.
        if (k->key() == Qt::Key_F2 || k->key() == Qt::Key_Escape)
            return false;
        const QString t = k->text();
        // Keys that produce no text, such as arrows, and deletions always pass, so the user can
        // edit a full memo.
        if (t.isEmpty() || k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete)
            return false;
        // A selection means the keystroke replaces text, so a memo at the maximum does not count
        // as full while text is selected.
        const bool cheio = memoJustificativa->toPlainText().size() >= RegrasEventosNFe::MaximoCCe &&
                           !memoJustificativa->textCursor().hasSelection();
        // Enter skips the character check and is refused only when the memo is full.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
            return cheio;
        for (const QChar c : t)
            if (!RegrasEventosNFe::AceitaCaractereCCe(c))
                return true;
        return cheio;
    }
    return QDialog::eventFilter(AObjeto, AEvento);
}

void TFrmNFeCC::keyPressEvent(QKeyEvent* AEvento)
{
    if (AEvento->key() == Qt::Key_F2) {
        (void)ValidarMotivo();
        return;
    }
    QDialog::keyPressEvent(AEvento);
}

bool TFrmNFeCC::ValidarMotivo()
{
    // The rules see the untrimmed memo text, while TextoCorrecao gives callers the trimmed one.
    const QString falha = RegrasEventosNFe::ValidarMotivoCCe(memoJustificativa->toPlainText());
    if (!falha.isEmpty()) {
        MessagePresenter::current().showStandardBox(StandardBox::Warning, windowTitle(), falha, StandardButtons::Ok);
        memoJustificativa->setFocus();
        return false;
    }
    accept();
    return true;
}
