/*
 * Builds the start-up splash: a fixed 700 by 350 frameless window whose white panel holds a title
 * bar, the program's names, the current step text, a progress track and the version. The progress
 * state lives in FProgresso. Each step method updates it, resizes the fill frame inside the track
 * from it, rewrites the texts and runs pending events, so the window repaints while the start-up
 * keeps the thread. Each public method catches any exception and reports it to FailureLog instead
 * of passing it on.
 */
#include "app/TFrmSplash.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include "core/TUtilitarios.h"
#include "platform/money/FailureLog.h"
#include "platform/ui/Aparencia.h"

// Set by the constructor and cleared by the destructor only while it still names the window being
// destroyed, so a later splash keeps its entry.
TFrmSplash* FrmSplash = nullptr;

namespace {

// Width of the progress track in pixels; the fill's width is computed from the track's actual
// width, not from this constant.
constexpr int kLarguraTrilha = 650;

QLabel* Rotulo(QWidget* APai, const QString& ANome, const QString& ATexto, const QFont& AFonte)
{
    auto* rotulo = new QLabel(ATexto, APai);
    rotulo->setObjectName(ANome);
    rotulo->setFont(AFonte);
    return rotulo;
}

} // namespace

TFrmSplash::TFrmSplash(QWidget* AOwner) : QWidget(AOwner, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FrmSplash"));
    // With WA_DeleteOnClose a close destroys the window, which runs the destructor and clears
    // FrmSplash.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(700, 350);
    Colorir(this, QColor(0xD3, 0xE6, 0xF5));

    auto* externo = new QVBoxLayout(this);
    externo->setContentsMargins(6, 6, 6, 6);
    auto* painel = new QWidget(this);
    painel->setObjectName(QStringLiteral("pnlPrincipal"));
    Colorir(painel, Qt::white);
    externo->addWidget(painel);

    auto* layout = new QVBoxLayout(painel);
    layout->setContentsMargins(0, 0, 0, 12);
    LblBarraTitulo = Rotulo(painel, QStringLiteral("LblBarraTitulo"),
                            QStringLiteral("SISTEMA DE GESTÃO COMERCIAL - CARREGANDO..."), FonteSegoeUI(10, true));
    Colorir(LblBarraTitulo, QColor(0x00, 0x5A, 0x9E), Qt::white);
    LblBarraTitulo->setContentsMargins(12, 6, 12, 6);
    layout->addWidget(LblBarraTitulo);
    layout->addStretch();

    auto* sistema = Rotulo(painel, QStringLiteral("lblSistema"), QStringLiteral("Sistema para Comércio"),
                           FonteSegoeUI(24, true));
    Colorir(sistema, Qt::white, QColor(0x00, 0x33, 0x99));
    sistema->setAlignment(Qt::AlignCenter);
    layout->addWidget(sistema);
    auto* documentos = Rotulo(painel, QStringLiteral("lblDocumentos"), QStringLiteral("NF-e | NFC-e "),
                              FonteSegoeUI(14));
    documentos->setAlignment(Qt::AlignCenter);
    layout->addWidget(documentos);
    layout->addStretch();

    lblCarregando = Rotulo(painel, QStringLiteral("lblCarregando"), QStringLiteral("Inicializando sistema..."),
                           FonteSegoeUI(10));
    lblCarregando->setContentsMargins(19, 0, 19, 0);
    layout->addWidget(lblCarregando);

    pnlBarraProgresso = new QFrame(painel);
    pnlBarraProgresso->setObjectName(QStringLiteral("pnlBarraProgresso"));
    pnlBarraProgresso->setFixedSize(kLarguraTrilha, 12);
    Colorir(pnlBarraProgresso, QColor(0xC3, 0xD6, 0xE6));
    // The fill is a child of the track, placed at its left edge with width 0; AjustarPreenchimento
    // only changes its width.
    pnlProgresso = new QFrame(pnlBarraProgresso);
    pnlProgresso->setObjectName(QStringLiteral("pnlProgresso"));
    pnlProgresso->setGeometry(0, 0, 0, 12);
    Colorir(pnlProgresso, QColor(0x33, 0x99, 0xFF));
    layout->addWidget(pnlBarraProgresso, 0, Qt::AlignHCenter);

    lblVersao = Rotulo(painel, QStringLiteral("lblVersao"), QString(), FonteSegoeUI(8));
    lblVersao->setAlignment(Qt::AlignRight);
    lblVersao->setContentsMargins(19, 0, 19, 0);
    layout->addWidget(lblVersao);

    CentralizarNaTela(this);
    FrmSplash = this;
}

