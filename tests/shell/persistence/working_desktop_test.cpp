// The working desktop without a window: "ld" and "ldd" loaded at start-up with a damaged file kept
// aside and reported, saved together, autosaved only when something changed, the scene state, and
// "settings.dat" read with its defaults and log line. The window is a small fake form.
#include "common/atomic_file.h"
#include "common/errors.h"
#include "common/form_state.h"
#include "engine/scene.h"
#include "shell/model/scene/desktop_scene.h"
#include "shell/model/scene/icon_shapes.h"
#include "shell/model/scene/working_desktop.h"

#include "test_support.h"
#include <QDir>
#include <QMap>
#include <QObject>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A control as form-state files see it: its values by key suffix, the kind's zero until set.
class FakeControl : public StateComponent {
public:
    FakeControl(QString name, QString className, StateKind kind)
        : m_name(std::move(name)), m_className(std::move(className)), m_kind(kind)
    {}
    QString componentName() const override { return m_name; }
    QString className() const override { return m_className; }
    StateKind stateKind() const override { return m_kind; }
    QVariant stateValue(const char* suffix) const override
    {
        if (values.contains(QLatin1String(suffix)))
            return values.value(QLatin1String(suffix));
        for (const StateKey& key : StateKeysOf(m_kind))
            if (qstrcmp(key.suffix, suffix) == 0)
                return key.type == StateValueType::Text      ? QVariant(QString())
                       : key.type == StateValueType::Boolean ? QVariant(false)
                       : key.type == StateValueType::Float   ? QVariant(0.0)
                                                             : QVariant(0);
        return {};
    }
    void applyStateValue(const char* suffix, const QVariant& value) override { values[QLatin1String(suffix)] = value; }
    QMap<QString, QVariant> values;

private:
    QString m_name, m_className;
    StateKind m_kind;
};

// The main window as the working desktop sees it: a number field, a box and a label.
class FakeForm : public StateForm {
public:
    QList<StateComponent*> stateComponents() const override
    {
        return { const_cast<FakeControl*>(&counter), const_cast<FakeControl*>(&box),
                 const_cast<FakeControl*>(&caption) };
    }
    FakeControl counter { "Counter", "TSpinEdit", StateKind::SpinEdit };
    FakeControl box { "Box", "TCheckBox", StateKind::CheckBox };
    FakeControl caption { "Caption", "TLabel", StateKind::Label }; // left out of every file
};

struct Working {
    QTemporaryDir dir;
    QString folder = dir.path() + u'/';
    QObject context; // what a background write reports to: outlives the model, which joins the write
    DesktopScene scene { folder };
    FakeForm form;
    QStringList log;
    WorkingDesktop working { scene, form, folder, folder, [this](const QString& line) { log << line; } };
    Working()
    {
        scene.BuildCameraAndLight();
        scene.BuildStartPanel();
        scene.BuildFloor();
        scene.BuildThisComputer();
    }
    QString file(const char* name) const { return folder + QLatin1String(name); }
    int icons() const
    {
        int n = 0;
        for (engine::TGLBaseSceneObject* object : scene.SceneRoot()->children())
            n += object->Tag() == TagIcon;
        return n;
    }
    // A working desktop of one icon more than the fixed scene, its companion holding Counter 7.
    void writeGoodDesktop()
    {
        scene.CreateIcon(1, "Beach", "/home/ann/beach.jpg", { -1.5f, 0.25f, -4 }, 0.5f);
        form.counter.values[".value"] = 7;
        working.Save(working.FileName());
    }
};

