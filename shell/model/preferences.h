#pragma once
// ShellPreferences: the preferences that are decided on away from the preferences window. The
// window writes them through its port as its controls change; whatever decides (the close)
// reads them here, whether or not the window was ever made.
struct ShellPreferences {
    // "Confirmation on Exit": the close asks before the shell ends. Off until the user sets it.
    bool confirmOnExit = false;
};
