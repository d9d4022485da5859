/*
 * Checks the splash screen's progress arithmetic, then its window. TProgressoSplash is driven as a
 * plain object: IniciarCarregamento sets the step count, each ProximaEtapa advances one step, and
 * ProgressoAtual and LarguraPreenchimento derive the per cent and the fill width from that. The
 * TFrmSplash test makes the same calls through the window and checks that its labels and inner
 * panel follow. It then closes the window to see it delete itself and clear the global FrmSplash
 * pointer.
 */
#include "app/TProgressoSplash.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPointer>

#include <gtest/gtest.h>

#include "app/TFrmSplash.h"
#include "tests/support/QtPrinters.h"

namespace {

TEST(ProgressoSplash, NineStepsAndTheFillWidth)
{
    TProgressoSplash p;
    p.ProximaEtapa();
    EXPECT_EQ(p.EtapaAtual(), 0);  // nothing before the start
    p.IniciarCarregamento(9);
    // Per cent and the width on a 650-pixel track (halves to even: 71.5 -> 72, 214.5 -> 214).
    const int progresso[] = {11, 22, 33, 44, 55, 66, 77, 88, 100};
    // The per cent truncates (8 of 9 steps is 88.9, so 88), and the width is that per cent of the
    // track: step 5 is 55% of 650 = 357.5, rounded to the even 358.
    const int largura[] = {72, 143, 214, 286, 358, 429, 500, 572, 650};
    for (int i = 0; i < 9; ++i) {
        p.ProximaEtapa();
        EXPECT_EQ(p.EtapaAtual(), i + 1);
        EXPECT_EQ(p.ProgressoAtual(), progresso[i]);
        EXPECT_EQ(p.LarguraPreenchimento(650), largura[i]) << i + 1;
    }
    // More steps than announced keep the bar full.
    p.ProximaEtapa();
    p.ProximaEtapa();
    // The step counter also stops at the announced total instead of counting the extra calls.
    EXPECT_EQ(p.EtapaAtual(), 9);
    EXPECT_EQ(p.ProgressoAtual(), 100);
    EXPECT_EQ(p.LarguraPreenchimento(650), 650);
}

TEST(ProgressoSplash, NoOrNegativeStepsCountAsOne)
{
    for (const int total : {0, -5}) {
        TProgressoSplash p;
        // A count below one is clamped to one, so the single step goes from 0 straight to the full
        // 650 pixels.
        p.IniciarCarregamento(total);
        EXPECT_EQ(p.TotalEtapas(), 1);
        EXPECT_EQ(p.LarguraPreenchimento(650), 0);
        p.ProximaEtapa();
        EXPECT_EQ(p.ProgressoAtual(), 100) << total;
        EXPECT_EQ(p.LarguraPreenchimento(650), 650);
    }
    TProgressoSplash p;
    p.IniciarCarregamento(3);
    // Finishing sets the per cent to 100 without moving the step counter, and a fresh start clears
    // the per cent again.
    p.FinalizarCarregamento();
    EXPECT_EQ(p.ProgressoAtual(), 100);
    EXPECT_EQ(p.EtapaAtual(), 0);
    p.IniciarCarregamento(4);
    EXPECT_EQ(p.ProgressoAtual(), 0);
}

TEST(FrmSplash, TextsBarAndGlobalReference)
{
    // Constructing the window is enough to set the global FrmSplash; the QPointer lets the test
    // see the window's own deletion later.
    QPointer<TFrmSplash> splash = new TFrmSplash;
    EXPECT_EQ(FrmSplash, splash.data());
    EXPECT_EQ(splash->size(), QSize(700, 350));
    EXPECT_FALSE(splash->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(splash->LblBarraTitulo->text(), QStringLiteral("SISTEMA DE GESTÃO COMERCIAL - CARREGANDO..."));
    EXPECT_EQ(splash->lblCarregando->text(), QStringLiteral("Inicializando sistema..."));
    splash->show();
    EXPECT_EQ(splash->lblVersao->text(), QStringLiteral(ZAVO_VERSAO " | Build 2026"));
    EXPECT_EQ(splash->pnlBarraProgresso->width(), 650);

    splash->IniciarCarregamento(9);
    EXPECT_EQ(splash->LblBarraTitulo->text(), QStringLiteral("[Iniciando sistema...]"));
    EXPECT_EQ(splash->lblCarregando->text(), QStringLiteral("Preparando..."));
    EXPECT_EQ(splash->pnlProgresso->width(), 0);
    splash->ProximaEtapa(QStringLiteral("Conectando ao banco de dados..."));
    EXPECT_EQ(splash->LblBarraTitulo->text(), QStringLiteral("[Conectando ao banco de dados...]"));
    EXPECT_EQ(splash->lblCarregando->text(), QStringLiteral("Conectando ao banco de dados..."));
    // Step 1 of 9: the same 72 pixels as in the arithmetic test.
    EXPECT_EQ(splash->pnlProgresso->width(), 72);
    // A new message changes only the label; the bar stays where it was.
    splash->AtualizarMensagem(QStringLiteral("Outro"));
    EXPECT_EQ(splash->lblCarregando->text(), QStringLiteral("Outro"));
    EXPECT_EQ(splash->pnlProgresso->width(), 72);
    splash->FinalizarCarregamento(QStringLiteral("Sistema pronto!"));
    EXPECT_EQ(splash->LblBarraTitulo->text(), QStringLiteral("[Sistema pronto!]"));
    EXPECT_EQ(splash->pnlProgresso->width(), 650);

    splash->close();  // frees itself
    // close() only schedules the deletion; delivering the deferred deletes runs it, and after that
    // both the QPointer and the global are null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(splash);
    EXPECT_EQ(FrmSplash, nullptr);
}

} // namespace