// A desktop file whose line is damaged: its first number replaced by a word.
QStringList damagedDesktop(const QString& fileName)
{
    QStringList lines = QString::fromLatin1(bytesOf(fileName)).split(QStringLiteral("\r\n"));
    for (QString& line : lines) {
        bool number = false;
        line.toDouble(&number);
        if (number) {
            line = QStringLiteral("several");
            break;
        }
    }
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

TEST(WorkingDesktop, SavingWritesTheDesktopAndItsCompanionTogetherLabelsLeftOut)
{
    Working w;
    w.writeGoodDesktop();
    w.form.box.values[".checked"] = true;
    w.working.Save(w.working.FileName());
    EXPECT_EQ(bytesOf(w.file("ldd")), "Counter.value=7\r\nBox.checked=-1\r\nBox.left=0\r\nBox.top=0\r\n");
    // The desktop as the model writes it, byte for byte.
    w.scene.SaveDesktopFile(w.file("same"));
    EXPECT_EQ(bytesOf(w.file("ld")), bytesOf(w.file("same")));
    EXPECT_NE(bytesOf(w.file("ld")), "<missing>");

    // Another name gets its own companion ("<file>d"), and is not the working desktop's save.
    w.form.counter.values[".value"] = 8;
    w.working.Save(w.file("named"));
    EXPECT_TRUE(bytesOf(w.file("namedd")).startsWith("Counter.value=8\r\n"));
    EXPECT_TRUE(bytesOf(w.file("ldd")).startsWith("Counter.value=7\r\n"));
    EXPECT_TRUE(w.working.Autosave(&w.context)) << "\"ld\" still holds 7: the autosave writes";
}

TEST(WorkingDesktop, StartUpReadsTheDesktopThenItsCompanion)
{
    Working w;
    EXPECT_FALSE(w.working.LoadAtStartUp().fileFound) << "no \"ld\": the first start";
    EXPECT_TRUE(w.log.isEmpty());

    w.writeGoodDesktop();
    Working again;
    QDir().rename(w.file("ld"), again.file("ld"));
    QDir().rename(w.file("ldd"), again.file("ldd"));
    const WorkingDesktop::LoadOutcome loaded = again.working.LoadAtStartUp();
    EXPECT_TRUE(loaded.fileFound);
    EXPECT_TRUE(loaded.formRestored);
    EXPECT_TRUE(loaded.damaged.isEmpty());
    EXPECT_EQ(again.icons(), w.icons());
    EXPECT_EQ(again.form.counter.values.value(".value"), 7);
    EXPECT_TRUE(again.log.isEmpty()) << again.log.join('\n').toStdString();
}

TEST(WorkingDesktop, ADamagedFileAtStartUpIsKeptAsideLoggedAndReportedOnce)
{
    const struct {
        const char* what;
        bool damagedDesktop; // else the companion is damaged
        bool earlierKept;    // a file kept aside before: the next name is taken
    } cases[] = {
        { "desktop", true, false },
        { "desktop, kept once before", true, true },
        { "companion", false, false },
    };
    for (const auto& c : cases) {
        Working w;
        w.writeGoodDesktop();
        const int iconsSaved = w.icons();
        const QString damaged = c.damagedDesktop ? w.file("ld") : w.file("ldd");
        QStringList lines = c.damagedDesktop ? damagedDesktop(damaged)
                                             : QStringList { "Counter.value=9", "Box.checked=perhaps" };
        WriteTextLines(damaged, lines);
        const QByteArray damagedBytes = bytesOf(damaged);
        if (c.earlierKept)
            WriteTextLines(damaged + ".damaged", { "older" });
        const QString keptAs = damaged + (c.earlierKept ? ".damaged1" : ".damaged");

        Working fresh;
        QDir().rename(w.file("ld"), fresh.file("ld"));
        QDir().rename(w.file("ldd"), fresh.file("ldd"));
        if (c.earlierKept)
            QDir().rename(damaged + ".damaged", fresh.folder + QFileInfo(damaged).fileName() + ".damaged");
        const QString freshDamaged = fresh.folder + QFileInfo(damaged).fileName();
        const QString freshKept = fresh.folder + QFileInfo(keptAs).fileName();

        const WorkingDesktop::LoadOutcome loaded = fresh.working.LoadAtStartUp();
        EXPECT_TRUE(loaded.fileFound) << c.what;
        ASSERT_EQ(loaded.damaged.size(), 1) << c.what;
        EXPECT_TRUE(loaded.damaged[0].contains(freshDamaged)) << loaded.damaged[0].toStdString();
        EXPECT_TRUE(loaded.damaged[0].contains("line ")) << loaded.damaged[0].toStdString();
        EXPECT_TRUE(loaded.damaged[0].endsWith(QStringLiteral("The file was kept as \"%1\".").arg(freshKept)))
            << loaded.damaged[0].toStdString();
        // Moved aside whole, so the next save cannot replace what the user had.
        EXPECT_FALSE(QFileInfo::exists(freshDamaged)) << c.what;
        EXPECT_EQ(bytesOf(freshKept), damagedBytes) << c.what;
        if (c.earlierKept)
            EXPECT_EQ(bytesOf(fresh.folder + "ld.damaged"), "older\r\n");
        ASSERT_EQ(fresh.log.size(), 1) << c.what;
        EXPECT_TRUE(fresh.log[0].startsWith("Error in start-up step \"LoadDesktop\": " + freshDamaged))
            << fresh.log[0].toStdString();
        if (c.damagedDesktop) {
            // The desktop stays the fixed scene, and its companion is not read for it.
            EXPECT_FALSE(loaded.formRestored);
            EXPECT_EQ(fresh.icons(), 1) << "This Computer only";
            EXPECT_FALSE(fresh.form.counter.values.contains(".value"));
            EXPECT_TRUE(QFileInfo::exists(fresh.file("ldd")));
        } else {
            // The desktop is used; what the companion held before its bad line stays applied.
            EXPECT_TRUE(loaded.formRestored);
            EXPECT_EQ(fresh.icons(), iconsSaved);
            EXPECT_EQ(fresh.form.counter.values.value(".value"), 9);
        }
    }
}

TEST(WorkingDesktop, TheAutosaveWritesOnlyWhatChangedSinceTheLastSave)
{
    Working w;
    w.writeGoodDesktop();
    w.working.MarkSaved();
    EXPECT_FALSE(w.working.Autosave(&w.context)) << "nothing changed";
    const auto written = [&](const QByteArray& companionStart) {
        return QTest::qWaitFor([&] { return bytesOf(w.file("ldd")).startsWith(companionStart); }, 5000);
    };

    // A control changed: both files are written.
    QFile::remove(w.file("ld"));
    w.form.counter.values[".value"] = 8;
    EXPECT_TRUE(w.working.Autosave(&w.context));
    EXPECT_TRUE(written("Counter.value=8\r\n"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(w.file("ld")); }, 5000));
    EXPECT_FALSE(w.working.Autosave(&w.context)) << "what is written counts as saved";

    // The desktop changed (an icon more): written, with the desktop as it is now.
    w.scene.CreateIcon(1, "Notes", "/home/ann/notes.txt", { 1.5f, 0.25f, -4 }, 0.5f);
    const QByteArray before = bytesOf(w.file("ld"));
    EXPECT_TRUE(w.working.Autosave(&w.context));
    EXPECT_TRUE(QTest::qWaitFor([&] { return bytesOf(w.file("ld")) != before; }, 5000));
    w.scene.SaveDesktopFile(w.file("now"));
    EXPECT_EQ(bytesOf(w.file("ld")), bytesOf(w.file("now")));
    EXPECT_FALSE(w.working.Autosave(&w.context));

    // A save of the working desktop by its name counts as the last save too.
    w.form.counter.values[".value"] = 10;
    w.working.Save(w.working.FileName());
    EXPECT_FALSE(w.working.Autosave(&w.context));
    EXPECT_TRUE(w.log.isEmpty()) << w.log.join('\n').toStdString();
}

