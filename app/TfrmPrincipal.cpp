#include "app/TfrmPrincipal.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QTabBar>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include "app/TFrmSplash.h"
#include "app/TMenusPrincipal.h"
#include "app/TPageControl.h"
#include "app/TPortaJanelas.h"
#include "catalogue/TFrmCadEmpresa.h"
#include "catalogue/consultas/TCEPService.h"
#include "catalogue/consultas/TCNPJService.h"
#include "core/CriarEsquemaBase.h"
#include "core/GanchoCertificadosNFe.h"
#include "core/TClassificacaoErro.h"
#include "core/TEventoFecharAba.h"
#include "core/TFormulariosSistema.h"
#include "core/TFrmAtualizaBanco.h"
#include "core/TLembreteNFCeOffline.h"
#include "core/TFrmCadAdministrador.h"
#include "core/dashboard/TFrmDashboard.h"
#include "core/TGerenciadorLog.h"
#include "core/TInfFile.h"
#include "core/TPrimeiroAdministrador.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSessaoUsuario.h"
#include "core/TSistemaMensagens.h"
#include "core/TdmConexao.h"
#include "core/dashboard/TdmDashboard.h"
#include "core/TfrmLogin.h"
#include "core/TfrmUniversal.h"
#include "core/administracao/Atualizacao.h"
#include "core/administracao/EncerramentoPrograma.h"
#include "fiscal/TdmNFe.h"
#include "platform/money/Clock.h"
#include "platform/money/FailureLog.h"
#include "platform/money/Format.h"
#include "platform/paths/DataRoot.h"
#include "platform/ui/ConfigurarSpeedButtons.h"
#include "platform/ui/MessagePresenter.h"
#include "platform/ui/Aparencia.h"
#include "platform/ui/WindowFocus.h"

namespace {

bool CampoDeTexto(QObject* AObjeto)
{
    return qobject_cast<QLineEdit*>(AObjeto) || qobject_cast<QTextEdit*>(AObjeto) ||
           qobject_cast<QPlainTextEdit*>(AObjeto) || qobject_cast<QAbstractSpinBox*>(AObjeto);
}

// What Ctrl+C, Ctrl+D and Ctrl+E do in a text field: Ctrl+C copies there (the field keeps it);
// Ctrl+D ("Fornecedores") and Ctrl+E ("Produtos") open their windows, as the README promises from
// a register's search box, where the field's own bindings (delete, end of line) would shadow them.
enum class TTeclaEmCampo { Outra, DoCampo, DaJanela };
TTeclaEmCampo TeclaEmCampo(QObject* AObjeto, const QKeyEvent* ATecla)
{
    if (ATecla->modifiers() != Qt::ControlModifier || !CampoDeTexto(AObjeto))
        return TTeclaEmCampo::Outra;
    switch (ATecla->key()) {
    case Qt::Key_C: return TTeclaEmCampo::DoCampo;
    case Qt::Key_D:
    case Qt::Key_E: return TTeclaEmCampo::DaJanela;
    default: return TTeclaEmCampo::Outra;
    }
}

QString Mensagem(const std::exception& AErro)
{
    return TClassificacaoErro::Mensagem(AErro);
}

} // namespace

TfrmPrincipal::TfrmPrincipal(std::vector<TFormularioRegistrado> AFormularios, int APausaEtapaMs)
    : FFormularios(std::move(AFormularios)), FPausaEtapaMs(APausaEtapaMs)
{
    setObjectName(QStringLiteral("frmPrincipal"));
    setWindowTitle(FCaptionAplicacao);
    setFont(FonteSegoeUI());
    resize(1200, 760);
    // Never larger than the screen it opens on, less its panels and the title bar (a 1366x768
    // screen under a window manager would otherwise hide the status bar).
    if (const QScreen* tela = screen())
        resize(size().boundedTo(tela->availableGeometry().size() - QSize(20, 50)));
    CriarInterface();

    FTimer2 = new QTimer(this);
    FTimer2->setObjectName(QStringLiteral("Timer2"));
    FTimer2->setInterval(1000);
    connect(FTimer2, &QTimer::timeout, this, &TfrmPrincipal::Timer2Timer);
    FTimer3 = new QTimer(this);
    FTimer3->setObjectName(QStringLiteral("Timer3"));
    connect(FTimer3, &QTimer::timeout, this, &TfrmPrincipal::Timer3Timer);

    DefinirReceptorFecharAba(this);
    // The administration windows end the program through the forced shut-down.
    DefinirForcarFechamento([this] { ForcarFechamento(0); });
    // A user made inactive or blocked at another terminal is sent back to the login, once the
    // check that found it has returned.
    if (SessaoUsuario)
        SessaoUsuario->DefinirAoPerderAcesso(
            [this] { QTimer::singleShot(0, this, &TfrmPrincipal::VoltarAoLogin); });
    qApp->installEventFilter(this);
}

TfrmPrincipal::~TfrmPrincipal()
{
    qApp->removeEventFilter(this);
    if (ReceptorFecharAba() == this)
        DefinirReceptorFecharAba(nullptr);
    DefinirForcarFechamento({});
    if (SessaoUsuario)
        SessaoUsuario->DefinirAoPerderAcesso({});
    // The module windows go before the data modules they use.
    delete FPageControl;
    FPageControl = nullptr;
}

