// The names a screen reader is told for the controls of a form, by where their captions lie.
#include "toolkit/accessible_names.h"
#include "toolkit/components.h"
#include "toolkit/form.h"

#include <QAccessible>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QString spokenName(QWidget* widget)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name).trimmed() : QString();
}

TLabel* label(Form& form, QWidget* parent, const char* name, QPoint at, const char* caption)
{
    TLabel* l = form.add<TLabel>(QLatin1String(name), parent, { at.x(), at.y(), 0, 0 });
    l->SetCaption(QString::fromUtf8(caption));
    return l;
}

} // namespace

TEST(AccessibleNames, ControlsAreNamedByTheCaptionsASightedUserReadsForThem)
{
    Form form;
    form.resize(600, 400);
    form.setWindowTitle(QStringLiteral("Tester: Options"));
    // A field and the label left of it, whose caption changes later.
    label(form, nullptr, "Label1", { 8, 12 }, "Title : ");
    auto* title = form.add<TEdit>(QStringLiteral("Edit1"), nullptr, { 80, 8, 200, 21 });
    // A group box of fields, each with its own caption on its row: not the box's title for all.
    auto* box = form.add<TGroupBox>(QStringLiteral("GroupBox1"), nullptr, { 8, 40, 300, 80 });
    box->SetCaption(QStringLiteral("Position"));
    label(form, box, "Label2", { 12, 22 }, "X :");
    auto* x = form.add<TSpinEdit>(QStringLiteral("SpinEdit1"), box, { 110, 20, 100, 20 });
    label(form, box, "Label3", { 12, 46 }, "Y :");
    auto* y = form.add<TSpinEdit>(QStringLiteral("SpinEdit2"), box, { 110, 44, 100, 20 });
    // A list under its heading, a tool bar between them, a value label ("*") nearer.
    label(form, nullptr, "Label4", { 320, 8 }, "Desktops : ");
    auto* bar = form.add<TPanel>(QStringLiteral("Panel1"), nullptr, { 320, 24, 200, 24 });
    form.add<TSpeedButton>(QStringLiteral("SpeedButton1"), bar, { 2, 2, 20, 20 })->setToolTip(QStringLiteral("Save"));
    label(form, nullptr, "Label5", { 320, 50 }, "*");
    auto* desktops = form.add<TListBox>(QStringLiteral("ListBox1"), nullptr, { 320, 66, 200, 100 });
    // A picture and a swatch on one row after one caption: the picture by its tooltip.
    label(form, nullptr, "Label6", { 8, 140 }, "Color : ");
    auto* picture = form.add<TImage>(QStringLiteral("Image1"), nullptr, { 60, 132, 32, 32 });
    picture->setToolTip(QStringLiteral("The cube of the other programs"));
    auto* swatch = form.add<TPanel>(QStringLiteral("Panel2"), nullptr, { 100, 138, 41, 21 });
    swatch->OnClick = [] {};
    // A caption with a mnemonic mark is said without it and is left unpaired (it would change).
    TLabel* marked = label(form, nullptr, "Label7", { 8, 180 }, "Save && quit:");
    auto* quit = form.add<TEdit>(QStringLiteral("Edit2"), nullptr, { 100, 176, 100, 21 });
    // A lone list with nothing near it: the window's title.
    auto* lonely = form.add<TListBox>(QStringLiteral("ListBox2"), nullptr, { 8, 260, 200, 100 });
    // A combo box with a tooltip and an editable one's line, named after the box.
    auto* mode = form.add<TComboBox>(QStringLiteral("ComboBox1"), nullptr, { 320, 200, 150, 21 });
    mode->addItems({ QStringLiteral("640x480"), QStringLiteral("800x600") });
    mode->setToolTip(QStringLiteral("Screen resolution"));
    // Dot leaders are not read out.
    label(form, nullptr, "Label9", { 8, 220 }, "Height..............");
    auto* height = form.add<TSpinEdit>(QStringLiteral("SpinEdit3"), nullptr, { 200, 216, 60, 21 });
    // A file name field beside its caption: the field inside takes the caption, its button says Browse.
    label(form, nullptr, "Label8", { 320, 244 }, "Picture : ");
    auto* file = form.add<TFilenameEdit>(QStringLiteral("FilenameEdit1"), nullptr, { 400, 240, 180, 21 });

    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(spokenName(title), "Title :"); // paired: Qt reads the caption itself
    EXPECT_EQ(spokenName(x), "X :");
    EXPECT_EQ(spokenName(y), "Y :");
    EXPECT_EQ(spokenName(desktops), "Desktops");
    EXPECT_EQ(spokenName(picture), "The cube of the other programs");
    EXPECT_EQ(spokenName(swatch), "Color :");
    EXPECT_EQ(spokenName(quit), "Save & quit");
    EXPECT_EQ(marked->buddy(), nullptr);
    EXPECT_EQ(spokenName(lonely), "Tester: Options");
    EXPECT_EQ(spokenName(height), "Height");
    EXPECT_EQ(mode->accessibleName(), "Screen resolution");
    EXPECT_EQ(spokenName(file->EditField()), "Picture");
    EXPECT_EQ(spokenName(file->BrowseButton()), "Browse");

    // Paired with its label, a field follows a caption changed later.
    static_cast<TLabel*>(form.FindComponent(QStringLiteral("Label1")))->SetCaption(QStringLiteral("Name"));
    EXPECT_EQ(spokenName(title), "Name");
}

TEST(AccessibleNames, ANameGivenByTheFormIsKept)
{
    Form form;
    form.resize(300, 100);
    label(form, nullptr, "Label1", { 8, 12 }, "Title : ");
    auto* field = form.add<TEdit>(QStringLiteral("Edit1"), nullptr, { 80, 8, 200, 21 });
    field->setAccessibleName(QStringLiteral("Icon title"));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(spokenName(field), "Icon title");
}
