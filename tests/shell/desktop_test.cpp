// Desktop icons and desktop files through the main window.
#include "example_desktop.h"
#include "message_answers.h"
#include "shell_fixture.h"

#include "common/conversions.h"
#include "common/errors.h"
#include "engine/camera.h"
#include "engine/freeform.h"
#include "engine/scene.h"
#include "engine/shapes.h"
#include "engine/viewer.h"
#include "shell/model/scene/icons.h"
#include "shell/model/scene/title_records.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

namespace {

const QStringList defaultSettings = { "1=0", "2=-1", "3=0", "4=", "5=", "6=", "7=" };

QByteArray crlf(const QStringList& lines)
{
    return lines.join("\r\n").toUtf8() + "\r\n";
}

// Names of the icons (Tag 86) in drawing order.
QStringList iconNames(halvorn3d::TForm1& form)
{
    QStringList names;
    for (engine::TGLBaseSceneObject* child : form.Model().SceneRoot()->children())
        if (child->Tag() == TagIcon)
            names << child->Name();
    return names;
}

// Answers the next message box with OK and returns its text.
QString* answerNextMessage()
{
    auto* text = new QString;
    QTimer::singleShot(50, [text] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            *text = box->text();
            box->accept();
        }
    });
    return text;
}

// Answers the error dialog that the start will show with "Continue", keeping its text.
void continueOnTheNextError(ShellFixture& shell, QString& shown)
{
    QTimer::singleShot(100, [&] {
        shown = shell.errorDialog->Memo1->Text();
        shell.errorDialog->Label3Click();
    });
}

} // namespace

TEST(Desktop, TheExampleLoadedAtStartAndSavedAtExitComesBackByteForByte)
{
    // Under a locale that writes "," for decimals too: the files always hold a ".".
    for (const char* locale : TestLocales) {
        NumericLocale numbers(locale);
        ShellFixture shell;
        shell.writeSettings(defaultSettings);
        WriteTextLines(shell.file("ld"), exampleDesktop);
        halvorn3d::TForm1& form = shell.start();
        EXPECT_EQ(iconNames(form), QStringList({ "ThisComp", "Icon1" })) << locale;
        EXPECT_EQ(form.Model().Records.GetTitle("Icon1"), "Notes");
        EXPECT_EQ(form.Model().Records.GetMaxTitle("Icon1"), 20);
        form.PanelControls().floorHeight->SetValue(8.8);
        form.close();
        EXPECT_EQ(bytesOf(shell.file("ld")), crlf(exampleDesktop)) << locale;
        shell.destroy();
        EXPECT_TRUE(bytesOf(shell.file("scndat.dll")).contains("RxSpinEdit4.value=8.8\r\n")) << locale;
        EXPECT_TRUE(bytesOf(shell.file("ldd")).contains("RxSpinEdit4.value=8.8\r\n")) << locale;

        // The next start reads both back.
        halvorn3d::TForm1& again = shell.start();
        EXPECT_EQ(iconNames(again), QStringList({ "ThisComp", "Icon1" })) << locale;
        EXPECT_DOUBLE_EQ(again.PanelControls().floorHeight->Value(), 8.8) << locale;
        EXPECT_FALSE(QFileInfo::exists(shell.file("ld.damaged"))) << locale;
    }
}

TEST(Desktop, ADamagedWorkingDesktopIsKeptAsideAndReportedWithItsLine)
{
    ShellFixture shell;
    shell.writeSettings(defaultSettings);
    QStringList damaged = exampleDesktop;
    damaged[28] = "O.5"; // a letter where a number belongs: the sphere's Y
    WriteTextLines(shell.file("ld"), damaged);
    QString shown;
    continueOnTheNextError(shell, shown);
    halvorn3d::TForm1& form = shell.start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 3000)) << "no error shown";
    EXPECT_TRUE(shown.startsWith(shell.file("ld") + ", line 29: 'O.5' is not a valid floating point value"))
        << shown.toStdString();
    EXPECT_EQ(bytesOf(shell.file("ld.damaged")), crlf(damaged));
    EXPECT_FALSE(QFile::exists(shell.file("ld")));
    // The desktop the shell had before the load: This Computer alone.
    EXPECT_EQ(iconNames(form), QStringList({ "ThisComp" }));
    EXPECT_TRUE(form.Log().Lines().last().contains("line 29"));
}

