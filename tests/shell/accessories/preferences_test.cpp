// The preferences window over a recording port: first-start values, the round trip through
// "prfdat.dll", OK / Cancel / close box, the controls that act at once, a damaged file, the help
// link; and the shut-down dialog over the fake session service.
#include "common/atomic_file.h"
#include "common/errors.h"
#include "shell/model/scene/titles.h"
#include "shell/ui/accessories/preferences.h"
#include "shell/ui/accessories/shutdown_dialog.h"
#include "test_support.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// What the window handed to the main window, in the order it did.
struct Handed {
    // Order matters here: several tests compare this list as a whole, so a recorder in make() that
    // adds or drops an entry changes their expectations.
    QStringList calls;
    // -1 means that no interval has arrived yet. None of the tests uses it as an interval; the
    // negative one they store is -5.
    int interval = -1;
    // Empty optionals tell "never handed over" from "handed over as false", which the exit
    // confirmation test relies on for the first start.
    std::optional<bool> light, preview, livePictures, desktopFolder, confirm;
    std::optional<std::pair<int, int>> quality, camera; // (Q, H), (R, Z)
    QStringList opened;
};

// One Prefs stands for one user folder: calling make() again is the next program start over the
// same file. The form is declared after the folder and the record, so it is destroyed before
// either of them.
struct Prefs {
    QTemporaryDir dir;
    Handed handed;
    std::unique_ptr<TFormPref> form;
    // Adds to the recording port before the window is made.
    std::function<void(PreferencesPort&)> extend;

    // The slash at the end is needed, since file() and the expected help path append their names
    // to it directly.
    QString folder() const { return dir.path() + u'/'; }
    QString file() const { return folder() + "prfdat.dll"; }

    // Starts the window anew over the same folder. The assignment to form destroys the window made
    // before, so a reference from an earlier make() must not be used after the next one.
    TFormPref& make()
    {
        // Cleared first, so the record holds what this start hands over and nothing from the
        // window before it.
        handed = {};
        PreferencesPort port;
        port.setRefreshInterval = [this](int ms) {
            handed.interval = ms;
            handed.calls << QStringLiteral("interval %1").arg(ms);
        };
        port.setLightFollowsCamera = [this](bool on) {
            handed.light = on;
            handed.calls << "light";
        };
        port.refresh = [this] { handed.calls << "refresh"; };
        port.refreshIconTitles = [this] { handed.calls << "titles"; };
        port.setImagePreview = [this](bool on) {
            handed.preview = on;
            handed.calls << "preview";
        };
        port.applyLiveWindowPictures = [this](bool on) {
            handed.livePictures = on;
            handed.calls << "live";
        };
        port.setTitleQuality = [this](int q, int h) {
            handed.quality = std::pair { q, h };
            handed.calls << "quality";
        };
        port.setCameraIntensities = [this](int r, int z) {
            handed.camera = std::pair { r, z };
            handed.calls << "camera";
        };
        // This recorder and the two below it leave the calls list alone, so the exact call lists
        // in the tests do not mention documents, the desktop folder or the exit confirmation.
        port.openDocument = [this](const QString& target) { handed.opened << target; };
        port.setDesktopFolderWatched = [this](bool on) { handed.desktopFolder = on; };
        port.setConfirmOnExit = [this](bool on) { handed.confirm = on; };
        // Runs after the recorders are set, so a test can replace one as well as add its own, and
        // before the port is moved into the window.
        if (extend)
            extend(port);
        form = std::make_unique<TFormPref>(folder(), folder(), std::move(port));
        // Called by hand, as part of the start: the tests read the restored values and the record
        // as soon as make() returns.
        form->FormCreate();
        return *form;
    }
};

// The order of the fields is the order of every braced list below: confirm, preview, light, live,
// then interval, quality, zoom, rotation.
struct Values {
    bool confirm, preview, light, live;
    int interval, quality, zoom, rotation;
};

Values valuesOf(const TFormPref& f)
{
    // The boxes go 1, 3, 2, 4 to match the fields of Values. Swapping two of them would still
    // compile, because they are all bools.
    return { f.CheckBox1->Checked(), f.CheckBox3->Checked(),  f.CheckBox2->Checked(),  f.CheckBox4->Checked(),
             f.SpinEdit1->Value(),   f.TrackBar1->Position(), f.TrackBar2->Position(), f.TrackBar3->Position() };
}