TFrmSplash::~TFrmSplash()
{
    if (FrmSplash == this)
        FrmSplash = nullptr;
}

void TFrmSplash::IniciarCarregamento(int ATotalEtapas)
{
    try {
        FProgresso.IniciarCarregamento(ATotalEtapas);
        AjustarPreenchimento();
        LblBarraTitulo->setText(QStringLiteral("[Iniciando sistema...]"));
        lblCarregando->setText(QStringLiteral("Preparando..."));
        ProcessarMensagens();
    } catch (...) {
        // The splash never stops the start-up.
        FailureLog::reportCurrent(QStringLiteral("TFrmSplash::IniciarCarregamento"));
    }
}

void TFrmSplash::ProximaEtapa(const QString& aMensagem)
{
    try {
        // While TotalEtapas is zero, as before any IniciarCarregamento, a step is ignored, texts
        // included.
        if (FProgresso.TotalEtapas() == 0)
            return;
        FProgresso.ProximaEtapa();
        AjustarPreenchimento();
        // repaint draws the new fill immediately instead of waiting for a queued update.
        pnlProgresso->repaint();
        MostrarTextos(aMensagem);
        ProcessarMensagens();
    } catch (...) {
        // The splash never stops the start-up.
        FailureLog::reportCurrent(QStringLiteral("TFrmSplash::ProximaEtapa"));
    }
}

void TFrmSplash::FinalizarCarregamento(const QString& aMensagem)
{
    try {
        FProgresso.FinalizarCarregamento();
        AjustarPreenchimento();
        MostrarTextos(aMensagem);
        ProcessarMensagens();
    } catch (...) {
        // The splash never stops the start-up.
        FailureLog::reportCurrent(QStringLiteral("TFrmSplash::FinalizarCarregamento"));
    }
}

void TFrmSplash::AtualizarMensagem(const QString& aMensagem)
{
    // Unlike the step methods, it runs no pending events, so the new text appears at the event
    // loop's next pass.
    try {
        MostrarTextos(aMensagem);
    } catch (...) {
        // The splash never stops the start-up.
        FailureLog::reportCurrent(QStringLiteral("TFrmSplash::AtualizarMensagem"));
    }
}

void TFrmSplash::showEvent(QShowEvent* AEvento)
{
    QWidget::showEvent(AEvento);
    // The version text is read from the executable each time the splash is shown.
    lblVersao->setText(TUtilitarios::GetVersao(QCoreApplication::applicationFilePath()) + QStringLiteral(" | Build ") + QStringLiteral("2026"));
}

void TFrmSplash::MostrarTextos(const QString& aMensagem)
{
    // The title bar shows the message in brackets, so "Conectando" becomes "[Conectando]";
    // lblCarregando shows it as given.
    LblBarraTitulo->setText(QStringLiteral("[") + aMensagem + QStringLiteral("]"));
    lblCarregando->setText(aMensagem);
}

void TFrmSplash::AjustarPreenchimento()
{
    // The fill keeps the track's height; its width is what FProgresso gives for the track's
    // current width.
    pnlProgresso->setGeometry(0, 0, FProgresso.LarguraPreenchimento(pnlBarraProgresso->width()),
                              pnlBarraProgresso->height());
}

void TFrmSplash::ProcessarMensagens()
{
    // Runs pending events on the calling thread, so the texts and the bar show while the start-up
    // work continues between steps.
    QCoreApplication::processEvents();
}