TEST(Desktop, ABadValueInTheCompanionFileKeepsAsideOnlyThatFileAndNamesIt)
{
    ShellFixture shell;
    shell.writeSettings(defaultSettings);
    WriteTextLines(shell.file("ld"), exampleDesktop);
    const QStringList companion = { "TOut.caption=", "Panel21.width=abc", "Panel21.height=20" };
    WriteTextLines(shell.file("ldd"), companion);
    QString shown;
    continueOnTheNextError(shell, shown);
    halvorn3d::TForm1& form = shell.start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 3000)) << "no error shown";
    EXPECT_TRUE(shown.startsWith(shell.file("ldd") + ", line 2: 'abc' is not a valid integer value"))
        << shown.toStdString();
    // The good desktop is used and stays where it is; only the bad companion is kept aside.
    EXPECT_EQ(iconNames(form), QStringList({ "ThisComp", "Icon1" }));
    EXPECT_EQ(bytesOf(shell.file("ld")), crlf(exampleDesktop));
    EXPECT_FALSE(QFile::exists(shell.file("ld.damaged")));
    EXPECT_EQ(bytesOf(shell.file("ldd.damaged")), crlf(companion));
}

TEST(Desktop, ABadValueInTheSceneSettingsKeepsWhatWasReadBeforeItAndKeepsTheFileAside)
{
    ShellFixture shell;
    shell.writeSettings(defaultSettings);
    const QStringList scene = { "RxSpinEdit3.value=9.5", "RxSpinEdit4.value=8,8", "RxSpinEdit3.value=9.5" };
    WriteTextLines(shell.file("scndat.dll"), scene);
    QString shown;
    continueOnTheNextError(shell, shown);
    halvorn3d::TForm1& form = shell.start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 3000)) << "no error shown";
    EXPECT_TRUE(shown.startsWith(shell.file("scndat.dll") + ", line 2: '8,8' is not a valid floating point value"))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains("The file was kept as \"" + shell.file("scndat.dll.damaged") + "\"."))
        << shown.toStdString();
    EXPECT_EQ(bytesOf(shell.file("scndat.dll.damaged")), crlf(scene));
    EXPECT_DOUBLE_EQ(form.PanelControls().floorWidth->Value(), 9.5);
    // Saved at the exit with what was read; the next start has nothing to say.
    form.close();
    shell.destroy();
    EXPECT_TRUE(bytesOf(shell.file("scndat.dll")).contains("RxSpinEdit3.value=9.5\r\n"));
    halvorn3d::TForm1& again = shell.start();
    EXPECT_DOUBLE_EQ(again.PanelControls().floorWidth->Value(), 9.5);
    EXPECT_FALSE(QFileInfo::exists(shell.file("scndat.dll.damaged1")));
}

TEST(Desktop, GarbageInTheTitleRecordsIsShownKeptAsideAndNotWrittenBack)
{
    ShellFixture shell;
    shell.writeSettings(defaultSettings);
    const QStringList records = { "-objtitle", "Icon1", "Notes", "", "255", "", "-1", "\x7f\x01 noise" };
    WriteTextLines(shell.file("stcEng.dll"), records);
    QString shown;
    continueOnTheNextError(shell, shown);
    halvorn3d::TForm1& form = shell.start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 3000)) << "no error shown";
    EXPECT_TRUE(shown.startsWith(shell.file("stcEng.dll")
                                 + ", line 8: '\x7f\x01 noise' where a record \"-objtitle\" should begin"))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains("The file was kept as \"" + shell.file("stcEng.dll.damaged") + "\"."))
        << shown.toStdString();
    EXPECT_EQ(bytesOf(shell.file("stcEng.dll.damaged")), crlf(records));
    // The exit writes the records of this run only; the next start has nothing to say.
    form.close();
    shell.destroy();
    const std::optional<QStringList> written = ReadTextLines(shell.file("stcEng.dll"));
    ASSERT_TRUE(written.has_value());
    EXPECT_FALSE(written->join('|').contains("noise"));
    EXPECT_EQ(FindTitleRecordsFault(*written, shell.file("stcEng.dll")), QString());
}