void TfrmPrincipal::CriarInterface()
{
    CriarAcoes();
    const auto achar = [this](const QString& ANome) { return Acao(ANome); };
    TMenusPrincipal::CriarMenus(*this, achar);
    TMenusPrincipal::CriarBarras(*this, achar);
    auto* conteudo = new QWidget(this);
    conteudo->setObjectName(QStringLiteral("pnlConteudo"));
    auto* layout = new QVBoxLayout(conteudo);
    layout->setContentsMargins(0, 0, 0, 0);
    FPageControl = new TPageControl(conteudo);
    layout->addWidget(FPageControl);
    setCentralWidget(conteudo);
    connect(FPageControl, &TPageControl::PageControlChange, this, &TfrmPrincipal::PageControlChange);

    // The tab menu.
    const auto entrada = [this](const QString& ANome, const QString& ACaption, const QKeySequence& AAtalho,
                                auto AComando) {
        auto* acao = new QAction(ACaption, this);
        acao->setObjectName(ANome);
        acao->setShortcut(AAtalho);
        acao->setShortcutContext(Qt::ApplicationShortcut);
        connect(acao, &QAction::triggered, this, AComando);
        addAction(acao);
        FPageControl->tabBar()->addAction(acao);
        FAcoes.insert(ANome, acao);
    };
    entrada(QStringLiteral("Fechar1"), QStringLiteral("Fechar"), QKeySequence(Qt::CTRL | Qt::Key_F4),
            [this] { FPageControl->FecharAba(FPageControl->AbaAtiva()); });
    entrada(QStringLiteral("FecharTodas1"), QStringLiteral("Fechar Todas"),
            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F4), [this] { FPageControl->FecharTodas(); });
    entrada(QStringLiteral("FecharTodasExcetoEsta1"), QStringLiteral("Fechar Todas Exceto Esta"), QKeySequence(),
            [this] { FPageControl->FecharAba(FPageControl->AbaAtiva(), true); });
    entrada(QStringLiteral("DesacoplarFormulario1"), QStringLiteral("Desacoplar Formulário"), QKeySequence(),
            [this] { FPageControl->DesacoplarFormulario(FPageControl->AbaAtiva()); });
    FPageControl->tabBar()->setContextMenuPolicy(Qt::ActionsContextMenu);

    const TMenusPrincipal::TRotulosStatus rotulos = TMenusPrincipal::CriarBarraStatus(*this);
    LblEmpresa = rotulos.LblEmpresa;
    LblUsuario = rotulos.LblUsuario;
    lblStatus = rotulos.lblStatus;
}

void TfrmPrincipal::CriarAcoes()
{
    for (const TFormularioRegistrado& formulario : FFormularios) {
        auto* acao = new QAction(formulario.Caption, this);
        acao->setObjectName(formulario.Acao);
        acao->setShortcut(formulario.Atalho);
        // Also while an undocked module window has the focus; never through a modal dialog.
        acao->setShortcutContext(Qt::ApplicationShortcut);
        const QString nome = formulario.Acao;
        connect(acao, &QAction::triggered, this, [this, nome] { Executar(nome); });
        addAction(acao);
        FAcoes.insert(nome, acao);
    }
    for (QAction* acao : TMenusPrincipal::CriarAcoesInativas(this))
        FAcoes.insert(acao->objectName(), acao);
}

void TfrmPrincipal::Executar(const QString& AAcao)
{
    for (const TFormularioRegistrado& formulario : FFormularios)
        if (formulario.Acao == AAcao) {
            AbrirFormulario(formulario);
            return;
        }
}

void TfrmPrincipal::AbrirFormulario(const TFormularioRegistrado& AFormulario)
{
    // Rights before the window exists, through the one door of every window.
    if (!PodeAbrirFormulario(AFormulario))
        return;
    switch (AFormulario.Modo) {
    case TModoAbertura::maAba:
        try {
            FPageControl->AbrirFormularioEmAba(AFormulario.NomeComponente, AFormulario.Fabrica);
        } catch (const std::exception& e) {
            TGerenciadorLog::LogarSistema(0, QStringLiteral("SISTEMA"),
                                          Format(u"Erro ao abrir %s:", {AFormulario.Nome}),
                                          QStringLiteral("ERRO_CRITICO"), Mensagem(e), TNivelLog::nlCritico);
            TSistemaMensagens::Erro(Format(u"Erro ao abrir %s: %s", {AFormulario.Nome, Mensagem(e)}));
        }
        break;
    case TModoAbertura::maPDV:
        AbrirPDV(AFormulario);
        break;
    case TModoAbertura::maModal:
    case TModoAbertura::maSobre:
        AbrirFormularioModal(AFormulario);
        break;
    }
}

