/*
 * Tests RecordingPresenter, the test double that installs itself as MessagePresenter::current()
 * for its lifetime and restores the previous presenter when it is destroyed, so nested instances
 * unwind in reverse order. It records every call with its operation, title, icon kind, buttons and
 * text. Questions are answered from a queue of scripted answers. A question with no answer, or an
 * answer left unused, is reported as a gtest failure, which EXPECT_NONFATAL_FAILURE from gtest-spi
 * catches within its block.
 */
#include <stdexcept>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "tests/support/RecordingPresenter.h"

namespace {

using Operation = RecordingPresenter::Operation;

TEST(RecordingPresenter, InstallsItselfAndRestoresThePrevious)
{
    MessagePresenter* antes = &MessagePresenter::current();
    {
        RecordingPresenter externo;
        EXPECT_EQ(&MessagePresenter::current(), &externo);
        {
            RecordingPresenter interno;
            EXPECT_EQ(&MessagePresenter::current(), &interno);
        }
        EXPECT_EQ(&MessagePresenter::current(), &externo);
    }
    EXPECT_EQ(&MessagePresenter::current(), antes);
}

// Only questions consume scripted answers. The OK dialog returns true without one, the PERGUNTA
// dialog takes true, the Yes/No box takes false, and the Ok warning returns true on its own. That
// leaves exactly two answers for two questions.
TEST(RecordingPresenter, KeepsEveryCallAndAnswersQuestionsInScriptOrder)
{
    RecordingPresenter r;
    r.answer(true);
    r.answer(false);
    MessagePresenter& p = MessagePresenter::current();
    EXPECT_TRUE(p.showDialog(QStringLiteral("Aviso"), QStringLiteral("T"), QStringLiteral("um"),
                             QStringLiteral("AVISO"), QStringLiteral("OK")));
    EXPECT_TRUE(p.showDialog(QStringLiteral("Pergunta"), QStringLiteral("T"), QStringLiteral("dois"),
                             QStringLiteral("PERGUNTA"), QStringLiteral("PERGUNTA")));
    EXPECT_FALSE(p.showStandardBox(StandardBox::Confirmation, QString(), QStringLiteral("três"),
                                   StandardButtons::YesNo));
    EXPECT_TRUE(p.showStandardBox(StandardBox::Warning, QString(), QStringLiteral("quatro"),
                                  StandardButtons::Ok));
    p.openWaitBox(QStringLiteral("Aguarde"), QStringLiteral("cinco"));
    p.setWaitProgress(2, 4);
    p.closeWaitBox();
    p.processEvents();

    // There are seven calls: four shows, then open, progress and close. processEvents is only
    // counted, not recorded, which is why index 5 is the progress call and index 6 the close.
    ASSERT_EQ(r.calls().size(), 7);
    EXPECT_EQ(r.calls()[1].operation, Operation::Dialog);
    EXPECT_EQ(r.calls()[1].windowTitle, QStringLiteral("Pergunta"));
    EXPECT_EQ(r.calls()[1].iconKind, QStringLiteral("PERGUNTA"));
    // Standard boxes record their kind in lowercase and their button set in uppercase.
    EXPECT_EQ(r.calls()[2].iconKind, QStringLiteral("confirmation"));
    EXPECT_EQ(r.calls()[2].buttons, QStringLiteral("YESNO"));
    EXPECT_EQ(r.calls()[3].iconKind, QStringLiteral("warning"));
    EXPECT_EQ(r.calls()[5].text, QStringLiteral("2/4"));
    EXPECT_EQ(r.calls()[6].operation, Operation::WaitClose);
    ASSERT_EQ(r.messages().size(), 4);
    EXPECT_EQ(r.messages()[3].text, QStringLiteral("quatro"));
    EXPECT_EQ(r.waitBoxesCreated(), 1);
    EXPECT_FALSE(r.waitBoxVisible());
    // The wait box text is kept after the box closes.
    EXPECT_EQ(r.waitBoxText(), QStringLiteral("cinco"));
    EXPECT_EQ(r.processEventsCount(), 1);
}

TEST(RecordingPresenter, ScriptedFailureRaisesInsteadOfShowing)
{
    RecordingPresenter r;
    // The scripted failure makes the next call throw, and the failed call is not recorded.
    r.failNext(QStringLiteral("sem tela"));
    EXPECT_THROW(MessagePresenter::current().showDialog({}, {}, QStringLiteral("x"), {},
                                                        QStringLiteral("OK")),
                 std::runtime_error);
    EXPECT_TRUE(r.calls().isEmpty());
}

TEST(RecordingPresenter, AQuestionWithoutAnAnswerFailsTheTest)
{
    // The presenter is created and destroyed inside the macro, so the failure it reports on
    // destruction is caught there and matched by this substring.
    EXPECT_NONFATAL_FAILURE(
        {
            RecordingPresenter r;
            EXPECT_FALSE(MessagePresenter::current().showStandardBox(
                StandardBox::Confirmation, {}, QStringLiteral("Excluir?"), StandardButtons::YesNo));
        },
        "Question without a scripted answer");
}

// An answer left in the queue is only reported when the presenter is destroyed.
TEST(RecordingPresenter, AnUnusedAnswerFailsTheTest)
{
    EXPECT_NONFATAL_FAILURE(
        {
            RecordingPresenter r;
            r.answer(true);
        },
        "never used");
}

} // namespace
