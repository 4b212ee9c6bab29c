// What a screen reader hears for the objects of the desk, by the icon's target and by the
// object's role in the scene.
#include "engine/scene.h"
#include "engine/shapes.h"
#include "shell/model/scene/desktop_scene.h"
#include "shell/model/scene/icon_shapes.h"
#include "shell/model/scene/spoken_objects.h"
#include "shell/model/scene/titles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The folder is declared before the scene because members are initialised in that order and the
// scene's initialiser reads the folder's path. Destruction runs the other way, so the scene goes
// before its folder is removed.
struct SpeechFixture {
    QTemporaryDir dir;
    DesktopScene scene { dir.path() + u'/' };
    SpeechFixture()
    {
        scene.BuildCameraAndLight();
        scene.BuildStartPanel();
        scene.BuildFloor();
        scene.BuildThisComputer();
    }
    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }
    // Writes a small file into the temporary folder and sets its permissions explicitly, by
    // default without an execute bit. A failed open is reported and ends only this helper, not the
    // calling test, since ASSERT_TRUE merely returns from the function it stands in.
    void touch(const char* name, QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name;
        file.write("x\n");
        file.close();
        file.setPermissions(permissions);
    }
};

} // namespace

TEST(SpokenObjects, AnIconSaysItsTitleAndWhatItsTargetIs)
{
    SpeechFixture f;
    ASSERT_TRUE(QDir(f.dir.path()).mkdir(QStringLiteral("Photos")));
    f.touch("holiday.JPG");
    f.touch("editor.desktop");
    // Only this file gets an execute bit; editor.desktop is expected to be a launcher without one.
    f.touch("run.sh", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    f.touch("notes.txt");
    struct Case {
        const char* title;
        QString target;
        const char* kind;
    };
    // The upper-case JPG must still count as a picture, and "gone", with neither a file nor a
    // suffix, falls back to "file".
    const Case cases[] = {
        { "Photos", f.path("Photos"), "folder" },
        { "Holiday", f.path("holiday.JPG"), "picture" },
        { "Not yet there", f.path("later.png"), "picture" }, // by the suffix, file or not
        { "Editor", f.path("editor.desktop"), "launcher" },
        { "Run", f.path("run.sh"), "launcher" },
        { "Notes", f.path("notes.txt"), "file" },
        { "Gone", f.path("gone"), "file" },
        { "Home page", QStringLiteral("https://example.org/"), "web address" },
    };
    for (const Case& c : cases) {
        engine::TGLBaseSceneObject* icon = f.scene.CreateIcon(ShapeCube, c.title, c.target, { 0, 0.25f, -3 }, 0.5f);
        // Stops here on null, which DescribeForSpeech would accept and answer with an empty
        // object.
        ASSERT_NE(icon, nullptr) << c.title;
        const SpokenObject spoken = DescribeForSpeech(f.scene, icon);
        EXPECT_EQ(spoken.title, QLatin1String(c.title));
        EXPECT_EQ(spoken.kind, QLatin1String(c.kind)) << c.title;
        EXPECT_EQ(spoken.Text(), QStringLiteral("%1, %2").arg(QLatin1String(c.title), QLatin1String(c.kind)));
    }
}

TEST(SpokenObjects, TheSceneObjectsSayWhatTheyAreAndTheRestSaysNothing)
{
    SpeechFixture f;
    auto* cube = f.scene.SceneRoot()->AddNewChild<engine::TGLCube>();
    cube->SetName(QStringLiteral("Task1"));
    cube->SetTag(TagTaskCube);
    // The hint, not the name "Task1", is what gets spoken as the title, and the task tag makes the
    // kind "program".
    cube->SetHint(QStringLiteral("Terminal - ~/src"));
    EXPECT_EQ(DescribeForSpeech(f.scene, cube).Text(), "Terminal - ~/src, program");

    const SpokenObject computer = DescribeForSpeech(f.scene, f.scene.FindObject(QStringLiteral("ThisComp")));
    EXPECT_EQ(computer.kind, "This Computer");
    EXPECT_FALSE(computer.Text().isEmpty());
    // A title equal to the kind must not be heard twice: "This Computer, This Computer" would
    // count 2 and fail.
    EXPECT_EQ(computer.Text().count(QLatin1String("This Computer"), Qt::CaseInsensitive) <= 1, true)
        << computer.Text().toStdString();

    EXPECT_EQ(DescribeForSpeech(f.scene, f.scene.FindObject(QStringLiteral("SButton"))).Text(), "Start, start button");
    EXPECT_EQ(DescribeForSpeech(f.scene, f.scene.FindObject(QStringLiteral("app_floor"))), SpokenObject());
    EXPECT_EQ(DescribeForSpeech(f.scene, nullptr), SpokenObject());
}