TEST(WorkingDesktop, AFailedAutosaveIsLoggedAndTheNextOneTriesAgain)
{
    Working w;
    w.writeGoodDesktop();
    w.working.MarkSaved();
    // "ld" cannot be replaced: a folder stands in its place.
    QFile::remove(w.file("ld"));
    ASSERT_TRUE(QDir().mkdir(w.file("ld")));
    w.form.counter.values[".value"] = 8;
    EXPECT_TRUE(w.working.Autosave(&w.context));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.log.isEmpty(); }, 5000));
    EXPECT_TRUE(w.log[0].startsWith("The working desktop could not be saved: ")) << w.log[0].toStdString();
    EXPECT_TRUE(w.log[0].contains(w.file("ld"))) << w.log[0].toStdString();
    EXPECT_TRUE(bytesOf(w.file("ldd")).startsWith("Counter.value=7\r\n")) << "written together or not at all";
    EXPECT_TRUE(w.working.Autosave(&w.context)) << "nothing changed, but nothing was saved either";
}

TEST(WorkingDesktop, TheSceneStateIsSavedAndADamagedOneKeptAsideWithWhatItRestored)
{
    Working w;
    EXPECT_FALSE(w.working.LoadSceneState().fileFound);
    w.form.counter.values[".value"] = 3;
    w.working.SaveSceneState();
    EXPECT_EQ(bytesOf(w.file("scndat.dll")), "Counter.value=3\r\nBox.checked=0\r\nBox.left=0\r\nBox.top=0\r\n");

    WriteTextLines(w.file("scndat.dll"), { "Counter.value=5", "Box.checked=-1", "Box.left=wide" });
    const WorkingDesktop::LoadOutcome loaded = w.working.LoadSceneState();
    EXPECT_TRUE(loaded.formRestored);
    ASSERT_EQ(loaded.damaged.size(), 1);
    EXPECT_TRUE(loaded.damaged[0].contains(w.file("scndat.dll") + ", line 3")) << loaded.damaged[0].toStdString();
    EXPECT_EQ(w.form.counter.values.value(".value"), 5);
    EXPECT_FALSE(QFileInfo::exists(w.file("scndat.dll")));
    EXPECT_TRUE(QFileInfo::exists(w.file("scndat.dll.damaged")));
    ASSERT_EQ(w.log.size(), 1);
    EXPECT_TRUE(w.log[0].startsWith("Error in start-up step \"LoadSceneState\": ")) << w.log[0].toStdString();
}

