/*
 * Drives the settings window against a temporary folder and checks what it reads from and writes
 * to "settings.dat". TForm1 reads the file while it is being constructed, so a test puts the file
 * or the error handler in place first; saving happens through a button, SaveSettings or close. The
 * error handler belongs to the whole program, so a test that sets one puts nullptr back before its
 * list of messages goes. The random test also hands the saved file to the shell's own reader.
 */
#include "accessibility_support.h"
#include "common/atomic_file.h"
#include "common/conversions.h"
#include "common/cvsaver.h"
#include "common/errors.h"
#include "common/graphics_settings.h"
#include "random_values.h"
#include "settings/prog_settings.h"
#include "test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using hv3dsettings::TForm1;

namespace {

struct SettingsFolder {
    QTemporaryDir dir;
    QString folder() const { return dir.path() + u'/'; }
    QString file() const { return dir.filePath("settings.dat"); }
    void write(const QStringList& lines) const { WriteTextLines(file(), lines); }
};

// Enabled state and colour of the four resolution controls, as "E"/"D" and the colour name.
QString resolutionState(const TForm1& form)
{
    QStringList parts;
    // The order is ComboBox1, Edit1, Edit2, ComboBox2, so "EDDD" means that only the mode list can
    // be used.
    for (QWidget* w : { static_cast<QWidget*>(form.ComboBox1), static_cast<QWidget*>(form.Edit1),
                        static_cast<QWidget*>(form.Edit2), static_cast<QWidget*>(form.ComboBox2) })
        parts << QLatin1String(w->isEnabled() ? "E" : "D");
    return parts.join(QString());
}

} // namespace

TEST(SettingsProgram, FirstStartAndCloseWritesTheDefaults)
{
    SettingsFolder folder;
    TForm1 form(folder.folder());
    EXPECT_FALSE(form.CheckBox1->Checked());
    EXPECT_TRUE(form.CheckBox2->Checked());
    EXPECT_FALSE(form.CheckBox3->Checked());
    EXPECT_EQ(form.ComboBox1->ItemIndex(), -1);
    EXPECT_EQ(form.ComboBox2->ItemIndex(), -1);
    EXPECT_EQ(resolutionState(form), "DDDD");
    EXPECT_EQ(form.Edit1->Color(), clSilver);
    EXPECT_FALSE(form.GroupBox2->isVisibleTo(&form));
    EXPECT_EQ(form.windowTitle(), "Halvorn 3D Settings");

    form.show();
    form.close();
    // -1 stands for true and 0 for false; an unselected list or an empty edit still gets its key,
    // with nothing after the "=".
    EXPECT_EQ(bytesOf(folder.file()), "1=0\r\n2=-1\r\n3=0\r\n4=\r\n5=\r\n6=\r\n7=\r\n");
}

