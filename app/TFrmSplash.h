#pragma once

// The splash window shown while the program starts: a title bar, the current step, the version
// and a progress bar that the main window advances step by step. It never stops the start-up:
// its own failures are swallowed. It is not kept above other windows, so that the questions of
// the start-up show over it.

#include <QWidget>

#include "app/TProgressoSplash.h"

class QLabel;
class QFrame;

class TFrmSplash : public QWidget
{
    Q_OBJECT

public:
    // Becomes the global FrmSplash; frees itself when closed.
    explicit TFrmSplash(QWidget* AOwner = nullptr);
    ~TFrmSplash() override;

    void IniciarCarregamento(int ATotalEtapas);
    void ProximaEtapa(const QString& aMensagem);
    void FinalizarCarregamento(const QString& aMensagem);
    // Only the texts; the bar stays.
    void AtualizarMensagem(const QString& aMensagem);

    [[nodiscard]] const TProgressoSplash& Progresso() const { return FProgresso; }

    QLabel* LblBarraTitulo = nullptr;
    QLabel* lblCarregando = nullptr;
    QLabel* lblVersao = nullptr;
    QFrame* pnlBarraProgresso = nullptr;
    QFrame* pnlProgresso = nullptr;

protected:
    void showEvent(QShowEvent* AEvento) override;

private:
    void MostrarTextos(const QString& aMensagem);
    void AjustarPreenchimento();
    static void ProcessarMensagens();

    TProgressoSplash FProgresso;
};

// The splash while it exists; nullptr after it is destroyed.
extern TFrmSplash* FrmSplash;
