// Save-then-read over seeded random cases: desktops made through the model ("ld" and the title
// records "stcEng.dll"), the main window's saved controls ("ldd", "scndat.dll") and the desktop
// manager's names ("deskI.dll"). Whatever the model holds is written so that it reads back
// without error and writes the same file again. A failure names its seed (see random_values.h).
#include "random_values.h"
#include "shell/message_answers.h"
#include "state_window.h"
#include "test_support.h"

#include "common/atomic_file.h"
#include "common/cvsaver.h"
#include "common/errors.h"
#include "engine/camera.h"
#include "engine/shapes.h"
#include "shell/model/scene/desktop_file.h"
#include "shell/model/scene/desktop_scene.h"
#include "shell/model/scene/icon_shapes.h"
#include "shell/ui/desktops/desk_manager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// The first line where two files differ, for a readable failure.
std::string firstDifference(const QStringList& a, const QStringList& b)
{
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const QString left = i < a.size() ? a[i] : QStringLiteral("<none>");
        const QString right = i < b.size() ? b[i] : QStringLiteral("<none>");
        if (left != right)
            return "line " + std::to_string(i + 1) + ": written \"" + left.toStdString() + "\", written again \""
                   + right.toStdString() + "\"";
    }
    return "none";
}

// A desktop model as the shell builds it at start-up, with small title bitmaps (the preferences'
// coarsest title quality) to keep thousands of cases quick.
struct Desktop {
    QTemporaryDir dir;
    DesktopScene scene { dir.path() + u'/' };
    Desktop()
    {
        scene.BuildCameraAndLight();
        scene.Titles.quality = 15;
        scene.Titles.heightDivisor = 14;
        scene.BuildStartPanel();
        scene.BuildFloor();
        scene.BuildThisComputer();
    }
    QString file(const char* name) const { return dir.path() + u'/' + QLatin1String(name); }
};

QVector3D randomPlace(RandomValues& random)
{
    const auto one = [&] { return random.chance(0.03) ? random.nonFinite() : random.anyFloat(); };
    return { one(), one(), one() };
}

// Everything a user can do to a desktop that its file keeps: icons of every shape with any title,
// target and title picture, colours, places, sizes and shape lines, re-shaping, the camera, the
// This Computer icon and the colours of the header.
void makeRandomDesktop(DesktopScene& scene, RandomValues& random, const QString& modelFile)
{
    scene.ScnCamera->SetPosition(randomPlace(random));
    scene.CameraTarget->SetPosition(randomPlace(random));
    scene.OtherProcessesColour = random.anyInt();
    engine::TGLBaseSceneObject* thisComputer = scene.FindObject(QStringLiteral("ThisComp"));
    if (random.chance(0.2)) {
        thisComputer->Free();
    } else {
        thisComputer->SetPosition(randomPlace(random));
        if (random.chance(0.3)) // a colour from the colour dialog
            scene.ChangeIconColour(thisComputer, random.between(0, 0xFFFFFF));
    }
    scene.ModelFile = modelFile;
    const int icons = random.between(0, 6);
    for (int i = 0; i < icons; ++i) {
        const int shapeCode = random.between(0, int(IconShapes().size()) - 1);
        scene.Titles.colour = random.anyInt();
        const QString target = random.text(4, random.chance(0.1));
        if (target == QLatin1String(ThisComputerHint))
            continue; // the file's mark of This Computer, which reads back as This Computer
        engine::TGLBaseSceneObject* icon = scene.CreateIcon(shapeCode, random.text(5), target, randomPlace(random),
                                                            random.anyFloat());
        if (HasLineBreak(target)) {
            ASSERT_EQ(icon, nullptr) << "a target with a line break makes no icon";
            continue;
        }
        ASSERT_NE(icon, nullptr);
        const IconShape& shape = IconShapes()[size_t(shapeCode)];
        if (random.chance(0.7)) { // the shape's own lines, as the icon properties would set them
            DesktopIconRecord lines;
            lines.slices = random.anyInt();
            lines.stacks = random.anyInt();
            lines.loops = random.anyInt();
            lines.bottomAngle = random.anyInt();
            lines.topAngle = random.anyInt();
            lines.radius = random.anyFloat();
            lines.width = random.anyFloat();
            lines.height = random.anyFloat();
            lines.depth = random.anyFloat();
            lines.topRadius = random.anyFloat();
            lines.bottomRadius = random.anyFloat();
            shape.apply(icon, lines);
        }
        if (random.chance(0.3))
            scene.ChangeIconColour(icon, random.anyInt());
        if (random.chance(0.2))
            scene.Records.SetMaxTitle(icon->Name(), random.chance(0.5) ? random.between(-1, 40) : random.anyInt());
        if (random.chance(0.2))
            scene.Records.SetTitle(icon->Name(), random.text(5));
        if (random.chance(0.15))
            scene.ChangeIconPicture(icon, random.text(3));
        if (random.chance(0.1))
            scene.ChangeIconShape(random.between(0, int(IconShapes().size()) - 1), icon);
    }
    // A desktop holds its numbers within their bounds: the reader brings a file's others within
    // them (desktop_scene_test), so only such values can come back as written.
    for (engine::TGLBaseSceneObject* object : scene.SceneRoot()->children())
        if (object->Tag() == TagIcon)
            engine::BringWithinRanges(*object);
}

