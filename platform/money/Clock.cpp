/*
 * Keeps the source of now() and the wait as process-wide functions in function-local statics. When
 * one is empty, the system clock or the program's own wait is used. The setters return the
 * previous function so callers can put it back.
 */
#include "platform/money/Clock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace {

std::function<QDateTime()>& fonteAtual()
{
    static std::function<QDateTime()> fonte;
    return fonte;
}

std::function<void(int)>& esperaAtual()
{
    static std::function<void(int)> espera;
    return espera;
}

void esperaDoPrograma(int ms)
{
    QCoreApplication* app = QCoreApplication::instance();
    // With no application object, or off its thread, there is no event loop to run here, so the
    // thread sleeps.
    if (app == nullptr || app->thread() != QThread::currentThread()) {
        QThread::msleep(static_cast<unsigned long>(ms));
        return;
    }
    QEventLoop laco;
    QTimer::singleShot(ms, &laco, &QEventLoop::quit);
    laco.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

namespace Clock {

QDateTime now()
{
    const auto& fonte = fonteAtual();
    return fonte ? fonte() : QDateTime::currentDateTime();
}

QDate today()
{
    return now().date();
}

std::function<QDateTime()> setSource(std::function<QDateTime()> fonte)
{
    std::function<QDateTime()> anterior = std::move(fonteAtual());
    fonteAtual() = std::move(fonte);
    return anterior;
}

void wait(int ms)
{
    // Zero or a negative wait returns at once, without calling any installed wait.
    if (ms <= 0)
        return;
    const auto& espera = esperaAtual();
    if (espera)
        espera(ms);
    else
        esperaDoPrograma(ms);
}

std::function<void(int)> setWait(std::function<void(int)> espera)
{
    std::function<void(int)> anterior = std::move(esperaAtual());
    esperaAtual() = std::move(espera);
    return anterior;
}

} // namespace Clock
