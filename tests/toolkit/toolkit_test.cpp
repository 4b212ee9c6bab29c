// The toolkit's event rules and form-state files: every form relies on these.
#include "common/atomic_file.h"
#include "common/cvsaver.h"
#include "common/errors.h"
#include "toolkit/check_list_box.h"
#include "toolkit/components.h"
#include "toolkit/form.h"
#include "toolkit/nonvisual.h"

#include "test_support.h"
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTest>
#include <map>

#include <gtest/gtest.h>

namespace {

// A form with one component of every kind that form-state files cover, plus kinds that they
// leave out. Every handler appends "<component>.<event>" to `fired`.
struct EveryKindForm : Form {
    // Tests compare this list as a whole, so both the order and the number of handler runs count.
    // A test that goes on using the form clears it between steps.
    QStringList fired;
    TLabel* Label1;
    TEdit* Edit1;
    TCheckBox* CheckBox1;
    TGroupBox* GroupBox1;
    TRadioButton* RadioButton1;
    TRadioButton* RadioButton2;
    TPanel* Panel1;
    TTrackBar* TrackBar1;
    TSpinEdit* SpinEdit1;
    TRxSpinEdit* RxSpinEdit1;
    TComboBox* ComboBox1;
    TListBox* ListBox1;
    TRxLabel* RxLabel1;
    TSpeedButton* SpeedButton1;
    TFilenameEdit* FilenameEdit1;
    TButton* Button1;

    EveryKindForm()
    {
        Label1 = add<TLabel>("Label1", this, { 1, 2, 50, 13 });
        Edit1 = add<TEdit>("Edit1", this, { 3, 4, 80, 21 });
        CheckBox1 = add<TCheckBox>("CheckBox1", this, { 5, 6, 80, 17 });
        GroupBox1 = add<TGroupBox>("GroupBox1", this, { 100, 100, 200, 100 });
        // Both radio buttons have GroupBox1 as their parent, which makes them the siblings that
        // uncheck each other. changeEverything never moves RadioButton1, so the 7 and 8 given here
        // reappear as RadioButton1.left and RadioButton1.top in the saved file.
        RadioButton1 = add<TRadioButton>("RadioButton1", GroupBox1, { 7, 8, 80, 17 });
        RadioButton2 = add<TRadioButton>("RadioButton2", GroupBox1, { 7, 28, 80, 17 });
        Panel1 = add<TPanel>("Panel1", this, { 9, 10, 41, 42 });
        TrackBar1 = add<TTrackBar>("TrackBar1", this, { 0, 60, 100, 20 });
        SpinEdit1 = add<TSpinEdit>("SpinEdit1", this, { 0, 80, 60, 21 });
        RxSpinEdit1 = add<TRxSpinEdit>("RxSpinEdit1", this, { 0, 100, 60, 21 });
        ComboBox1 = add<TComboBox>("ComboBox1", this, { 0, 120, 60, 21 });
        // The lists are filled before the handlers are attached below, so filling them can leave
        // nothing in fired.
        ComboBox1->addItems({ "a", "b", "c" });
        ListBox1 = add<TListBox>("ListBox1", this, { 0, 140, 60, 60 });
        ListBox1->addItems({ "x", "y", "z" });
        RxLabel1 = add<TRxLabel>("RxLabel1", this, { 0, 200, 60, 13 });
        SpeedButton1 = add<TSpeedButton>("SpeedButton1", this, { 0, 220, 23, 22 });
        FilenameEdit1 = add<TFilenameEdit>("FilenameEdit1", this, { 0, 250, 120, 21 });
        Button1 = add<TButton>("Button1", this, { 0, 280, 75, 25 });

        // The returned handler keeps only the form's address and the bare pointer to the text.
        // Pass string literals, which outlive the form; a temporary string would dangle by the
        // time the event fires.
        const auto record = [this](const char* what) { return [this, what] { fired << QLatin1String(what); }; };
        Edit1->OnChange = record("Edit1.change");
        CheckBox1->OnClick = record("CheckBox1.click");
        RadioButton1->OnClick = record("RadioButton1.click");
        RadioButton2->OnClick = record("RadioButton2.click");
        TrackBar1->OnChange = record("TrackBar1.change");
        SpinEdit1->OnChange = record("SpinEdit1.change");
        RxSpinEdit1->OnChange = record("RxSpinEdit1.change");
        ComboBox1->OnChange = record("ComboBox1.change");
        ListBox1->OnClick = record("ListBox1.click");
        SpeedButton1->OnClick = record("SpeedButton1.click");
        FilenameEdit1->OnChange = record("FilenameEdit1.change");
        Button1->OnClick = record("Button1.click");
    }

