// The icon properties window over a desktop model, on Qt's offscreen platform.
#include "engine/scene.h"
#include "engine/shapes.h"
#include "shell/message_answers.h"
#include "shell/model/scene/desktop_scene.h"
#include "shell/model/scene/icon_shapes.h"
#include "shell/ui/editors/icon_properties.h"
#include "shell/ui/editors/property_grid.h"
#include "test_support.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs the icon properties window against a real desktop model whose files live in a temporary
// directory. Each test builds its own fixture, opens a page for one icon with ShowIconTitle,
// ShowIconPath or ShowIconProperties, then fills in the page's controls and clicks a button or
// calls its handler. Results are read back from the model's records, the icons' hints and textures
// and CurrentDesktop, as well as from the window. File and font dialogs are replaced by assigning
// ChooseFile and ChooseFont beforehand, so a test never waits for a user.
struct WindowFixture {
    // The order of the members matters: the directory must exist before the model gets its path,
    // and the window, which is built on the model, must be destroyed before it.
    QTemporaryDir dir;
    DesktopScene model { dir.path() + u'/' };
    TFormU window { model };
    engine::TGLBaseSceneObject* documents = nullptr;
    engine::TGLBaseSceneObject* pictures = nullptr;
    engine::TGLBaseSceneObject* music = nullptr;

    WindowFixture()
    {
        model.BuildCameraAndLight();
        model.BuildStartPanel();
        model.BuildFloor();
        model.BuildThisComputer();
        // Holds until the constructor ends, so the three icons below are recorded with a limit of
        // 5 characters, the value the first test expects to find in RxSpinEdit1.
        ScopedTitleCut cut(model.Titles, true, 5);
        documents = model.CreateIcon(ShapeSphere, "Documents", "/home/u/Documents", { -1.f, 0.4f, -4.f }, 0.4f);
        pictures = model.CreateIcon(ShapeCube, "Pictures", "/home/u/Pictures", { 0.f, 0.4f, -4.f }, 0.4f);
        music = model.CreateIcon(ShapeCone, "Music", "/home/u/Music", { 1.f, 0.4f, -4.f }, 0.4f);
    }
    // How many title renderings an icon has had: each appends a record, each changes its texture.
    static uint64_t textureRevision(engine::TGLBaseSceneObject* icon) { return icon->Material().Texture().Revision(); }
};

} // namespace

TEST(IconProperties, ChangeTitleLimitsOneIconOrWithAllIconsEveryIconAndRendersTheTitlesAgain)
{
    WindowFixture f;
    f.window.ShowIconTitle(f.pictures);
    EXPECT_EQ(f.window.Notebook1->ActivePage(), "Icon_title");
    EXPECT_EQ(f.window.Edit1->Text(), "Pictures");
    EXPECT_EQ(f.window.RxSpinEdit1->Value(), 5);

    // Without the tick: only the target's title changes.
    const uint64_t documentsTexture = WindowFixture::textureRevision(f.documents);
    // Both revisions are read before the click, because only the difference counts: that of
    // Pictures must grow, that of Documents must stay equal.
    const uint64_t picturesTexture = WindowFixture::textureRevision(f.pictures);
    f.window.Edit1->SetText("Photos");
    f.window.RxSpinEdit1->SetValue(4);
    f.window.SpeedButton1->click();
    EXPECT_EQ(f.model.Records.GetTitle(f.pictures->Name()), "Photos");
    EXPECT_EQ(f.model.Records.GetMaxTitle(f.pictures->Name()), 4);
    EXPECT_EQ(f.model.Records.GetMaxTitle(f.documents->Name()), 5);
    EXPECT_GT(WindowFixture::textureRevision(f.pictures), picturesTexture);
    EXPECT_EQ(WindowFixture::textureRevision(f.documents), documentsTexture);

    // "all icons" with 3: every icon shows 3 characters (the first 2 of a longer title), all drawn again.
    f.window.ShowIconTitle(f.music);
    // Edit1 now holds "Music", the title of the new target, so this click could also spread a
    // title by mistake.
    f.window.RxSpinEdit1->SetValue(3);
    f.window.CheckBox1->SetChecked(true);
    f.window.SpeedButton1->click();
    for (engine::TGLBaseSceneObject* icon : { f.documents, f.pictures, f.music }) {
        SCOPED_TRACE(f.model.Records.GetTitle(icon->Name()).toStdString());
        EXPECT_EQ(f.model.Records.GetMaxTitle(icon->Name()), 3);
    }
    // documentsTexture still dates from before the first click, which left it unchanged, so the
    // growth comes from the "all icons" click.
    EXPECT_GT(WindowFixture::textureRevision(f.documents), documentsTexture);
    // Only the limit spreads to the other icons; each keeps its own full title, however few
    // characters are drawn.
    EXPECT_EQ(f.model.Records.GetTitle(f.pictures->Name()), "Photos");
    EXPECT_EQ(f.model.Records.GetTitle(f.music->Name()), "Music");
    // The cut setting belongs to the whole model, so drawing titles with an icon's own limit must
    // not leave it switched on.
    EXPECT_FALSE(f.model.Titles.cut);

    // "Set Font": the chosen font is the titles' font from now on; a cancelled dialog keeps it.
    QFont chosen("DejaVu Serif", 40);
    f.window.ChooseFont = [&](const QFont&) { return std::optional<QFont>(chosen); };
    f.window.SpeedButton2->click();
    EXPECT_EQ(f.model.Titles.font, chosen);
    // An empty optional stands for a cancelled dialog.
    f.window.ChooseFont = [](const QFont&) { return std::optional<QFont>(); };
    f.window.SpeedButton2->click();
    EXPECT_EQ(f.model.Titles.font, chosen);
}

