/*
 * Base window for module screens. It sizes and places itself by its form type, answers permission
 * questions through the logged-in user's session, and sends messages and error logs under its own
 * name. Inicializar, or FormCreate, which resets type and code, should run before permission
 * checks, since FCodigoFuncionalidade decides what they test. When the window sits in a tab, Esc,
 * actSairExecute and the title bar all post a tab-close request; only FecharPelaAba closes it
 * directly, once FormCloseQuery agrees. Keys bound to the window's own enabled actions are taken
 * before the main window's shortcuts.
 */
#include "core/TfrmUniversal.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>

#include "core/TClassificacaoErro.h"
#include "core/TEventoFecharAba.h"
#include "core/TGerenciadorLog.h"
#include "core/TSessaoUsuario.h"
#include "core/TSistemaMensagens.h"
#include "platform/money/FailureLog.h"
#include "platform/ui/Aparencia.h"

namespace {

// The right name of a typed permission kind; empty when it names none.
QString NomeDireito(const QString& ATipoPermissao)
{
    // Matching ignores case and surrounding blanks: " editar " and "ALTERAR" both give
    // PODE_ALTERAR. Anything unlisted gives an empty name, which TemPermissaoCodigo turns into
    // administrators only.
    const QString tipo = ATipoPermissao.trimmed().toUpper();
    if (tipo == u"VISUALIZAR" || tipo == u"VER")
        return QStringLiteral("PODE_VISUALIZAR");
    if (tipo == u"INCLUIR" || tipo == u"NOVO")
        return QStringLiteral("PODE_INCLUIR");
    if (tipo == u"ALTERAR" || tipo == u"EDITAR")
        return QStringLiteral("PODE_ALTERAR");
    if (tipo == u"EXCLUIR" || tipo == u"DELETAR")
        return QStringLiteral("PODE_EXCLUIR");
    if (tipo == u"IMPRIMIR")
        return QStringLiteral("PODE_IMPRIMIR");
    return {};
}

// The key of a key press as a shortcut, without the keypad flag.
QKeySequence TeclaDoEvento(const QKeyEvent* AEvento)
{
    // Removing the keypad flag lets a digit typed on the keypad match the same shortcut as the
    // digit on the main keys.
    return QKeySequence(QKeyCombination(AEvento->modifiers() & ~Qt::KeypadModifier,
                                        static_cast<Qt::Key>(AEvento->key())));
}

} // namespace

TfrmUniversal::TfrmUniversal(QWidget* AOwner) : QDialog(AOwner)
{
    // The window frees itself once closed, so no pointer to it may be used after a close succeeds.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Formulário Universal"));
    resize(900, 537);
    setFont(FonteSegoeUI());
    Colorir(this, Qt::white);
}

TfrmUniversal::~TfrmUniversal() = default;

void TfrmUniversal::FormCreate()
{
    try {
        // FormCreate always starts as a registration window with no code, so until Inicializar
        // sets one, every permission check is for administrators only.
        FTipoFormulario = TTipoFormulario::tfCadastro;
        FCodigoFuncionalidade.clear();
        FUsuarioLogado = ObterUsuarioLogado();
        ConfigurarFormulario();
        AposConfigurar();
    } catch (const std::exception& e) {
        RegistrarErro(QStringLiteral("ERRO_ABRIR_FORMULARIO"), TClassificacaoErro::Mensagem(e));
        // If the standard error handler itself throws, the failure goes to the failure log and a
        // plain error box is tried instead.
        try {
            TSistemaMensagens::TratarErro(e, QStringLiteral("FormCreate - ") + ObterNomeFormulario(), true);
        } catch (...) {
            FailureLog::reportCurrent(QStringLiteral("FormCreate - ") + ObterNomeFormulario());
            TSistemaMensagens::Erro(QStringLiteral("Erro ao abrir formulário: ") + TClassificacaoErro::Mensagem(e));
        }
    }
}

void TfrmUniversal::Inicializar(TTipoFormulario ATipoFormulario, const QString& ACodigoFuncionalidade)
{
    FTipoFormulario = ATipoFormulario;
    FCodigoFuncionalidade = ACodigoFuncionalidade;
    FUsuarioLogado = ObterUsuarioLogado();
    // Configuration runs only after type and code are stored, since ConfigurarFormulario acts on
    // FTipoFormulario.
    ConfigurarFormulario();
    AposConfigurar();
}