// Changes the controls and does not press OK; a caller that wants the values stored must do that
// itself.
void set(TFormPref& f, const Values& v)
{
    f.CheckBox1->SetChecked(v.confirm);
    f.CheckBox3->SetChecked(v.preview);
    f.CheckBox2->SetChecked(v.light);
    f.CheckBox4->SetChecked(v.live);
    f.SpinEdit1->SetValue(v.interval);
    f.TrackBar1->SetPosition(v.quality);
    f.TrackBar2->SetPosition(v.zoom);
    f.TrackBar3->SetPosition(v.rotation);
}

// Compares field by field, so a field added to Values must be added here too, or a difference in
// it would go unnoticed.
bool operator==(const Values& a, const Values& b)
{
    return a.confirm == b.confirm && a.preview == b.preview && a.light == b.light && a.live == b.live
           && a.interval == b.interval && a.quality == b.quality && a.zoom == b.zoom && a.rotation == b.rotation;
}

} // namespace

TEST(Preferences, FirstStartWithoutTheFileAppliesTheFirstValuesAndWritesNothing)
{
    Prefs p;
    TFormPref& form = p.make();
    EXPECT_EQ(form.windowTitle(), "Halvorn 3D - Preferences");
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(form.size(), QSize(505, 347));
    // That is confirmation, preview and light off, live pictures on, a poll every 2000 ms, quality
    // 5, zoom 384 and rotation 2.
    EXPECT_TRUE(valuesOf(form) == (Values { false, false, false, true, 2000, 5, 384, 2 }));
    EXPECT_EQ(p.handed.interval, 2000);
    EXPECT_EQ(p.handed.light, false);
    EXPECT_EQ(p.handed.preview, false);
    EXPECT_EQ(p.handed.livePictures, true);
    // The second number is the slider's position less one, so position 5 gives 4.
    EXPECT_EQ(p.handed.quality, (std::pair { 5, 4 }));
    // Rotation comes first, then zoom: the values of TrackBar3 and TrackBar2, in that order.
    EXPECT_EQ(p.handed.camera, (std::pair { 2, 384 }));
    // The sliders first, then ApplyPreferences in its order.
    EXPECT_EQ(p.handed.calls,
              (QStringList { "quality", "camera", "interval 2000", "light", "refresh", "titles", "preview", "live" }));
    // While this is false, closing the window stores nothing; the end of the test checks that no
    // file has appeared.
    EXPECT_FALSE(form.SaveOnClose);
    EXPECT_TRUE(form.LoadError.isEmpty());

    // The parts and their texts.
    QStringList tabs;
    for (int i = 0; i < form.PageControl1->count(); ++i)
        tabs << form.PageControl1->tabText(i);
    EXPECT_EQ(tabs, (QStringList { "General", "3D Settings", "Other" }));
    EXPECT_EQ(form.CheckBox1->text(), "Confirmation on Exit");
    EXPECT_EQ(form.Label1->text(), "Time of interval when Halvorn3D will watch for changes in the \n"
                                   "operating system.Read more from the ");
    EXPECT_EQ(form.Label2->text(), "Help");
    EXPECT_TRUE(form.Label2->font().underline());
    EXPECT_EQ(form.Label3->text(), "to know how it works.");
    EXPECT_EQ(form.Label4->text(), "/ miliseconds");
    EXPECT_EQ(form.CheckBox3->text(), "Image Preview");
    EXPECT_EQ(form.CheckBox2->text(), "Attach Light to Camera");
    EXPECT_EQ(form.CheckBox4->text(), "Live window pictures");
    // The labels are listed in an order of their own, not by number (8 and 9 come before 7), and
    // the expected texts below must follow the same order.
    EXPECT_EQ(
        (QStringList { form.Label5->text(), form.Label6->text(), form.Label8->text(), form.Label9->text(),
                       form.Label7->text(), form.Label10->text(), form.Label11->text(), form.Label12->text(),
                       form.Label13->text() }),
        (QStringList { "Textures Quality Options : ", "Objects Titles Texture Quality", "The Best ( slow )", "Default",
                       "Bad ( Fast )", "Camera Zoom intensity : ", "High", "Low", "Camera Rotation Intensity :" }));
    // The smallest quality is 1, so the number derived from it can reach 0 but never goes
    // negative. The round trip test stores values at both ends of all three ranges.
    EXPECT_EQ((std::pair { form.TrackBar1->minimum(), form.TrackBar1->maximum() }), (std::pair { 1, 15 }));
    EXPECT_EQ((std::pair { form.TrackBar2->minimum(), form.TrackBar2->maximum() }), (std::pair { 0, 1024 }));
    EXPECT_EQ((std::pair { form.TrackBar3->minimum(), form.TrackBar3->maximum() }), (std::pair { 0, 64 }));
    EXPECT_EQ(form.CHButton2->text(), "Cancel");
    EXPECT_EQ(form.CHButton1->text(), "OK");
    for (TButton* button : { form.CHButton1, form.CHButton2 }) {
        EXPECT_EQ(button->size(), QSize(140, 25));
        EXPECT_TRUE(button->font().bold());
    }
    // OK stands to the right of Cancel, although its number is the lower one.
    EXPECT_GT(form.CHButton1->x(), form.CHButton2->x());

    form.close();
    EXPECT_FALSE(QFile::exists(p.file()));
}

