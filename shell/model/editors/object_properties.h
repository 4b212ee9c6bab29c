#pragma once
// The published properties of a scene object as the property inspector offers them: read from
// the object's property table (engine::TGLBaseSceneObject::PropertyTable, Qt's QMetaObject), so
// that a new shape shows its parameters here without any change. Values go to and from text;
// a text that does not fit a property is refused with a message naming the property and the text,
// and the object keeps its value.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace engine {
class TGLBaseSceneObject;
}

// One published property: its name, its value as text, and whether it can be set.
struct ObjectProperty {
    QString name;
    QString value;
    bool editable = false;
};

// The properties the inspector leaves out: what the other editors and the shell's own marks
// own (place, turn, size, look, name, target).
const QStringList& HiddenPropertyNames();

// Every published property of the object, in the order of its property table (the base class's
// first), without those of HiddenPropertyNames.
QList<ObjectProperty> EditableProperties(const engine::TGLBaseSceneObject& object);

// The value of a published property as text ("0.4", "7", "True", "(1, 2, 3)"); the empty text
// for a name the object does not publish.
QString PropertyText(const engine::TGLBaseSceneObject& object, const QString& name);

// Sets a published property from text: numbers in "." notation and finite, whole numbers for
// whole-number properties, within the range the class gives; True or False; one line of text.
// Nothing when the value was set; otherwise the message why it was refused, naming the property
// and the text, and the object is unchanged.
std::optional<QString> SetPropertyText(engine::TGLBaseSceneObject& object, const QString& name, const QString& text);
