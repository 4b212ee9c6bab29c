// Leaving the shell when its desktop cannot be saved: one save, at most one question.
#include "common/errors.h"
#include "shell/model/close_decision.h"

#include <gtest/gtest.h>

TEST(CloseDecision, AFailedSaveAsksOnceWhetherToLeaveAndNothingElse)
{
    // Each row is one way through the decision. leaveAnswer matters only where saveFails is true,
    // since after a good save the question must not be asked. In the row "not asked again to
    // confirm", the save throws, the user agrees to leave, and confirmExit stays uncalled although
    // it is set.
    const struct {
        const char* what;
        bool saveFails;
        bool leaveAnswer;
        int confirm; // -1: the preferences do not ask; 0: the user says no; 1: yes
        CloseAnswer expected;
        int questions; // leave-without-saving questions
        int confirmations;
    } cases[] = {
        { "saved, nothing to ask", false, false, -1, CloseAnswer::Leave, 0, 0 },
        { "saved, confirmed", false, false, 1, CloseAnswer::Leave, 0, 1 },
        { "saved, not confirmed", false, false, 0, CloseAnswer::Stay, 0, 1 },
        { "not saved, leaves", true, true, -1, CloseAnswer::Leave, 1, 0 },
        { "not saved, stays", true, false, -1, CloseAnswer::Stay, 1, 0 },
        { "not saved, leaves: not asked again to confirm", true, true, 1, CloseAnswer::Leave, 1, 0 },
        { "not saved, stays although exit is confirmed", true, false, 1, CloseAnswer::Stay, 1, 0 },
    };
    for (const auto& c : cases) {
        // Declared inside the loop, so each row counts from zero; the steps below capture these by
        // reference.
        int saves = 0, questions = 0, confirmations = 0;
        QString reason;
        CloseSteps steps;
        steps.save = [&] {
            ++saves;
            if (c.saveFails)
                throw FileCreateError("Cannot create file \"/home/user/ld\". No space left on device");
        };
        steps.leaveWithoutSaving = [&](const QString& why) {
            ++questions;
            reason = why;
            return c.leaveAnswer;
        };
        // With -1 the step stays an empty function, which is how DecideClose learns that no
        // confirmation is wanted.
        if (c.confirm >= 0)
            steps.confirmExit = [&] {
                ++confirmations;
                return c.confirm == 1;
            };
        EXPECT_EQ(DecideClose(steps), c.expected) << c.what;
        EXPECT_EQ(saves, 1) << c.what;
        EXPECT_EQ(questions, c.questions) << c.what;
        EXPECT_EQ(confirmations, c.confirmations) << c.what;
        // The exception's message must reach the question unchanged; after a good save nothing has
        // set reason.
        EXPECT_EQ(reason, c.saveFails ? "Cannot create file \"/home/user/ld\". No space left on device" : "") << c.what;
    }
}
