#include "shell/model/scene/working_desktop.h"

#include "common/atomic_file.h"
#include "common/errors.h"
#include "common/form_state.h"
#include "shell/model/scene/desktop_scene.h"

#include <QFileInfo>

TCVSaver FormStateStore()
{
    TCVSaver store;
    store.SkipClass(QStringLiteral("TLabel"));
    return store;
}

int AlphaBlendValue(const GraphicsSettings& settings)
{
    return settings.transparent ? 253 : 255;
}

WorkingDesktop::WorkingDesktop(DesktopScene& model, StateForm& form, QString userFolder, QString settingsFolder,
                               std::function<void(const QString&)> log)
    : m_model(model), m_form(form), m_userFolder(std::move(userFolder)), m_settingsFolder(std::move(settingsFolder)),
      m_log(std::move(log))
{}

QString WorkingDesktop::keepAside(const QString& fileName, const QString& error, const QString& step) const
{
    // Kept, not read again: the next save would replace what the user had with what is left.
    const QString kept = KeepDamagedFileAside(fileName);
    if (m_log)
        m_log(QStringLiteral("Error in start-up step \"%1\": %2").arg(step, error));
    return kept.isEmpty() ? QStringLiteral("%1\nThe file could not be moved aside.").arg(error)
                          : QStringLiteral("%1\nThe file was kept as \"%2\".").arg(error, kept);
}

WorkingDesktop::LoadOutcome WorkingDesktop::LoadAtStartUp()
{
    LoadOutcome outcome;
    const QString fileName = FileName();
    if (!QFileInfo(fileName).isFile())
        return outcome;
    outcome.fileFound = true;
    // Each file on its own: a damaged one is kept aside and reported; the other is used as it is.
    try {
        m_model.LoadDesktopFile(fileName);
    } catch (const Error& error) {
        outcome.damaged << keepAside(fileName, error.message(), QStringLiteral("LoadDesktop"));
        return outcome;
    }
    const QString companionName = fileName + u'd';
    outcome.formRestored = true;
    try {
        FormStateStore().LoadForm(m_form, companionName);
    } catch (const Error& error) {
        outcome.damaged << keepAside(companionName, error.message(), QStringLiteral("LoadDesktop"));
    }
    return outcome;
}

WorkingDesktop::LoadOutcome WorkingDesktop::LoadSceneState()
{
    LoadOutcome outcome;
    const QString fileName = m_userFolder + QLatin1String("scndat.dll");
    if (!QFileInfo(fileName).isFile())
        return outcome;
    outcome.fileFound = true;
    outcome.formRestored = true;
    // What was read before a bad line stays applied; the file goes aside, so that the save at
    // the exit does not replace the values after that line with what the controls hold.
    try {
        FormStateStore().LoadForm(m_form, fileName);
    } catch (const Error& error) {
        outcome.damaged << keepAside(fileName, error.message(), QStringLiteral("LoadSceneState"));
    }
    return outcome;
}

void WorkingDesktop::SaveSceneState()
{
    FormStateStore().SaveForm(m_form, m_userFolder + QLatin1String("scndat.dll"));
}

void WorkingDesktop::Load(const QString& fileName, bool undoable)
{
    m_model.LoadDesktopFile(fileName, undoable);
    FormStateStore().LoadForm(m_form, fileName + u'd');
}

void WorkingDesktop::Save(const QString& fileName)
{
    TCVSaver companion = FormStateStore();
    companion.ReadForm(m_form);
    const uint64_t revision = m_model.DesktopRevision();
    // Written together: each beside its file before any is put in place, so a file that cannot
    // be written leaves the old ones as they were. The working desktop takes the animations along.
    const bool working = fileName == FileName();
    m_model.SaveDesktopFiles(fileName, companion.Lines(), working);
    if (working) {
        m_savedCompanion = companion.Lines();
        m_savedRevision = revision;
    }
}

void WorkingDesktop::MarkSaved()
{
    try {
        TCVSaver companion = FormStateStore();
        companion.ReadForm(m_form);
        m_savedCompanion = companion.Lines();
        m_savedRevision = m_model.DesktopRevision();
    } catch (const Error&) {
    }
}

bool WorkingDesktop::Autosave(QObject* context)
{
    TCVSaver companion = FormStateStore();
    companion.ReadForm(m_form);
    // The model's revision says whether the desktop changed: formatting the whole desktop to
    // compare it froze the interface for a tenth of a second at 10,000 icons.
    const uint64_t revision = m_model.DesktopRevision();
    if (companion.Lines() == m_savedCompanion && revision == m_savedRevision)
        return false; // nothing the exit would save has changed
    // Formatted and written on a thread of its own: at 10,000 icons the write held the interface
    // for a twentieth of a second after every click. What is being written counts as saved.
    m_savedCompanion = companion.Lines();
    m_savedRevision = revision;
    m_model.SaveDesktopFilesInBackground(FileName(), companion.Lines(), true, context, [this](const QString& message) {
        // The next autosave tries again, the exit too and says so; here a line in the log is enough.
        m_savedCompanion.clear();
        m_savedRevision = 0;
        if (m_log)
            m_log(QStringLiteral("The working desktop could not be saved: %1").arg(message));
    });
    return true;
}

GraphicsSettings WorkingDesktop::ReadGraphicsSettings() const
{
    const QString fileName = GraphicsSettingsFile();
    const auto log = [this](const QString& line) {
        if (m_log)
            m_log(line);
    };
    if (!QFileInfo(fileName).isFile()) {
        // A missing file is no reason for an empty desktop: use the settings program's defaults.
        // Something else under its name (a folder, a named pipe) is not read, and said so.
        const QFileInfo info(fileName);
        log(QStringLiteral("%1: %2; using full-screen off, face culling on, no translucency")
                .arg(fileName, info.exists() || info.isSymLink() ? QStringLiteral("not a regular file")
                                                                 : QStringLiteral("file not found")));
        return DefaultGraphicsSettings();
    }
    try {
        TCVSaver store;
        store.LoadIfExists(fileName);
        return ReadGraphicsSettingsValues(store, fileName);
    } catch (const FileFormatError& error) {
        log(QStringLiteral("%1; using full-screen off, face culling on, no translucency").arg(error.message()));
        return DefaultGraphicsSettings();
    }
}
