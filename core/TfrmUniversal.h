#pragma once

// The base of every module window: its kind, the functionality code its rights are kept under,
// the five rights tests against the logged-in user, operation and error logging, one message
// operation, and one way out (Esc or the exit action). A window in a tab of the main window
// leaves by asking the main window to close its tab; any other window closes itself and is freed.
//
// Creation runs in two steps, since a constructor cannot reach a descendant's overrides: the
// descendant's constructor builds the widgets, then FormCreate configures the window
// (CriarFormulario does both).

#include <utility>

#include <QDialog>
#include <QPointer>
#include <QString>

class QAction;
class QKeySequence;

enum class TTipoFormulario { tfCadastro, tfConsulta, tfProcesso, tfDashboard };

class TfrmUniversal : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmUniversal(QWidget* AOwner = nullptr);
    ~TfrmUniversal() override;

    // Kind tfCadastro, empty code, the user of the moment, then ConfigurarFormulario and
    // AposConfigurar. A failure is logged ("ERRO_ABRIR_FORMULARIO") and shown; never raises.
    // A descendant that adds creation steps runs the inherited ones first.
    virtual void FormCreate();
    // Sets kind and code, takes the user again and configures the window again.
    virtual void Inicializar(TTipoFormulario ATipoFormulario, const QString& ACodigoFuncionalidade);

    // The rights test: an empty code is for administrators only; nobody logged in has no right;
    // an administrator has every right; else the user session answers for the code and the
    // right named by ATipoPermissao ("VISUALIZAR"/"VER", "INCLUIR"/"NOVO", "ALTERAR"/"EDITAR",
    // "EXCLUIR"/"DELETAR", "IMPRIMIR", trimmed, any case; anything else has no right).
    [[nodiscard]] bool TemPermissao(const QString& ATipoPermissao) const;
    [[nodiscard]] bool PodeVisualizar() const { return TemPermissao(QStringLiteral("VISUALIZAR")); }
    [[nodiscard]] bool PodeIncluir() const { return TemPermissao(QStringLiteral("INCLUIR")); }
    [[nodiscard]] bool PodeAlterar() const { return TemPermissao(QStringLiteral("ALTERAR")); }
    [[nodiscard]] bool PodeExcluir() const { return TemPermissao(QStringLiteral("EXCLUIR")); }
    [[nodiscard]] bool PodeImprimir() const { return TemPermissao(QStringLiteral("IMPRIMIR")); }
    // The same test for a code, before any window exists (the main window asks it before
    // opening one).
    [[nodiscard]] static bool TemPermissaoCodigo(const QString& ACodigo, const QString& ATipoPermissao);

    // A message titled with the window's name: ATipo "ERRO", "AVISO", "SUCESSO", "ATENCAO" (any
    // case), anything else an information.
    void ExibirMensagem(const QString& AMensagem, const QString& ATipo) const;
    // The component name (objectName), else the class name.
    [[nodiscard]] QString ObterNomeFormulario() const;
    // The executable's file name without a final ".exe" (any case).
    [[nodiscard]] static QString ObterModuloSistema();
    [[nodiscard]] static QString ObterModuloSistema(const QString& ANomeExecutavel);

    // The exit action: in a tab, the close-tab event to the main window; else close().
    void actSairExecute();

    // Set by the main window when it puts the window in a tab sheet (nullptr: no tab).
    void DefinirAba(QWidget* AAba) { FAba = AAba; }
    [[nodiscard]] QWidget* Aba() const { return FAba.data(); }
    // The main window's close of the tab: asks the close query and, when it agrees, closes the
    // window, which frees itself. True when the window is closed.
    bool FecharPelaAba();

    [[nodiscard]] const QString& CodigoFuncionalidade() const { return FCodigoFuncionalidade; }
    [[nodiscard]] TTipoFormulario TipoFormulario() const { return FTipoFormulario; }
    // The user id taken when the window was set up; 0 when nobody was logged in.
    [[nodiscard]] int UsuarioLogadoNaCriacao() const { return FUsuarioLogado; }

    // Logs a change through the log manager; never raises.
    virtual void RegistrarOperacao(const QString& ATabela, const QString& AOperacao, int ARegistroID,
                                   const QString& AValoresAntigos, const QString& AValoresNovos);
    // Logs a failure at nlCritico under the executable's name and the window's; never raises.
    virtual void RegistrarErro(const QString& ACodigo, const QString& AMensagem);

protected:
    // Window settings by kind; its own failures are logged ("ERRO_CONFIGURAR_FORMULARIO").
    virtual void ConfigurarFormulario();
    virtual void AposConfigurar() {}
    // The close query: a window with unsaved changes answers False and stays open.
    virtual bool FormCloseQuery() { return true; }

    bool event(QEvent* AEvento) override;
    void keyPressEvent(QKeyEvent* AEvento) override;
    void closeEvent(QCloseEvent* AEvento) override;
    void showEvent(QShowEvent* AEvento) override;

private:
    [[nodiscard]] static bool UsuarioLogado();
    [[nodiscard]] static int ObterUsuarioLogado();
    [[nodiscard]] static bool UsuarioAdministrador();
    // The window's own enabled action with that key, or nullptr.
    [[nodiscard]] QAction* AcaoDoAtalho(const QKeySequence& ATecla) const;

    QString FCodigoFuncionalidade;
    TTipoFormulario FTipoFormulario = TTipoFormulario::tfCadastro;
    int FUsuarioLogado = 0;
    bool FCentralizar = false;
    QPointer<QWidget> FAba;
    bool FFechandoPelaAba = false;
};

// Creates a module window and runs its creation event.
template <class T, class... A>
T* CriarFormulario(A&&... AArgumentos)
{
    T* formulario = new T(std::forward<A>(AArgumentos)...);
    formulario->FormCreate();
    return formulario;
}
