// The animation and camera editor windows over a desktop model, without the main window: what
// their buttons, lists and fields do to the scene and to their files.
#include "common/atomic_file.h"
#include "common/errors.h"
#include "engine/behaviours.h"
#include "engine/camera.h"
#include "engine/scene.h"
#include "engine/shapes.h"
#include "shell/message_answers.h"
#include "shell/model/scene/desktop_scene.h"
#include "shell/model/scene/icon_shapes.h"
#include "shell/model/scene/titles.h"
#include "shell/ui/editors/anim_editor.h"
#include "shell/ui/editors/cam_edit.h"
#include "test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The editor reaches the frame clock, the live view and document opening through the port, so
// counters and a list stand in for the main window. The port's functions hold a pointer to this
// fixture, which must therefore outlive the editor: tests declare the fixture first.
struct EditorFixture {
    QTemporaryDir dir;
    DesktopScene scene { dir.path() + u'/' };
    int clockOn = 0, clockRule = 0, liveView = 0;
    QStringList opened;

    EditorFixture()
    {
        scene.BuildCameraAndLight();
        scene.BuildStartPanel();
        scene.BuildFloor();
        scene.BuildThisComputer();
    }
    QString folder() const { return dir.path() + u'/'; }
    QString file(const char* name) const { return dir.filePath(QLatin1String(name)); }
    AnimationEditorPort port()
    {
        AnimationEditorPort p;
        p.switchFrameClockOn = [this] { ++clockOn; };
        p.updateFrameClock = [this] { ++clockRule; };
        p.resumeLiveView = [this] { ++liveView; };
        p.openDocument = [this](const QString& target) { opened << target; };
        return p;
    }
    // The editor has read anim.dll by the time this returns, so a test that wants animations
    // attached at the start must create the icon and write the file before calling it.
    std::unique_ptr<TFormAN> animationEditor()
    {
        auto editor = std::make_unique<TFormAN>(scene, folder(), folder(), port());
        editor->FormCreate();
        return editor;
    }
    engine::TGLBaseSceneObject* icon()
    {
        return scene.CreateIcon(ShapeCube, "Notes", "/tmp/notes.txt", { 0.f, 0.25f, -4.f }, 0.5f);
    }
    // Presses "Pick Object" and picks the object (or nothing) in the view.
    static void pick(TFormAN& editor, engine::TGLBaseSceneObject* object)
    {
        // The press must come first: ObjectPicked selects nothing while Picking is off. A failed
        // ASSERT leaves only this helper, not the test that called it.
        QTest::mouseClick(editor.RxSpeedButton2, Qt::LeftButton);
        ASSERT_TRUE(editor.Picking);
        editor.ObjectPicked(object);
    }
    static QStringList entries(const TFormAN& editor)
    {
        QStringList texts;
        for (int i = 0; i < editor.List->count(); ++i)
            texts << editor.List->ItemText(i);
        return texts;
    }
};

} // namespace

