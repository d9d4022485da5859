#include "app/IniciarSistema.h"

#include <clocale>
#include <memory>

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>

#include "app/TEncerramentoPorSinal.h"
#include "app/TFrmSplash.h"
#include "app/TPortaJanelas.h"
#include "app/TRegistroFormularios.h"
#include "app/TfrmPrincipal.h"
#include "core/TDialogosCaixa.h"
#include "core/TEstadoMensagensLog.h"
#include "core/TGerenciadorLog.h"
#include "core/TInfFile.h"
#include "core/TLogFalhasEmail.h"
#include "core/TLogFalhasTransmissao.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSessaoUsuario.h"
#include "core/TfrmUniversal.h"
#include "fiscal/FormulariosFiscal.h"
#include "fiscal/danfe/FabricaDANFCe.h"
#include "fiscal/nfce/DiretoriosNFCe.h"
#include "fiscal/nfce/TNFCeService.h"
#include "fiscal/emissao/TFrmCadNFe.h"
#include "fiscal/emissao/TPagamentoNFe.h"
#include "fiscal/notafiscal/TFrmNotaFiscal.h"
#include "nfe/model/codes/ConversaoNFeServicos.h"
#include "platform/crypto/TCriptografia.h"
#include "platform/money/FailureLog.h"
#include "platform/paths/DataRoot.h"
#include "platform/print/ReportPreview.h"
#include "platform/ui/QtMessagePresenter.h"
#include "platform/ui/WindowFocus.h"
#include "pos/caixa/TFrmFechamentoCaixa.h"
#include "pos/caixa/TFrmMovimentoCaixa.h"
#include "pos/caixa/TVendasAguardandoCaixa.h"
#include "pos/caixa/TfrmAberturaCaixa.h"
#include "pos/recibos/TVisualizadorReciboPDV.h"
#include "pos/venda/IServicoNFCe.h"

namespace {

// The cipher's default key for the length of the run: read once from config.ini, never
// written back, logged or shown; the built-in key comes back afterwards.
class TChaveCriptografia
{
public:
    TChaveCriptografia()
    {
        TCriptografia::DefinirChavePadrao(
            TInfFile(DataRoot::path(QStringLiteral("config.ini"))).LerChaveCriptografia());
    }
    ~TChaveCriptografia() { TCriptografia::DefinirChavePadrao(QString()); }
    TChaveCriptografia(const TChaveCriptografia&) = delete;
    TChaveCriptografia& operator=(const TChaveCriptografia&) = delete;
};

// Failures handled without raising go to the system log while the program runs (file only:
// the database may be what failed), to stderr before and after.
class TLogDeFalhas
{
public:
    TLogDeFalhas()
    {
        FailureLog::setHandler([](const QString& AOnde, const QString& AFalha) {
            TGerenciadorLog::LogarSistema(0, QStringLiteral("SISTEMA"), AOnde, QStringLiteral("FALHA_IGNORADA"),
                                          AFalha, TNivelLog::nlWarn);
        });
    }
    ~TLogDeFalhas() { FailureLog::setHandler({}); }
    TLogDeFalhas(const TLogDeFalhas&) = delete;
    TLogDeFalhas& operator=(const TLogDeFalhas&) = delete;
};

// The message presenter and the report previewer (unless tests present), and the receipt
// preview, for the length of the run; the previous ones back afterwards.
class TApresentador
{
public:
    explicit TApresentador(bool AInstalar)
    {
        if (AInstalar) {
            FApresentador = std::make_unique<QtMessagePresenter>();
            FAnterior = MessagePresenter::install(FApresentador.get());
            FVisualizador = std::make_unique<WindowReportPreviewer>();
            FVisualizadorAnterior = ReportPreviewer::install(FVisualizador.get());
        }
        // The receipt preview is a window of the program itself, also when tests present.
        FReciboAnterior = VisualizadorRecibo();
        DefinirVisualizadorRecibo(&FRecibo);
        // The cash-register dialogs the finance windows open.
        FDialogosAnterior = DialogosCaixa();
        DefinirDialogosCaixa({[] { return TfrmAberturaCaixa::Executar(); }, [] { return TFrmFechamentoCaixa::Executar(); },
                              [] { return TFrmSangria::Executar(); }, [] { return TFrmSuprimento::Executar(); }});
        // The windows the sale screen opens modally by their registered names, through the
        // one door of every window.
        ServicosPDV::DefinirAbridorJanela(AbrirJanelaDoPDV);
    }
    ~TApresentador()
    {
        if (FApresentador) {
            MessagePresenter::install(FAnterior);
            ReportPreviewer::install(FVisualizadorAnterior);
        }
        DefinirVisualizadorRecibo(FReciboAnterior);
        DefinirDialogosCaixa(FDialogosAnterior);
        ServicosPDV::DefinirAbridorJanela({});
    }
    TApresentador(const TApresentador&) = delete;
    TApresentador& operator=(const TApresentador&) = delete;

private:
    std::unique_ptr<QtMessagePresenter> FApresentador;
    MessagePresenter* FAnterior = nullptr;
    std::unique_ptr<WindowReportPreviewer> FVisualizador;
    ReportPreviewer* FVisualizadorAnterior = nullptr;
    TVisualizadorReciboPDV FRecibo;
    IVisualizadorRecibo* FReciboAnterior = nullptr;
    TDialogosCaixa FDialogosAnterior;
};

} // namespace