TEST(Desktop, ABadFileLoadedLaterLeavesTheDesktopAsItWas)
{
    ShellFixture shell;
    shell.writeSettings(defaultSettings);
    halvorn3d::TForm1& form = shell.start();
    form.Model().CreateIcon(1, "Keep me", "/tmp", { 1, 0.25f, -3 }, 0.5f);
    QStringList bad = exampleDesktop;
    bad.removeLast(); // the sphere's radius line is missing
    WriteTextLines(shell.file("bad"), bad);
    try {
        form.LoadDesktop(shell.file("bad"));
        ADD_FAILURE() << "no error";
    } catch (const FileFormatError& error) {
        EXPECT_EQ(error.message(), shell.file("bad") + ", line 41: the line is missing (the file ends at line 40)");
    }
    EXPECT_EQ(iconNames(form), QStringList({ "ThisComp", "Icon1" }));
    EXPECT_EQ(form.Model().Records.GetTitle("Icon1"), "Keep me");

    // A missing file: the message, and nothing changes.
    std::unique_ptr<QString> message(answerNextMessage());
    form.LoadDesktop(shell.file("nothing"));
    EXPECT_EQ(*message, "\"" + shell.file("nothing") + "\" <- File not exists.");
    EXPECT_EQ(iconNames(form), QStringList({ "ThisComp", "Icon1" }));
}

TEST(Desktop, ResetDesktopLoadsTheShippedDefaultOrSaysWhereToGetIt)
{
    ShellFixture shell;
    shell.writeSettings(defaultSettings);
    halvorn3d::TForm1& form = shell.start();
    std::unique_ptr<QString> message(answerNextMessage());
    form.ResetDesktop1Click();
    EXPECT_EQ(*message, QStringLiteral("File \"%1\" not found.To perform this action you need this file.Please, go to "
                                       "%2 and contact technical support, we will send you needed files.")
                            .arg(shell.file("default"), VendorAddress));

    ASSERT_TRUE(QFile::copy(QStringLiteral(HV_PROGRAM_FOLDER "/default"), shell.file("default")));
    form.Model().CreateIcon(1, "Gone", "", {}, 1);
    const QStringList before = iconNames(form);
    {
        // Asked first: every icon of the user's would go. No keeps them.
        MessageAnswers answers({ QMessageBox::No });
        form.ResetDesktop1Click();
        EXPECT_EQ(answers.texts, QStringList { "Reset Desktop ? Your icons are replaced by the shipped desktop." });
        EXPECT_EQ(iconNames(form), before);
    }
    MessageAnswers answers({ QMessageBox::Yes });
    form.ResetDesktop1Click();
    EXPECT_EQ(iconNames(form).size(), 4);
    EXPECT_EQ(form.Model().Records.GetTitle(iconNames(form)[1]), "Home");
    EXPECT_EQ(form.Model().GLD->FindSceneObject(iconNames(form)[1])->Hint(), "~");
    EXPECT_EQ(TargetPath("~/Documents"), QDir::homePath() + "/Documents");
}

