#pragma once

// A message presenter for tests: installs itself as the current presenter for its lifetime,
// keeps every call and answers questions from a script. A question without a scripted answer
// fails the test at once and is answered No; nothing ever waits on a screen.

#include <deque>
#include <functional>
#include <variant>

#include <QList>
#include <QString>
#include <QStringList>

#include "platform/ui/MessagePresenter.h"

class RecordingPresenter final : public MessagePresenter
{
public:
    enum class Operation { Dialog, StandardBox, WaitOpen, WaitClose, WaitProgress };

    struct Call
    {
        Operation operation = Operation::Dialog;
        QString windowTitle;
        QString messageTitle;
        QString text;
        // The dialog's icon kind, or the standard box's kind: "information", "warning",
        // "error", "confirmation".
        QString iconKind;
        // The dialog's button set, or the standard box's: "OK", "YESNO".
        QString buttons;
        // The answer given (True for OK and Yes); for WaitProgress the value and maximum
        // are in text as "value/maximum".
        bool answer = false;
    };

    RecordingPresenter();
    ~RecordingPresenter() override;
    RecordingPresenter(const RecordingPresenter&) = delete;
    RecordingPresenter& operator=(const RecordingPresenter&) = delete;

    // Scripts the answer to the next question (a dialog whose button set is not "OK", or a
    // Yes/No box).
    void answer(bool yes);
    // The same, and `whileAsked` runs while the question is on the screen (another terminal acting
    // meanwhile), before the answer is given.
    void answer(bool yes, std::function<void()> whileAsked);
    // `onScreen` runs for every dialog or box while it is on the screen, before it is answered
    // (another terminal acting while the user reads it); an empty one stops it.
    void whileShown(std::function<void(const Call&)> onScreen);
    // The next dialog or box raises std::runtime_error with this text instead of showing.
    void failNext(const QString& message);

    [[nodiscard]] const QList<Call>& calls() const { return FChamadas; }
    // Only the dialogs and standard boxes, in order.
    [[nodiscard]] QList<Call> messages() const;
    void clear();

    // The modelled wait box: how many were created, whether it is shown, its texts.
    [[nodiscard]] int waitBoxesCreated() const { return FCaixasCriadas; }
    [[nodiscard]] bool waitBoxVisible() const { return FCaixaVisivel; }
    [[nodiscard]] QString waitBoxTitle() const { return FCaixaTitulo; }
    [[nodiscard]] QString waitBoxText() const { return FCaixaTexto; }
    [[nodiscard]] int processEventsCount() const { return FProcessamentos; }
    // A window test that clicks while a long task runs (a cancel button, a timer) has the pending
    // Qt events processed as the program's presenter does; off by default, only counted.
    void setProcessQtEvents(bool processar) { FProcessarQt = processar; }

    bool showDialog(const QString& windowTitle, const QString& messageTitle, const QString& text,
                    const QString& iconKind, const QString& buttons) override;
    bool showStandardBox(StandardBox kind, const QString& title, const QString& text,
                         StandardButtons buttons) override;
    void openWaitBox(const QString& title, const QString& text) override;
    void closeWaitBox() override;
    void setWaitProgress(int value, int maximum) override;
    void processEvents() override;

private:
    bool FProcessarQt = false;
    struct Resposta
    {
        bool sim = false;
        std::function<void()> enquanto;
    };
    using Roteiro = std::variant<Resposta, QString>;

    void falharSePedido();
    bool responder(const Call& chamada, bool pergunta);

    MessagePresenter* FAnterior = nullptr;
    std::deque<Roteiro> FRoteiro;
    QList<Call> FChamadas;
    std::function<void(const Call&)> FNaTela;
    int FCaixasCriadas = 0;
    bool FCaixaVisivel = false;
    QString FCaixaTitulo;
    QString FCaixaTexto;
    int FProcessamentos = 0;
};