int IniciarSistema(int& argc, char** argv, const TOpcoesInicio& AOpcoes)
{
    // The process-wide state, in this order and released in the reverse one: the log and
    // message settings (their buffer is written out last), the user session, the company
    // session, the cipher's default key.
    TEstadoMensagensLog estadoMensagensLog;
    TLogDeFalhas logDeFalhas;
    // A request to a tax authority that fails on its way, and a background e-mail that fails,
    // are lines of the log.
    TLogFalhasTransmissao logFalhasTransmissao;
    TLogFalhasEmail logFalhasEmail;
    TSessaoUsuario sessaoUsuario;
    TSessaoEmpresa sessaoEmpresa;
    TChaveCriptografia chave;

    std::unique_ptr<QApplication> aplicacao;
    if (!QApplication::instance())
        aplicacao = std::make_unique<QApplication>(argc, argv);
    // Qt sets the C library's locale from the environment; numbers in XML and SQL need "C".
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setQuitOnLastWindowClosed(false);
    // From here on SIGTERM ends the program as leaving it does.
    TEncerramentoPorSinal sinal;
    DataRoot::folder(QString());
    // The NFC-e folders the sale screen and its engine use.
    ServicosPDV::DefinirDiretoriosNFCe(DiretoriosNFCe::Criar());
    // The point of sale's two NFC-e printouts.
    TModuloPDV::DefinirFabricaDANFCe(CriarDANFCePDV);
    // The NFC-e service the sale screen hands each fiscal sale to.
    ServicosPDV::DefinirFabricaServicoNFCe(CriarServicoNFCePDV);
    // The NF-e list's "Novo" and "Alterar" open the wizard.
    TFrmNotaFiscal::AbrirCadNFe = AbrirCadNFeDaLista;
    // An authorised NF-e whose money waited for a register is posted, at its user's next opening,
    // by the NF-e's own posting.
    TVendasAguardandoCaixa::DefinirLancamentoNFe(TPagamentoNFe::LancarNoCaixa);
    // Before any fiscal document is handled: event codes of NF-e read through the registry.
    RegistrarConversoresEventoNFe();
    TApresentador apresentador(AOpcoes.InstalarApresentadorQt);
    // Every dialog, message and look-up that closes hands the keyboard back to its window's field.
    const WindowFocus::DialogWatch dialogos;

    QPointer<TFrmSplash> splash = new TFrmSplash;
    splash->show();
    splash->LblBarraTitulo->setText(QStringLiteral("SISTEMA DE GESTÃO COMERCIAL - CARREGANDO..."));
    QCoreApplication::processEvents();
    // The application title, not Qt's display name (that one would be appended to every title).
    QCoreApplication::setApplicationName(
        QStringLiteral("Zavo - Sistema para controle financeiro e emissao de notas fiscais"));

    int codigo = 0;
    {
        TfrmPrincipal principal(AOpcoes.Formularios, AOpcoes.PausaEtapaMs);
        QObject::connect(&sinal, &TEncerramentoPorSinal::Pedido, &principal, &TfrmPrincipal::EncerrarPorSinal);
        if (sinal.Recebido())
            principal.EncerrarPorSinal();
        const bool iniciou = principal.FormCreate() && principal.FormShow();
        delete splash.data();
        if (iniciou) {
            principal.show();
            principal.RecuperarFoco();
            if (AOpcoes.AoExibir)
                AOpcoes.AoExibir(principal);
            QEventLoop laco;
            QObject::connect(&principal, &TfrmPrincipal::Fechado, &laco, &QEventLoop::quit, Qt::QueuedConnection);
            if (!principal.Encerrado())
                laco.exec();
        }
        codigo = principal.CodigoSaida();
    }
    return codigo;
}
