#pragma once
// ShellWindows: the shell's secondary windows, made in one place for the main block and the
// tests alike. Each is owned by the main window (above it, no task bar entry of its own) and
// wired to it; the main window reaches them only through this object. The members are kept in
// creation order, so they are destroyed in reverse order without a teardown written out.
#include "shell/model/accessories/computer_report.h"
#include "shell/ui/accessories/web_browser.h"

#include <functional>
#include <memory>
#include <optional>

namespace platform {
class SessionService;
} // namespace platform

namespace halvorn3d {
class TForm1;
} // namespace halvorn3d
class TForm2;
class TFormAN;
class TFormCam;
class TFormCI;
class TFormDM;
class TFormPref;
class TFormShutdown;
class TFormTR;
class TFormU;
struct ShellServices;

// What the secondary windows need of the system beyond the main window.
struct ShellWindowPorts {
    // The web browser's engine, opener and download folder (SystemBrowserPort in the shell).
    WebBrowserPort browser;
    // The computer information report's facts; empty: those of this machine.
    std::function<ComputerFacts()> computerFacts;
};

// The browser port of the running shell: the engine module beside the executable, with its
// storage under the user folder; the desktop's opener; the user's download folder.
WebBrowserPort SystemBrowserPort(const ShellServices& services);

class ShellWindows {
public:
    // Makes every secondary window over a started main window (after FormCreate), in this order:
    // the error dialog first (start-up errors held so far are then shown once the loop runs),
    // the preferences (they apply their stored values to the main window as they are made),
    // the shut-down dialog, the transformation editor, the animation and camera editors, the
    // icon properties, the desktop manager, the web browser, the computer information. The main
    // window reaches each from the moment it is made. The session service (logind in the shell)
    // carries out the shut-down dialog's restart and power off; it must outlive the windows.
    ShellWindows(halvorn3d::TForm1& main, platform::SessionService& sessions, ShellWindowPorts ports);
    // Makes only the error dialog: a main window run without its other windows (tests of it alone).
    explicit ShellWindows(halvorn3d::TForm1& main);
    // The main window stops reaching the windows, then they go, the error dialog last.
    ~ShellWindows();
    ShellWindows(const ShellWindows&) = delete;
    ShellWindows& operator=(const ShellWindows&) = delete;

    // Destroys the windows now, in reverse creation order, and lets the main window go; every
    // accessor returns null afterwards. The main window's destructor calls it when it goes first,
    // so that no window outlives the model it shows.
    void DestroyWindows();

    // Each window, or null when it is not made (or already gone).
    TForm2* ErrorDialog() const { return m_made ? m_made->errorDialog.get() : nullptr; }
    TFormPref* Preferences() const { return m_made ? m_made->preferences.get() : nullptr; }
    TFormShutdown* ShutdownDialog() const { return m_made ? m_made->shutdown.get() : nullptr; }
    TFormTR* TransformEditor() const { return m_made ? m_made->transform.get() : nullptr; }
    TFormAN* AnimationEditor() const { return m_made ? m_made->animations.get() : nullptr; }
    TFormCam* CameraEditor() const { return m_made ? m_made->cameras.get() : nullptr; }
    TFormU* IconProperties() const { return m_made ? m_made->icon.get() : nullptr; }
    TFormDM* DesktopManager() const { return m_made ? m_made->desks.get() : nullptr; }
    TFormWB* WebBrowser() const { return m_made ? m_made->browser.get() : nullptr; }
    TFormCI* ComputerInfo() const { return m_made ? m_made->computer.get() : nullptr; }

private:
    // In creation order: destroyed in reverse, the error dialog last.
    struct Windows {
        Windows();
        ~Windows();
        std::unique_ptr<TForm2> errorDialog;
        std::unique_ptr<TFormPref> preferences;
        std::unique_ptr<TFormShutdown> shutdown;
        std::unique_ptr<TFormTR> transform;
        std::unique_ptr<TFormAN> animations;
        std::unique_ptr<TFormCam> cameras;
        std::unique_ptr<TFormU> icon;
        std::unique_ptr<TFormDM> desks;
        std::unique_ptr<TFormWB> browser;
        std::unique_ptr<TFormCI> computer;
    };
    void makeErrorDialog();

    halvorn3d::TForm1* m_main;
    std::optional<Windows> m_made;
};