void TfrmPrincipal::AbrirFormularioModal(const TFormularioRegistrado& AFormulario)
{
    try {
        // The caller frees the window, so it must not free itself on closing.
        QPointer<TfrmUniversal> janela = AFormulario.Fabrica(this);
        janela->setAttribute(Qt::WA_DeleteOnClose, false);
        janela->exec();
        delete janela.data();
    } catch (const std::exception& e) {
        const QString texto = Format(u"Erro ao abrir %s: %s", {AFormulario.Nome, Mensagem(e)});
        TGerenciadorLog::LogarSistema(0, QStringLiteral("FORMULARIO"), QStringLiteral("ERRO_ABRE"),
                                      QStringLiteral("ERRO_CRITICO"), texto, TNivelLog::nlCritico);
        TSistemaMensagens::Erro(texto);
    }
}

void TfrmPrincipal::AbrirPDV(const TFormularioRegistrado& AFormulario)
{
    LembrarNFCeOffline();
    // The sale screen covers the whole screen. Left on screen under it, this window would be
    // fully obscured, and on an X server without a compositor (no window manager, or one that
    // does not composite) Qt then leaves every window opened after it unpainted: the sale
    // screen's lists, dialogs and messages stood in front as black boxes. It steps aside meanwhile.
    const bool visivel = isVisible();
    hide();
    AbrirFormularioModal(AFormulario);
    if (visivel && !FEncerrado) {
        show();
        RecuperarFoco();
    }
    // Back from the counter the dashboard shows the sales just made.
    if (FPageControl->AbaAtiva() == FTabDashboard)
        PageControlChange();
}

void TfrmPrincipal::LembrarNFCeOffline()
{
    if (!dmConexao || !SessaoEmpresa || !SessaoEmpresa->EmpresaSelecionada())
        return;
    (void)TLembreteNFCeOffline::Lembrar(dmConexao->DBConexao, SessaoEmpresa->DadosEmpresa().EMPRESA);
}

void TfrmPrincipal::AtualizarInfoSistema()
{
    try {
        LblUsuario->setText(SessaoUsuario && SessaoUsuario->EstaLogado()
                                ? QStringLiteral("Usuário: ") + SessaoUsuario->NomeUsuario()
                                : QStringLiteral("Usuário: Não logado"));
        LblEmpresa->setText(SessaoEmpresa && SessaoEmpresa->EmpresaSelecionada()
                                ? QStringLiteral("Empresa: ") + SessaoEmpresa->DadosEmpresa().RAZAO_SOCIAL
                                : QStringLiteral("Empresa: Nenhuma selecionada"));
    } catch (const std::exception& e) {
        TSistemaMensagens::TratarErro(e, QStringLiteral("Erro ao atualizar informações do sistema"), true);
    }
}

void TfrmPrincipal::AtualizarStatusConexao()
{
    const bool conectado = dmConexao && dmConexao->EstaConectado();
    lblStatus->setText(conectado ? QStringLiteral("Status: CONECTADO") : QStringLiteral("Status: DESCONECTADO"));
    QPalette paleta = lblStatus->palette();
    paleta.setColor(QPalette::WindowText, conectado ? QColor(Qt::white) : QColor(Qt::red));
    lblStatus->setPalette(paleta);
}

void TfrmPrincipal::PageControlChange()
{
    QWidget* aba = FPageControl->AbaAtiva();
    if (!aba)
        return;
    const QString titulo = FCaptionAplicacao + QStringLiteral(" - ") + FPageControl->tabText(FPageControl->indexOf(aba));
    setWindowTitle(titulo);
    QCoreApplication::setApplicationName(titulo);
    if (TfrmUniversal* janela = TPageControl::PrimeiroFormulario(aba, true); janela && janela->isWindow())
        janela->show();
    if (aba == FTabDashboard && FDashboard) {
        try {
            FDashboard->AtualizarGrafico();
        } catch (const std::exception& e) {
            TGerenciadorLog::LogarSistema(0, QStringLiteral("SISTEMA"), QStringLiteral("Erro ao atualizar dashboard"),
                                          QStringLiteral("ERRO_CRITICO"), Mensagem(e), TNivelLog::nlCritico);
            TSistemaMensagens::Erro(QStringLiteral("Erro ao atualizar dashboard: ") + Mensagem(e));
        }
    }
}

bool TfrmPrincipal::ManutencaoDevida(const QDate& AUltima, const QDate& AHoje)
{
    return !AUltima.isValid() || AUltima != AHoje;
}

void TfrmPrincipal::Timer3Timer()
{
    // Once a day, whatever hour the program started or stays open: the first tick of a day runs
    // it (the first right after the login).
    const QDate hoje = Clock::now().date();
    if (!ManutencaoDevida(FUltimaManutencao, hoje))
        return;
    FUltimaManutencao = hoje;
    try {
        TGerenciadorLog::ExecutarManutencao();
    } catch (const std::exception& e) {
        TGerenciadorLog::LogarSistema(0, QStringLiteral("SISTEMA"), QStringLiteral("MANUTENCAO"),
                                      QStringLiteral("ERRO"), QStringLiteral("Falha: ") + Mensagem(e),
                                      TNivelLog::nlError);
    }
}

