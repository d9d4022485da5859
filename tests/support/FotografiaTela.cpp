/*
 * Waits until the window is on screen, grabs its top-level window's area from the screen and
 * writes it as a PNG under the given folder.
 */
#include "tests/support/FotografiaTela.h"

#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

void FotografarJanela(QWidget* janela, const QString& pasta, const QString& nome)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(janela));
    // qWait runs the event loop, so paint events still queued are handled before the grab.
    QTest::qWait(150);
    QWidget* topo = janela->window();
    const QRect area(topo->mapToGlobal(QPoint(0, 0)), topo->size());
    const QPixmap imagem = topo->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    QDir().mkpath(pasta);
    const QString caminho = pasta + QLatin1Char('/') + nome;
    QFile::remove(caminho);
    EXPECT_TRUE(imagem.save(caminho, "PNG")) << caminho.toStdString();
    // A picture 300 pixels wide or less fails the test.
    EXPECT_GT(imagem.width(), 300);
}