// ObjectPicked has three outcomes while picking: an icon or the fire ring is selected and ends it,
// null clears the selection and ends it too, and another object leaves Picking on with the button
// down, ready for the next press.
TEST(AnimationEditorWindow, PickingTakesIconsAndTheFireRingAndWaitsOnOtherObjects)
{
    EditorFixture f;
    auto editor = f.animationEditor();
    editor->Open();
    EXPECT_EQ(f.liveView, 1);
    EXPECT_FALSE(editor->RxSpeedButton3->isEnabled());
    engine::TGLBaseSceneObject* icon = f.icon();
    auto* ring = f.scene.SceneRoot()->AddNewChild<engine::TGLAnnulus>();
    ring->SetName("ohniste");
    ring->SetTag(TagFirePit);
    // A task cube has the same class as an icon made with ShapeCube, TGLCube, so the class alone
    // cannot tell what may be picked.
    auto* cube = f.scene.SceneRoot()->AddNewChild<engine::TGLCube>();
    cube->SetName("Task1");
    cube->SetTag(TagTaskCube);

    EditorFixture::pick(*editor, cube);
    EXPECT_TRUE(editor->Picking); // still waiting
    EXPECT_TRUE(editor->RxSpeedButton2->Down());
    editor->ObjectPicked(f.scene.FindObject("app_floor"));
    EXPECT_TRUE(editor->Picking);
    editor->ObjectPicked(icon);
    EXPECT_FALSE(editor->Picking);
    EXPECT_FALSE(editor->RxSpeedButton2->Down());
    EXPECT_EQ(editor->SelectedObject(), icon);
    EXPECT_EQ(editor->RxLabel1->Caption(), icon->Name());
    EXPECT_TRUE(editor->RxSpeedButton3->isEnabled());
    // Not picking: a press picks nothing.
    editor->ObjectPicked(ring);
    EXPECT_EQ(editor->SelectedObject(), icon);

    EditorFixture::pick(*editor, ring);
    EXPECT_EQ(editor->SelectedObject(), ring);
    EXPECT_EQ(editor->RxLabel1->Caption(), "ohniste");
    EditorFixture::pick(*editor, nullptr);
    EXPECT_EQ(editor->SelectedObject(), nullptr);
    EXPECT_EQ(editor->RxLabel1->Caption(), "No Object Selected");
    EXPECT_FALSE(editor->List->isEnabled());
    EXPECT_FALSE(editor->Picking);

    // The selected object freed (a deleted icon) is selected no more.
    EditorFixture::pick(*editor, icon);
    // No call on the editor follows: it must notice by itself that the object is gone, or it would
    // go on holding a dangling pointer.
    icon->Free();
    EXPECT_EQ(editor->SelectedObject(), nullptr);
    EXPECT_EQ(editor->RxLabel1->Caption(), "No Object Selected");
}

// The store may hold several rotations for one object, while a fresh pick lists just the first,
// and those added afterwards join it. The numbers in the entry texts and the record counts below
// follow from that difference.
TEST(AnimationEditorWindow, AddedAnimationsAreListedTickedSwitchedAndDeletedAndTheFileFollows)
{
    EditorFixture f;
    auto editor = f.animationEditor();
    EXPECT_EQ(f.clockRule, 1); // the frame clock's rule ran before the file was read
    engine::TGLBaseSceneObject* icon = f.icon();
    const QString name = icon->Name();
    editor->Open();
    EditorFixture::pick(*editor, icon);

    editor->Rotation1Click();
    EXPECT_EQ(editor->AddKind, 2);
    EXPECT_EQ(EditorFixture::entries(*editor), QStringList({ name + "_Rot-Anim1" }));
    EXPECT_TRUE(editor->List->Checked(0));
    EXPECT_EQ(f.clockOn, 1);
    // An animation added here and one read from the file get their damping from different
    // functions; the damaged-file test expects ReadRotationDamping() instead.
    EXPECT_EQ(icon->FindBehaviour<engine::TGLBInertia>()->RotationDamping(), AddedRotationDamping());
    // Written at once: nothing added is lost to a crash.
    EXPECT_EQ(*ReadTextLines(f.file("anim.dll")),
              QStringList({ "-TRotAnim", name + "_Rot-Anim1", name, "0.400000005960464", "0", "-1" }));
    editor->Rotation1Click();
    EXPECT_EQ(EditorFixture::entries(*editor), QStringList({ name + "_Rot-Anim1", name + "_Rot-Anim2" }));
    // Picked again, only the first rotation is listed; a third one takes a free number.
    EditorFixture::pick(*editor, icon);
    EXPECT_EQ(EditorFixture::entries(*editor), QStringList({ name + "_Rot-Anim1" }));
    editor->Rotation1Click();
    // The list held one row, so counting rows would give 2, but "_Rot-Anim2" is still in the store
    // though not listed; the number goes on to 3.
    EXPECT_EQ(EditorFixture::entries(*editor), QStringList({ name + "_Rot-Anim1", name + "_Rot-Anim3" }));
    EXPECT_EQ(editor->Animations().EntryTexts(),
              QStringList({ name + "_Rot-Anim1", name + "_Rot-Anim2", name + "_Rot-Anim3" }));

    // Clearing a tick switches the animation off and is written.
    editor->List->SetItemIndex(0);
    editor->List->SetChecked(0, false);
    editor->ListClickCheck();
    EXPECT_EQ(editor->Notebook1->ActivePage(), "2");
    EXPECT_FALSE(editor->Animations().FindRotationAnimation(icon)->Enabled);
    EXPECT_EQ(ReadTextLines(f.file("anim.dll"))->at(5), "0");

    // Particles make an entry that stands for nothing.
    editor->Particles1Click();
    // Two rows were listed, so this is number 3. "_Rot-Anim3" does not stand in its way, as the
    // kind is part of the text.
    EXPECT_EQ(EditorFixture::entries(*editor).last(), name + "_Particles-Anim3");
    editor->List->SetItemIndex(2);
    editor->ListClick();
    EXPECT_EQ(editor->Notebook1->ActivePage(), "2"); // nothing shown for it

    // "Delete" without a selected entry asks for one, also when the list has made a row current
    // without selecting it (as it does when it gets the focus); with one, the animation stops.
    editor->List->SetItemIndex(-1);
    // NoUpdate moves the current row without touching the selection, so a check of the current row
    // alone would take row 0 for chosen.
    editor->List->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    {
        MessageAnswers answers;
        editor->RxSpeedButton4Click();
        EXPECT_EQ(answers.texts, QStringList({ "Please, select an Item to delete" }));
    }
    EXPECT_EQ(EditorFixture::entries(*editor).size(), 3);
    // Three rotations, and no record for the particles entry.
    EXPECT_EQ(ReadTextLines(f.file("anim.dll"))->size(), 3 * RotationRecordLength);
    editor->List->SetItemIndex(0);
    editor->RxSpeedButton4Click();
    // The behaviour is gone from the icon although two more rotation records for it remain in the
    // file.
    EXPECT_EQ(icon->FindBehaviour<engine::TGLBInertia>(), nullptr);
    EXPECT_EQ(EditorFixture::entries(*editor), QStringList({ name + "_Rot-Anim3", name + "_Particles-Anim3" }));
    EXPECT_EQ(editor->Notebook1->ActivePage(), "none");
    EXPECT_EQ(ReadTextLines(f.file("anim.dll"))->size(), 2 * RotationRecordLength);
}