TEST(IconCommands, NewIconsSortDeleteAndColours)
{
    ShellFixture shell;
    shell.writeSettings(defaultSettings);
    halvorn3d::TForm1& form = shell.start();

    // New icons take the next free places of the floor, titled from the page, cut to five characters.
    const QList<QVector3D> free = NextFreePlaces(form.Model().IconPositions(), form.Model().IconFloor(), 2, 0.4f);
    form.NewIcon1Click();
    EXPECT_TRUE(form.PanelControls().panel->Visible());
    form.PanelControls().newIconTitle->SetText("Documents");
    form.PanelControls().newIconFile->SetFileName("/home");
    form.PanelControls().ok->OnClick();
    form.NewIcon1Click();
    form.PanelControls().ok->OnClick();
    EXPECT_FALSE(form.PanelControls().panel->Visible());
    QStringList icons = iconNames(form);
    ASSERT_EQ(icons.size(), 3);
    for (int i = 1; i < icons.size(); ++i) {
        const QString& name = icons[i];
        engine::TGLBaseSceneObject* icon = form.Model().GLD->FindSceneObject(name);
        EXPECT_EQ(icon->Position(), free[i - 1]);
        EXPECT_EQ(icon->Hint(), "/home");
        EXPECT_EQ(form.Model().Records.GetColour(name), 0xFFFF00);
    }
    EXPECT_EQ(form.Model().Records.GetTitle(icons[1]), "Documents");
    EXPECT_EQ(form.Model().GLD->FindSceneObject(icons[1])->Material().Texture().Image().width(), 4 * 63 / 5); // "Docu"

    // "Sort" lays the icons out in rows and leaves This Computer where it is.
    const QVector3D thisComputer = form.Model().GLD->FindSceneObject("ThisComp")->Position();
    form.Model().ArrangeIcons();
    EXPECT_EQ(form.Model().GLD->FindSceneObject("ThisComp")->Position(), thisComputer);
    EXPECT_FLOAT_EQ(form.Model().GLD->FindSceneObject(icons[1])->Position().x(), -3.5f);
    EXPECT_FLOAT_EQ(form.Model().GLD->FindSceneObject(icons[2])->Position().x(), -3.5f + 0.6f);
    EXPECT_FLOAT_EQ(form.Model().GLD->FindSceneObject(icons[2])->Position().z(),
                    -4.3f - 8.8f - 0.8f - thisComputer.z() + 0.2f);

    // "Delete Icon(s)" with several selected deletes only the icon under the menu.
    form.SelectAllIcons1Click();
    EXPECT_EQ(form.Model().Selection.size(), 2);
    form.Model().MenuObject = form.Model().GLD->FindSceneObject(icons[2]);
    form.DeleteIcon1Click();
    EXPECT_EQ(iconNames(form), icons.mid(0, 2));
    EXPECT_EQ(form.Model().MenuObject, nullptr);

    // A colour change drops the title picture; This Computer keeps its whole title and colour.
    engine::TGLBaseSceneObject* icon = form.Model().GLD->FindSceneObject(icons[1]);
    form.Model().Records.SetPicture(icon->Name(), "/tmp/picture.bmp");
    form.Model().ChangeIconColour(icon, 0x0000FF);
    EXPECT_EQ(form.Model().Records.GetPicture(icon->Name()), "");
    EXPECT_EQ(form.Model().Records.GetColour(icon->Name()), 0x0000FF);
    engine::TGLBaseSceneObject* computer = form.Model().GLD->FindSceneObject("ThisComp");
    form.Model().ChangeIconColour(computer, 0x00FF00);
    EXPECT_EQ(form.Model().ThisComputerColour, 0x00FF00);
    EXPECT_EQ(computer->Material().Texture().Image().width(), 13 * 63 / 5); // "This Computer", uncut
    EXPECT_FALSE(form.Model().Titles.cut);
}

TEST(Desktop, AChangeIsSavedAFewSecondsAfterTheLastInputSoACrashLosesLittle)
{
    ShellFixture shell;
    shell.writeSettings(defaultSettings);
    halvorn3d::TForm1& form = shell.start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The first input saves what showing the window changed (its components' places).
    QTest::mouseClick(form.view, Qt::LeftButton, {}, QPoint(600, 200));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(shell.file("ld")); }, AutosaveDelayMs + 2000));

    // Input that changed nothing writes nothing. (The pair is put in place "ld" first: once it
    // is there, the desktop's part is done.)
    QFile::remove(shell.file("ld"));
    QTest::mouseClick(form.view, Qt::LeftButton, {}, QPoint(600, 200));
    // Nothing to wait for: the test is that no save comes once the delay has passed.
    QTest::qWait(AutosaveDelayMs + 500);
    EXPECT_FALSE(QFile::exists(shell.file("ld")));

    // A new icon, then the release of the click that made it: saved within the delay, both files.
    QFile::remove(shell.file("ldd"));
    form.Model().CreateIcon(1, "Kept", "/tmp/kept.txt", { 1, 0.25f, -3 }, 0.5f);
    QTest::mouseClick(form.view, Qt::LeftButton, {}, QPoint(600, 200));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(shell.file("ld")) && QFile::exists(shell.file("ldd")); },
                                AutosaveDelayMs + 2000));
    EXPECT_TRUE(bytesOf(shell.file("ld")).contains("\r\nKept\r\n"));
}

