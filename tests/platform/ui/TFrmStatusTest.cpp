/*
 * Tests of the single TFrmStatus wait box, driven through QtMessagePresenter and reached through
 * the global FrmStatus pointer. Opening creates the box once and then reuses it, updating its
 * title and status text and hiding the progress bar. setWaitProgress shows the bar with the value
 * and maximum it is given. Closing hides the box but keeps the same instance.
 */
#include <QLabel>
#include <QProgressBar>

#include <gtest/gtest.h>

#include "platform/ui/QtMessagePresenter.h"
#include "platform/ui/TFrmStatus.h"

namespace {

TEST(TFrmStatus, ClosingBeforeAnyOpeningCreatesNothing)
{
    QtMessagePresenter presenter;
    // The test compares against the previous pointer, not nullptr, because the global may already
    // exist from another test in the same process.
    TFrmStatus* antes = FrmStatus;
    presenter.closeWaitBox();
    presenter.setWaitProgress(1, 2);
    EXPECT_EQ(FrmStatus, antes);
}

TEST(TFrmStatus, OneBoxReusedWithItsTitleAndStatusTexts)
{
    QtMessagePresenter presenter;
    presenter.openWaitBox(QStringLiteral("Aguarde"), QStringLiteral("Gerando backup..."));
    ASSERT_NE(FrmStatus, nullptr);
    TFrmStatus* primeiro = FrmStatus;
    EXPECT_TRUE(FrmStatus->isVisible());
    EXPECT_TRUE(FrmStatus->windowFlags() & Qt::FramelessWindowHint);
    // The box is frameless and measures 700 by 95.
    EXPECT_EQ(FrmStatus->size(), QSize(700, 95));
    EXPECT_EQ(FrmStatus->pnTitulo->palette().color(QPalette::Window).name(),
              QStringLiteral("#1763a1"));
    EXPECT_EQ(FrmStatus->findChild<QLabel*>(QStringLiteral("LblBarraTitulo"))->text(),
              QStringLiteral("Aguarde"));
    EXPECT_EQ(FrmStatus->findChild<QLabel*>(QStringLiteral("lblStatus"))->text(),
              QStringLiteral("Gerando backup..."));
    EXPECT_FALSE(FrmStatus->pgbStatus->isVisible());

    // Progress 3 of 10 makes the bar visible with value 3 and maximum 10.
    presenter.setWaitProgress(3, 10);
    EXPECT_TRUE(FrmStatus->pgbStatus->isVisible());
    EXPECT_EQ(FrmStatus->pgbStatus->value(), 3);
    EXPECT_EQ(FrmStatus->pgbStatus->maximum(), 10);

    presenter.openWaitBox(QStringLiteral("Aguarde"), QStringLiteral("Compactando..."));
    EXPECT_EQ(FrmStatus, primeiro);
    EXPECT_EQ(FrmStatus->lblStatus->text(), QStringLiteral("Compactando..."));
    // Every opening starts with the progress bar hidden.
    EXPECT_FALSE(FrmStatus->pgbStatus->isVisible());

    presenter.closeWaitBox();
    EXPECT_EQ(FrmStatus, primeiro);
    EXPECT_FALSE(FrmStatus->isVisible());
}

} // namespace
