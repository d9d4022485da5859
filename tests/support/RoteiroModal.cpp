#include "tests/support/RoteiroModal.h"

#include <QApplication>
#include <QDialog>
#include <QTest>

#include <gtest/gtest.h>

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
    FUltima = janela;
    if (FPassos.empty() || FPassos.front().nome != janela->objectName()) {
        ADD_FAILURE() << "Unexpected modal window: " << janela->objectName().toStdString()
                      << (FPassos.empty() ? std::string(" (script finished)")
                                          : " (expected " + FPassos.front().nome.toStdString() + ")");
        if (auto* dialogo = qobject_cast<QDialog*>(janela))
            dialogo->reject();
        else
            janela->close();
        return;
    }
    Item item = std::move(FPassos.front());
    FPassos.pop_front();
    QApplication::setActiveWindow(janela);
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