// A desktop of 20,000 icons through the whole path a large desktop takes: read at the start (every
// icon too small, so each is brought within bounds and the log has its say), the first frame
// drawn, the pointer moved over it, then saved by the autosave's writer and by the exit's. Each
// step is linear; any that is quadratic in the icons (a reserve per object, a log rewritten per
// line, a walk of the tree per pointer look-up, a record list copied per icon) makes this test
// take minutes instead of seconds.
TEST(Desktop, TwentyThousandIconsLoadPaintTakeThePointerAndSaveInLinearSteps)
{
    constexpr int icons = 20000;
    ShellFixture shell;
    shell.writeSettings(defaultSettings);
    DesktopFile desktop = ParseDesktopFile(exampleDesktop, "ld");
    const DesktopIconRecord cube = desktop.icons.first(); // This Computer's record, a cube
    for (int i = 0; i < icons; ++i) {
        DesktopIconRecord r = cube;
        r.target = QStringLiteral("/home/user/doc%1.txt").arg(i);
        r.title = QStringLiteral("Document %1").arg(i);
        r.position = { -3.3f + 6.6f * float(i % 160) / 160, 0.01f, -0.5f - 8.f * float(i / 160) / 125 };
        r.size = 0.01f; // below a cube's least size
        r.width = r.height = r.depth = 0.01f;
        desktop.icons << r;
    }
    WriteTextLines(shell.file("ld"), FormatDesktopFile(desktop));

    halvorn3d::TForm1& form = shell.start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const int loaded = int(std::count_if(form.Model().SceneRoot()->children().begin(),
                                         form.Model().SceneRoot()->children().end(),
                                         [](const engine::TGLBaseSceneObject* o) { return o->Tag() == TagIcon; }));
    EXPECT_EQ(loaded, icons + 2); // and the example's This Computer and sphere
    EXPECT_LT(form.Log().Lines().size(), 60) << "a few lines for the icons brought within bounds";
    EXPECT_TRUE(form.Log().Lines().join('\n').contains(
        QStringLiteral("%1 more icons had a value out of their bounds").arg(icons - 20)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.view->FramesPresented() > 0; }, 60000));
    // Each title made once: the refresh the preferences ask for after the load (as the main block
    // runs them) finds nothing to make again.
    form.Model().RefreshIconTitles();
    EXPECT_EQ(form.Model().Records.Lines().size(), TitleRecordLines * (icons + 2));

    // The pointer over the icons: each move picks and looks up the panel and its button.
    for (int i = 0; i < 400; ++i)
        QTest::mouseMove(form.view, QPoint(200 + i * 2, 500 + i % 200));
    QCoreApplication::processEvents();

    // The autosave's write in the background, then the exit's, which waits for it and lands last.
    QFile::remove(shell.file("ld"));
    form.Model().SaveDesktopFilesInBackground(shell.file("ld"), { "companion" }, false, &form,
                                              [](const QString& message) { ADD_FAILURE() << message.toStdString(); });
    form.SaveDesktop(shell.file("ld"));
    const std::optional<QStringList> saved = ReadTextLines(shell.file("ld"));
    ASSERT_TRUE(saved.has_value());
    const DesktopFile read = ParseDesktopFile(*saved, shell.file("ld"));
    ASSERT_EQ(read.icons.size(), icons + 2);
    EXPECT_EQ(read.icons.last().title, QStringLiteral("Document %1").arg(icons - 1));
    EXPECT_FLOAT_EQ(read.icons.last().size, 0.05f);
    EXPECT_NE(bytesOf(shell.file("ldd")), "companion\r\n") << "the exit's companion came last";
}

TEST(IconCommands, TheNewIconPanelIsCaptionedAndItsButtonsReadableWithoutHovering)
{
    ShellFixture shell;
    shell.writeSettings(defaultSettings);
    halvorn3d::TForm1& form = shell.start();
    EXPECT_EQ(form.PanelControls().panel->CaptionText(), "Settings");
    form.NewIcon1Click();
    EXPECT_EQ(form.PanelControls().panel->CaptionText(), "New Icon");
    // Light text on the black panel, and the hints the panel gives.
    const QColor panel = ColorToQColor(form.PanelControls().panel->Color());
    for (TSpeedButton* button : { form.PanelControls().ok, form.PanelControls().cancel })
        EXPECT_GT(button->palette().color(QPalette::ButtonText).lightness() - panel.lightness(), 150)
            << button->Caption().toStdString();
    EXPECT_EQ(form.PanelControls().ok->toolTip(), "OK");
    EXPECT_EQ(form.PanelControls().cancel->toolTip(), "Close");
    auto* folder = dynamic_cast<TSpeedButton*>(form.FindComponent("SpeedButton4"));
    ASSERT_NE(folder, nullptr);
    EXPECT_GT(folder->palette().color(QPalette::ButtonText).lightness(), 200);
    // The caption's close button hides the panel; its help button opens the settings help page.
    shell.windows.clearActions();
    form.PanelControls().panel->HelpButton()->click();
    ASSERT_FALSE(shell.windows.actions().isEmpty());
    EXPECT_EQ(shell.windows.actions().last().name, "openDocument");
    EXPECT_TRUE(shell.windows.actions().last().arguments.value(0).endsWith("Help/settings.htm"));
    form.PanelControls().panel->CloseButton()->click();
    EXPECT_FALSE(form.PanelControls().panel->Visible());
}