void TfrmPrincipal::Timer2Timer()
{
    FTimer2->stop();
    // The update descriptor's address; while it is empty there is nothing to check.
    if (EnderecoAtualizacao().isEmpty())
        return;
    TSistemaMensagens::MsgEsperar(QStringLiteral("ATUALIZAÇÃO..."), QStringLiteral("Verificando se tem alguma Atualização..."),
                                  true);
    struct TFecharEspera
    {
        ~TFecharEspera() { TSistemaMensagens::MsgEsperar(QString(), QString(), false); }
    } fechar;
    VerificarAtualizacoes();
}

void TfrmPrincipal::VerificarAtualizacoes()
{
    const auto caixa = [](const QString& ATexto) {
        try {
            // Through the program's messages, so that the "Verificando..." box is closed under it.
            TSistemaMensagens::MensagemPadrao(ATexto, TTipoMensagem::tmInfo);
        } catch (...) {
            // The check never stops the program.
            FailureLog::reportCurrent(QStringLiteral("Verificação de atualizações: mensagem"));
        }
    };
    const QString arquivo = ArquivoVersaoAtualizacao();
    if (!BaixarArquivo(EnderecoAtualizacao(), arquivo)) {
        caixa(QStringLiteral("Erro ao verificar atualizações. Verifique sua conexão."));
        return;
    }
    try {
        const QStringList linhas = LerLinhasDescritor(arquivo);
        if (linhas.size() >= 2) {
            const QString nova = linhas.at(0);
            const QString pacote = linhas.at(1);
            const QString atual = ObterVersaoAtual();
            if (VersaoMaisNova(nova, atual) &&
                TSistemaMensagens::Confirmar(QStringLiteral("Atualização do Sistema disponível!\r\n\r\nVersão atual: ") +
                                                 atual + QStringLiteral("\r\n") + QStringLiteral("Nova versão:  ") + nova +
                                                 QStringLiteral("\r\n") + QStringLiteral("\r\n") +
                                                 QStringLiteral("Deseja atualizar agora?"),
                                             QStringLiteral("Confirmação"))) {
                if (QFileInfo::exists(CaminhoAtualizador())) {
                    // An updater that did not start is told, and the program stays open.
                    try {
                        IniciarAtualizador(pacote);
                    } catch (const std::exception& e) {
                        TGerenciadorLog::LogarSistema(0, QStringLiteral("SISTEMA"), QStringLiteral("ATUALIZACAO"),
                                                      QStringLiteral("ERRO_INICIAR_ATUALIZADOR"), Mensagem(e),
                                                      TNivelLog::nlError);
                        TSistemaMensagens::Erro(QStringLiteral("Erro ao executar atualizador: ") + Mensagem(e) +
                                                QStringLiteral("\r\nO Zavo continua aberto."));
                        QFile::remove(arquivo);
                        return;
                    }
                    QFile::remove(arquivo);
                    // At once, without the exit confirmation.
                    ForcarFechamento(0);
                    return;
                }
                TSistemaMensagens::Avisar(QStringLiteral("Updater.exe não encontrado!"));
            }
        }
    } catch (const std::exception& e) {
        caixa(QStringLiteral("Erro ao verificar atualizações: ") + Mensagem(e));
    }
    if (QFile::exists(arquivo))
        QFile::remove(arquivo);
}

bool TfrmPrincipal::event(QEvent* AEvento)
{
    if (AEvento->type() == WM_FECHAR_ABA) {
        QWidget* aba = static_cast<TEventoFecharAba*>(AEvento)->Aba.data();
        if (aba && aba != FTabDashboard && FPageControl->EhAba(aba))
            FPageControl->FecharAba(aba);
        return true;
    }
    return QMainWindow::event(AEvento);
}

void TfrmPrincipal::RecuperarFoco()
{
    if (!isVisible() || FEncerrado || QApplication::activeModalWidget())
        return;
    WindowFocus::activate(this);
    FPageControl->FocarAbaAtiva();
}

bool TfrmPrincipal::eventFilter(QObject* AObjeto, QEvent* AEvento)
{
    // A modal window (a message, the login, a modal module window) is going away: without a
    // window manager nobody else gives the keyboard back.
    // A modal window that opens after the shut-down was asked for is dismissed as it appears.
    if (FPedidoEncerrar && AEvento->type() == QEvent::Show && AObjeto->isWidgetType()) {
        if (auto* dialogo = qobject_cast<QDialog*>(AObjeto); dialogo && dialogo->isWindow() && dialogo->isModal())
            QTimer::singleShot(0, dialogo, &QDialog::reject);
    }
    if (AEvento->type() == QEvent::Hide && AObjeto->isWidgetType() && AObjeto != this) {
        const auto* janela = static_cast<QWidget*>(AObjeto);
        if (janela->isWindow() && janela->isModal())
            QTimer::singleShot(0, this, &TfrmPrincipal::RecuperarFoco);
    }
    if (AEvento->type() == QEvent::ShortcutOverride) {
        switch (TeclaEmCampo(AObjeto, static_cast<QKeyEvent*>(AEvento))) {
        case TTeclaEmCampo::DoCampo:
            AEvento->accept();
            return true;
        case TTeclaEmCampo::DaJanela:
            // Kept from the field and not accepted: the main window's key runs. Where none can
            // (a modal dialog), the field still gets the key press.
            return true;
        case TTeclaEmCampo::Outra:
            break;
        }
    }
    return QMainWindow::eventFilter(AObjeto, AEvento);
}

