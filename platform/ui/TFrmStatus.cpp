/*
 * Builds the wait box in code and keeps one global instance in FrmStatus. Instancia creates it on
 * first use and registers its deletion for when the application object is destroyed. Abrir fills
 * the title and status line and shows the box centred with the progress bar hidden.
 * DefinirProgresso shows the bar only for a positive maximum. Fechar only hides the box, so the
 * same widget is reused by the next Abrir.
 */
#include "platform/ui/TFrmStatus.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

TFrmStatus* FrmStatus = nullptr;

namespace {

// The pointer is reset after the delete, so a later Instancia call makes a new box instead of
// handing out a freed one.
void apagarFrmStatus()
{
    delete FrmStatus;
    FrmStatus = nullptr;
}

} // namespace

TFrmStatus::TFrmStatus(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FrmStatus"));
    setFixedSize(700, 95);

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);

    pnTitulo = new QFrame(this);
    pnTitulo->setObjectName(QStringLiteral("pnTitulo"));
    pnTitulo->setAutoFillBackground(true);
    QPalette paleta = pnTitulo->palette();
    paleta.setColor(QPalette::Window, QColor(0x17, 0x63, 0xA1));
    pnTitulo->setPalette(paleta);
    pnTitulo->setFixedHeight(34);
    auto* titulo = new QVBoxLayout(pnTitulo);
    titulo->setContentsMargins(4, 4, 4, 4);
    auto* moldura = new QFrame(pnTitulo);
    moldura->setObjectName(QStringLiteral("shpMoldura"));
    moldura->setStyleSheet(QStringLiteral(
        "#shpMoldura { border: 1px dotted white; border-radius: 6px; background: transparent; }"));
    auto* dentro = new QVBoxLayout(moldura);
    dentro->setContentsMargins(8, 0, 8, 0);
    LblBarraTitulo = new QLabel(moldura);
    LblBarraTitulo->setObjectName(QStringLiteral("LblBarraTitulo"));
    QPalette branco = LblBarraTitulo->palette();
    branco.setColor(QPalette::WindowText, Qt::white);
    LblBarraTitulo->setPalette(branco);
    QFont fonte = LblBarraTitulo->font();
    fonte.setBold(true);
    LblBarraTitulo->setFont(fonte);
    dentro->addWidget(LblBarraTitulo);
    titulo->addWidget(moldura);
    raiz->addWidget(pnTitulo);

    pgbStatus = new QProgressBar(this);
    pgbStatus->setObjectName(QStringLiteral("pgbStatus"));
    pgbStatus->setTextVisible(false);
    pgbStatus->setFixedHeight(14);
    raiz->addWidget(pgbStatus);

    pnStatus = new QFrame(this);
    pnStatus->setObjectName(QStringLiteral("pnStatus"));
    auto* status = new QVBoxLayout(pnStatus);
    lblStatus = new QLabel(pnStatus);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setAlignment(Qt::AlignCenter);
    status->addWidget(lblStatus);
    raiz->addWidget(pnStatus, 1);
}

TFrmStatus& TFrmStatus::Instancia()
{
    // A widget is created here, so a QApplication must already exist.
    if (!FrmStatus) {
        FrmStatus = new TFrmStatus();
        // Top-level widgets must go before the application object; no static destructor does it.
        qAddPostRoutine(apagarFrmStatus);
    }
    return *FrmStatus;
}

void TFrmStatus::Abrir(const QString& titulo, const QString& mensagem)
{
    LblBarraTitulo->setText(titulo);
    lblStatus->setText(mensagem);
    pgbStatus->hide();
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
    show();
    raise();
    activateWindow();
}

void TFrmStatus::Fechar()
{
    hide();
}

void TFrmStatus::DefinirProgresso(int valor, int maximo)
{
    // A maximum of 0 or less hides the bar rather than setting a 0..0 range, which Qt would show
    // as a busy indicator.
    if (maximo <= 0) {
        pgbStatus->hide();
        return;
    }
    // The range is set before the value because QProgressBar ignores a value outside its current
    // range: with 0..100 still in place, 250 of 500 would be dropped.
    pgbStatus->setRange(0, maximo);
    pgbStatus->setValue(valor);
    pgbStatus->show();
}