TEST(IconProperties, AnUntitledIconGetsItsFirstTitle)
{
    WindowFixture f;
    engine::TGLBaseSceneObject* untitled = f.model.CreateIcon(ShapeCube, QString(), "/tmp/x", { 2.f, 0.4f, -4.f },
                                                              0.4f);
    // The test means nothing if a record exists already: the change below has to create it, not
    // update it.
    ASSERT_FALSE(f.model.Records.Has(untitled->Name()));
    f.window.ShowIconTitle(untitled);
    f.window.Edit1->SetText("Readme");
    f.window.RxSpinEdit1->SetValue(7);
    f.window.ChangeIconTitle();
    EXPECT_EQ(f.model.Records.GetTitle(untitled->Name()), "Readme");
    EXPECT_EQ(f.model.Records.GetMaxTitle(untitled->Name()), 7);
    // The desktop file keeps it.
    bool saved = false;
    // Target and title must match in the same record; an entry for /tmp/x that lacks the new title
    // does not count.
    for (const DesktopIconRecord& record : f.model.CurrentDesktop().icons)
        saved = saved || (record.target == "/tmp/x" && record.title == "Readme");
    EXPECT_TRUE(saved);
}

TEST(IconProperties, AModelIconStandingInForAMissingModelKeepsItsNewTitleAndFileInTheDesktop)
{
    WindowFixture f;
    // Starts from the current desktop, so applying it again adds one icon to the existing ones.
    DesktopFile desktop = f.model.CurrentDesktop();
    DesktopIconRecord model;
    model.className = "TGLFreeForm";
    model.position = { 2.f, 0.4f, -5.f };
    model.target = "/home/u/model-viewer";
    model.title = "Model";
    model.size = 0.5f;
    model.maxTitle = 5;
    model.model = f.dir.path() + "/unmounted/chair.obj";
    desktop.icons << model;
    f.model.ApplyDesktop(desktop);
    ASSERT_EQ(f.model.MissingModels.size(), 1);
    engine::TGLBaseSceneObject* standIn = f.model.FindObject(f.model.MissingModels.keys().first());

    f.window.ShowIconTitle(standIn);
    f.window.Edit1->SetText("Chair");
    f.window.ChangeIconTitle();
    f.window.ShowIconPath(standIn);
    f.window.ChooseFile = [] { return QStringLiteral("/home/u/other-viewer"); };
    f.window.RxSpeedButton1Click();
    // The model was appended last, so its record is expected last again. It is copied because the
    // desktop returned here is a temporary.
    const DesktopIconRecord saved = f.model.CurrentDesktop().icons.last();
    // The record must still describe the free form and its model file, not the shape standing in
    // for it; otherwise saving the desktop would lose the model for good.
    EXPECT_EQ(saved.className, "TGLFreeForm");
    EXPECT_EQ(saved.title, "Chair");
    EXPECT_EQ(saved.target, "/home/u/other-viewer");
    EXPECT_EQ(saved.model, model.model);
}