void TfrmPrincipal::closeEvent(QCloseEvent* AEvento)
{
    if (!FEncerrado) {
        if (!FormCloseQuery()) {
            AEvento->ignore();
            return;
        }
        FEncerrado = true;
        FCodigoSaida = 0;
    }
    // FormClose.
    LiberarRecursos();
    AEvento->accept();
    Q_EMIT Fechado();
}

bool TfrmPrincipal::FormCloseQuery()
{
    if (!TSistemaMensagens::Confirmar(QStringLiteral("Deseja sair do sistema?\r\nO sistema será fechado, certifique "
                                                     "de salvar suas alterações."),
                                      QStringLiteral("Confirmação")))
        return false;
    // Every module window is asked first: one with unsaved changes keeps the program running.
    FPageControl->FecharTodas();
    for (int i = 0; i < FPageControl->count(); ++i)
        if (FPageControl->widget(i) != FTabDashboard)
            return false;
    try {
        LiberarRecursos();
    } catch (const std::exception& e) {
        TGerenciadorLog::LogarSistema(SessaoUsuario ? SessaoUsuario->UsuarioID() : 0, QStringLiteral("SISTEMA"),
                                      QStringLiteral("PRINCIPAL"), QStringLiteral("ERRO_FINALIZAR"),
                                      QStringLiteral("Erro ao finalizar aplicação: ") + Mensagem(e),
                                      TNivelLog::nlCritico);
    }
    return true;
}

// ---- Start-up and shut-down ----

template <class F>
bool TfrmPrincipal::Etapa(const QString& ATexto, F&& ATrabalho)
{
    if (FPedidoEncerrar) {
        ForcarFechamento(0);
        return false;
    }
    if (FrmSplash) {
        FrmSplash->ProximaEtapa(ATexto);
        FrmSplash->repaint();
        Pausar();
    }
    try {
        return ATrabalho();
    } catch (const std::exception& e) {
        TGerenciadorLog::LogarSistema(0, QStringLiteral("SISTEMA"), QStringLiteral("INICIALIZACAO"),
                                      QStringLiteral("ERRO_CRITICO"), Mensagem(e), TNivelLog::nlCritico);
        TSistemaMensagens::TratarErro(e, QStringLiteral("Erro crítico na inicialização"), true);
        ForcarFechamento(1);
        return false;
    }
}

void TfrmPrincipal::Pausar() const
{
    if (FPausaEtapaMs > 0)
        QThread::msleep(static_cast<unsigned long>(FPausaEtapaMs));
}

bool TfrmPrincipal::FormCreate()
{
    if (FrmSplash)
        FrmSplash->IniciarCarregamento(9);
    return Etapa(QStringLiteral("Configurando interface..."),
                 [this] {
                     ConfigurarFormatoRegional();
                     ConfigurarSpeedButtons(this);
                     FPageControl->ConfigurarPageControl();
                     CarregarConfiguracaoINI();
                     return true;
                 }) &&
           Etapa(QStringLiteral("Conectando ao banco de dados..."), [this] { return InicializarConexao(); }) &&
           Etapa(QStringLiteral("Atualizando Banco de Dados..."), [this] { return AtualizarBancoDados(); }) &&
           Etapa(QStringLiteral("Verificando empresa cadastrada..."),
                 [this] {
                     if (!VerificarEmpresaCadastrada() || !VerificarAdministrador()) {
                         ForcarFechamento(FCodigoSaida);
                         return false;
                     }
                     return true;
                 }) &&
           Etapa(QStringLiteral("Inicializando timers..."),
                 [this] {
                     FTimer3->setInterval(3600000);
                     FTimer3->start();
                     return true;
                 }) &&
           Etapa(QStringLiteral("Preparando módulos..."),
                 [this] {
                     FDashboard = static_cast<TFrmDashboard*>(FPageControl->CriarAbaDashboard(
                         [](QWidget* AOwner) { return CriarFormulario<TFrmDashboard>(AOwner); }));
                     FTabDashboard = FPageControl->AbaDashboard();
                     PageControlChange();
                     return true;
                 }) &&
           Etapa(QStringLiteral("Aplicando configurações..."),
                 [this] {
                     AtualizarStatusConexao();
                     return true;
                 }) &&
           Etapa(QStringLiteral("Finalizando..."), [] { return true; });
}

bool TfrmPrincipal::FormShow()
{
    if (FrmSplash) {
        FrmSplash->ProximaEtapa(QStringLiteral("Finalizando carregamento..."));
        FrmSplash->FinalizarCarregamento(QStringLiteral("Sistema pronto!"));
        Pausar();
        FecharSplash();
    }
    try {
        if (FPedidoEncerrar || (SessaoUsuario && !SessaoUsuario->EstaLogado() && !ExecutarLogin()) || FPedidoEncerrar) {
            ForcarFechamento(0);
            return false;
        }
        dmConexao->InicializarTerminal();
        FTimer2->start();
        Timer3Timer();
        LembrarNFCeOffline();
        if (FDashboard)
            FDashboard->AtualizarGrafico();
        FEmExecucao = true;
        return true;
    } catch (const std::exception& e) {
        TGerenciadorLog::LogarSistema(SessaoUsuario ? SessaoUsuario->UsuarioID() : 0, QStringLiteral("SISTEMA"),
                                      QStringLiteral("PRINCIPAL"), QStringLiteral("ERRO_INICIALIZACAO"), Mensagem(e),
                                      TNivelLog::nlError);
        TSistemaMensagens::TratarErro(e, QStringLiteral("Erro na inicialização"), true);
        ForcarFechamento(1);
        return false;
    }
}