TEST(Preferences, OkWritesEveryControlButNoLabelAndTheNextStartRestoresAndAppliesThem)
{
    // In the first row all eight values differ from the first-start ones, so a control that was
    // not restored would show. The other rows hold the limits of the sliders, and an interval of 0
    // and of -5, which must come back unchanged.
    const Values cases[] = {
        { true, true, true, false, 750, 11, 1000, 40 },
        { true, false, false, true, 0, 1, 0, 64 },    // the poll stopped, best quality, zoom off
        { false, true, true, true, -5, 15, 1024, 0 }, // rotation off
    };
    for (const Values& v : cases) {
        // The interval names the failing case, so it has to differ from row to row.
        SCOPED_TRACE(v.interval);
        // A new folder for each case, so no row finds the file of the row before.
        Prefs p;
        TFormPref& form = p.make();
        set(form, v);
        form.CHButton1Click();
        EXPECT_FALSE(form.isVisible());
        const QStringList lines = *ReadTextLines(p.file());
        // A stored line is the control's name, a dot, the property, an equals sign and the value,
        // for example "SpinEdit1.value=750".
        EXPECT_TRUE(lines.contains(QStringLiteral("SpinEdit1.value=%1").arg(v.interval)));
        EXPECT_TRUE(lines.contains(QStringLiteral("TrackBar2.position=%1").arg(v.zoom)));
        EXPECT_EQ(lines.filter(QRegularExpression("^Label")), QStringList());
        // A checked box is stored as -1, not 1, and an unchecked one as 0. CheckBox1 must also be
        // the first line of the file.
        EXPECT_EQ(lines.first(), QStringLiteral("CheckBox1.checked=%1").arg(v.confirm ? "-1" : "0"));

        // The second start over the file just written. It destroys the window behind the first
        // reference, which is not used from here on.
        TFormPref& again = p.make();
        EXPECT_TRUE(valuesOf(again) == v);
        EXPECT_TRUE(again.LoadError.isEmpty()) << again.LoadError.toStdString();
        EXPECT_EQ(p.handed.interval, v.interval);
        EXPECT_EQ(p.handed.light, v.light);
        EXPECT_EQ(p.handed.preview, v.preview);
        EXPECT_EQ(p.handed.livePictures, v.live);
        // For the three rows this is (11, 10), (1, 0) and (15, 14).
        EXPECT_EQ(p.handed.quality, (std::pair { v.quality, v.quality - 1 }));
        // The pair is turned round against the order in Values: rotation 40 and zoom 1000 arrive
        // as (40, 1000).
        EXPECT_EQ(p.handed.camera, (std::pair { v.rotation, v.zoom }));
        // Applied once, at the end of the load, whatever the restored light box did.
        EXPECT_EQ(p.handed.calls.count("refresh"), 1);
    }
}