    // Gives every stateful component a value other than its starting one.
    void changeEverything()
    {
        // The order of these setters is the order in which the tests expect the entries in fired,
        // so moving one changes the expected lists.
        Label1->SetCaption("Hello");
        Label1->SetFontName("Liberation Sans");
        Label1->SetFontSize(12);
        Label1->SetFontColor(clRed);
        Label1->move(11, 12);
        // The text holds an "=" and a letter outside ASCII on purpose: its file line is
        // "Edit1.text=café=ok", which reads back whole only when it is split at the first "=" and
        // the encoding survives.
        Edit1->SetText(QString::fromUtf8("café=ok"));
        Edit1->SetColor(clBtnFace);
        Edit1->move(13, 14);
        CheckBox1->SetChecked(true);
        CheckBox1->move(15, 16);
        // Only the second button is checked, so the saved file shows both states: 0 for
        // RadioButton1 and -1 for RadioButton2.
        RadioButton2->SetChecked(true);
        RadioButton2->move(17, 18);
        // The file holds colours as signed decimal numbers: 0x123456 is written as 1193046.
        Panel1->SetColor(0x123456);
        Panel1->setGeometry(19, 20, 21, 22);
        TrackBar1->SetPosition(7);
        SpinEdit1->SetValue(-42);
        RxSpinEdit1->SetValue(0.25);
        // Indexes count from 0, so 2 selects "c" here, and 1 selects "y" in the list box below.
        ComboBox1->SetItemIndex(2);
        ListBox1->SetItemIndex(1);
        RxLabel1->SetCaption("Rx caption");
        SpeedButton1->SetDown(true);
        FilenameEdit1->SetFileName("/tmp/picture.bmp");
    }
};

QString fixturePath(const QTemporaryDir& dir)
{
    return dir.filePath("state.dll");
}

} // namespace