bool TfrmPrincipal::DispensarModais()
{
    // Each dismissed window ends its own loop; the code that opened it sees a refusal.
    while (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialogo = qobject_cast<QDialog*>(modal))
            dialogo->reject();
        else
            modal->hide();
        // A window that refuses while its work runs (a backup or a restore) is asked again once
        // that work has had time to end: the work is never cut short.
        if (QApplication::activeModalWidget() == modal && modal->isVisible())
            return false;
    }
    return true;
}

void TfrmPrincipal::EncerrarPorSinal()
{
    if (!FPedidoEncerrar)
        TGerenciadorLog::LogarSistema(0, QStringLiteral("SISTEMA"), QStringLiteral("PRINCIPAL"),
                                      QStringLiteral("SIGTERM"), QStringLiteral("Encerramento pedido pelo sistema"),
                                      TNivelLog::nlWarn);
    FPedidoEncerrar = true;
    if (!DispensarModais()) {
        // Told once per window waited for (a backup may run for many minutes), and asked again
        // by one timer however many signals came.
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != FJanelaAguardada) {
            FJanelaAguardada = modal;
            TGerenciadorLog::LogarSistema(0, QStringLiteral("SISTEMA"), QStringLiteral("PRINCIPAL"),
                                          QStringLiteral("SIGTERM_AGUARDANDO"),
                                          QStringLiteral("Aguardando o fim do trabalho da janela ") + modal->objectName(),
                                          TNivelLog::nlInfo);
        }
        if (!FEncerramentoAgendado) {
            FEncerramentoAgendado = true;
            QTimer::singleShot(200, this, [this] {
                FEncerramentoAgendado = false;
                EncerrarPorSinal();
            });
        }
        return;
    }
    // The counter hides this window while it runs: once it is dismissed the program ends all the
    // same (the open sale stays pending, as the counter leaves it).
    if (isVisible() || FEmExecucao)
        ForcarFechamento(0);
}

void TfrmPrincipal::VoltarAoLogin()
{
    if (FEncerrado)
        return;
    // Each dismissed window ends its own loop first; the login comes once none is left.
    if (QApplication::activeModalWidget()) {
        if (!DispensarModais()) {
            QTimer::singleShot(200, this, &TfrmPrincipal::VoltarAoLogin);
            return;
        }
        QTimer::singleShot(0, this, &TfrmPrincipal::VoltarAoLogin);
        return;
    }
    // Nothing of the user who lost his access stays open for the next one.
    FPageControl->DescartarTodas();
    if (!isVisible())
        show();
    if (!ExecutarLogin())
        return;
    // The company chosen at this login may be another one: its own terminal row (made as the
    // first start makes it) is the one the counter and the documents read.
    try {
        dmConexao->InicializarTerminal();
    } catch (const std::exception& e) {
        TGerenciadorLog::LogarSistema(SessaoUsuario ? SessaoUsuario->UsuarioID() : 0, QStringLiteral("SISTEMA"),
                                      QStringLiteral("PRINCIPAL"), QStringLiteral("ERRO_INICIALIZACAO"), Mensagem(e),
                                      TNivelLog::nlError);
        TSistemaMensagens::TratarErro(e, QStringLiteral("Erro na inicialização"), true);
        ForcarFechamento(1);
        return;
    }
    RecuperarFoco();
}

void TfrmPrincipal::ForcarFechamento(int ACodigoSaida)
{
    if (!FEncerrado)
        FCodigoSaida = ACodigoSaida;
    const bool jaEncerrado = FEncerrado;
    FEncerrado = true;
    LiberarRecursos();
    // Hidden behind the counter it is closed as well: its close event ends the main loop.
    if (!jaEncerrado && (isVisible() || FEmExecucao))
        close();
}