TEST(Preferences, TheDesktopFolderIsOnTheDeskByDefaultAlsoAfterAFileWrittenBeforeTheBoxExisted)
{
    Prefs p;
    TFormPref& form = p.make();
    EXPECT_TRUE(form.DesktopFolderOnDesk->Checked());
    EXPECT_EQ(p.handed.desktopFolder, true);
    EXPECT_EQ(form.DesktopFolderOnDesk->text(), "Keep the desktop folder on the desk");

    // A file of an earlier version: every control but the new box, the exit confirmation on.
    form.CheckBox1->SetChecked(true);
    // OK writes the complete file, from which the lines of the newer box are then taken out.
    form.CHButton1Click();
    QStringList earlier = *ReadTextLines(p.file());
    // Without this check a renamed control would leave the file whole, and the test would pass
    // without ever reading an older one. In the file the box is called CheckBox5, not by its
    // member's name.
    ASSERT_FALSE(earlier.filter(QRegularExpression("^CheckBox5\\.")).isEmpty());
    earlier.removeIf([](const QString& line) { return line.startsWith("CheckBox5."); });
    WriteTextLines(p.file(), earlier);
    TFormPref& older = p.make();
    EXPECT_TRUE(older.LoadError.isEmpty()) << older.LoadError.toStdString();
    // This box is off at a first start, so finding it checked shows that the shortened file really
    // was read.
    EXPECT_TRUE(older.CheckBox1->Checked());
    // With no line of its own in the file, the box keeps its first value, which is on.
    EXPECT_TRUE(older.DesktopFolderOnDesk->Checked());
    EXPECT_EQ(p.handed.desktopFolder, true);

    // Switched off, kept off.
    older.DesktopFolderOnDesk->SetChecked(false);
    older.CHButton1Click();
    // Checked after OK, together with the stored 0, so both the running desk and the next start
    // get the change.
    EXPECT_EQ(p.handed.desktopFolder, false);
    EXPECT_TRUE(ReadTextLines(p.file())->contains("CheckBox5.checked=0"));
    TFormPref& again = p.make();
    EXPECT_FALSE(again.DesktopFolderOnDesk->Checked());
    EXPECT_EQ(p.handed.desktopFolder, false);
}

