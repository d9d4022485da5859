#pragma once

// "Atualizador Automático": checks the update descriptor when shown and, when a newer version
// exists and the person agrees, starts the separate updater with the package address and ends
// the program. Everything runs on the UI thread; the download blocks the window until it ends.

#include "core/TfrmUniversal.h"

class QLabel;
class QProgressBar;
class QPushButton;

class TFrmAtualiza : public TfrmUniversal
{
    Q_OBJECT

public:
    explicit TFrmAtualiza(QWidget* AOwner);

    // Downloads and reads the descriptor and tells what it found; false when the check failed.
    bool VerificarAtualizacao();
    // After a successful check at showing: the new version or "Sistema atualizado".
    void ExibirStatus();
    // Hands over to the updater after the person's yes, and ends the program.
    void ExecutarAtualizacao();
    void btnAtualizacaoClick();
    // "Atualizar Depois": deletes the descriptor and closes.
    void btnSairClick();
    void ExcluirArquivoVersao();

    [[nodiscard]] bool TemAtualizacao() const { return FTemAtualizacao; }
    [[nodiscard]] const QString& VersaoServidor() const { return FVersaoServidor; }
    [[nodiscard]] const QString& URLDownload() const { return FURLDownload; }
    [[nodiscard]] const QString& ArquivoVersao() const { return FArquivoVersao; }

    QLabel* lbStatus = nullptr;
    QProgressBar* pbDownload = nullptr;
    QPushButton* btnAtualizacao = nullptr;
    QPushButton* btnSair = nullptr;

protected:
    void AposConfigurar() override;
    void showEvent(QShowEvent* AEvento) override;

private:
    // A repaint of the status before a blocking step.
    void Mostrar(const QString& AStatus);
    // The plain message box of this window.
    static void Mensagem(const QString& ATexto);

    QString FVersaoAtual;
    QString FVersaoServidor;
    QString FURLDownload;
    QString FArquivoVersao;
    bool FTemAtualizacao = false;
    bool FVerificouAoMostrar = false;
};
