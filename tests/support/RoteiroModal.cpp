#include "tests/support/RoteiroModal.h"

#include <algorithm>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// How long a modal window may wait for the keyboard before the script gives up on it.
constexpr qint64 kLimiteAtivacaoMs = 60000;

void Fechar(QWidget* janela)
{
    if (auto* dialogo = qobject_cast<QDialog*>(janela))
        dialogo->reject();
    else
        janela->close();
}

} // namespace

RoteiroModal::RoteiroModal()
{
    FTimer.setInterval(5);
    QObject::connect(&FTimer, &QTimer::timeout, this, [this] { verificar(); });
    FTimer.start();
}

RoteiroModal::~RoteiroModal()
{
    for (const Item& item : FPassos)
        ADD_FAILURE() << "Modal window never shown: " << item.nome.toStdString();
}

void RoteiroModal::esperar(const QString& nomeJanela, Passo passo)
{
    FPassos.push_back({nomeJanela, std::move(passo)});
}

void RoteiroModal::verificar()
{
    QWidget* janela = QApplication::activeModalWidget();
    if (!janela || janela == FUltima || !janela->isVisible())
        return;
    // A person's keys reach the window once the window system has given it the keyboard: the
    // script waits for that and never activates a window itself. A window that never gets it
    // fails the test (a guard against a hang) and is closed.
    if (QApplication::activeWindow() != janela) {
        if (FAguardando != janela) {
            FAguardando = janela;
            FDesde.start();
        } else if (FDesde.elapsed() > kLimiteAtivacaoMs) {
            ADD_FAILURE() << "Modal window never got the keyboard: " << janela->objectName().toStdString()
                          << " (the active window is "
                          << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString()
                                                           : std::string("none"))
                          << ")";
            FUltima = janela;
            FForaDoRoteiro = true;
            Fechar(janela);
        }
        return;
    }
    FAguardando = nullptr;
    FUltima = janela;
    const bool proximo = !FPassos.empty() && FPassos.front().nome == janela->objectName();
    // A window already handled that comes back on top (a window it opened has closed) is the
    // same window going on with its work: a step runs only when the script names it next.
    if (!proximo && std::find(FVistas.begin(), FVistas.end(), janela) != FVistas.end()) {
        // Off the script, such a window waits for keys no step will press: closed, so that the
        // code path unwinds and the test ends with its failures instead of waiting on a screen.
        if (FForaDoRoteiro)
            Fechar(janela);
        return;
    }
    FVistas.push_back(janela);
    if (!proximo) {
        // What the window says, so that the failure tells why it appeared.
        QStringList textos;
        for (const QLabel* l : janela->findChildren<QLabel*>())
            if (!l->text().trimmed().isEmpty())
                textos << l->text();
        ADD_FAILURE() << "Unexpected modal window: " << janela->objectName().toStdString()
                      << (FPassos.empty() ? std::string(" (script finished)")
                                          : " (expected " + FPassos.front().nome.toStdString() + ")")
                      << ": " << textos.join(QStringLiteral(" | ")).toStdString();
        FForaDoRoteiro = true;
        Fechar(janela);
        return;
    }
    Item item = std::move(FPassos.front());
    FPassos.pop_front();
    item.passo(janela);
}

void Digitar(const QString& texto)
{
    if (QWidget* foco = QApplication::focusWidget())
        QTest::keyClicks(foco, texto);
}

void Pressionar(Qt::Key tecla, Qt::KeyboardModifiers modificadores)
{
    QWidget* alvo = QApplication::focusWidget();
    if (!alvo)
        alvo = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
    if (alvo)
        QTest::keyClick(alvo, tecla, modificadores);
}