// A value a control of the kind can be given, through the control itself.
QVariant randomStateValue(RandomValues& random, StateValueType type, const char* suffix)
{
    switch (type) {
    case StateValueType::Integer:
        if (std::strcmp(suffix, ".width") == 0 || std::strcmp(suffix, ".height") == 0)
            return random.between(0, 3000);
        return random.chance(0.8) ? random.between(-3000, 3000) : random.anyInt();
    case StateValueType::Colour: return random.anyInt();
    case StateValueType::Boolean: return random.chance(0.5);
    case StateValueType::Float: {
        // Everyday values, values of up to 18 significant digits, and float extremes.
        if (random.chance(0.1))
            return double(random.anyFloat());
        if (random.chance(0.3))
            return (double(random.between(-999999999, 999999999)) * 1e9 + random.between(0, 999999999))
                   * std::pow(10., -random.between(0, 6));
        return double(random.between(-999999, 999999)) * std::pow(10., random.between(-6, 9));
    }
    case StateValueType::Text: return random.text(6);
    }
    return {};
}

} // namespace

TEST(RoundTrip, RandomDesktopsAndTheirTitleRecordsReadBackAsWritten)
{
    // The model file of model icons, under a name that is hard for a line-based file.
    QTemporaryDir models;
    const QString modelFile = models.filePath(QString::fromUtf8("m\xC3\xB6"
                                                                "del = -icon \xF0\x9F\x98\x80.obj"));
    ASSERT_TRUE(QFile::copy(HV_TEST_FIXTURES "/engine/pyramid.obj", modelFile));

    for (const uint64_t seed : PropertySeeds(2000)) {
        SCOPED_TRACE(ReplayHint(seed));
        RandomValues random(seed);
        Desktop first;
        makeRandomDesktop(first.scene, random, modelFile);
        if (testing::Test::HasFatalFailure())
            return;
        first.scene.SaveDesktopFile(first.file("ld"));
        first.scene.SaveTitleRecords();
        const QStringList written = *ReadTextLines(first.file("ld"));

        // What was written reads back (no line a reader refuses: no NAN, no INF, no broken line) ...
        Desktop second;
        try {
            second.scene.LoadDesktopFile(first.file("ld"));
        } catch (const Error& error) {
            FAIL() << "the written desktop is refused: " << error.message().toStdString();
        }
        // ... as the desktop it was: written again, it gives the same file.
        const QStringList writtenAgain = FormatDesktopFile(second.scene.CurrentDesktop());
        ASSERT_EQ(written, writtenAgain) << firstDifference(written, writtenAgain);

        ObjectRecords records;
        records.LoadFromFile(first.file("stcEng.dll"));
        ASSERT_EQ(records.Lines(), first.scene.Records.Lines());
    }
}

TEST(RoundTrip, RandomControlStatesReadBackAsWritten)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath("ldd");
    for (const uint64_t seed : PropertySeeds(1000)) {
        SCOPED_TRACE(ReplayHint(seed));
        RandomValues random(seed);
        StateWindow first;
        for (StateComponent* component : first.stateComponents()) {
            if (StateWindow::Skipped(component))
                continue;
            for (const StateKey& key : StateKeysOf(component->stateKind()))
                if (random.chance(0.6))
                    component->applyStateValue(key.suffix, randomStateValue(random, key.type, key.suffix));
        }
        TCVSaver saver;
        saver.SkipClass(QStringLiteral("TLabel"));
        saver.SaveForm(first, fileName);

        StateWindow second;
        TCVSaver loader;
        loader.SkipClass(QStringLiteral("TLabel"));
        try {
            loader.LoadForm(second, fileName);
        } catch (const Error& error) {
            FAIL() << "the written state is refused: " << error.message().toStdString();
        }
        // Texts are written one line each: a caption's line break comes back as a blank.
        QMap<QString, QVariant> expected = first.State();
        for (QVariant& value : expected)
            if (value.typeId() == QMetaType::QString)
                value = OneLine(value.toString());
        ASSERT_TRUE(expected == second.State()) << StateWindow::Differences(expected, second.State()).toStdString();
    }
}

TEST(RoundTrip, RandomDesktopNamesAreListedAgainAsSaved)
{
    for (const uint64_t seed : PropertySeeds(300)) {
        SCOPED_TRACE(ReplayHint(seed));
        RandomValues random(seed);
        QTemporaryDir dir;
        const QString folder = dir.path() + u'/';
        QDir().mkpath(folder + "DFolder");
        DesktopCommands commands;
        commands.saveDesktop = [](const QString& file) { WriteTextLines(file, { "desktop" }); };
        QStringList saved;
        {
            TFormDM manager(folder, folder, commands);
            manager.FormCreate();
            const int names = random.between(0, 6);
            for (int i = 0; i < names; ++i) {
                const QString name = random.chance(0.2) ? saved.value(random.between(0, int(saved.size())))
                                                        : random.text(4);
                manager.Edit1->SetText(name);
                const QString typed = manager.Edit1->Text(); // the field keeps one line
                MessageAnswers answers; // a refused name, or one that cannot be a file name, says why
                try {
                    manager.SaveNamedDesktop();
                } catch (const Error&) {
                }
                if (manager.DesktopNames().size() > saved.size()) {
                    EXPECT_EQ(manager.DesktopNames().last(), typed);
                    saved << typed;
                }
            }
        } // closing writes the list
        TFormDM again(folder, folder, commands);
        again.FormCreate();
        ASSERT_EQ(again.DesktopNames(), saved);
        for (const QString& name : saved)
            EXPECT_TRUE(QFileInfo(again.DesktopFileName(name)).isFile()) << name.toStdString();
    }
}