TEST(AnimationEditorWindow, ShowingASettingChangesNothingAndEditsStoreIntoTheRecord)
{
    EditorFixture f;
    engine::TGLBaseSceneObject* icon = f.icon();
    TRotAnim read;
    read.ObjectName = icon->Name();
    read.EntryText = "spin";
    read.Speed = 0.12345f; // more decimals than the field shows
    // Written before the editor is made, which reads it at the start; the entry text is free, here
    // "spin".
    WriteTextLines(f.file("anim.dll"), FormatAnimationFile({ read }));
    auto editor = f.animationEditor();
    editor->Open();
    EditorFixture::pick(*editor, icon);
    editor->ScaleAnimation1Click();
    ASSERT_EQ(EditorFixture::entries(*editor), QStringList({ "spin", icon->Name() + "_Scale-Anim2" }));

    editor->List->SetItemIndex(0);
    editor->ListClick();
    // Filling a field can set off its change handler. The speed 0.12345 appears as 0.123; had
    // showing it stored it back, the record would now hold 0.123.
    EXPECT_FLOAT_EQ(editor->Animations().FindRotationAnimation(icon)->Speed, 0.12345f);
    EXPECT_NEAR(editor->RxSpinEdit1->Value(), 0.123, 1e-9);

    editor->List->SetItemIndex(1);
    editor->ListClick();
    EXPECT_EQ(editor->Notebook1->ActivePage(), "3");
    EXPECT_TRUE(editor->RadioButton1->Checked());
    EXPECT_EQ(editor->ComboBox3->ItemIndex(), 1); // "On Object Click"
    EXPECT_EQ(editor->ComboBox4->ItemIndex(), 0);
    // The speed reaches the record from SetValue alone, while the combo box choice is followed by
    // a call of its handler.
    editor->RxSpinEdit2->SetValue(0.25);
    editor->ComboBox3->SetItemIndex(0);
    editor->ComboBox3Change();
    // The picture works as its radio button: a click chooses the Z style and checks RadioButton3.
    QTest::mouseClick(editor->Image3, Qt::LeftButton);
    const TScaleAnim* scale = editor->Animations().FindScaleAnimation(icon);
    EXPECT_FLOAT_EQ(scale->Speed, 0.25f);
    EXPECT_EQ(scale->StartEvent, OnObjectMouseMove);
    EXPECT_EQ(scale->Style, ScaleStyleZ);
    EXPECT_TRUE(editor->RadioButton3->Checked());
}

