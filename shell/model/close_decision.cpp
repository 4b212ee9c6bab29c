#include "shell/model/close_decision.h"

#include "common/errors.h"

CloseAnswer DecideClose(const CloseSteps& steps)
{
    try {
        steps.save();
    } catch (const Error& error) {
        // The question stands for the confirmation too: leaving without saving is leaving.
        return steps.leaveWithoutSaving(error.message()) ? CloseAnswer::Leave : CloseAnswer::Stay;
    }
    if (steps.confirmExit && !steps.confirmExit())
        return CloseAnswer::Stay;
    return CloseAnswer::Leave;
}