TEST(WorkingDesktop, TheGraphicsSettingsFallBackToTheDefaultsWithOneLogLine)
{
    const QString defaults = QStringLiteral("; using full-screen off, face culling on, no translucency");
    const struct {
        const char* what;
        QStringList lines;
        bool folder;    // a folder in the file's place
        QString logged; // after the file's name; empty: no line
        GraphicsSettings expected;
    } cases[] = {
        { "missing", {}, false, ": file not found" + defaults, {} },
        { "a folder", {}, true, ": not a regular file" + defaults, {} },
        { "a bad value",
          { "1=0", "2=maybe", "3=-1" },
          false,
          ", line 2: 'maybe' is not a valid boolean value (key 2)" + defaults,
          {} },
        { "a key missing", { "1=0", "2=0" }, false, ": the key 3 is missing", {} },
        { "good", { "1=0", "2=0", "3=-1", "4=", "5=", "6=", "7=" }, false, {}, { false, false, true, 0, 0, 0 } },
        { "full screen",
          { "1=-1", "2=-1", "3=0", "4=800x600x16", "5=", "6=", "7=" },
          false,
          {},
          { true, true, false, 800, 600, 16 } },
    };
    for (const auto& c : cases) {
        Working w;
        if (!c.lines.isEmpty())
            WriteTextLines(w.file("settings.dat"), c.lines);
        if (c.folder)
            ASSERT_TRUE(QDir().mkdir(w.file("settings.dat")));
        const GraphicsSettings read = w.working.ReadGraphicsSettings();
        EXPECT_EQ(read.fullScreen, c.expected.fullScreen) << c.what;
        EXPECT_EQ(read.faceCulling, c.expected.faceCulling) << c.what;
        EXPECT_EQ(read.transparent, c.expected.transparent) << c.what;
        EXPECT_EQ(QSize(read.width, read.height), QSize(c.expected.width, c.expected.height)) << c.what;
        EXPECT_EQ(read.depth, c.expected.depth) << c.what;
        EXPECT_EQ(AlphaBlendValue(read), c.expected.transparent ? 253 : 255) << c.what;
        if (c.logged.isEmpty()) {
            EXPECT_TRUE(w.log.isEmpty()) << c.what;
        } else {
            ASSERT_EQ(w.log.size(), 1) << c.what;
            EXPECT_TRUE(w.log[0].startsWith(w.file("settings.dat") + c.logged)) << w.log[0].toStdString();
        }
    }
}
