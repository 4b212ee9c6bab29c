#pragma once
// A main window over the fake window system, in a fresh program folder.
#include "common/atomic_file.h"
#include "platform/display_modes.h"
#include "platform/fake_window_system.h"
#include "shell/ui/error_dialog.h"
#include "shell/ui/main_window.h"
#include "shell/model/scene/desktop_scene.h"
#include "shell/model/scene/pointer_input.h"
#include "test_support.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

struct ShellFixture {
    QTemporaryDir dir;
    platform::FakeWindowSystem windows;
    platform::FakeDisplayModes displayModes;
    QList<QPoint> applicationMenus;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<TForm2> errorDialog;

    QString folder() const { return dir.path() + u'/'; }
    QString file(const char* name) const { return folder() + QLatin1String(name); }
    void writeSettings(const QStringList& lines) const { WriteTextLines(file("settings.dat"), lines); }

    // Makes and starts the main window as the main block does, and shows it unless told not to
    // (a test that only reads the scene's layout keeps it off the screen).
    TForm1& start(bool show = true)
    {
        windows.setScreenSize({ 1280, 1024 });
        ShellServices services;
        services.programFolder = folder();
        services.windows = &windows;
        services.displayModes = &displayModes;
        services.showApplicationsMenu = [this](QPoint at) { applicationMenus << at; };
        form = std::make_unique<TForm1>(services);
        form->FormCreate();
        errorDialog = std::make_unique<TForm2>();
        form->SetErrorDialog(errorDialog.get());
        if (show)
            form->show();
        return *form;
    }

    // Ends the run as the main block does: the dialog first, the main window last.
    void destroy()
    {
        if (form)
            form->SetErrorDialog(nullptr);
        errorDialog.reset();
        form.reset();
    }

    ~ShellFixture() { destroy(); }
};
