/*
 * Builds the dialog for the first administrator: four labelled line edits in a form layout above
 * two buttons. Confirming, by the button or by F5, Enter or Return, fills a TPrimeiroAdministrador
 * that validates and saves itself. A validation failure is warned about and focus moves to a
 * field. A save failure is shown as an error and the dialog stays open. Only a successful save
 * closes it with accept, while Esc or Sair reject it.
 */
#include "core/TFrmCadAdministrador.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/TClassificacaoErro.h"
#include "core/TPrimeiroAdministrador.h"
#include "core/TSistemaMensagens.h"
#include "platform/ui/Aparencia.h"

TFrmCadAdministrador::TFrmCadAdministrador(Connection& AConexao, QWidget* AOwner)
    : QDialog(AOwner), FConexao(AConexao)
{
    setObjectName(QStringLiteral("FrmCadAdministrador"));
    setWindowTitle(QStringLiteral("Cadastro do Administrador"));
    setFont(FonteSegoeUI());
    resize(420, 220);

    auto* layout = new QVBoxLayout(this);
    auto* formulario = new QFormLayout;
    // Each edit is owned by the dialog and masked when ASenha is set. It is added as a labelled
    // row, so the call order below is the row order and also the default tab order.
    const auto edicao = [this, formulario](const QString& ANome, const QString& ARotulo, bool ASenha) {
        auto* e = new QLineEdit(this);
        e->setObjectName(ANome);
        if (ASenha)
            e->setEchoMode(QLineEdit::Password);
        formulario->addRow(ARotulo, e);
        return e;
    };
    edtNome = edicao(QStringLiteral("edtNome"), QStringLiteral("Nome do Usuário"), false);
    edtUsuario = edicao(QStringLiteral("edtUsuario"), QStringLiteral("Usuário"), false);
    edtSenha = edicao(QStringLiteral("edtSenha"), QStringLiteral("Senha"), true);
    edtConfirmaSenha = edicao(QStringLiteral("edtConfirmaSenha"), QStringLiteral("Confirma Senha"), true);
    layout->addLayout(formulario);

    auto* botoes = new QHBoxLayout;
    btnConfirmar = new QPushButton(QStringLiteral("F5 - Confirmar"), this);
    btnConfirmar->setObjectName(QStringLiteral("btnConfirmar"));
    // With auto-default off, no button becomes the dialog's default. Enter on a focused button is
    // then not a click of that button; it reaches keyPressEvent and confirms.
    btnConfirmar->setAutoDefault(false);
    btnSair = new QPushButton(QStringLiteral("Sair (Esc)"), this);
    btnSair->setObjectName(QStringLiteral("btnSair"));
    btnSair->setAutoDefault(false);
    botoes->addStretch();
    botoes->addWidget(btnConfirmar);
    botoes->addWidget(btnSair);
    layout->addLayout(botoes);
    connect(btnConfirmar, &QPushButton::clicked, this, &TFrmCadAdministrador::btnConfirmarClick);
    connect(btnSair, &QPushButton::clicked, this, &QDialog::reject);
    edtNome->setFocus();
}

void TFrmCadAdministrador::btnConfirmarClick()
{
    TPrimeiroAdministrador administrador;
    administrador.Nome = edtNome->text();
    administrador.Usuario = edtUsuario->text();
    administrador.Senha = edtSenha->text();
    administrador.ConfirmaSenha = edtConfirmaSenha->text();
    // Validar returns the text of the first failure; an empty text means the data can be saved.
    if (const QString falha = administrador.Validar(); !falha.isEmpty()) {
        TSistemaMensagens::Avisar(falha);
        // A user name shorter than 3 characters after trimming takes focus first, then a blank
        // password; anything else lands on edtConfirmaSenha.
        if (administrador.Usuario.trimmed().size() < 3)
            edtUsuario->setFocus();
        else if (administrador.Senha.trimmed().isEmpty())
            edtSenha->setFocus();
        else
            edtConfirmaSenha->setFocus();
        return;
    }
    // On a failed save the dialog stays open with the typed data, so the user can try again.
    try {
        administrador.Gravar(FConexao);
    } catch (const std::exception& e) {
        TSistemaMensagens::Erro(QStringLiteral("Erro ao cadastrar administrador: ") + TClassificacaoErro::Mensagem(e));
        return;
    }
    accept();
}

void TFrmCadAdministrador::keyPressEvent(QKeyEvent* AEvento)
{
    const int tecla = AEvento->key();
    // Keypad Enter carries KeypadModifier, so without the second test it would not confirm;
    // Ctrl+F5 or Shift+Esc fall through instead.
    if (AEvento->modifiers() == Qt::NoModifier || AEvento->modifiers() == Qt::KeypadModifier) {
        if (tecla == Qt::Key_F5 || tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            btnConfirmarClick();
            AEvento->accept();
            return;
        }
        if (tecla == Qt::Key_Escape) {
            reject();
            AEvento->accept();
            return;
        }
    }
    // Other keys, and keys with other modifiers, get the dialog's default handling.
    QDialog::keyPressEvent(AEvento);
}
