/*
 * Modal frameless dialog that opens the cofre: it shows the operator's ID and name, takes a
 * password and an opening value, and reports the outcome from TFrmAbreCofreLogica. The logic is
 * built with the company and the terminal name, and the operator is loaded on the first requested
 * show. OK passes both fields to Concluir, which decides success, the message and which field
 * takes focus. On success FCofre keeps the result and the dialog is accepted, and F2 and Esc act
 * as OK and cancel.
 */
#include "finance/cofre/TFrmAbreCofre.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "core/TSistemaMensagens.h"
#include "core/TdmConexao.h"

namespace {

QString terminal()
{
    // Without a connection object the terminal name is an empty string.
    return dmConexao ? dmConexao->NomeTerminal : QString();
}

} // namespace

TFrmAbreCofre::TFrmAbreCofre(int AEmpresa, int AOperador, QWidget* AOwner)
    : TfrmUniversal(AOwner), FLogica(ConexaoDoPrograma(), AEmpresa, terminal()), FOperador(AOperador)
{
    setObjectName(QStringLiteral("FrmAbreCofre"));
    setWindowTitle(QStringLiteral("Cofre"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    // Shown modally by its caller, which owns it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setStyleSheet(QStringLiteral("#FrmAbreCofre { border: 2px solid #2F4F6F; }"));
    auto* layout = new QVBoxLayout(this);
    auto* titulo = new QLabel(QStringLiteral("Cofre"), this);
    titulo->setObjectName(QStringLiteral("LbTitulo"));
    QFont fonte = titulo->font();
    fonte.setBold(true);
    fonte.setPointSize(fonte.pointSize() + 4);
    titulo->setFont(fonte);
    titulo->setAlignment(Qt::AlignCenter);
    layout->addWidget(titulo);

    auto* campos = new QFormLayout();
    auto campo = [this](const char* nome) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(nome));
        return e;
    };
    EditOperador = campo("EditOperador");
    // Operator ID and name are display only and are filled when the dialog is first shown.
    EditOperador->setEnabled(false);
    EditNome = campo("EditNome");
    EditNome->setEnabled(false);
    EditSenha = campo("EditSenha");
    EditSenha->setEchoMode(QLineEdit::Password);
    EditValor = campo("EditValor");
    // Key presses in the value field go through eventFilter first.
    EditValor->installEventFilter(this);
    campos->addRow(QStringLiteral("ID Operador(a)"), EditOperador);
    campos->addRow(QStringLiteral("Nome"), EditNome);
    campos->addRow(QStringLiteral("Senha"), EditSenha);
    campos->addRow(QStringLiteral("Valor Abertura R$"), EditValor);
    layout->addLayout(campos);

    auto* botoes = new QHBoxLayout();
    btnOK = new QPushButton(QStringLiteral("F2 (Comcluir)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancelar = new QPushButton(QStringLiteral("Esc (Sair)"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    for (QPushButton* b : {btnOK, btnCancelar}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    layout->addLayout(botoes);
    connect(btnOK, &QPushButton::clicked, this, &TFrmAbreCofre::btnOKClick);
    connect(btnCancelar, &QPushButton::clicked, this, &TFrmAbreCofre::btnCancelarClick);
    resize(380, 220);
}

void TFrmAbreCofre::showEvent(QShowEvent* AEvento)
{
    TfrmUniversal::showEvent(AEvento);
    // Loads only once, and only on a show the program asked for; a spontaneous show from the
    // window system, such as a restore, skips it.
    if (FCarregado || AEvento->spontaneous())
        return;
    FCarregado = true;
    EditOperador->setText(QString::number(FOperador));
    QString mensagem;
    try {
        // A missing operator shows the logic's message and leaves the name empty, and focus still
        // moves to the password.
        if (FLogica.CarregarOperador(FOperador, &mensagem))
            EditNome->setText(FLogica.NomeOperador());
        else
            TSistemaMensagens::Informar(mensagem);
    } catch (const std::exception& e) {
        TSistemaMensagens::TratarErro(e, QStringLiteral("Cofre"));
    }
    EditSenha->setFocus();
}

void TFrmAbreCofre::btnOKClick()
{
    TFrmAbreCofreLogica::TResultado r;
    try {
        r = FLogica.Concluir(EditSenha->text(), EditValor->text());
    } catch (const std::exception& e) {
        // The database's failure reaches the user as it is; the dialog stays.
        TSistemaMensagens::TratarErro(e, QStringLiteral("Cofre"));
        return;
    }
    if (!r.Aberto) {
        TSistemaMensagens::Informar(r.Mensagem);
        // Focus returns to the password only when the logic names that field.
        if (r.Foco == TFrmAbreCofreLogica::TCampo::Senha)
            EditSenha->setFocus();
        return;
    }
    FCofre = r.Cofre;
    accept();
}

void TFrmAbreCofre::btnCancelarClick()
{
    reject();
}

void TFrmAbreCofre::keyPressEvent(QKeyEvent* AEvento)
{
    // Only bare F2 and Esc are taken here; keys with any modifier and all other keys go to the
    // base window.
    if (AEvento->modifiers() == Qt::NoModifier && AEvento->key() == Qt::Key_F2) {
        AEvento->accept();
        btnOKClick();
        return;
    }
    if (AEvento->modifiers() == Qt::NoModifier && AEvento->key() == Qt::Key_Escape) {
        AEvento->accept();
        btnCancelarClick();
        return;
    }
    TfrmUniversal::keyPressEvent(AEvento);
}

bool TFrmAbreCofre::eventFilter(QObject* AObjeto, QEvent* AEvento)
{
    if (AObjeto == EditValor && AEvento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(AEvento);
        // Backspace and Delete clear the whole value, not one character, and the key is consumed.
        if (tecla->key() == Qt::Key_Backspace || tecla->key() == Qt::Key_Delete) {
            EditValor->clear();
            return true;
        }
        const QString texto = tecla->text();
        // Drops single printable characters other than digits and the comma, such as a letter or a
        // dot; keys with no text, such as arrows, pass through.
        if (texto.size() == 1 && texto.at(0).isPrint() && !texto.at(0).isDigit() && texto.at(0) != u',')
            return true;
    }
    return TfrmUniversal::eventFilter(AObjeto, AEvento);
}
