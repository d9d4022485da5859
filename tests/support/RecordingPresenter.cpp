/*
 * Acts as the installed MessagePresenter while alive, records every call, and answers from a FIFO
 * script. Each dialog or standard box first throws a scripted failure found at the front of the
 * script; otherwise a question consumes the next scripted answer. Wait-box and progress calls are
 * recorded and update state without touching the script. The destructor restores the previous
 * presenter and fails the test for leftover entries.
 */
#include "tests/support/RecordingPresenter.h"

#include <stdexcept>
#include <utility>

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// Gives the lowercase word stored as a Call's icon kind; a value outside the four cases gives an
// empty string.
QString nomeDaCaixa(StandardBox tipo)
{
    switch (tipo) {
    case StandardBox::Information:
        return QStringLiteral("information");
    case StandardBox::Warning:
        return QStringLiteral("warning");
    case StandardBox::Error:
        return QStringLiteral("error");
    case StandardBox::Confirmation:
        return QStringLiteral("confirmation");
    }
    return {};
}

} // namespace

RecordingPresenter::RecordingPresenter()
{
    // install returns the presenter it replaces, which the destructor puts back.
    FAnterior = MessagePresenter::install(this);
}

RecordingPresenter::~RecordingPresenter()
{
    MessagePresenter::install(FAnterior);
    if (!FRoteiro.empty())
        ADD_FAILURE() << FRoteiro.size() << " scripted answer(s) or failure(s) never used";
}

void RecordingPresenter::answer(bool yes)
{
    FRoteiro.emplace_back(Resposta{yes, {}});
}

void RecordingPresenter::answer(bool yes, std::function<void()> whileAsked)
{
    FRoteiro.emplace_back(Resposta{yes, std::move(whileAsked)});
}

void RecordingPresenter::failNext(const QString& message)
{
    // A QString entry in the script is a failure; a Resposta entry is an answer.
    FRoteiro.emplace_back(message);
}

QList<RecordingPresenter::Call> RecordingPresenter::messages() const
{
    QList<Call> r;
    for (const Call& c : FChamadas)
        if (c.operation == Operation::Dialog || c.operation == Operation::StandardBox)
            r.append(c);
    return r;
}

void RecordingPresenter::clear()
{
    FChamadas.clear();
}

void RecordingPresenter::falharSePedido()
{
    // Throws only when a failure is at the front; a failure queued behind an answer waits until
    // that answer is used.
    if (!FRoteiro.empty() && std::holds_alternative<QString>(FRoteiro.front())) {
        const QString mensagem = std::get<QString>(FRoteiro.front());
        FRoteiro.pop_front();
        throw std::runtime_error(mensagem.toStdString());
    }
}

void RecordingPresenter::whileShown(std::function<void(const Call&)> onScreen)
{
    FNaTela = std::move(onScreen);
}

bool RecordingPresenter::responder(const Call& chamada, bool pergunta)
{
    // The on-screen callback sees every dialog and box, questions or not, before any answer is
    // taken.
    if (FNaTela)
        FNaTela(chamada);
    if (!pergunta)
        return true;
    // An empty script or a failure at the front fails the test and answers no, and the entry is
    // not consumed.
    if (FRoteiro.empty() || !std::holds_alternative<Resposta>(FRoteiro.front())) {
        ADD_FAILURE() << "Question without a scripted answer: \"" << chamada.messageTitle.toStdString()
                      << "\" / \"" << chamada.text.toStdString() << '"';
        return false;
    }
    const Resposta r = std::get<Resposta>(FRoteiro.front());
    FRoteiro.pop_front();
    // whileAsked runs after the answer is popped but before it is returned, as though while the
    // question is on screen.
    if (r.enquanto)
        r.enquanto();
    return r.sim;
}

bool RecordingPresenter::showDialog(const QString& windowTitle, const QString& messageTitle,
                                    const QString& text, const QString& iconKind,
                                    const QString& buttons)
{
    Call c{Operation::Dialog, windowTitle, messageTitle, text, iconKind, buttons, false};
    // A scripted failure throws before the call is appended, so a thrown dialog leaves no record.
    falharSePedido();
    // Any button set other than "OK" (case ignored) is a question: "OK" records true without using
    // the script, while "YESNO" takes the next answer.
    c.answer = responder(c, buttons.compare(u"OK", Qt::CaseInsensitive) != 0);
    FChamadas.append(c);
    return c.answer;
}

bool RecordingPresenter::showStandardBox(StandardBox kind, const QString& title,
                                         const QString& text, StandardButtons buttons)
{
    Call c{Operation::StandardBox, title, QString(), text, nomeDaCaixa(kind),
           buttons == StandardButtons::YesNo ? QStringLiteral("YESNO") : QStringLiteral("OK"),
           false};
    falharSePedido();
    c.answer = responder(c, buttons == StandardButtons::YesNo);
    FChamadas.append(c);
    return c.answer;
}

void RecordingPresenter::openWaitBox(const QString& title, const QString& text)
{
    FChamadas.append(Call{Operation::WaitOpen, title, QString(), text, {}, {}, false});
    // The count goes from 0 to 1 on the first open and stays at 1 on later opens.
    if (FCaixasCriadas == 0)
        FCaixasCriadas = 1;
    FCaixaVisivel = true;
    FCaixaTitulo = title;
    FCaixaTexto = text;
}

void RecordingPresenter::closeWaitBox()
{
    FChamadas.append(Call{Operation::WaitClose, {}, {}, {}, {}, {}, false});
    FCaixaVisivel = false;
}

void RecordingPresenter::setWaitProgress(int value, int maximum)
{
    // Progress is recorded as text, e.g. value 3 of maximum 10 as "3/10".
    FChamadas.append(Call{Operation::WaitProgress, {}, {},
                          QString::number(value) + u'/' + QString::number(maximum), {}, {},
                          false});
}

void RecordingPresenter::processEvents()
{
    ++FProcessamentos;
    // Every call is counted; Qt events run only when FProcessarQt is set and an application object
    // exists.
    if (FProcessarQt && QCoreApplication::instance())
        QCoreApplication::processEvents();
}