void TfrmUniversal::ConfigurarFormulario()
{
    try {
        switch (FTipoFormulario) {
        case TTipoFormulario::tfCadastro:
            // FCentralizar is set here and never cleared, so a window once configured to centre
            // keeps doing so.
            FCentralizar = true;
            break;
        case TTipoFormulario::tfConsulta:
            break;
        case TTipoFormulario::tfProcesso:
            FCentralizar = true;
            // Process windows keep a fixed size: no size grip, plus the fixed-size hint on
            // Windows.
            setSizeGripEnabled(false);
            setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);
            break;
        case TTipoFormulario::tfDashboard:
            setWindowState(windowState() | Qt::WindowMaximized);
            break;
        }
    } catch (const std::exception& e) {
        RegistrarErro(QStringLiteral("ERRO_CONFIGURAR_FORMULARIO"), TClassificacaoErro::Mensagem(e));
    }
}

bool TfrmUniversal::TemPermissao(const QString& ATipoPermissao) const
{
    try {
        return TemPermissaoCodigo(FCodigoFuncionalidade, ATipoPermissao);
    } catch (const std::exception& e) {
        // The cast lets a const check write to the log; a check that fails denies the right.
        const_cast<TfrmUniversal*>(this)->RegistrarErro(QStringLiteral("ERRO_VERIFICAR_PERMISSAO"),
                                                        TClassificacaoErro::Mensagem(e));
        return false;
    }
}

bool TfrmUniversal::TemPermissaoCodigo(const QString& ACodigo, const QString& ATipoPermissao)
{
    // A window without a code is for administrators only.
    if (ACodigo.isEmpty())
        return UsuarioAdministrador();
    // Without a logged-in user, no right is granted for a window that has a code.
    if (!UsuarioLogado())
        return false;
    // One reading of the user's row and rights as they stand now; an administrator has every right.
    const QString direito = NomeDireito(ATipoPermissao);
    // An unknown permission kind is granted only to administrators.
    if (direito.isEmpty())
        return UsuarioAdministrador();
    return SessaoUsuario->TemPermissao(ACodigo, direito);
}

void TfrmUniversal::ExibirMensagem(const QString& AMensagem, const QString& ATipo) const
{
    // The type is matched in capitals, so "erro" and "Erro" both show an error; any other value,
    // empty included, shows an information box.
    const QString tipo = ATipo.toUpper();
    const QString titulo = ObterNomeFormulario();
    try {
        if (tipo == u"ERRO")
            TSistemaMensagens::Erro(AMensagem, titulo);
        else if (tipo == u"AVISO")
            TSistemaMensagens::Avisar(AMensagem, titulo);
        else if (tipo == u"SUCESSO")
            TSistemaMensagens::Sucesso(AMensagem, titulo);
        else if (tipo == u"ATENCAO")
            TSistemaMensagens::Atencao(AMensagem, titulo);
        else
            TSistemaMensagens::Informar(AMensagem, titulo);
    } catch (...) {
        FailureLog::reportCurrent(QStringLiteral("ExibirMensagem - ") + ObterNomeFormulario());
        try {
            // The fallback drops the window title and shows the text as an error, whatever type
            // was asked for.
            TSistemaMensagens::Erro(AMensagem);
        } catch (...) {
            // Nothing more can be shown.
            FailureLog::reportCurrent(QStringLiteral("ExibirMensagem - ") + ObterNomeFormulario());
        }
    }
}

QString TfrmUniversal::ObterNomeFormulario() const
{
    if (!objectName().isEmpty())
        return objectName();
    // Unnamed windows are named after their class, and a fixed name covers an empty class name.
    const char* classe = metaObject()->className();
    return classe && *classe ? QString::fromLatin1(classe) : QStringLiteral("FormularioDesconhecido");
}

QString TfrmUniversal::ObterModuloSistema()
{
    // Without an application object there is no path to read.
    const QString caminho = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    if (caminho.isEmpty())
        return QStringLiteral("SistemaDesconhecido");
    return ObterModuloSistema(QFileInfo(caminho).fileName());
}

QString TfrmUniversal::ObterModuloSistema(const QString& ANomeExecutavel)
{
    if (ANomeExecutavel.isEmpty())
        return QStringLiteral("SistemaDesconhecido");
    // Example: "Sistema.exe" gives "Sistema", and "SISTEMA.EXE" gives "SISTEMA"; a name without
    // .exe is returned as it is.
    if (ANomeExecutavel.toLower().contains(u".exe"))
        return ANomeExecutavel.left(ANomeExecutavel.size() - 4);
    return ANomeExecutavel;
}

void TfrmUniversal::actSairExecute()
{
    // Inside a tab, the close is posted to the main window instead of being done here.
    if (FAba) {
        PostarFecharAba(FAba);
        return;
    }
    close();
}