// "Reduce motion" starts as the session asks; a file from before the box existed still reads
// (the box keeps the session's wish), and a stored choice wins over the session.
TEST(Preferences, ReduceMotionFollowsTheSessionUntilTheUserChooses)
{
    // BeforeTheBox is a file from which the lines of the box have been removed; the last two hold
    // a stored choice.
    enum File { None, BeforeTheBox, StoredOff, StoredOn };
    const struct {
        const char* what;
        File file;
        bool sessionAsks, checked;
    } cases[] = {
        { "first start", None, false, false },
        { "first start, the session asks", None, true, true },
        { "a file from before the box", BeforeTheBox, true, true },
        { "stored off, the session asks", StoredOff, true, false },
        { "stored on", StoredOn, false, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Prefs p;
        // The port reads this variable by reference each time it is asked, so changing it between
        // two starts changes what the session wants.
        bool sessionAsks = false;
        std::optional<bool> reduce;
        // Set once, but applied by each make() of this case, the one that only writes the file
        // included.
        p.extend = [&](PreferencesPort& port) {
            port.sessionAsksReducedMotion = [&] { return sessionAsks; };
            port.setReduceMotion = [&](bool on) {
                reduce = on;
                p.handed.calls << "motion";
            };
        };
        // The writing window runs while the session does not ask for less motion, so a stored "on"
        // can come only from the box set here.
        if (c.file != None) {
            TFormPref& writer = p.make();
            // 750 marks the file: finding it after the next start, rather than 2000, shows that
            // the file was read.
            writer.SpinEdit1->SetValue(750);
            writer.ReduceMotionBox->SetChecked(c.file == StoredOn);
            writer.CHButton1Click();
            if (c.file == BeforeTheBox) {
                QStringList lines = *ReadTextLines(p.file());
                lines.removeIf([](const QString& line) { return line.startsWith("CheckBoxReduceMotion."); });
                WriteTextLines(p.file(), lines);
            }
        }
        // Changed only now, so the session's wish counts for the window under test and not for the
        // one that wrote the file.
        sessionAsks = c.sessionAsks;
        TFormPref& form = p.make();
        EXPECT_TRUE(form.LoadError.isEmpty()) << form.LoadError.toStdString();
        EXPECT_EQ(form.ReduceMotionBox->text(), "Reduce motion");
        EXPECT_EQ(form.ReduceMotionBox->Checked(), c.checked);
        // Where no file was written, reduce is still empty before this start, and an empty
        // optional equals neither true nor false. The comparison therefore also shows that the
        // value was handed over.
        EXPECT_EQ(reduce, c.checked);
        EXPECT_EQ(p.handed.calls.last(), "motion"); // after the rest of ApplyPreferences
        EXPECT_EQ(form.SpinEdit1->Value(), c.file == None ? 2000 : 750);

        // Turned the other way, OK hands it over and stores it; the next start restores it
        // whatever the session asks.
        form.ReduceMotionBox->SetChecked(!c.checked);
        EXPECT_EQ(reduce, c.checked); // until OK
        form.CHButton1Click();
        EXPECT_EQ(reduce, !c.checked);
        // The stored value is the opposite of c.checked: a box that started checked has been
        // switched off and is stored as 0, the other way round as -1.
        EXPECT_TRUE(ReadTextLines(p.file())->contains(
            QStringLiteral("CheckBoxReduceMotion.checked=%1").arg(c.checked ? "0" : "-1")));
        // The session now asks for the opposite of the stored choice. If the file holds "off", the
        // session asks for less motion, so a box that followed the session would fail the next
        // line.
        sessionAsks = c.checked;
        EXPECT_EQ(p.make().ReduceMotionBox->Checked(), !c.checked);
    }
}

TEST(Preferences, CancelKeepsTheOldIntervalInForceAndTheEditInTheField)
{
    Prefs p;
    TFormPref& form = p.make();
    // Makes the window visible, without which the check that Esc hides it would prove nothing.
    form.ShowPage("TabSheet1");
    form.SpinEdit1->SetValue(500);
    form.CheckBox1->SetChecked(true);
    QTest::keyClick(&form, Qt::Key_Escape); // Esc is Cancel
    EXPECT_FALSE(form.isVisible());
    // Editing the field hands nothing over, so the 2000 from the start stays in force.
    EXPECT_EQ(p.handed.interval, 2000);
    // Cancel hides the window and does not reset its controls; the OK below therefore applies this
    // very 500.
    EXPECT_EQ(form.SpinEdit1->Value(), 500);
    EXPECT_FALSE(QFile::exists(p.file()));

    // OK applies and saves; the close box after it saves again, with what the controls show then.
    form.CHButton1Click();
    EXPECT_EQ(p.handed.interval, 500);
    form.show();
    form.SpinEdit1->SetValue(700);
    form.close();
    EXPECT_TRUE(ReadTextLines(p.file())->contains("SpinEdit1.value=700"));
    // The close box stores without applying: the file now says 700, while 500 stays in force until
    // another OK or the next start.
    EXPECT_EQ(p.handed.interval, 500);
    // Cancel also ends the saving at close, so the 900 set next never reaches the file, which
    // keeps 700.
    form.CHButton2Click();
    form.SpinEdit1->SetValue(900);
    form.close();
    EXPECT_TRUE(ReadTextLines(p.file())->contains("SpinEdit1.value=700"));
}

TEST(Preferences, LightBoxAndQualitySliderActAtOnceAndQualityOneStillDrawsTitles)
{
    Prefs p;
    TFormPref& form = p.make();
    // Drops the calls of the start, so the list below holds only what one click causes.
    p.handed.calls.clear();
    form.CheckBox2->click();
    EXPECT_EQ(p.handed.light, true);
    // One click applies the whole set of preferences, not just the light. The sliders are not part
    // of it, so "quality" and "camera" are missing here.
    EXPECT_EQ(p.handed.calls, (QStringList { "interval 2000", "light", "refresh", "titles", "preview", "live" }));

    form.TrackBar1->setValue(1); // as the user drags it
    // Position 1 gives 0 as the second number, the smallest the slider can produce, and the title
    // code receives it as a divisor.
    EXPECT_EQ(p.handed.quality, (std::pair { 1, 0 }));
    // A height divisor of 0 is taken as 1 by the title code: the title is drawn whole.
    TitleStyle style;
    style.quality = p.handed.quality->first;
    style.heightDivisor = p.handed.quality->second;
    const QImage title = RenderTitleImage("Title", style, QString());
    // "Title" has five characters, so the picture is 315 wide; the height stays at the full 100
    // because nothing is divided off.
    EXPECT_EQ(title.size(), QSize(5 * 63, 100));
    // Counts the pixels that differ from the top left corner, which is taken as background. An
    // empty picture would give 0.
    int inked = 0;
    for (int y = 0; y < title.height(); ++y)
        for (int x = 0; x < title.width(); ++x)
            inked += title.pixel(x, y) != title.pixel(0, 0);
    EXPECT_GT(inked, 100) << "no text drawn";

    form.TrackBar3->setValue(0);
    EXPECT_EQ(p.handed.camera, (std::pair { 0, 384 }));
}

TEST(Preferences, ADamagedValueIsReportedWithFileAndLineAndWhatWasRestoredIsKeptAndApplied)
{
    Prefs p;
    WriteTextLines(p.file(), { "CheckBox1.checked=-1", "CheckBox1.left=8", "CheckBox1.top=16", "SpinEdit1.value=fast",
                               "CheckBox3.checked=-1", "CheckBox3.left=8", "CheckBox3.top=100" });
    QStringList reported;
    // The handler writes to a local list, so it has to be taken away again before the test
    // returns.
    SetApplicationErrorHandler([&](const QString& message) { reported << message; });
    TFormPref& form = p.make();
    EXPECT_TRUE(form.LoadError.contains(p.file())) << form.LoadError.toStdString();
    EXPECT_TRUE(form.LoadError.contains("line 4")) << form.LoadError.toStdString();
    EXPECT_TRUE(form.LoadError.contains("'fast' is not a valid integer value")) << form.LoadError.toStdString();
    EXPECT_TRUE(form.CheckBox1->Checked());
    EXPECT_EQ(p.handed.confirm, true) << "restored before the bad line: the close asks";
    EXPECT_FALSE(form.CheckBox3->Checked());
    // The damaged field falls back to its first value, and that is what gets applied.
    EXPECT_EQ(p.handed.interval, 2000);
    EXPECT_EQ(p.handed.preview, false);
    // Shown once the message loop runs.
    EXPECT_TRUE(reported.isEmpty());
    // Runs the event loop for up to five seconds until the report comes through.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !reported.isEmpty(); }, 5000));
    // Comparing the whole list also shows that the message was reported once and not repeated.
    EXPECT_EQ(reported, QStringList { form.LoadError });
    SetApplicationErrorHandler(nullptr);
    // The file stays as it was until the user's next OK.
    EXPECT_TRUE(ReadTextLines(p.file())->contains("SpinEdit1.value=fast"));
}

TEST(Preferences, HelpOpensTheGeneralPageAndShowPageBringsItsTab)
{
    Prefs p;
    TFormPref& form = p.make();
    // Goes to the second page first, so that the later change to the first one is a real change.
    form.ShowPage("TabSheet2");
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.PageControl1->ActivePage(), "TabSheet2");
    form.ShowPage("TabSheet1");
    EXPECT_EQ(form.PageControl1->ActivePage(), "TabSheet1");
    QTest::mouseClick(form.Label2, Qt::LeftButton);
    EXPECT_EQ(p.handed.opened, QStringList { p.folder() + "Help/generalpart.htm" });
    form.close();
}

