/*
 * Builds the frameless login dialog and passes the work to FLogica: loading the companies and the
 * last one used, checking the credentials, cancelling, and tracking whether the password is shown.
 * Every time the dialog is shown, showEvent refills the company list and clears the credentials.
 * The dialog installs itself as event filter on all its children. That filter sees Enter and Esc
 * before the controls do and turns mouse releases on the two labels into clicks. Entrar reports
 * which field failed, and the form clears or focuses that field.
 */
#include "core/TfrmLogin.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/TClassificacaoErro.h"
#include "core/TTratamentoErros.h"
#include "platform/ui/Aparencia.h"

namespace {

// Label text while the password is masked; kOlhoAberto replaces it while the password is shown.
const QString kOlho = QStringLiteral("👁");
const QString kOlhoAberto = QStringLiteral("👁🗨");

// Creates a child label of APai with a fixed object name and font, and sets its text colour
// through the palette's WindowText role; the default colour is dark grey.
QLabel* Texto(QWidget* APai, const QString& ANome, const QString& ATexto, const QFont& AFonte,
              const QColor& ACor = QColor(0x33, 0x33, 0x33))
{
    auto* rotulo = new QLabel(ATexto, APai);
    rotulo->setObjectName(ANome);
    rotulo->setFont(AFonte);
    QPalette paleta = rotulo->palette();
    paleta.setColor(QPalette::WindowText, ACor);
    rotulo->setPalette(paleta);
    return rotulo;
}

// All notices of this form, errors included, are shown as information messages.
void Avisar(const QString& ATexto)
{
    TTratamentoErros::MostrarMensagem(ATexto, TTipoErro::teInfo);
}

} // namespace

// FLogica is built in the initialiser list, so it exists before any control. The left panel holds
// the fixed branding; the right panel holds the form. Both panels get stretch 1, so they split the
// fixed 1000-pixel width evenly.
TfrmLogin::TfrmLogin(Connection& AConexao, const TInfFile& AInfFile, QWidget* AOwner)
    : QDialog(AOwner), FLogica(AConexao, AInfFile)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Login - Zavo ERP Fiscal"));
    setFixedSize(1000, 600);
    setFont(FonteSegoeUI());

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* esquerdo = new QWidget(this);
    esquerdo->setObjectName(QStringLiteral("pnlEsquerdo"));
    Colorir(esquerdo, QColor(0x00, 0x5A, 0x9E));
    auto* colunaEsquerda = new QVBoxLayout(esquerdo);
    colunaEsquerda->setContentsMargins(48, 48, 48, 48);
    colunaEsquerda->addStretch();
    colunaEsquerda->addWidget(Texto(esquerdo, QStringLiteral("lblSistema"), QStringLiteral("Zavo ERP Fiscal"),
                                    FonteSegoeUI(26, true), Qt::white));
    colunaEsquerda->addWidget(Texto(esquerdo, QStringLiteral("lblBemVindo"),
                                    QStringLiteral("Bem-vindo ao Zavo ERP Fiscal"), FonteSegoeUI(13), Qt::white));
    colunaEsquerda->addStretch();
    colunaEsquerda->addWidget(Texto(esquerdo, QStringLiteral("lblVersao"), QStringLiteral("Versão 6.0"),
                                    FonteSegoeUI(9), Qt::white));
    layout->addWidget(esquerdo, 1);

    auto* direito = new QWidget(this);
    direito->setObjectName(QStringLiteral("pnlDireito"));
    Colorir(direito, Qt::white);
    auto* coluna = new QVBoxLayout(direito);
    coluna->setContentsMargins(64, 24, 64, 48);
    btnFechar = new QPushButton(QStringLiteral("✕"), direito);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    btnFechar->setFlat(true);
    btnFechar->setFocusPolicy(Qt::NoFocus);
    coluna->addWidget(btnFechar, 0, Qt::AlignRight);
    coluna->addStretch();
    coluna->addWidget(Texto(direito, QStringLiteral("lblTitulo"), QStringLiteral("Acesso ao Sistema"),
                            FonteSegoeUI(20, true)));
    coluna->addWidget(Texto(direito, QStringLiteral("lblSubtitulo"),
                            QStringLiteral("Digite suas credenciais para continuar"), FonteSegoeUI(10),
                            QColor(0x77, 0x77, 0x77)));
    coluna->addSpacing(20);
    coluna->addWidget(Texto(direito, QStringLiteral("lblEmpresa"), QStringLiteral("EMPRESA"), FonteSegoeUI(8, true)));
    cbxEmpresa = new QComboBox(direito);
    cbxEmpresa->setObjectName(QStringLiteral("cbxEmpresa"));
    coluna->addWidget(cbxEmpresa);
    coluna->addSpacing(8);
    coluna->addWidget(Texto(direito, QStringLiteral("lblUsuario"), QStringLiteral("USUÁRIO"), FonteSegoeUI(8, true)));
    edtUsuario = new QLineEdit(direito);
    edtUsuario->setObjectName(QStringLiteral("edtUsuario"));
    edtUsuario->setPlaceholderText(QStringLiteral("Digite seu usuário"));
    coluna->addWidget(edtUsuario);
    coluna->addSpacing(8);
    coluna->addWidget(Texto(direito, QStringLiteral("lblSenha"), QStringLiteral("SENHA"), FonteSegoeUI(8, true)));
    auto* linhaSenha = new QHBoxLayout;
    edtSenha = new QLineEdit(direito);
    edtSenha->setObjectName(QStringLiteral("edtSenha"));
    edtSenha->setPlaceholderText(QStringLiteral("Digite sua senha"));
    // The mask "●" (U+25CF).
    edtSenha->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 9679; }"));
    linhaSenha->addWidget(edtSenha);
    lblMostrarSenha = Texto(direito, QStringLiteral("lblMostrarSenha"), kOlho, FonteSegoeUI(12));
    linhaSenha->addWidget(lblMostrarSenha);
    coluna->addLayout(linhaSenha);
    lblEsqueceuSenha = Texto(direito, QStringLiteral("lblEsqueceuSenha"), QStringLiteral("Esqueceu a senha?"),
                             FonteSegoeUI(9), QColor(0x00, 0x5A, 0x9E));
    coluna->addWidget(lblEsqueceuSenha, 0, Qt::AlignRight);
    coluna->addSpacing(16);
    btnEntrar = new QPushButton(QStringLiteral("ENTRAR"), direito);
    btnEntrar->setObjectName(QStringLiteral("btnEntrar"));
    // With auto-default off, Enter in the fields triggers no button on its own; the event filter
    // decides what Enter does.
    btnEntrar->setAutoDefault(false);
    coluna->addWidget(btnEntrar);
    btnCancelar = new QPushButton(QStringLiteral("CANCELAR"), direito);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setAutoDefault(false);
    coluna->addWidget(btnCancelar);
    coluna->addStretch();
    layout->addWidget(direito, 1);

    connect(btnEntrar, &QPushButton::clicked, this, &TfrmLogin::btnEntrarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &TfrmLogin::btnCancelarClick);
    connect(btnFechar, &QPushButton::clicked, this, &TfrmLogin::btnCancelarClick);

    // A failure in appearance setup is only reported, so the dialog is still created and usable.
    try {
        ConfigurarAparencia();
    } catch (const std::exception& e) {
        Avisar(QStringLiteral("Erro ao inicializar formulário: ") + TClassificacaoErro::Mensagem(e));
    }
    // Keyboard preview: the window sees Enter and Esc before its controls.
    for (QWidget* filho : findChildren<QWidget*>())
        filho->installEventFilter(this);
}