bool TfrmUniversal::FecharPelaAba()
{
    // The flag lets closeEvent go on to FormCloseQuery instead of posting another tab-close
    // request; the answer tells the caller whether the window really closed.
    FFechandoPelaAba = true;
    const bool fechou = close();
    FFechandoPelaAba = false;
    return fechou;
}

void TfrmUniversal::RegistrarOperacao(const QString& ATabela, const QString& AOperacao, int ARegistroID,
                                      const QString& AValoresAntigos, const QString& AValoresNovos)
{
    try {
        TGerenciadorLog::LogarOperacao(ObterUsuarioLogado(), ATabela, AOperacao, ARegistroID,
                                       AValoresAntigos, AValoresNovos);
    } catch (...) {
        // Logging never stops the window.
        FailureLog::reportCurrent(QStringLiteral("RegistrarOperacao - ") + ATabela);
    }
}

void TfrmUniversal::RegistrarErro(const QString& ACodigo, const QString& AMensagem)
{
    try {
        TGerenciadorLog::LogarSistema(ObterUsuarioLogado(), ObterModuloSistema(), ObterNomeFormulario(),
                                      ACodigo, AMensagem, TNivelLog::nlCritico);
    } catch (...) {
        // Logging never stops the window.
        FailureLog::report(QStringLiteral("RegistrarErro - ") + ACodigo, AMensagem);
    }
}

bool TfrmUniversal::event(QEvent* AEvento)
{
    // A key this window claims reaches it before the main window's shortcuts.
    if (AEvento->type() == QEvent::ShortcutOverride) {
        auto* tecla = static_cast<QKeyEvent*>(AEvento);
        // Accepting the override makes Qt deliver the key as a key press to this window instead of
        // firing a shortcut elsewhere.
        if (AcaoDoAtalho(TeclaDoEvento(tecla))) {
            tecla->accept();
            return true;
        }
    }
    return QDialog::event(AEvento);
}

void TfrmUniversal::keyPressEvent(QKeyEvent* AEvento)
{
    // Only a bare Esc closes; Shift+Esc and other combinations go on to the action lookup.
    if (AEvento->key() == Qt::Key_Escape && AEvento->modifiers() == Qt::NoModifier) {
        try {
            actSairExecute();
        } catch (...) {
            // An error while closing does not keep Esc from being handled.
            FailureLog::reportCurrent(QStringLiteral("Esc - ") + ObterNomeFormulario());
        }
        AEvento->accept();
        return;
    }
    if (QAction* acao = AcaoDoAtalho(TeclaDoEvento(AEvento))) {
        // The action is triggered here because accepting the override in event() made the key
        // arrive as a plain key press.
        acao->trigger();
        AEvento->accept();
        return;
    }
    QDialog::keyPressEvent(AEvento);
}

void TfrmUniversal::closeEvent(QCloseEvent* AEvento)
{
    // Closed from outside the main window (the title bar of an undocked window): the main
    // window closes the tab, so none stays behind empty.
    if (FAba && !FFechandoPelaAba) {
        AEvento->ignore();
        PostarFecharAba(FAba);
        return;
    }
    // When FormCloseQuery refuses, the window stays open and is not deleted.
    if (!FormCloseQuery()) {
        AEvento->ignore();
        return;
    }
    QDialog::closeEvent(AEvento);
}

void TfrmUniversal::showEvent(QShowEvent* AEvento)
{
    QDialog::showEvent(AEvento);
    // Only a show asked for by the program centres the window. A spontaneous one from the window
    // system leaves it where it is, and a window embedded as a child is never centred.
    if (FCentralizar && isWindow() && !AEvento->spontaneous())
        CentralizarNaTela(this);
}

bool TfrmUniversal::UsuarioLogado()
{
    // A missing session object counts as nobody logged in.
    return SessaoUsuario && SessaoUsuario->EstaLogado();
}

int TfrmUniversal::ObterUsuarioLogado()
{
    // 0 stands for no user when logging operations and errors.
    return UsuarioLogado() ? SessaoUsuario->UsuarioID() : 0;
}

bool TfrmUniversal::UsuarioAdministrador()
{
    return UsuarioLogado() && SessaoUsuario->EhAdministrador();
}

QAction* TfrmUniversal::AcaoDoAtalho(const QKeySequence& ATecla) const
{
    if (ATecla.isEmpty())
        return nullptr;
    // Actions added to the window and those among its children are both searched; the first
    // enabled one holding the key wins.
    QList<QAction*> acoes = actions();
    acoes += findChildren<QAction*>();
    for (QAction* acao : std::as_const(acoes))
        if (acao->isEnabled() && acao->shortcuts().contains(ATecla))
            return acao;
    return nullptr;
}
