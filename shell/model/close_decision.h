#pragma once
// Whether a close of the shell (Esc, "Exit Halvorn3D", the error dialog's "Exit") ends it. The
// working desktop is saved first. When that save fails (a full disk, a folder that cannot be
// written) the user is asked once whether to leave without saving, and the file saved before
// stays as it was: the shell must never be a window that cannot be left.
#include <QString>
#include <functional>

enum class CloseAnswer { Leave, Stay };

struct CloseSteps {
    // Saves the working desktop; raises Error, with a message naming the file, when it cannot.
    std::function<void()> save;
    // Asks whether to leave without saving, giving the reason the save failed; true: leave.
    std::function<bool(const QString& reason)> leaveWithoutSaving;
    // The preferences' "Confirmation on Exit", asked after a save that worked; true: leave.
    // Empty when the preferences do not ask.
    std::function<bool()> confirmExit;
};

// Saves once, then asks at most one question: leave without saving when the save failed, else the
// confirmation when there is one. Errors other than Error pass through.
CloseAnswer DecideClose(const CloseSteps& steps);
