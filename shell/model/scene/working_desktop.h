#pragma once
// WorkingDesktop: the desktop the shell works on and the files that keep it in the user folder:
// "ld" with its companion form state "ldd" (the main window's controls), the scene state
// "scndat.dll", and the graphics settings "settings.dat" read at start-up. It loads them with
// the damaged-file handling (a damaged file is kept aside and reported), saves them, and
// autosaves when something changed since the last save. It sees the window only as a StateForm.
#include "common/cvsaver.h"
#include "common/graphics_settings.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class DesktopScene;
class QObject;
class StateForm;

// The store every form-state file of the shell's windows is read and written with: labels are
// left out (their captions are the program's, not the user's).
TCVSaver FormStateStore();

// The window's blend level under these settings: 253 of 255 when translucent, else opaque.
int AlphaBlendValue(const GraphicsSettings& settings);

class WorkingDesktop {
public:
    // userFolder and settingsFolder end in "/"; log takes each line meant for the run log.
    WorkingDesktop(DesktopScene& model, StateForm& form, QString userFolder, QString settingsFolder,
                   std::function<void(const QString&)> log);

    // "<user folder>ld", the working desktop's file.
    QString FileName() const { return m_userFolder + QLatin1String("ld"); }

    // What a start-up load found.
    struct LoadOutcome {
        bool fileFound = false;    // false: nothing was read (for "ld": the first start)
        bool formRestored = false; // the form state was applied, whole or up to a bad line
        // For the user, one per damaged file: what is wrong and where the file was kept.
        QStringList damaged;
    };
    // Start-up: reads "ld", then "ldd" into the form. Each file on its own: a damaged one is
    // renamed aside ("<file>.damaged", "<file>.damaged1", ...), logged under the step
    // "LoadDesktop" and reported in damaged; a damaged "ld" leaves the form state unread.
    LoadOutcome LoadAtStartUp();
    // Start-up: restores the form from "scndat.dll" when it is there; what was read before a bad
    // line stays applied, and the file is kept aside as for LoadAtStartUp (step "LoadSceneState").
    LoadOutcome LoadSceneState();
    // Writes "scndat.dll" from the form (FileCreateError; the old file then stays).
    void SaveSceneState();

    // Replaces the desktop by the file's, then restores the form from "<file>d". A bad line
    // raises FileFormatError naming file and line (see DesktopScene::LoadDesktopFile).
    void Load(const QString& fileName, bool undoable = false);
    // Writes "<file>d" and the file together (the working desktop takes the animations along);
    // saving the working desktop counts as its last save. FileCreateError: the old files stay.
    void Save(const QString& fileName);
    // What the files hold now counts as saved: the next autosave writes only a change.
    void MarkSaved();
    // Writes "ld" and "ldd" in the background when the desktop or the form state differ from the
    // last save; true when a write began. A failed write is logged and the next one tries again.
    // context (on the caller's thread) must outlive the write's report.
    bool Autosave(QObject* context);

    // Reads "settings.dat" of the settings folder. A missing or damaged file (or one that cannot be
    // read) gives the defaults and one log line naming the file (and the line and key when damaged).
    GraphicsSettings ReadGraphicsSettings() const;
    QString GraphicsSettingsFile() const { return m_settingsFolder + QLatin1String(GraphicsSettingsFileName); }

private:
    // Renames a damaged start-up file aside, logs it under the step and returns the user's text.
    QString keepAside(const QString& fileName, const QString& error, const QString& step) const;

    DesktopScene& m_model;
    StateForm& m_form;
    QString m_userFolder;
    QString m_settingsFolder;
    std::function<void(const QString&)> m_log;
    // "ldd" as last saved (or loaded), and the model's DesktopRevision() that "ld" then held.
    QStringList m_savedCompanion;
    uint64_t m_savedRevision = 0;
};