TEST(SettingsProgram, ControlsFollowFullScreenAndCustomMode)
{
    SettingsFolder folder;
    TForm1 form(folder.folder());
    form.show();
    form.CheckBox1->SetChecked(true);
    EXPECT_EQ(resolutionState(form), "EDDD");
    EXPECT_EQ(form.Edit1->Color(), clSilver);

    form.ComboBox1->SetItemIndex(16); // "Custom", chosen by the user
    // Qt emits activated only when the user picks an item, not when code sets the index, so the
    // test sends it by hand to make the form follow the new mode.
    emit form.ComboBox1->activated(16);
    EXPECT_EQ(resolutionState(form), "EEEE");
    EXPECT_EQ(form.Edit1->Color(), clWindow);

    form.ComboBox1->SetItemIndex(3);
    emit form.ComboBox1->activated(3);
    EXPECT_EQ(resolutionState(form), "EDDD");

    // Unchecking disables without clearing; the save still writes the values.
    form.ComboBox1->SetItemIndex(16);
    form.Edit1->SetText("1152");
    form.Edit2->SetText("abc");
    form.ComboBox2->SetItemIndex(2);
    form.CheckBox1->SetChecked(false);
    EXPECT_EQ(resolutionState(form), "DDDD");
    form.Button3Click();
    // Keys 4 to 7 are ComboBox1, ComboBox2, Edit1 and Edit2, which is not the order of
    // resolutionState. "abc" goes out as typed: saving does not check that it is a number.
    EXPECT_EQ(bytesOf(folder.file()), "1=0\r\n2=-1\r\n3=0\r\n4=Custom\r\n5=24\r\n6=1152\r\n7=abc\r\n");

    // Default unchecks full screen and transparency, checks culling, keeps the mode fields.
    form.CheckBox1->SetChecked(true);
    // Each box starts opposite to its default, so Button4Click has to change all three for the
    // checks to pass.
    form.CheckBox2->SetChecked(false);
    form.CheckBox3->SetChecked(true);
    form.Button4Click();
    EXPECT_FALSE(form.CheckBox1->Checked());
    EXPECT_TRUE(form.CheckBox2->Checked());
    EXPECT_FALSE(form.CheckBox3->Checked());
    EXPECT_EQ(form.ComboBox1->SelectedText(), "Custom");
    EXPECT_EQ(form.Edit1->Text(), "1152");
    // "Custom" is still selected, but full screen is off again and that alone disables all four.
    EXPECT_EQ(resolutionState(form), "DDDD");
}

TEST(SettingsProgram, LoadsAnyLetterCaseAndWritesTheItemsText)
{
    SettingsFolder folder;
    folder.write({ "1=-1", "2=0", "3=True", "4=custom", "5=32", "6=1600", "7=1200" });
    TForm1 form(folder.folder());
    EXPECT_TRUE(form.CheckBox1->Checked());
    EXPECT_FALSE(form.CheckBox2->Checked());
    EXPECT_TRUE(form.CheckBox3->Checked());
    EXPECT_EQ(form.ComboBox1->SelectedText(), "Custom");
    EXPECT_EQ(form.ComboBox2->SelectedText(), "32");
    EXPECT_EQ(resolutionState(form), "EEEE");
    form.show();
    form.Button2Click(); // "Exit" writes the file, as every way of closing does
    EXPECT_EQ(bytesOf(folder.file()), "1=-1\r\n2=0\r\n3=-1\r\n4=Custom\r\n5=32\r\n6=1600\r\n7=1200\r\n");
}

TEST(SettingsProgram, ABadBooleanIsReportedAndTheControlsFillAsFarAsTheReadingGot)
{
    SettingsFolder folder;
    folder.write({ "1=-1", "2=yes", "3=0", "4=800x600x16" });
    QStringList errors;
    SetApplicationErrorHandler([&](const QString& message) { errors << message; });
    TForm1 form(folder.folder());
    SetApplicationErrorHandler(nullptr);
    EXPECT_EQ(errors, QStringList({ folder.file() + ", line 2: 'yes' is not a valid boolean value (key 2)" }));
    EXPECT_TRUE(form.CheckBox1->Checked());
    // Key 1 stands before the bad line and is applied; key 4 stands after it and is never reached,
    // so no mode is selected and only ComboBox1 is enabled.
    EXPECT_EQ(form.ComboBox1->ItemIndex(), -1);
    EXPECT_EQ(resolutionState(form), "EDDD");
}

TEST(SettingsProgram, AnUnwritableFileIsReportedAndTheWindowStaysOpen)
{
    SettingsFolder folder;
    // A directory cannot be opened for writing even by root, whom a missing write permission would
    // not stop.
    QDir(folder.dir.path()).mkdir("settings.dat"); // a folder where the file should be
    QStringList errors;
    SetApplicationErrorHandler([&](const QString& message) { errors << message; });
    TForm1 form(folder.folder());
    form.show();
    EXPECT_FALSE(form.close());
    SetApplicationErrorHandler(nullptr);
    // One message only: loading at construction also met the directory and reported nothing.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("Cannot create file \"")) << errors[0].toStdString();
    EXPECT_TRUE(form.isVisible());
}