// ---- The shut-down dialog ----------------------------------------------------------------------

namespace {

// The service outlives the dialog because it is declared first. The tests set its answer before
// the dialog opens and read what was requested of it afterwards.
struct Shutdown {
    platform::FakeSessionService service;
    int sessionsEnded = 0;
    QStringList asked;
    bool answer = true;
    std::unique_ptr<TFormShutdown> form;

    TFormShutdown& make()
    {
        // Ending the session only raises a counter, so the test program itself carries on.
        form = std::make_unique<TFormShutdown>(service, [this] { ++sessionsEnded; });
        // Takes the place of the real question: it notes the text and gives the prepared answer at
        // once, so no test waits for a user.
        form->Confirm = [this](const QString& question) {
            asked << question;
            return answer;
        };
        return *form;
    }
};

} // namespace

TEST(ShutdownDialog, EachRequestReachesTheServiceOnlyAfterAYes)
{
    // Cancel asks nothing; its "yes" only serves the last check, which expects the dialog to be
    // closed when yes is true.
    const struct {
        const char* button;
        bool yes;
        QList<platform::PowerAction> requested;
        int sessionsEnded;
    } cases[] = {
        { "Restart", false, {}, 0 },   { "Restart", true, { platform::PowerAction::Reboot }, 0 },
        { "Power off", false, {}, 0 }, { "Power off", true, { platform::PowerAction::PowerOff }, 0 },
        { "Log out", false, {}, 0 },   { "Log out", true, {}, 1 },
        { "Cancel", true, {}, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.button) + (c.yes ? " yes" : " no"));
        Shutdown s;
        s.answer = c.yes;
        TFormShutdown& form = s.make();
        form.ShowDialog();
        EXPECT_TRUE(form.Button2->isEnabled() && form.Button3->isEnabled());
        EXPECT_TRUE(form.Label2->text().isEmpty());
        // The button is found by its text and not by its member, so a row also checks that the
        // text belongs to the right action.
        for (TButton* button : { form.Button1, form.Button2, form.Button3, form.Button4 })
            if (button->text() == QLatin1String(c.button))
                button->click();
        EXPECT_EQ(s.service.requested, c.requested);
        // Logging out ends the session through the callback and leaves the service's list empty.
        EXPECT_EQ(s.sessionsEnded, c.sessionsEnded);
        EXPECT_EQ(s.asked.size(), QLatin1String(c.button) == QLatin1String("Cancel") ? 0 : 1);
        // A "no" leaves the dialog open for another choice; a "yes" closes it, as Cancel does.
        EXPECT_EQ(form.isVisible(), !c.yes);
    }
}