// Removes the frame before centring, then starts with the password masked and the eye icon closed.
void TfrmLogin::ConfigurarAparencia()
{
    setWindowFlag(Qt::FramelessWindowHint, true);
    CentralizarNaTela(this);
    MostrarSenha(false);
    for (QWidget* clicavel : {static_cast<QWidget*>(btnEntrar), static_cast<QWidget*>(btnCancelar),
                              static_cast<QWidget*>(btnFechar), static_cast<QWidget*>(lblMostrarSenha),
                              static_cast<QWidget*>(lblEsqueceuSenha)})
        clicavel->setCursor(Qt::PointingHandCursor);
}

// Runs the base handler first, then rebuilds the list so it reflects the database each time the
// dialog appears. The company ID is stored as item data, which is what btnEntrarClick sends.
void TfrmLogin::showEvent(QShowEvent* AEvento)
{
    QDialog::showEvent(AEvento);
    try {
        cbxEmpresa->clear();
        for (const TEmpresaLogin& empresa : FLogica.CarregarEmpresas())
            cbxEmpresa->addItem(empresa.DADOS, empresa.ID);
        // Only a positive last company is looked up. For example, UltimaEmpresa 3 with a list
        // holding IDs 1 and 3 selects index 1. If ID 3 is no longer listed, findData gives -1 and
        // the current selection stays as it is.
        if (const int ultima = FLogica.UltimaEmpresa(); ultima > 0) {
            const int indice = cbxEmpresa->findData(ultima);
            if (indice >= 0)
                cbxEmpresa->setCurrentIndex(indice);
        }
        LimparCredenciais();
        // Focus goes to the user field only when it can take it.
        if (edtUsuario->isEnabled())
            edtUsuario->setFocus();
    } catch (const std::exception& e) {
        Avisar(QStringLiteral("Erro ao exibir formulário: ") + TClassificacaoErro::Mensagem(e));
    }
}

