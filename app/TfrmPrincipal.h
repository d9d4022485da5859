#pragma once

// The program's main window. Its creation runs the start-up (configuration file, connection,
// schema, the first company and administrator, timers, dashboard) and its first showing the
// login and the terminal registration; each step answers whether the start-up goes on, and a
// step that ends the program leaves nothing else to run or show. Once running it offers the
// module windows through one list of actions (menu, toolbars, function keys) in tabs or
// modally, each only to a user with the right to see it; the confirmed exit releases the
// sessions, the connection and the log buffer.

#include <memory>
#include <vector>

#include <QDate>
#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include "app/TRegistroFormularios.h"

class QLabel;
class QTimer;
class TdmConexao;
class TdmDashboard;
class TdmNFe;
class TFrmDashboard;
class TInfFile;
class TPageControl;

class TfrmPrincipal : public QMainWindow
{
    Q_OBJECT

public:
    // AFormularios: the module windows (the program's table; tests swap factories).
    // APausaEtapaMs: the pause after each start-up step, so that its text can be read.
    TfrmPrincipal(std::vector<TFormularioRegistrado> AFormularios, int APausaEtapaMs);
    ~TfrmPrincipal() override;

    // The start-up steps before the window appears: interface and settings, connection, schema
    // upgrade, company and administrator, timers, modules; False when the program ends.
    [[nodiscard]] bool FormCreate();
    // The first showing's steps before the window appears: splash finished, login, terminal,
    // the update-check timer, the dashboard's charts. False when the program ends.
    [[nodiscard]] bool FormShow();
    // Releases everything and ends the program at once with that exit code (the first code
    // stays when it is ended twice).
    void ForcarFechamento(int ACodigoSaida);
    // The computer is shutting down (SIGTERM): every modal window is dismissed, and the program
    // ends as after "Sair" without the question, with exit code 0 — at once when the window runs,
    // else at the next step of the start-up. A window whose work cannot be cut short (a backup or
    // a restore running) is waited for: asked again every 200 ms until it closes.
    void EncerrarPorSinal();
    // Ends the user session, clears the company, disconnects (rolling back) and writes the
    // log buffer out; each step guarded on its own; running it twice is harmless.
    void LiberarRecursos();
    // The session ended because the user was made inactive or blocked: every modal window is
    // dismissed, every tab closed without asking, and the login asks again (leaving it ends the
    // program).
    void VoltarAoLogin();

    // 0 when the person chose to leave, 1 after a failure.
    [[nodiscard]] int CodigoSaida() const { return FCodigoSaida; }
    [[nodiscard]] bool Encerrado() const { return FEncerrado; }

    // Opens the window of that action under the rules of its entry (rights, tab or modal).
    void Executar(const QString& AAcao);
    void AbrirFormulario(const TFormularioRegistrado& AFormulario);
    void AbrirFormularioModal(const TFormularioRegistrado& AFormulario);
    // Reminds of the company's off-line NFC-e not yet sent (TLembreteNFCeOffline), then opens the
    // point of sale.
    void AbrirPDV(const TFormularioRegistrado& AFormulario);
    // The reminder of the active company's off-line NFC-e not yet sent, when there are any: after
    // the login and when the point of sale opens.
    void LembrarNFCeOffline();
    void AtualizarInfoSistema();
    void AtualizarStatusConexao();
    void PageControlChange();
    // Takes the keyboard back when no modal window is open: the window is activated (also
    // without a window manager) and the active tab's window gets the focus. Run after the window
    // is first shown and after every modal window closes.
    void RecuperarFoco();
    // The log maintenance, once a day: run at the login and at the first hourly tick of each new
    // day (by the clock).
    void Timer3Timer();
    // The one-shot update check, under the wait box.
    void Timer2Timer();
    // Downloads the descriptor and, for a newer version the person wants, starts the updater
    // and ends the program. Each outcome is told; never raises.
    void VerificarAtualizacoes();
    // Whether the maintenance last run on AUltima (invalid: never) is due on AHoje.
    [[nodiscard]] static bool ManutencaoDevida(const QDate& AUltima, const QDate& AHoje);

    [[nodiscard]] QAction* Acao(const QString& ANome) const { return FAcoes.value(ANome); }
    [[nodiscard]] TPageControl* PageControl() const { return FPageControl; }
    [[nodiscard]] TFrmDashboard* Dashboard() const { return FDashboard; }
    [[nodiscard]] QWidget* TabDashboard() const { return FTabDashboard; }
    [[nodiscard]] QTimer* Timer2() const { return FTimer2; }
    [[nodiscard]] QTimer* Timer3() const { return FTimer3; }

    QLabel* LblEmpresa = nullptr;
    QLabel* LblUsuario = nullptr;
    QLabel* lblStatus = nullptr;

Q_SIGNALS:
    // The window has closed for good (exit confirmed or forced).
    void Fechado();

protected:
    bool event(QEvent* AEvento) override;
    void closeEvent(QCloseEvent* AEvento) override;
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;

private:
    // Rejects every modal window from the top; False when one refuses to close (work running).
    bool DispensarModais();
    void CriarInterface();
    void CriarAcoes();

    // One start-up step: the splash text, its repaint and the pause, then the work; a failure
    // escaping the work ends the program.
    template <class F>
    bool Etapa(const QString& ATexto, F&& ATrabalho);
    void Pausar() const;
    void ConfigurarFormatoRegional();
    void CarregarConfiguracaoINI();
    void CriarConfiguracaoPadrao();
    [[nodiscard]] bool InicializarConexao();
    void CriarDataModules();
    [[nodiscard]] bool ConectarBancoDados();
    // False when the start must stop: the database could not be opened again after an upgrade.
    [[nodiscard]] bool AtualizarBancoDados();
    [[nodiscard]] bool VerificarEmpresaCadastrada();
    [[nodiscard]] bool VerificarAdministrador();
    [[nodiscard]] bool ExecutarLogin();
    void FecharSplash();
    [[nodiscard]] bool FormCloseQuery();

    std::vector<TFormularioRegistrado> FFormularios;
    int FPausaEtapaMs = 0;
    std::unique_ptr<TInfFile> FInfFile;
    std::unique_ptr<TdmConexao> FdmConexao;
    std::unique_ptr<TdmNFe> FdmNFe;
    std::unique_ptr<TdmDashboard> FdmDashboard;
    TFrmDashboard* FDashboard = nullptr;
    QWidget* FTabDashboard = nullptr;
    QString FCaptionAplicacao = QStringLiteral("Zavo 6.0 - Sistema ERP");
    TPageControl* FPageControl = nullptr;
    QTimer* FTimer2 = nullptr;
    QTimer* FTimer3 = nullptr;
    QDate FUltimaManutencao;
    QHash<QString, QAction*> FAcoes;
    int FCodigoSaida = 0;
    bool FEncerrado = false;
    bool FPedidoEncerrar = false;
    // The start-up has ended (login done, FormShow true): from then on a signal closes the
    // window, shown or hidden behind the counter; before it, the start-up's steps stop.
    bool FEmExecucao = false;
    // The window a shut-down waits for (its work running), told once; the retry is scheduled.
    QPointer<QWidget> FJanelaAguardada;
    bool FEncerramentoAgendado = false;
};