TEST(AnimationEditorWindow, ADamagedFileIsKeptAsideSaidOnceAndWhatWasReadIsKept)
{
    EditorFixture f;
    engine::TGLBaseSceneObject* icon = f.icon();
    const QStringList lines = { "-TRotAnim", "first", icon->Name(), "0.400000005960464",
                                "0",         "-1",    "-TRotAnim",  "second",
                                "Icon7",     "1,5",   "1",          "-1",
                                "-TRotAnim", "third", icon->Name(), "0.400000005960464",
                                "2",         "0" };
    // Written with other line endings than the programs' own: the copy kept is the file as it was.
    QFile file(f.file("anim.dll"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(lines.join(u'\n').toUtf8() + '\n');
    file.close();
    const QByteArray before = bytesOf(f.file("anim.dll"));
    {
        auto editor = f.animationEditor();
        EXPECT_EQ(editor->LoadError, f.file("anim.dll")
                                         + ", line 10: '1,5' is not a valid floating point value\n"
                                           "The file was kept as \""
                                         + f.file("anim.dll.damaged") + "\".");
        EXPECT_EQ(editor->Animations().EntryTexts(), QStringList({ "first" }));
        EXPECT_EQ(f.clockOn, 1);
        EXPECT_EQ(icon->FindBehaviour<engine::TGLBInertia>()->RotationDamping(), ReadRotationDamping());
    }
    EXPECT_EQ(bytesOf(f.file("anim.dll.damaged")), before);
    EXPECT_EQ(*ReadTextLines(f.file("anim.dll")), lines.mid(0, RotationRecordLength));
    // The next start reads a sound file: nothing to say, nothing lost.
    auto again = f.animationEditor();
    EXPECT_TRUE(again->LoadError.isEmpty()) << again->LoadError.toStdString();
    EXPECT_EQ(again->Animations().EntryTexts(), QStringList({ "first" }));
}

// Button 1 gives animation 1, button 2 gives 2 and button 3 stands for 0, none. Pressing one
// releases the others, and pressing button 1 while it is down releases it too, which also gives 0.
TEST(AnimationEditorWindow, TheCameraButtonsAreOneGroupOverBothBoxes)
{
    EditorFixture f;
    auto editor = f.animationEditor();
    editor->show();
    editor->PageControl1->SetActivePage("TabSheet2");
    // Making the editor has already run the clock's rule, so the count starts anew; the five
    // clicks below then give exactly 5.
    f.clockRule = 0;
    QTest::mouseClick(editor->SpeedButton1, Qt::LeftButton);
    EXPECT_EQ(editor->CameraAnimation(), 1);
    QTest::mouseClick(editor->SpeedButton2, Qt::LeftButton);
    EXPECT_EQ(editor->CameraAnimation(), 2);
    EXPECT_FALSE(editor->SpeedButton1->Down());
    QTest::mouseClick(editor->SpeedButton3, Qt::LeftButton);
    EXPECT_EQ(editor->CameraAnimation(), 0);
    EXPECT_TRUE(editor->SpeedButton3->Down());
    QTest::mouseClick(editor->SpeedButton1, Qt::LeftButton);
    EXPECT_FALSE(editor->SpeedButton3->Down());
    QTest::mouseClick(editor->SpeedButton1, Qt::LeftButton);
    EXPECT_EQ(editor->CameraAnimation(), 0); // all may be up
    EXPECT_EQ(f.clockRule, 5);

    editor->HelponAnimationEditor1->trigger();
    EXPECT_EQ(f.opened, QStringList({ f.folder() + "Help/animationeditor.htm" }));
}

// ---- The camera editor ---------------------------------------------------------------------------

TEST(CameraEditorWindow, FieldsMoveTheCameraAsTypedAndTheLightFollowsWhenAsked)
{
    // Both runs move the camera; only the light differs, ending at the camera's place in one and
    // staying at its own in the other.
    for (bool follows : { true, false }) {
        SCOPED_TRACE(follows);
        EditorFixture f;
        f.scene.LightFollowsCamera = follows;
        const QVector3D light = f.scene.ScnLight->Position();
        TFormCam editor(f.scene, f.folder());
        editor.FormCreate();
        editor.Open();
        EXPECT_FLOAT_EQ(float(editor.RxSpinEdit2->Value()), f.scene.ScnCamera->Position().y());
        // Ctrl+A selects the old number so that the typed text replaces it; without it the digits
        // would go in beside it. No Enter follows, so the camera moves from the typing itself.
        QTest::keyClick(editor.RxSpinEdit1, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor.RxSpinEdit1, "2.5");
        EXPECT_FLOAT_EQ(f.scene.ScnCamera->Position().x(), 2.5f);
        EXPECT_EQ(f.scene.ScnLight->Position(), follows ? f.scene.ScnCamera->Position() : light);
    }
}

TEST(CameraEditorWindow, ResetPutsTheCameraBackEvenWhenTheFieldsAlreadyShowTheStart)
{
    EditorFixture f;
    TFormCam editor(f.scene, f.folder());
    editor.FormCreate();
    editor.Open();
    editor.SpeedButton6Click();
    EXPECT_EQ(f.scene.ScnCamera->Position(), QVector3D(-0.1211f, 3.6882f, 3.8533f));
    // The camera moves while the fields are not looking (a desktop loaded, say).
    f.scene.ScnCamera->SetPosition(4, 5, 6);
    // Setting the fields to the values they already show may bring no change event, so a reset
    // that relied on those events could leave the camera at 4, 5, 6. The camera has to be set
    // whatever the fields show.
    editor.SpeedButton6Click();
    EXPECT_EQ(f.scene.ScnCamera->Position(), QVector3D(-0.1211f, 3.6882f, 3.8533f));
    EXPECT_EQ(f.scene.ScnLight->Position(), f.scene.ScnCamera->Position());
    EXPECT_FLOAT_EQ(float(editor.RxSpinEdit3->Value()), 3.8533f);
}

TEST(CameraEditorWindow, BookmarksAreSavedToBothFilesAppliedAndDeleted)
{
    EditorFixture f;
    auto editor = std::make_unique<TFormCam>(f.scene, f.folder());
    editor->FormCreate();
    editor->Open();
    engine::TGLCamera* camera = f.scene.ScnCamera;
    const QVector3D start = camera->Position();

    editor->SpeedButton2Click(); // the initial title
    EXPECT_EQ(*ReadTextLines(f.file("cm_bmrk.dll")), QStringList({ "position_x" }));
    EXPECT_EQ(ReadTextLines(f.file("EngPersp.dll"))->size(), 4);
    editor->Edit1->SetText("");
    {
        MessageAnswers answers;
        editor->SpeedButton2Click();
        // The empty title is refused: it does not turn up in the titles file read further down.
        EXPECT_EQ(answers.texts, QStringList({ "\"\" is invalid name." }));
    }
    camera->SetPosition(1, 2, 3);
    // The camera was moved past the fields; this brings them level with it before the save.
    editor->ShowCameraPosition();
    editor->Edit1->SetText("Damn");
    {
        MessageAnswers answers;
        // The joke is a remark, not a refusal: "Damn" is saved and stands in the titles file
        // below.
        editor->SpeedButton2Click();
        ASSERT_EQ(answers.texts.size(), 1);
        EXPECT_TRUE(answers.texts[0].startsWith("\"Damn\" ? :-)"));
    }
    editor->Edit1->SetText("POSITION_X");
    editor->SpeedButton2Click();
    EXPECT_EQ(*ReadTextLines(f.file("cm_bmrk.dll")), QStringList({ "position_x", "Damn", "POSITION_X" }));

    for (const char* message : { "apply", "delete" }) {
        SCOPED_TRACE(message);
        editor->List->SetItemIndex(-1);
        // A row the list made current when it got the focus, unselected, is no choice either.
        editor->List->setCurrentRow(0, QItemSelectionModel::NoUpdate);
        MessageAnswers answers;
        if (QLatin1String(message) == QLatin1String("apply"))
            editor->SpeedButton3Click();
        else
            editor->SpeedButton4Click();
        EXPECT_EQ(answers.texts, QStringList({ "Please, select an item from the list." }));
    }
    // The third entry has the first one's title in other letters: it goes to the first place.
    editor->List->SetItemIndex(2);
    editor->SpeedButton3Click();
    EXPECT_EQ(camera->Position(), start);
    editor->List->SetItemIndex(1);
    editor->SpeedButton3Click();
    EXPECT_EQ(camera->Position(), QVector3D(1, 2, 3));
    EXPECT_FLOAT_EQ(float(editor->RxSpinEdit1->Value()), 1.f);

    // Deleting the third entry takes the first bookmark's lines; the next start finds the rest.
    editor->List->SetItemIndex(2);
    // The entry taken from Titles is "POSITION_X", but the lines taken are those of "position_x",
    // found first. The title "position_x" that stays then finds the lines of "POSITION_X", so its
    // place is now 1, 2, 3 and no longer the start position.
    editor->SpeedButton4Click();
    editor.reset();
    TFormCam again(f.scene, f.folder());
    again.FormCreate();
    EXPECT_EQ(again.Bookmarks().Titles, QStringList({ "position_x", "Damn" }));
    EXPECT_EQ(again.Bookmarks().Lines, QStringList({ "Damn", "1", "2", "3", "POSITION_X", "1", "2", "3" }));
}

TEST(CameraEditorWindow, ATitleWithoutItsPositionIsSaidAndTouchesNoOtherBookmark)
{
    EditorFixture f;
    // The "Window" bookmark is damaged: said at once, and the file kept aside as it was.
    const QStringList damaged = { "Door", "1", "2", "3", "Window", "4", "x", "6" };
    WriteTextLines(f.file("EngPersp.dll"), damaged);
    WriteTextLines(f.file("cm_bmrk.dll"), { "Door", "Lost", "Window" });
    const QByteArray before = bytesOf(f.file("EngPersp.dll"));
    QStringList reported;
    // Set before the editor is made, because the report comes later through the event loop, as the
    // wait below allows for; LoadError is filled at once.
    SetApplicationErrorHandler([&](const QString& message) { reported << message; });
    TFormCam editor(f.scene, f.folder());
    editor.FormCreate();
    const QString expected = f.file("EngPersp.dll")
                             + ", line 7: 'x' is not a valid floating point value\n"
                               "The file was kept as \""
                             + f.file("EngPersp.dll.damaged") + "\".";
    EXPECT_EQ(editor.LoadError, expected);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !reported.isEmpty(); }, 3000));
    // The handler refers to the local list, so it has to be taken off before the test ends.
    SetApplicationErrorHandler(nullptr);
    EXPECT_EQ(reported, QStringList({ expected }));
    EXPECT_EQ(bytesOf(f.file("EngPersp.dll.damaged")), before);
    EXPECT_EQ(*ReadTextLines(f.file("EngPersp.dll")), damaged.mid(0, 4)); // what was read, anew
    engine::TGLCamera* camera = f.scene.ScnCamera;
    const QVector3D start = camera->Position();

    // Entry 1 never had a position and entry 2 lost its own with the damaged lines; both get the
    // same message, and the camera stays.
    for (int entry : { 1, 2 }) {
        editor.List->SetItemIndex(entry);
        MessageAnswers answers;
        editor.SpeedButton3Click();
        ASSERT_EQ(answers.texts.size(), 1);
        EXPECT_TRUE(answers.texts[0].startsWith(
            QStringLiteral("The position of \"%1\" is missing from").arg(entry == 1 ? "Lost" : "Window")));
    }
    EXPECT_EQ(camera->Position(), start);

    editor.List->SetItemIndex(1);
    {
        MessageAnswers answers;
        // Deleting still works for a title without a position: the entry leaves the titles file,
        // and the positions file is not changed.
        editor.SpeedButton4Click();
        ASSERT_EQ(answers.texts.size(), 1);
        EXPECT_TRUE(answers.texts[0].startsWith("The position of \"Lost\" was missing from"));
    }
    EXPECT_EQ(*ReadTextLines(f.file("cm_bmrk.dll")), QStringList({ "Door", "Window" }));
    EXPECT_EQ(*ReadTextLines(f.file("EngPersp.dll")), damaged.mid(0, 4));
}