TEST(IconProperties, ChangeSetsTheFileTheIconOpensUnlessCancelledOrTheIconIsGone)
{
    WindowFixture f;
    f.window.ShowIconPath(f.music);
    EXPECT_EQ(f.window.Notebook1->ActivePage(), "Icon_path");
    EXPECT_EQ(f.window.Memo1->Text(), "/home/u/Music");

    // A null string stands for a cancelled dialog, which must leave the file as it was.
    f.window.ChooseFile = [] { return QString(); };
    f.window.RxSpeedButton1Click();
    EXPECT_EQ(f.music->Hint(), "/home/u/Music");

    f.window.ChooseFile = [] { return QStringLiteral("/home/u/Music/list.m3u"); };
    f.window.RxSpeedButton1Click();
    EXPECT_EQ(f.music->Hint(), "/home/u/Music/list.m3u");
    EXPECT_EQ(f.window.Memo1->Text(), "/home/u/Music/list.m3u");

    // A name the desktop file could not keep is refused with a message.
    f.window.ChooseFile = [] { return QStringLiteral("/tmp/two\nlines"); };
    {
        // Collects the message texts, and its block limits it to this one click.
        MessageAnswers answers;
        f.window.RxSpeedButton1Click();
        EXPECT_EQ(answers.texts, QStringList({ "\"/tmp/two\nlines\" cannot be an icon's file: its name holds a line "
                                               "break, which the desktop file cannot keep." }));
    }
    EXPECT_EQ(f.music->Hint(), "/home/u/Music/list.m3u");

    // The icon goes while the dialog is open: the choice reaches nothing.
    f.window.ChooseFile = [&] {
        // Frees the icon while RxSpeedButton1Click is still running, so the handler has to look up
        // its target again after the choice returns. From here on f.music dangles and must not be
        // used.
        f.music->Free();
        return QStringLiteral("/tmp/late");
    };
    f.window.RxSpeedButton1Click();
    EXPECT_EQ(f.window.PropertiesTarget(), nullptr);
    EXPECT_FALSE(f.window.SpeedButton1->isEnabled());
    f.window.ChangeIconTitle(); // nothing to change
}

TEST(IconProperties, IconPropertiesOpensTheInspectorOnTheIconsShape)
{
    WindowFixture f;
    f.window.ShowIconProperties(f.documents);
    EXPECT_EQ(f.window.Notebook1->ActivePage(), "Icon_scale");
    // The window must have made an inspector by now; the lines below dereference it.
    ASSERT_TRUE(f.window.JVInspector1);
    EXPECT_EQ(f.window.JVInspector1->objectName(), "JVInspector1");
    const QStringList names = f.window.JVInspector1->PropertyNames();
    for (const char* name : { "Radius", "Slices", "Stacks" })
        EXPECT_TRUE(names.contains(name)) << name;
    for (const char* name : { "Position", "Scale", "Material", "Name" })
        EXPECT_FALSE(names.contains(name)) << name;
    EXPECT_TRUE(f.window.JVInspector1->EditProperty("Radius", "0.6"));
    // The cast holds because the fixture creates Documents with ShapeSphere.
    EXPECT_FLOAT_EQ(static_cast<engine::TGLSphere*>(f.documents)->Radius(), 0.6f);

    // Made anew for each opening; none for no object.
    f.window.ShowIconProperties(nullptr);
    // Even without an object there is an inspector to ask; it just has no rows.
    EXPECT_TRUE(f.window.JVInspector1->PropertyNames().isEmpty());
}
