// The published properties of scene objects as the property inspector reads and sets them, and
// the inspector itself over a scene (offscreen).
#include "engine/freeform.h"
#include "engine/scene.h"
#include "engine/shapes.h"
#include "shell/model/editors/object_properties.h"
#include "shell/ui/editors/property_grid.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

// A shape the inspector has never heard of: its table alone makes it inspectable.
class TestRing : public engine::TGLBaseSceneObject {
    // Q_GADGET gives the class its own staticMetaObject without the need for a QObject. Since the
    // class is defined in a .cpp, its moc output has to be included at the end of the file.
    Q_GADGET
    Q_PROPERTY(float Thickness READ Thickness WRITE SetThickness)
    Q_PROPERTY(bool Glowing READ Glowing WRITE SetGlowing)
    Q_CLASSINFO("Range Thickness", "0.5..2")

public:
    using TGLBaseSceneObject::TGLBaseSceneObject;
    // Without this override the inspector would get the base class's table, in which Thickness and
    // Glowing do not appear.
    const QMetaObject* PropertyTable() const override { return &staticMetaObject; }
    const char* ClassName() const override { return "TestRing"; }
    float Thickness() const { return m_thickness; }
    // Stores any value unchecked. The range in the class info is applied by SetPropertyText and
    // BringWithinRanges, so a test can use this setter to put the ring outside it.
    void SetThickness(float t) { m_thickness = t; }
    bool Glowing() const { return m_glowing; }
    void SetGlowing(bool on) { m_glowing = on; }

private:
    float m_thickness = 1.f;
    bool m_glowing = false;
};

// Keeps the order of EditableProperties, so comparing the result with a list checks the order of
// the rows as well as their names.
QStringList namesOf(const engine::TGLBaseSceneObject& object)
{
    QStringList names;
    for (const ObjectProperty& property : EditableProperties(object))
        names << property.name;
    return names;
}

} // namespace

TEST(ObjectProperties, EachShapeListsItsOwnParametersAndNoneOfTheHiddenNames)
{
    engine::TGLScene scene;
    auto* sphere = scene.root()->AddNewChild<engine::TGLSphere>();
    sphere->SetName("Icon1");
    sphere->SetRadius(0.4f);
    sphere->SetSlices(7);
    sphere->SetStacks(7);
    const struct {
        engine::TGLBaseSceneObject* object;
        QStringList names;
    } cases[] = {
        { sphere, { "Radius", "Slices", "Stacks", "BottomAngle", "TopAngle" } },
        { scene.root()->AddNewChild<engine::TGLCube>(), { "Width", "Height", "Depth" } },
        { scene.root()->AddNewChild<engine::TGLCylinder>(),
          { "BottomRadius", "Height", "Slices", "Stacks", "Loops", "TopRadius" } },
        { scene.root()->AddNewChild<engine::TGLCone>(), { "BottomRadius", "Height", "Slices", "Stacks", "Loops" } },
        { scene.root()->AddNewChild<engine::TGLFreeForm>(), { "FileName" } },
        { scene.root()->AddNewChild<TestRing>(), { "Thickness", "Glowing" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.object->ClassName());
        EXPECT_EQ(namesOf(*c.object), c.names);
        // The base class publishes them; the inspector leaves them out.
        for (const char* hidden : { "Position", "Scale", "Name", "Hint", "Tag", "Visible", "TurnAngle" })
            EXPECT_GE(c.object->PropertyTable()->indexOfProperty(hidden), 0) << hidden;
    }
    const QList<ObjectProperty> properties = EditableProperties(*sphere);
    // The float nearest to 0.4 is about 0.400000006; the text must be the short form a user would
    // type, not those digits.
    EXPECT_EQ(properties[0].value, "0.4");
    EXPECT_EQ(properties[1].value, "7");
    EXPECT_TRUE(properties[0].editable);
    // Index 4 is the TGLFreeForm row of the table above, so a row inserted before it shifts this
    // number.
    EXPECT_FALSE(EditableProperties(*cases[4].object)[0].editable); // a model is loaded by its command
}

TEST(ObjectProperties, ATextThatDoesNotFitIsRefusedNamingPropertyAndValueAndTheObjectKeepsItsValue)
{
    engine::TGLScene scene;
    auto* sphere = scene.root()->AddNewChild<engine::TGLSphere>();
    sphere->SetRadius(0.4f);
    sphere->SetSlices(7);
    auto* ring = scene.root()->AddNewChild<TestRing>();
    // The rows run in order on the same two objects, and a value that is taken stays for the rows
    // after it. The checks after the loop depend on the last taken row of each property.
    const struct {
        engine::TGLBaseSceneObject* object;
        const char* name;
        // 1e30 fits a float and fails only on the range, while 1e39 exceeds the largest float,
        // about 3.4e38, and gets a message of its own.
        const char* text;
        const char* refusal; // null: taken
    } cases[] = {
        { sphere, "Radius", "0.75", nullptr },
        { sphere, "Radius", " 5e-2 ", nullptr },
        { sphere, "Radius", "abc", "\"abc\" is not a valid value for Radius: a number is expected." },
        // Sizes that would leave an icon nobody can see or point at.
        { sphere, "Radius", "0", "\"0\" is not a valid value for Radius: it must be from 0.05 to 20." },
        { sphere, "Radius", "1e30", "\"1e30\" is not a valid value for Radius: it must be from 0.05 to 20." },
        { sphere, "Radius", "-1", "\"-1\" is not a valid value for Radius: it must be from 0.05 to 20." },
        { sphere, "Radius", "nan", "\"nan\" is not a valid value for Radius: a number is expected." },
        { sphere, "Radius", "1e39", "\"1e39\" is not a valid value for Radius: the number is too large." },
        { sphere, "Radius", "0,5", "\"0,5\" is not a valid value for Radius: a number is expected." },
        { sphere, "Slices", "12", nullptr },
        { sphere, "Slices", "3.5", "\"3.5\" is not a valid value for Slices: a whole number is expected." },
        { sphere, "Slices", "2", "\"2\" is not a valid value for Slices: it must be from 3 to 256." },
        { sphere, "Slices", "1000", "\"1000\" is not a valid value for Slices: it must be from 3 to 256." },
        { sphere, "BottomAngle", "-91", "\"-91\" is not a valid value for BottomAngle: it must be from -90 to 90." },
        { sphere, "Radii", "1", "TGLSphere has no property \"Radii\"." },
        { ring, "Thickness", "2", nullptr },
        { ring, "Thickness", "2.5", "\"2.5\" is not a valid value for Thickness: it must be from 0.5 to 2." },
        { ring, "Glowing", "true", nullptr },
        { ring, "Glowing", "yes", "\"yes\" is not a valid value for Glowing: True or False is expected." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " = " + c.text);
        // Also called for "Radii", which does not exist; there the text only has to be the same
        // before and after.
        const QString before = PropertyText(*c.object, c.name);
        const std::optional<QString> refusal = SetPropertyText(*c.object, c.name, c.text);
        if (!c.refusal) {
            // The message is streamed only when the expectation fails, that is when a refusal
            // exists, so an empty optional is not dereferenced.
            EXPECT_FALSE(refusal.has_value()) << refusal->toStdString();
            continue;
        }
        // Ends the test when a bad text was taken, before the next line dereferences the refusal.
        ASSERT_TRUE(refusal.has_value());
        EXPECT_EQ(*refusal, c.refusal);
        EXPECT_EQ(PropertyText(*c.object, c.name), before);
    }
    // Left by " 5e-2 ": the spaces are ignored, the exponent is read, and the lower limit itself
    // is allowed.
    EXPECT_FLOAT_EQ(sphere->Radius(), 0.05f);
    EXPECT_EQ(sphere->Slices(), 12);
    // The upper limit is allowed too: 2 was taken, and 2.5 after it changed nothing.
    EXPECT_FLOAT_EQ(ring->Thickness(), 2.f);
    EXPECT_TRUE(ring->Glowing());
}

TEST(ObjectProperties, ValuesOutsideTheirRangeAreBroughtWithinIt)
{
    engine::TGLScene scene;
    auto* ring = scene.root()->AddNewChild<TestRing>();
    const struct {
        // The value set and the value that must be left: 0 rises to 0.5, 1e30 drops to 2, and NaN,
        // which is neither above nor below a limit, becomes the lower one.
        float thickness, within;
    } cases[] = { { 1.25f, 1.25f },
                  { 0.f, 0.5f },
                  { 1e30f, 2.f },
                  { -std::numeric_limits<float>::infinity(), 0.5f },
                  { std::numeric_limits<float>::quiet_NaN(), 0.5f },
                  { 0.5f, 0.5f } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.thickness);
        ring->SetThickness(c.thickness);
        // The result tells whether anything had to change: false for 1.25 and for 0.5 on the
        // limit, true for 0. NaN compares unequal to everything, so its row expects true as well.
        EXPECT_EQ(engine::BringWithinRanges(*ring), c.thickness != c.within);
        // Exact comparison works because 0.5, 1.25 and 2 have exact float representations.
        EXPECT_EQ(ring->Thickness(), c.within);
    }
}