// The button is disabled and relabelled while Entrar runs, then restored before the outcome is
// handled. clNenhum means the login succeeded and closes the dialog as accepted.
void TfrmLogin::btnEntrarClick()
{
    btnEntrar->setEnabled(false);
    btnEntrar->setText(QStringLiteral("ENTRANDO..."));
    // An empty company list gives currentIndex -1, so company 0 is sent and FLogica can report
    // clEmpresa.
    const int empresa = cbxEmpresa->currentIndex() >= 0 ? cbxEmpresa->currentData().toInt() : 0;
    const TCampoLogin campo = FLogica.Entrar(edtUsuario->text(), edtSenha->text(), empresa);
    btnEntrar->setEnabled(true);
    btnEntrar->setText(QStringLiteral("ENTRAR"));
    if (campo == TCampoLogin::clNenhum) {
        accept();
        return;
    }
    // After a wrong password only the password is cleared; the user name is kept.
    if (campo == TCampoLogin::clSenha)
        edtSenha->clear();
    Focar(campo);
}

void TfrmLogin::btnCancelarClick()
{
    // FLogica may refuse the cancel, and then the dialog stays open.
    if (FLogica.Cancelar())
        reject();
}

void TfrmLogin::lblMostrarSenhaClick()
{
    try {
        // AlternarSenha returns the new visibility, and the field follows it.
        MostrarSenha(FLogica.AlternarSenha());
    } catch (const std::exception& e) {
        Avisar(QStringLiteral("Erro: ") + TClassificacaoErro::Mensagem(e));
    }
}

void TfrmLogin::lblEsqueceuSenhaClick()
{
    Avisar(QStringLiteral("Entre em contato com o administrador do sistema para recuperar sua senha."));
}

// Handles Esc only when the dialog itself has focus; keys typed in a child arrive through
// eventFilter first.
void TfrmLogin::keyPressEvent(QKeyEvent* AEvento)
{
    if (AEvento->key() == Qt::Key_Escape) {
        btnCancelarClick();
        AEvento->accept();
        return;
    }
    QDialog::keyPressEvent(AEvento);
}

// Esc in any child cancels. Enter in the user field always stops there, moving to the password
// only when the name is not blank. Enter in the password submits. Mouse releases on the two labels
// act as their clicks.
bool TfrmLogin::eventFilter(QObject* AObjeto, QEvent* AEvento)
{
    if (AEvento->type() == QEvent::KeyPress) {
        const auto* tecla = static_cast<QKeyEvent*>(AEvento);
        const bool enter = tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter;
        if (tecla->key() == Qt::Key_Escape) {
            btnCancelarClick();
            return true;
        }
        if (enter && AObjeto == edtUsuario) {
            if (!edtUsuario->text().trimmed().isEmpty())
                edtSenha->setFocus();
            return true;
        }
        if (enter && AObjeto == edtSenha) {
            btnEntrarClick();
            return true;
        }
    } else if (AEvento->type() == QEvent::MouseButtonRelease) {
        if (AObjeto == lblMostrarSenha) {
            lblMostrarSenhaClick();
            return true;
        }
        if (AObjeto == lblEsqueceuSenha) {
            lblEsqueceuSenhaClick();
            return true;
        }
    } else if ((AEvento->type() == QEvent::Enter || AEvento->type() == QEvent::Leave) && AObjeto == lblEsqueceuSenha) {
        QFont fonte = lblEsqueceuSenha->font();
        fonte.setUnderline(AEvento->type() == QEvent::Enter);
        lblEsqueceuSenha->setFont(fonte);
    }
    return QDialog::eventFilter(AObjeto, AEvento);
}

// The form and FLogica must agree on visibility, so FLogica's flag is toggled back only when it is
// set, and then the field is masked.
void TfrmLogin::LimparCredenciais()
{
    edtUsuario->clear();
    edtSenha->clear();
    if (FLogica.SenhaVisivel())
        FLogica.AlternarSenha();
    MostrarSenha(false);
}

void TfrmLogin::MostrarSenha(bool AVisivel)
{
    edtSenha->setEchoMode(AVisivel ? QLineEdit::Normal : QLineEdit::Password);
    lblMostrarSenha->setText(AVisivel ? kOlhoAberto : kOlho);
}

// clNenhum moves no focus; each other value focuses the control it names.
void TfrmLogin::Focar(TCampoLogin ACampo)
{
    switch (ACampo) {
    case TCampoLogin::clUsuario:
        edtUsuario->setFocus();
        break;
    case TCampoLogin::clSenha:
        edtSenha->setFocus();
        break;
    case TCampoLogin::clEmpresa:
        cbxEmpresa->setFocus();
        break;
    case TCampoLogin::clNenhum:
        break;
    }
}
