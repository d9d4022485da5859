#pragma once

// Drives the modal windows a code path opens, one step per window in the order they appear:
// each step names the window it expects (its objectName) and acts on it, typically by keyboard
// (QTest), once the window system has given it the keyboard (the script never activates a window
// itself). A window that was not expected fails the test and is rejected, so that nothing ever
// waits on a screen; steps left unused fail the test when the script is destroyed. A window
// already handled that comes back on top when a window it opened closes gets a step only when
// the script names it next; once a window came unexpected, such a window is rejected too, so
// that the code path unwinds. The script's timer does not run inside its own step: a step that
// opens another modal window presses that key once it has returned (QTimer::singleShot).
//
//     RoteiroModal roteiro;
//     roteiro.esperar(QStringLiteral("frmLogin"), [](QWidget* janela) { ... });
//     ... code that opens the windows ...

#include <deque>
#include <functional>
#include <vector>

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

class RoteiroModal : public QObject
{
public:
    using Passo = std::function<void(QWidget* janela)>;

    RoteiroModal();
    ~RoteiroModal() override;
    RoteiroModal(const RoteiroModal&) = delete;
    RoteiroModal& operator=(const RoteiroModal&) = delete;

    void esperar(const QString& nomeJanela, Passo passo);
    [[nodiscard]] bool concluido() const { return FPassos.empty(); }

private:
    struct Item
    {
        QString nome;
        Passo passo;
    };

    void verificar();

    QTimer FTimer;
    std::deque<Item> FPassos;
    QPointer<QWidget> FUltima;
    // The modal window on top waiting for the keyboard, and since when.
    QPointer<QWidget> FAguardando;
    QElapsedTimer FDesde;
    std::vector<QPointer<QWidget>> FVistas;
    // A window came that the script did not expect: the script no longer follows the program.
    bool FForaDoRoteiro = false;
};

// Types text into the widget with the focus and then presses each key, as a person would.
void Digitar(const QString& texto);
void Pressionar(Qt::Key tecla, Qt::KeyboardModifiers modificadores = Qt::NoModifier);