namespace {

// The controls that "settings.dat" keeps, as one text.
QString controlsOf(const TForm1& form)
{
    // The lists go in by index, so "nothing selected" shows as -1. RandomValues never produces
    // "|", so two different sets of values cannot join to the same text.
    return QStringList({ BoolToStr(form.CheckBox1->Checked()), BoolToStr(form.CheckBox2->Checked()),
                         BoolToStr(form.CheckBox3->Checked()), QString::number(form.ComboBox1->ItemIndex()),
                         QString::number(form.ComboBox2->ItemIndex()), form.Edit1->Text(), form.Edit2->Text() })
        .join(u'|');
}

} // namespace

TEST(SettingsProgram, RandomSettingsReadBackAsSavedByBothPrograms)
{
    for (const uint64_t seed : PropertySeeds(1000)) {
        SCOPED_TRACE(ReplayHint(seed));
        RandomValues random(seed);
        SettingsFolder folder;
        QString saved;
        bool numbers = false;
        {
            // The block destroys the first form before the second is built, leaving the file as
            // the only way for the values to pass.
            TForm1 form(folder.folder());
            form.CheckBox1->SetChecked(random.chance(0.5));
            form.CheckBox2->SetChecked(random.chance(0.5));
            form.CheckBox3->SetChecked(random.chance(0.5));
            form.ComboBox1->SetItemIndex(random.between(-1, form.ComboBox1->count() - 1));
            form.ComboBox2->SetItemIndex(random.between(-1, form.ComboBox2->count() - 1));
            // Typed numbers most of the time, anything at all sometimes.
            numbers = random.chance(0.7);
            // Random text may hold line breaks or "=", which must come back intact from a file
            // that keeps one key per line.
            form.Edit1->SetText(numbers ? QString::number(random.between(0, 5000)) : random.text(4));
            form.Edit2->SetText(numbers ? QString::number(random.between(0, 5000)) : random.text(4));
            // Taken from the controls, not from the drawn values, so a change made by an edit on
            // entry does not count as a loss in saving.
            saved = controlsOf(form);
            form.SaveSettings();
        }
        // The settings program shows what it saved, without a word.
        QStringList errors;
        SetApplicationErrorHandler([&](const QString& message) { errors << message; });
        TForm1 again(folder.folder());
        SetApplicationErrorHandler(nullptr);
        ASSERT_EQ(errors, QStringList());
        ASSERT_EQ(controlsOf(again), saved);

        // The shell reads it whole whenever the values make a mode: windowed, a listed mode, or
        // "Custom" with numbers and a depth.
        TCVSaver store;
        store.LoadIfExists(folder.file());
        const QString mode = again.ComboBox1->SelectedText();
        const bool custom = mode == QLatin1String(CustomModeName);
        // With full screen on, "Custom", typed numbers and ComboBox2 at 0 make a complete mode;
        // ComboBox2 at -1 does not, and neither does an unselected ComboBox1. With full screen
        // off, even random text in the edits must not stop the shell.
        const bool complete = !again.CheckBox1->Checked() || (!mode.isEmpty() && !custom)
                              || (custom && numbers && again.ComboBox2->ItemIndex() >= 0);
        if (!complete)
            continue;
        try {
            const GraphicsSettings read = ReadGraphicsSettingsValues(store, folder.file());
            EXPECT_EQ(read.fullScreen, again.CheckBox1->Checked());
            EXPECT_EQ(read.faceCulling, again.CheckBox2->Checked());
            EXPECT_EQ(read.transparent, again.CheckBox3->Checked());
        } catch (const FileFormatError& error) {
            ADD_FAILURE() << "the shell refuses what the settings program wrote: " << error.message().toStdString();
        }
    }
}

TEST(SettingsProgram, EveryShownControlHasAnAccessibleName)
{
    SettingsFolder folder;
    TForm1 form(folder.folder());
    form.FormCreate();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QStringList unnamed = unnamedControlsOnEveryPage(&form);
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(u'\n').toStdString();
}