void TfrmPrincipal::ConfigurarFormatoRegional()
{
    // Dates "dd/mm/yyyy", times "hh:mm:ss" and the decimal comma come from the pt-BR text
    // helpers; Qt's own formatting follows the same locale.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

void TfrmPrincipal::CarregarConfiguracaoINI()
{
    FInfFile = std::make_unique<TInfFile>(DataRoot::path(QStringLiteral("config.ini")));
    if (!FInfFile->ArquivoINIExiste())
        CriarConfiguracaoPadrao();
}

void TfrmPrincipal::CriarConfiguracaoPadrao()
{
    TDadosBancoDados dados;
    // An empty server opens the database with the embedded engine.
    dados.Endereco = QString();
    dados.BancoDados = TInfFile::ObterCaminhoBancoPadrao();
    dados.Porta = 3050;
    dados.TipoConexao = QStringLiteral("LOCAL");
    FInfFile->GravarConfigBancoDados(dados);
    FInfFile->GravarUltimaEmpresa(1, QString());
}

bool TfrmPrincipal::InicializarConexao()
{
    try {
        CriarDataModules();
        if (!ConectarBancoDados())
            return false;
        // Two first starts on one empty server database create the base once, under the turn.
        TFrmAtualizaBanco::DefinirComputador(dmConexao->Getcomputer());
        if (!CriarEsquemaBaseNaVez(dmConexao->DBConexao)) {
            ForcarFechamento(1);
            return false;
        }
        AtualizarStatusConexao();
        return true;
    } catch (const std::exception& e) {
        TGerenciadorLog::LogarSistema(0, QStringLiteral("SISTEMA"), QStringLiteral("BANCO_DADOS"),
                                      QStringLiteral("ERRO_CONEXAO"),
                                      QStringLiteral("Falha ao conectar ao banco: ") + TClassificacaoErro::MensagemLog(e),
                                      TNivelLog::nlCritico);
        TSistemaMensagens::Erro(QStringLiteral("Não foi possível conectar ao banco de dados.\r\nVerifique as "
                                               "configurações de conexão.\r\n\r\nErro: ") + Mensagem(e),
                                QStringLiteral("Erro Crítico"));
        // The failure of the step is logged too, but only one message is shown.
        TGerenciadorLog::LogarSistema(0, QStringLiteral("SISTEMA"), QStringLiteral("INICIALIZACAO"),
                                      QStringLiteral("ERRO_CRITICO"), Mensagem(e), TNivelLog::nlCritico);
        ForcarFechamento(1);
        return false;
    }
}

void TfrmPrincipal::CriarDataModules()
{
    FdmConexao = std::make_unique<TdmConexao>();
    dmConexao = FdmConexao.get();
    FdmNFe = std::make_unique<TdmNFe>();
    DefinirAplicarCertificados([] {
        if (dmNFe)
            dmNFe->SetCertificados();
    });
    FdmDashboard = std::make_unique<TdmDashboard>(dmConexao->DBConexao);
}

bool TfrmPrincipal::ConectarBancoDados()
{
    const TDadosBancoDados dados = FInfFile->CarregarConfigBancoDados();
    try {
        dmConexao->Desconectar();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        struct TRestaurarCursor
        {
            ~TRestaurarCursor() { QApplication::restoreOverrideCursor(); }
        } restaurar;
        dmConexao->Conectar(dados, FInfFile->LerSenhaBancoDados());
        return true;
    } catch (const std::exception& e) {
        TGerenciadorLog::LogarSistema(0, QStringLiteral("SISTEMA"), QStringLiteral("BANCO_DADOS"),
                                      QStringLiteral("ERRO_CONEXAO"),
                                      QStringLiteral("Erro ao conectar: ") + TClassificacaoErro::MensagemLog(e),
                                      TNivelLog::nlCritico);
        // The two failures a shop meets most get what to do instead of Firebird's own text.
        const QString explicacao = TdmConexao::ExplicarFalhaConexao(
            Mensagem(e), TdmConexao::ParametrosConexao(dados, QString()).database);
        if (!explicacao.isEmpty())
            TSistemaMensagens::Erro(QStringLiteral("[Fechando sistema]\r\n") + explicacao);
        else
            TSistemaMensagens::Erro(QStringLiteral("[Fechando sistema]\r\nErro ao conectar ao Firebird.\r\nDetalhes: ") +
                                    Mensagem(e) + QStringLiteral("\r\n") +
                                    QStringLiteral("Sugestão: Verifique a instalação do Firebird"));
        ForcarFechamento(1);
        return false;
    }
}

bool TfrmPrincipal::AtualizarBancoDados()
{
    // This computer's name is what another computer waiting for the upgrade is told.
    TFrmAtualizaBanco::DefinirComputador(dmConexao->Getcomputer());
    // A database a newer program upgraded, or another computer's upgrade that outlasted the
    // wait: told, and the start stops before the login.
    if (!TFrmAtualizaBanco::Executar(dmConexao->DBConexao)) {
        ForcarFechamento(1);
        return false;
    }
    // An upgrade on a copy that could not open the database again leaves the connection closed;
    // the start stops rather than go on without its database.
    if (!dmConexao->DBConexao.isOpen()) {
        TGerenciadorLog::LogarSistema(0, QStringLiteral("SISTEMA"), QStringLiteral("BANCO_DADOS"),
                                      QStringLiteral("ERRO_CONEXAO"),
                                      QStringLiteral("Banco de dados fechado depois da atualização."),
                                      TNivelLog::nlCritico);
        TSistemaMensagens::Erro(QStringLiteral("[Fechando sistema]\r\nO banco de dados não pôde ser aberto de novo "
                                               "depois da atualização.\r\nAbra o Zavo de novo."));
        ForcarFechamento(1);
        return false;
    }
    // Functionality codes added by this version reach an older database; the start-up goes on
    // whatever happens here, as after the upgrade.
    try {
        RegistrarFormularios(dmConexao->DBConexao);
    } catch (const std::exception& e) {
        TGerenciadorLog::LogarSistema(0, QStringLiteral("SISTEMA"), QStringLiteral("INICIALIZACAO"),
                                      QStringLiteral("ERRO_REGISTRAR_FORMULARIOS"), Mensagem(e), TNivelLog::nlError);
    }
    return true;
}

bool TfrmPrincipal::VerificarEmpresaCadastrada()
{
    const auto contar = [] {
        dmConexao->QryConsulta.close();
        dmConexao->QryConsulta.setSql(QStringLiteral("SELECT COUNT(*) AS TOTAL FROM CONFIG_EMPRESAS"));
        dmConexao->QryConsulta.open();
        const int total = dmConexao->QryConsulta.field(QStringLiteral("TOTAL")).asInteger();
        dmConexao->QryConsulta.close();
        return total;
    };
    try {
        if (contar() > 0)
            return true;
        if (!TSistemaMensagens::Confirmar(QStringLiteral("Nenhuma empresa cadastrada.\r\nDeseja cadastrar agora?"),
                                          QStringLiteral("Confirmação")))
            return false;
        TFrmCadEmpresa cadastro(dmConexao->DBConexao);
        if (cadastro.exec() != QDialog::Accepted)
            return false;
        return contar() > 0;
    } catch (const std::exception& e) {
        TGerenciadorLog::LogarSistema(0, QStringLiteral("SISTEMA"), QStringLiteral("PRINCIPAL"),
                                      QStringLiteral("ERRO_VERIFICAR_EMPRESA"), Mensagem(e), TNivelLog::nlError);
        TSistemaMensagens::Erro(QStringLiteral("Erro ao verificar empresa: ") + Mensagem(e));
        FCodigoSaida = 1;
        return false;
    }
}

bool TfrmPrincipal::VerificarAdministrador()
{
    if (!TPrimeiroAdministrador::SemUsuarios(dmConexao->DBConexao))
        return true;
    TFrmCadAdministrador cadastro(dmConexao->DBConexao);
    return cadastro.exec() == QDialog::Accepted;
}

bool TfrmPrincipal::ExecutarLogin()
{
    auto login = std::make_unique<TfrmLogin>(dmConexao->DBConexao, *FInfFile);
    if (login->exec() != QDialog::Accepted) {
        ForcarFechamento(0);
        return false;
    }
    if (SessaoEmpresa && SessaoEmpresa->EmpresaSelecionada()) {
        AtualizarInfoSistema();
        return true;
    }
    TSistemaMensagens::Erro(QStringLiteral("Nenhuma empresa foi selecionada!"));
    if (SessaoUsuario)
        SessaoUsuario->EncerrarSessao();
    if (SessaoEmpresa)
        SessaoEmpresa->LimparSessao();
    ForcarFechamento(1);
    return false;
}

void TfrmPrincipal::FecharSplash()
{
    try {
        if (FrmSplash) {
            FrmSplash->close();
            delete FrmSplash;
        }
    } catch (const std::exception& e) {
        TGerenciadorLog::LogarSistema(0, QStringLiteral("SISTEMA"), QStringLiteral("SPLASH"),
                                      QStringLiteral("ERRO_FECHAR"), QStringLiteral("Erro ao fechar splash: ") + Mensagem(e),
                                      TNivelLog::nlWarn);
    }
}

void TfrmPrincipal::LiberarRecursos()
{
    const auto logar = [](const QString& AAcao, const std::exception& AErro, TNivelLog ANivel, const QString& AForm) {
        TGerenciadorLog::LogarSistema(0, QStringLiteral("SISTEMA"), AForm, AAcao, Mensagem(AErro), ANivel);
    };
    try {
        try {
            if (SessaoUsuario && SessaoUsuario->EstaLogado())
                SessaoUsuario->EncerrarSessao();
        } catch (const std::exception& e) {
            logar(QStringLiteral("ERRO_ENCERRAR_SESSAO"), e, TNivelLog::nlError, QStringLiteral("FECHAMENTO"));
        }
        try {
            if (SessaoEmpresa)
                SessaoEmpresa->LimparSessao();
        } catch (const std::exception& e) {
            logar(QStringLiteral("ERRO_LIMPAR_EMPRESA"), e, TNivelLog::nlError, QStringLiteral("FECHAMENTO"));
        }
        // The look-up services hold queries on the connection: they go before it closes.
        TCEPService::ReleaseInstance();
        TCNPJService::ReleaseInstance();
        try {
            if (dmConexao)
                dmConexao->Desconectar();
        } catch (const std::exception& e) {
            logar(QStringLiteral("ERRO_DESCONECTAR"), e, TNivelLog::nlError, QStringLiteral("FECHAMENTO"));
        }
        try {
            TGerenciadorLog::FlushLogs();
        } catch (const std::exception& e) {
            TGerenciadorLog::LogarDepuracao(QStringLiteral("ERRO_FLUSH_LOG: ") + Mensagem(e));
        }
    } catch (const std::exception& e) {
        logar(QStringLiteral("ERRO_CRITICO"), e, TNivelLog::nlCritico, QStringLiteral("LIMPEZA"));
    }
}
