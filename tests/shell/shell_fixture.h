#pragma once
// A main window over the fake window system, in a fresh program folder, with its secondary
// windows made as the main block makes them (shell/ui/shell_windows.h).
#include "common/atomic_file.h"
#include "platform/display_modes.h"
#include "platform/fake_window_system.h"
#include "platform/session_service.h"
#include "shell/model/scene/desktop_scene.h"
#include "shell/model/scene/pointer_input.h"
#include "shell/ui/error_dialog.h"
#include "shell/ui/main_window.h"
#include "shell/ui/shell_windows.h"
#include "test_support.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

struct ShellFixture {
    QTemporaryDir dir;
    platform::FakeWindowSystem windows;
    platform::FakeDisplayModes displayModes;
    platform::FakeSessionService sessions;
    QList<QPoint> applicationMenus;
    std::unique_ptr<halvorn3d::TForm1> form;
    // The secondary windows, made by start (the error dialog only) or startWithWindows (all).
    std::unique_ptr<ShellWindows> shellWindows;
    TForm2* errorDialog = nullptr;

    QString folder() const { return dir.path() + u'/'; }
    QString file(const char* name) const { return folder() + QLatin1String(name); }
    void writeSettings(const QStringList& lines) const { WriteTextLines(file("settings.dat"), lines); }

    // Makes and starts the main window as the main block does, with the error dialog of its
    // other windows, and shows it unless told not to (a test that only reads the scene's layout
    // keeps it off the screen).
    halvorn3d::TForm1& start(bool show = true)
    {
        makeMainWindow();
        shellWindows = std::make_unique<ShellWindows>(*form);
        errorDialog = shellWindows->ErrorDialog();
        if (show)
            form->show();
        return *form;
    }

    // As start, with every secondary window made and wired as the main block makes them. The
    // ports give the browser's engine (none by default) and the computer's facts (by default an
    // empty report, not this machine's).
    ShellWindows& startWithWindows(ShellWindowPorts ports = {}, bool show = true)
    {
        makeMainWindow();
        if (!ports.computerFacts)
            ports.computerFacts = [] { return ComputerFacts {}; };
        shellWindows = std::make_unique<ShellWindows>(*form, sessions, std::move(ports));
        errorDialog = shellWindows->ErrorDialog();
        if (show)
            form->show();
        return *shellWindows;
    }

    // Ends the run as the main block does: the secondary windows first, the main window last.
    void destroy()
    {
        errorDialog = nullptr;
        shellWindows.reset();
        form.reset();
    }

    ~ShellFixture() { destroy(); }

private:
    void makeMainWindow()
    {
        windows.setScreenSize({ 1280, 1024 });
        ShellServices services;
        services.programFolder = folder();
        services.windows = &windows;
        services.displayModes = &displayModes;
        services.showApplicationsMenu = [this](QPoint at) { applicationMenus << at; };
        form = std::make_unique<halvorn3d::TForm1>(services);
        form->FormCreate();
    }
};
