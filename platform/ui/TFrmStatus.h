#pragma once

// The wait box: a borderless, non-modal 700 x 95 window with a title bar, a progress bar and a
// status line, shown while a long task runs. One instance, FrmStatus, made on first use and kept
// until the application ends; callers may drive pgbStatus themselves.

#include <QWidget>

class QFrame;
class QLabel;
class QProgressBar;

class TFrmStatus : public QWidget
{
    Q_OBJECT

public:
    explicit TFrmStatus(QWidget* parent = nullptr);

    // The global box, created on the first call; deleted when the application object goes.
    [[nodiscard]] static TFrmStatus& Instancia();

    // Sets the title bar and the status line, hides the progress bar, shows the box centred and
    // brings it to the front.
    void Abrir(const QString& titulo, const QString& mensagem);
    void Fechar();
    // Shows the progress bar at valor of maximo; maximo of 0 or less hides it.
    void DefinirProgresso(int valor, int maximo);

    QFrame* pnTitulo;
    QLabel* LblBarraTitulo;
    QProgressBar* pgbStatus;
    QFrame* pnStatus;
    QLabel* lblStatus;
};

// nullptr until the wait box is first opened.
extern TFrmStatus* FrmStatus;