TEST(Toolkit, ComponentsAreFoundByNameIgnoringCaseAndReportTheirClass)
{
    EveryKindForm form;
    ASSERT_EQ(form.FindComponent("checkbox1"), form.CheckBox1);
    EXPECT_EQ(form.FindComponent("nothing"), nullptr);
    form.SpeedButton1->SetClassName("TJvSpeedButton");
    const struct {
        Component* component;
        const char* className;
    } cases[] = {
        { form.Label1, "TLabel" },
        { form.Edit1, "TEdit" },
        { form.CheckBox1, "TCheckBox" },
        { form.RadioButton1, "TRadioButton" },
        { form.Panel1, "TPanel" },
        { form.TrackBar1, "TTrackBar" },
        { form.SpinEdit1, "TSpinEdit" },
        { form.RxSpinEdit1, "TRxSpinEdit" },
        { form.ComboBox1, "TComboBox" },
        { form.ListBox1, "TListBox" },
        { form.RxLabel1, "TRxLabel" },
        { form.SpeedButton1, "TJvSpeedButton" },
        { form.FilenameEdit1, "TFilenameEdit" },
        { form.Button1, "TButton" },
        { form.GroupBox1, "TGroupBox" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.component->className(), QLatin1String(c.className));
    EXPECT_EQ(form.SpeedButton1->stateKind(), StateKind::SpeedButton);
}

TEST(Toolkit, SettingValuesFromCodeRunExactlyTheHandlersTheRulesGive)
{
    EveryKindForm form;
    form.changeEverything();
    // Lists and speed buttons fire nothing when set; the rest fire once per change.
    EXPECT_EQ(form.fired, QStringList({ "Edit1.change", "CheckBox1.click", "RadioButton2.click", "TrackBar1.change",
                                        "SpinEdit1.change", "RxSpinEdit1.change", "FilenameEdit1.change" }));
    form.fired.clear();

    // Setting the same values again changes nothing and fires nothing.
    form.changeEverything();
    EXPECT_TRUE(form.fired.isEmpty()) << form.fired.join(", ").toStdString();

    // A check box fires on unchecking too; a radio button set unchecked fires nothing, and
    // checking one unchecks its siblings.
    form.CheckBox1->SetChecked(false);
    form.RadioButton2->SetChecked(false);
    EXPECT_FALSE(form.RadioButton1->Checked());
    EXPECT_FALSE(form.RadioButton2->Checked());
    form.RadioButton1->SetChecked(true);
    form.RadioButton2->SetChecked(true);
    EXPECT_FALSE(form.RadioButton1->Checked());
    EXPECT_EQ(form.fired, QStringList({ "CheckBox1.click", "RadioButton1.click", "RadioButton2.click" }));
}

TEST(Toolkit, UserInputFiresHandlersAndErrorsGoToTheApplicationHandler)
{
    EveryKindForm form;
    form.show();
    QStringList errors;
    SetApplicationErrorHandler([&](const QString& message) { errors << message; });

    form.ComboBox1->activated(1);                                        // what a user's choice emits
    QTest::mouseClick(form.CheckBox1, Qt::LeftButton, {}, QPoint(6, 8)); // on the box itself
    QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    EXPECT_EQ(form.fired,
              QStringList({ "ComboBox1.change", "CheckBox1.click", "SpeedButton1.click", "Button1.click" }));
    // A speed button outside a group pops back up.
    EXPECT_FALSE(form.SpeedButton1->Down());

    form.Button1->OnClick = [] { throw Error("broken handler"); };
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    EXPECT_EQ(errors, QStringList({ "broken handler" }));
    SetApplicationErrorHandler(nullptr);
}

TEST(Toolkit, OneLineFieldsTurnLineBreaksIntoBlanksWhetherSetOrPasted)
{
    EveryKindForm form;
    form.show();
    form.Edit1->SetText("first\nsecond");
    // Each line break character becomes one blank, so "\r\n" gives two blanks where the "\n" above
    // gives one.
    form.FilenameEdit1->SetFileName("/tmp/a\r\nb.bmp");
    EXPECT_EQ(form.Edit1->Text(), "first second");
    EXPECT_EQ(form.FilenameEdit1->FileName(), "/tmp/a  b.bmp");

    // Pasted text: what the user gets is what a line-based file can keep.
    QApplication::clipboard()->setText("x\ny\rz");
    // Both fields still hold the text set above. They are emptied first so that the pasted text is
    // all they contain.
    form.Edit1->clear();
    form.Edit1->paste();
    form.FilenameEdit1->EditField()->clear();
    // The paste goes into the inner edit field, as a user's would, and FileName() then has to give
    // the cleaned text.
    form.FilenameEdit1->EditField()->paste();
    EXPECT_EQ(form.Edit1->Text(), "x y z");
    EXPECT_EQ(form.FilenameEdit1->FileName(), "x y z");
    EXPECT_TRUE(form.fired.contains("Edit1.change")); // the user's paste is an edit
}

TEST(Toolkit, AFloatSpinEditHoldsOnlyValuesItsFileLineKeeps)
{
    // Files write 15 significant digits; the spin edit's range keeps its values within them.
    QTemporaryDir dir;
    // The list mixes numbers with too many digits (12345678901234.56 has 16), one far too large, a
    // small fraction and one of exactly 15 digits (13 before the point, 2 after).
    for (const double value : { 12345678901234.56, -98765432109876.54, 1e300, 0.005, 9999999999999.99 }) {
        EveryKindForm first;
        first.RxSpinEdit1->SetValue(value);
        TCVSaver().SaveForm(first, fixturePath(dir));
        EveryKindForm second;
        TCVSaver().LoadForm(second, fixturePath(dir));
        // The loaded value is compared with what the first form kept, not with the number it was
        // given, because the spin edit may have limited or rounded that number already.
        EXPECT_EQ(second.RxSpinEdit1->Value(), first.RxSpinEdit1->Value()) << value;
    }
    EveryKindForm form;
    form.RxSpinEdit1->SetDecimals(3);
    // Three decimals leave 12 digits before the point, since 12 + 3 = 15. Each further decimal
    // costs one digit of the whole part.
    EXPECT_EQ(form.RxSpinEdit1->maximum(), 999999999999.999);
    EXPECT_EQ(form.RxSpinEdit1->minimum(), -999999999999.999);
}

TEST(Toolkit, GroupedSpeedButtonsActAsRadioButtons)
{
    Form form;
    auto* a = form.add<TSpeedButton>("A", &form, { 0, 0, 20, 20 });
    auto* b = form.add<TSpeedButton>("B", &form, { 20, 0, 20, 20 });
    // Sharing a group index ties the two buttons together, so clicking b releases a.
    a->GroupIndex = b->GroupIndex = 1;
    form.show();
    a->SetDown(true);
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_TRUE(b->Down());
    EXPECT_FALSE(a->Down());
    QTest::mouseClick(b, Qt::LeftButton); // stays down without AllowAllUp
    EXPECT_TRUE(b->Down());
    // With this set, another click on the button that is down releases it and leaves the group
    // with none down.
    b->AllowAllUp = true;
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_FALSE(b->Down());
}

namespace {

// The colour most pixels of the image's middle have: a flat button's face around its caption.
QColor mostCommonColour(const QImage& image)
{
    std::map<QRgb, int> counts;
    const QRect middle = image.rect().adjusted(3, 3, -3, -3);
    for (int y = middle.top(); y <= middle.bottom(); ++y)
        for (int x = middle.left(); x <= middle.right(); ++x)
            ++counts[image.pixel(x, y)];
    return QColor(
        std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first);
}

} // namespace

// A flat button with a light caption on a dark panel (OK, Use, Refresh, "...") shows its face
// only under the pointer or pressed: that face must let the caption be read, and at rest the
// button shows the panel behind it.
TEST(Toolkit, AFlatButtonsCaptionStaysReadableUnderThePointerAndPressed)
{
    for (const TColor caption : { clWhite, clBlack }) {
        SCOPED_TRACE(caption);
        Form form;
        form.resize(200, 60);
        auto* button = form.add<TSpeedButton>("SpeedButton1", &form, { 10, 10, 120, 30 });
        button->SetCaption(QStringLiteral("OK"));
        button->SetFontColor(caption);
        form.show();
        const double text = ColorToQColor(caption).lightnessF();
        button->setAttribute(Qt::WA_UnderMouse, true);
        const QColor hovered = mostCommonColour(button->grab().toImage());
        EXPECT_GT(std::abs(hovered.lightnessF() - text), 0.5) << qPrintable(hovered.name());
        button->setAttribute(Qt::WA_UnderMouse, false);
        button->setDown(true);
        const QColor pressed = mostCommonColour(button->grab().toImage());
        EXPECT_GT(std::abs(pressed.lightnessF() - text), 0.4) << qPrintable(pressed.name());
    }
}

// A captioned panel moves by a drag of its caption, stays inside its parent however far it is
// dragged (or wherever it was put before a show), and keeps its place while hidden.
TEST(Toolkit, ACaptionPanelIsDraggedByItsCaptionAndStaysInsideItsParent)
{
    Form form;
    form.resize(800, 600);
    auto* panel = form.add<TCaptionPanel>("SettingsPanel", &form, { 272, 192, 300, 200 });
    panel->SetCaptionText(QStringLiteral("Settings"));
    form.show();
    QWidget* caption = panel->CaptionLabel();
    ASSERT_NE(caption, nullptr);
    const auto drag = [&](QPoint from, QPoint by) {
        const QPoint start = caption->mapToGlobal(from);
        QMouseEvent press(QEvent::MouseButtonPress, from, start, Qt::LeftButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(caption, &press);
        for (int step = 1; step <= 4; ++step) {
            const QPoint global = start + by * step / 4;
            QMouseEvent move(QEvent::MouseMove, caption->mapFromGlobal(global), global, Qt::NoButton, Qt::LeftButton,
                             {});
            QCoreApplication::sendEvent(caption, &move);
        }
        const QPoint end = start + by;
        QMouseEvent release(QEvent::MouseButtonRelease, caption->mapFromGlobal(end), end, Qt::LeftButton, Qt::NoButton,
                            {});
        QCoreApplication::sendEvent(caption, &release);
    };
    drag({ 30, 8 }, { 200, -100 });
    EXPECT_EQ(panel->pos(), QPoint(472, 92));
    // Hidden and shown again: where it was left.
    panel->hide();
    panel->show();
    EXPECT_EQ(panel->pos(), QPoint(472, 92));
    // Far past the right and the top: against the edges, the caption still in reach.
    drag({ 30, 8 }, { 2000, -2000 });
    EXPECT_EQ(panel->pos(), QPoint(500, 0));
    // A place outside (a smaller window than the one it was left in) is mended when shown.
    panel->hide();
    panel->move(1500, 900);
    panel->show();
    EXPECT_EQ(panel->pos(), QPoint(500, 400));
    // A press with another button moves nothing; the body is no handle.
    const QPoint before = panel->pos();
    QTest::mousePress(caption, Qt::RightButton, {}, { 30, 8 });
    QTest::mouseMove(caption, { 10, 8 });
    QTest::mouseRelease(caption, Qt::RightButton, {}, { 10, 8 });
    QTest::mousePress(panel, Qt::LeftButton, {}, { 30, 100 });
    QTest::mouseMove(panel, { 10, 60 });
    QTest::mouseRelease(panel, Qt::LeftButton, {}, { 10, 60 });
    EXPECT_EQ(panel->pos(), before);
}

TEST(Toolkit, ACheckListBoxFiresOnlyOnTheUsersClicksAndTicks)
{
    Form form;
    auto* list = form.add<TCheckListBox>("List", &form, { 0, 0, 160, 120 });
    QStringList fired;
    list->OnClick = [&] { fired << QStringLiteral("click:%1").arg(list->ItemIndex()); };
    list->OnClickCheck = [&] {
        fired << QStringLiteral("check:%1:%2").arg(list->ItemIndex()).arg(list->Checked(list->ItemIndex()));
    };
    list->AddItem("a", true);
    list->AddItem("b", false);
    list->AddItem("c", false);
    list->SetChecked(0, false);
    list->SetItemIndex(1);
    EXPECT_TRUE(fired.isEmpty());
    EXPECT_EQ(list->className(), "TCheckListBox");
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    const QRect textOfA = list->visualItemRect(list->item(0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(textOfA.right() - 10, textOfA.center().y()));
    EXPECT_EQ(fired, QStringList({ "click:0" }));
    fired.clear();

    // The box of another item: it is ticked and selected before the handlers run.
    QStyleOptionViewItem option;
    option.initFrom(list->viewport());
    option.rect = list->visualItemRect(list->item(2));
    option.features = QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box.center());
    EXPECT_TRUE(list->Checked(2));
    ASSERT_FALSE(fired.isEmpty());
    EXPECT_EQ(fired.first(), "check:2:1");
    EXPECT_EQ(list->ItemIndex(), 2);
    EXPECT_EQ(list->ItemText(2), "c");
    fired.clear();
    list->Clear();
    EXPECT_EQ(list->count(), 0);
    EXPECT_TRUE(fired.isEmpty());
}

TEST(Toolkit, FormStateRoundTripWritesKeysInKindOrderAndRunsTheRightHandlers)
{
    QTemporaryDir dir;
    EveryKindForm saved;
    saved.changeEverything();
    TCVSaver saver;
    saver.SkipClass("TLabel");
    saver.SaveForm(saved, fixturePath(dir));

    const QStringList expected = {
        "Edit1.left=13",
        "Edit1.top=14",
        QString::fromUtf8("Edit1.text=café=ok"),
        "Edit1.color=-16777201",
        "CheckBox1.checked=-1",
        "CheckBox1.left=15",
        "CheckBox1.top=16",
        "RadioButton1.checked=0",
        "RadioButton1.left=7",
        "RadioButton1.top=8",
        "RadioButton2.checked=-1",
        "RadioButton2.left=17",
        "RadioButton2.top=18",
        "Panel1.width=21",
        "Panel1.height=22",
        "Panel1.left=19",
        "Panel1.top=20",
        "Panel1.color=1193046",
        "TrackBar1.position=7",
        "SpinEdit1.value=-42",
        "RxSpinEdit1.value=0.25",
        "ComboBox1.itemindex=2",
        "ListBox1.itemindex=1",
        "RxLabel1.caption=Rx caption",
        "SpeedButton1.down=-1",
        "FilenameEdit1.filename=/tmp/picture.bmp",
    };
    EXPECT_EQ(*ReadTextLines(fixturePath(dir)), expected);

    EveryKindForm loaded;
    TCVSaver loader;
    loader.SkipClass("TLabel");
    loader.LoadForm(loaded, fixturePath(dir));
    for (const QString& line : expected)
        EXPECT_EQ(loader.ReadValue(line.section('=', 0, 0)), line.section('=', 1)) << line.toStdString();
    TCVSaver resaved;
    resaved.SkipClass("TLabel");
    resaved.SaveForm(loaded, dir.filePath("again.dll"));
    EXPECT_EQ(*ReadTextLines(dir.filePath("again.dll")), expected);
    // Labels are skipped; RX labels are restored.
    EXPECT_EQ(loaded.Label1->Caption(), "");
    EXPECT_EQ(loaded.RxLabel1->Caption(), "Rx caption");
    // Each component restores from all its keys once per line of it; only changes fire, and
    // the drop-down list's change handler runs once for each of its lines.
    EXPECT_EQ(loaded.fired,
              QStringList({ "Edit1.change", "CheckBox1.click", "RadioButton2.click", "TrackBar1.change",
                            "SpinEdit1.change", "RxSpinEdit1.change", "ComboBox1.change", "FilenameEdit1.change" }));
}

TEST(Toolkit, LoadFormSkipsUnknownLinesAndStopsAtTheFirstBadValue)
{
    QTemporaryDir dir;
    WriteTextLines(fixturePath(dir), {
                                         "Gone1.checked=-1", // a component the form no longer has
                                         ".down=0",          // empty name part
                                         "no dot here",
                                         "Label1.caption=skipped",
                                         "ComboBox1.itemindex=1",
                                         "ComboBox1.itemindex=1",
                                         "CheckBox1.checked=-1",
                                         "CheckBox1.left=8", // no CheckBox1.top line: the empty text fails
                                         "SpinEdit1.value=5",
                                     });
    EveryKindForm form;
    form.ComboBox1->OnChange = nullptr;
    int comboChanges = 0;
    form.ComboBox1->OnChange = [&] { ++comboChanges; };
    TCVSaver loader;
    loader.SkipClass("TLabel");
    try {
        loader.LoadForm(form, fixturePath(dir));
        ADD_FAILURE() << "no error";
    } catch (const FileFormatError& error) {
        // The file and the line of the component whose key has no line.
        EXPECT_EQ(error.message(), fixturePath(dir) + ", line 7: '' is not a valid integer value (CheckBox1.top)");
    }
    EXPECT_EQ(form.Label1->Caption(), "");
    EXPECT_EQ(comboChanges, 2);
    EXPECT_EQ(form.ComboBox1->ItemIndex(), 1);
    EXPECT_TRUE(form.CheckBox1->Checked());
    EXPECT_EQ(form.CheckBox1->Left(), 8);
    EXPECT_EQ(form.SpinEdit1->Value(), 0); // after the failure: untouched

    // A missing file changes nothing and reports nothing.
    TCVSaver none;
    EXPECT_NO_THROW(none.LoadForm(form, dir.filePath("missing.dll")));
}

TEST(Toolkit, LoadFormRefusesAFileLargerThanAStateFileMayBeAndRestoresNothing)
{
    QTemporaryDir dir;
    // Valid lines all through, a byte more than the limit: not read at all.
    QFile file(fixturePath(dir));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray line = "CheckBox1.checked=-1\r\n";
    file.write(QByteArray(line).repeated(int(StateFileLimit / line.size()) + 1));
    file.close();
    EveryKindForm form;
    TCVSaver loader;
    try {
        loader.LoadForm(form, fixturePath(dir));
        ADD_FAILURE() << "no error";
    } catch (const FileFormatError& error) {
        EXPECT_EQ(error.message(),
                  QStringLiteral("%1: the file holds %2 bytes, more than the 4194304 such a file may hold")
                      .arg(fixturePath(dir))
                      .arg(QFileInfo(fixturePath(dir)).size()));
    }
    EXPECT_FALSE(form.CheckBox1->Checked());
    EXPECT_EQ(loader.Count(), 0);
}

TEST(Toolkit, SaveFormVisitsOwnedPartsAndDropsRepeatedLines)
{
    // Parts of compound components are written too (unnamed ones with an empty name part),
    // and exact repeats appear once.
    struct Compound : TPanel {
        using TPanel::TPanel;
        QList<StateComponent*> parts;
        // The saver reaches the parts through this override. They are created without a name, so
        // their keys begin with the dot.
        QList<StateComponent*> ownedComponents() const override { return parts; }
    };
    Form form;
    auto* compound = form.add<Compound>("Outer", &form, { 0, 0, 10, 10 });
    auto* part1 = new TSpeedButton(compound);
    auto* part2 = new TSpeedButton(compound);
    compound->parts = { part1, part2 };
    QTemporaryDir dir;
    TCVSaver saver;
    saver.SaveForm(form, fixturePath(dir));
    // The panel itself writes five lines first (width, height, left, top and color), which mid(5)
    // passes over. Both parts then give ".down=0", and one copy remains.
    EXPECT_EQ(ReadTextLines(fixturePath(dir))->mid(5), QStringList({ ".down=0" }));
    // The panel's parts list keeps the old pointers after this, so the form must not be saved
    // again.
    delete part1;
    delete part2;
}

TEST(Toolkit, TimersTickWhileEnabledWithAnIntervalAndReportTheirErrors)
{
    TTimer timer;
    int ticks = 0;
    QStringList errors;
    SetApplicationErrorHandler([&](const QString& message) { errors << message; });
    timer.OnTimer = [&] {
        // Only the second tick throws. Waiting for a third one below therefore shows that an error
        // does not stop the timer, and the single message shows that it was reported once.
        if (++ticks == 2)
            throw Error("tick failed");
    };
    timer.SetInterval(5);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }, 2000));
    EXPECT_EQ(errors, QStringList({ "tick failed" }));

    timer.SetInterval(0); // stops the timer
    // The count is read only after the stop, because more than three ticks may have come by then.
    const int stopped = ticks;
    // Nothing to wait for: the test is that no tick comes (six of the old interval).
    QTest::qWait(30);
    EXPECT_EQ(ticks, stopped);
    SetApplicationErrorHandler(nullptr);
}

TEST(Toolkit, PopupMenuEntriesAreFoundByNameAndRunGuarded)
{
    TPopupMenu menu("RxPopupMenu4");
    int exits = 0;
    menu.AddItem("Help1", "Halvorn3D Help");
    // A caption of "-" makes a separator, for which no entry is returned.
    EXPECT_EQ(menu.AddItem("N1", "-"), nullptr);
    menu.AddItem("ExitHalvorn3D1", "Exit Halvorn3D", [&] { ++exits; });
    // The lookup ignores case. The assertion also guards the next line, which uses the found entry
    // directly.
    ASSERT_NE(menu.FindItem("exithalvorn3d1"), nullptr);
    menu.FindItem("ExitHalvorn3D1")->trigger();
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(menu.actions().size(), 3); // the separator is an entry of the menu too
}