TEST(PropertyGrid, AnEditAppliesAtOnceARefusalShowsTheOldValueAndAFreedObjectIsLetGo)
{
    engine::TGLScene scene;
    auto* sphere = scene.root()->AddNewChild<engine::TGLSphere>();
    sphere->SetName("Icon7");
    sphere->SetRadius(0.4f);
    // Read after the name and radius are set, so that only the edit below can raise it.
    const uint64_t changes = sphere->ChangeCount();
    PropertyGrid inspector(&scene, nullptr);
    QStringList refusals;
    inspector.Refused = [&](const QString& message) { refusals << message; };
    inspector.ShowObject(sphere);
    // The object is the single top row and its properties are that row's children; the lines below
    // index into both.
    ASSERT_EQ(inspector.topLevelItemCount(), 1);
    EXPECT_EQ(inspector.topLevelItem(0)->text(0), "Icon7");
    EXPECT_EQ(inspector.PropertyNames(), QStringList({ "Radius", "Slices", "Stacks", "BottomAngle", "TopAngle" }));

    // As the user types into the value's cell.
    inspector.topLevelItem(0)->child(0)->setText(1, "0.8");
    EXPECT_FLOAT_EQ(sphere->Radius(), 0.8f);
    EXPECT_GT(sphere->ChangeCount(), changes); // the view draws it again
    inspector.topLevelItem(0)->child(0)->setText(1, "-2");
    EXPECT_FLOAT_EQ(sphere->Radius(), 0.8f);
    // The cell was given "-2", so the grid has to write the object's value back into it.
    EXPECT_EQ(inspector.ShownValue("Radius"), "0.8");
    // Exactly one message: neither the accepted 0.8 nor restoring the cell after the refusal may
    // report anything.
    EXPECT_EQ(refusals, QStringList({ "\"-2\" is not a valid value for Radius: it must be from 0.05 to 20." }));

    // The object goes while the inspector shows it (its icon deleted): nothing reaches it.
    sphere->Free();
    EXPECT_EQ(inspector.Object(), nullptr);
    EXPECT_TRUE(inspector.PropertyNames().isEmpty());
    // 1 lies within Radius's range, so the edit fails for want of an object and not because of its
    // value.
    EXPECT_FALSE(inspector.EditProperty("Radius", "1"));
}

#include "object_properties_test.moc"