TEST(ShutdownDialog, AnUnreachableServiceLeavesOnlyLogOutAndSaysWhy)
{
    Shutdown s;
    // The values are: whether the service can be reached, whether restart and power off are
    // allowed, and the reason when it cannot be reached.
    s.service.answer = { false, false, false, "The name org.freedesktop.login1 was not provided" };
    TFormShutdown& form = s.make();
    form.ShowDialog();
    EXPECT_TRUE(form.Button1->isEnabled());
    EXPECT_FALSE(form.Button2->isEnabled());
    EXPECT_FALSE(form.Button3->isEnabled());
    EXPECT_EQ(form.Label2->text(), "The system's session service (logind) cannot be reached (The name "
                                   "org.freedesktop.login1 was not provided), so only logging out is offered.");
    // Even when called directly, nothing is asked or requested.
    form.Button2Click();
    form.Button3Click();
    EXPECT_TRUE(s.asked.isEmpty());
    EXPECT_TRUE(s.service.requested.isEmpty());
    // Logging out does not need the service, so this button still works and ends the session once.
    form.Button1->click();
    EXPECT_EQ(s.sessionsEnded, 1);
}

TEST(ShutdownDialog, WhatTheSystemForbidsIsNotOfferedAndARefusalIsReported)
{
    EXPECT_EQ(PowerNotice({ true, false, true, {} }), "The system does not let you restart this computer.");
    EXPECT_EQ(PowerNotice({ true, true, false, {} }), "The system does not let you power off this computer.");
    EXPECT_EQ(PowerNotice({ true, false, false, {} }),
              "The system does not let you restart or power off this computer.");

    Shutdown s;
    // Restart is allowed here and is refused only when requested, so the button is enabled and the
    // failure shows after the click.
    s.service.answer = { true, true, false, {} };
    s.service.refusal = "Interactive authentication required.";
    QStringList reported;
    SetApplicationErrorHandler([&](const QString& message) { reported << message; });
    TFormShutdown& form = s.make();
    form.ShowDialog();
    EXPECT_TRUE(form.Button2->isEnabled());
    EXPECT_FALSE(form.Button3->isEnabled());
    // The prepared answer is yes by default, so the click goes straight on to the request.
    form.Button2->click();
    EXPECT_EQ(reported, QStringList { "Restart was refused by the system: Interactive authentication required." });
    SetApplicationErrorHandler(nullptr);
}

TEST(Preferences, TheExitConfirmationIsHandedOverWhenRestoredAndAtEachChange)
{
    // The close reads the handed-over value, never the box: what the file restores must arrive.
    Prefs p;
    TFormPref& fresh = p.make();
    // A box that stays off hands nothing over at the start, so the optional is still empty rather
    // than false.
    EXPECT_EQ(p.handed.confirm, std::nullopt) << "off at the first start, as the model starts";
    fresh.CheckBox1->SetChecked(true);
    // Arrives as soon as the box changes, before OK is pressed.
    EXPECT_EQ(p.handed.confirm, true);
    fresh.CHButton1Click(); // OK: saved
    // Destroys the first window before the next start; make() alone would keep it alive until the
    // new one has been constructed.
    p.form.reset();

    TFormPref& again = p.make();
    ASSERT_TRUE(again.CheckBox1->Checked());
    EXPECT_EQ(p.handed.confirm, true) << "the restored box reached the close";
    again.CheckBox1->SetChecked(false);
    EXPECT_EQ(p.handed.confirm, false);
    again.CheckBox1->SetChecked(true);
    EXPECT_EQ(p.handed.confirm, true);
}
