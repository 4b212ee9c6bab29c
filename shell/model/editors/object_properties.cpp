/*
 * Translates between the values in a scene object's Qt property table and the text a user reads or
 * types. Reading goes from the table through valueText. Writing finds the property, parses and
 * checks the text by the property's type, and touches the object in a single write at the end, so
 * a refusal on the way leaves it as it was. The hidden names shorten the list of
 * EditableProperties only; PropertyText and SetPropertyText still reach those properties by name.
 */
#include "shell/model/editors/object_properties.h"

#include "common/conversions.h"
#include "common/errors.h"
#include "engine/sceneobject.h"

#include <QMetaProperty>
#include <QRegularExpression>
#include <QVariant>
#include <QVector3D>
#include <charconv>
#include <cmath>

namespace {

// The shortest text that reads back as the same value.
template<class T>
QString numberText(T value)
{
    // std::to_chars writes no terminating zero, so the length comes from result.ptr. The shortest
    // form of a double needs at most 24 characters, well within the buffer.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

QString vectorText(const QVector3D& v)
{
    return QStringLiteral("(%1, %2, %3)").arg(numberText(v.x()), numberText(v.y()), numberText(v.z()));
}

bool isNumber(int type)
{
    // Only these types go through parseNumber in SetPropertyText. A number of another type is
    // still listed, but as not editable.
    return type == QMetaType::Float || type == QMetaType::Double || type == QMetaType::Int;
}

bool canEdit(const QMetaProperty& property)
{
    if (!property.isWritable())
        return false;
    // Asked before the type id: an enum property has a type id of its own, which matches none of
    // those below.
    if (property.isEnumType())
        return true;
    const int type = property.metaType().id();
    return isNumber(type) || type == QMetaType::Bool || type == QMetaType::QString || type == QMetaType::QVector3D;
}

QString valueText(const QMetaProperty& property, const QVariant& value)
{
    if (property.isEnumType()) {
        // valueToKey gives null for a value without a name; the plain number is shown then.
        const char* key = property.enumerator().valueToKey(value.toInt());
        return key ? QString::fromLatin1(key) : QString::number(value.toInt());
    }
    switch (property.metaType().id()) {
    // Kept as float on purpose: widened to double first, 0.4f would read "0.4000000059604645"
    // instead of "0.4".
    case QMetaType::Float: return numberText(value.toFloat());
    case QMetaType::Double: return numberText(value.toDouble());
    case QMetaType::Int: return numberText(value.toInt());
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QVector3D: return vectorText(value.value<QVector3D>());
    default: return value.toString();
    }
}

// The number of a text, or nothing; "." notation with an optional exponent, nothing else.
std::optional<double> parseNumber(const QString& text)
{
    // A text that does not convert becomes an empty optional here, so that each caller can word
    // its own refusal.
    try {
        return StrToFloat(text.trimmed());
    } catch (const ConvertError&) {
        return std::nullopt;
    }
}

} // namespace

const QStringList& HiddenPropertyNames()
{
    static const QStringList names = {
        QStringLiteral("Behaviours"),
        QStringLiteral("Direction"),
        QStringLiteral("Effects"),
        QStringLiteral("Material"),
        QStringLiteral("Position"),
        QStringLiteral("Scale"),
        QStringLiteral("Up"),
        QStringLiteral("Nodes"),
        QStringLiteral("NodeColor"),
        QStringLiteral("LineColor"),
        QStringLiteral("Hint"),
        QStringLiteral("Tag"),
        QStringLiteral("TagFloat"),
        QStringLiteral("ShowAxes"),
        QStringLiteral("VisibilityCulling"),
        QStringLiteral("NormalDirection"),
        QStringLiteral("RollAngle"),
        QStringLiteral("PitchAngle"),
        QStringLiteral("TurnAngle"),
        QStringLiteral("Visible"),
        QStringLiteral("Name"),
    };
    return names;
}

QList<ObjectProperty> EditableProperties(const engine::TGLBaseSceneObject& object)
{
    QList<ObjectProperty> properties;
    // QMetaObject counts inherited properties first, so index 0 upwards gives the base class's
    // properties before the shape's own.
    const QMetaObject* table = object.PropertyTable();
    for (int i = 0; i < table->propertyCount(); ++i) {
        const QMetaProperty property = table->property(i);
        const QString name = QString::fromLatin1(property.name());
        if (HiddenPropertyNames().contains(name))
            continue;
        properties.append({ name, valueText(property, property.readOnGadget(&object)), canEdit(property) });
    }
    return properties;
}

QString PropertyText(const engine::TGLBaseSceneObject& object, const QString& name)
{
    const QMetaObject* table = object.PropertyTable();
    const int index = table->indexOfProperty(name.toLatin1().constData());
    if (index < 0)
        return QString();
    const QMetaProperty property = table->property(index);
    return valueText(property, property.readOnGadget(&object));
}

std::optional<QString> SetPropertyText(engine::TGLBaseSceneObject& object, const QString& name, const QString& text)
{
    const QMetaObject* table = object.PropertyTable();
    const QByteArray latinName = name.toLatin1();
    const int index = table->indexOfProperty(latinName.constData());
    if (index < 0)
        return QStringLiteral("%1 has no property \"%2\".").arg(QLatin1String(object.ClassName()), name);
    const QMetaProperty property = table->property(index);
    if (!canEdit(property))
        return QStringLiteral("%1 of %2 cannot be changed here.").arg(name, QLatin1String(object.ClassName()));
    // All three texts go in with one arg call, which replaces them in a single pass: a "%2" typed
    // by the user stays as typed instead of being filled with the name.
    const auto refuse = [&](const QString& why) {
        return QStringLiteral("\"%1\" is not a valid value for %2: %3.").arg(text, name, why);
    };

    const int type = property.metaType().id();
    QVariant value;
    if (property.isEnumType()) {
        bool ok = false;
        // The flag is needed because the -1 returned for an unknown name could also be a real
        // value. Names are matched with their letter case.
        const int key = property.enumerator().keyToValue(text.trimmed().toLatin1().constData(), &ok);
        if (!ok)
            return refuse(QStringLiteral("one of the names of its kind is expected"));
        value = key;
    } else if (isNumber(type)) {
        const std::optional<double> number = parseNumber(text);
        if (!number)
            return refuse(type == QMetaType::Int ? QStringLiteral("a whole number is expected")
                                                 : QStringLiteral("a number is expected"));
        // A text such as "1e999" reads as infinity; a float holds less than a double.
        if (!std::isfinite(*number) || (type == QMetaType::Float && !std::isfinite(float(*number))))
            return refuse(QStringLiteral("the number is too large"));
        // Checked before the conversion to int below, which is undefined for a value out of range.
        // The limit is the same on both sides of zero, so -2147483648 is refused too.
        if (type == QMetaType::Int && (*number != std::trunc(*number) || std::abs(*number) > 2147483647.0))
            return refuse(QStringLiteral("a whole number is expected"));
        // Either bound may be absent, and a value equal to a bound passes. With a range of 0 to 1,
        // "1.5" is refused with "it must be from 0 to 1"; with only a lowest of 0, "-1" gets "it
        // must be at least 0".
        const engine::PropertyRange range = engine::PropertyRangeOf(table, latinName.constData());
        const bool tooLow = range.lowest && *number < *range.lowest;
        const bool tooHigh = range.highest && *number > *range.highest;
        if (tooLow || tooHigh) {
            if (range.lowest && range.highest)
                return refuse(QStringLiteral("it must be from %1 to %2")
                                  .arg(numberText(*range.lowest), numberText(*range.highest)));
            return tooLow ? refuse(QStringLiteral("it must be at least %1").arg(numberText(*range.lowest)))
                          : refuse(QStringLiteral("it must be at most %1").arg(numberText(*range.highest)));
        }
        if (type == QMetaType::Float)
            value = float(*number);
        else if (type == QMetaType::Int)
            value = int(*number);
        else
            value = *number;
    } else if (type == QMetaType::Bool) {
        const QString word = text.trimmed();
        if (word.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            value = true;
        else if (word.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            value = false;
        else
            return refuse(QStringLiteral("True or False is expected"));
    } else if (type == QMetaType::QString) {
        // Unlike the other kinds, a string is stored untrimmed, and an empty one is accepted.
        if (text.contains(u'\n') || text.contains(u'\r'))
            return refuse(QStringLiteral("the text must be one line"));
        value = text;
    } else if (type == QMetaType::QVector3D) {
        // The parentheses are optional but count only as a pair: "(1, 2, 3)" and "1; 2; 3" both
        // give three parts.
        QString inner = text.trimmed();
        if (inner.startsWith(u'(') && inner.endsWith(u')'))
            inner = inner.mid(1, inner.size() - 2);
        const QStringList parts = inner.split(QRegularExpression(QStringLiteral("\\s*[,;]\\s*")));
        float xyz[3] = {};
        // The size test in the loop condition keeps i within xyz; with any other count the loop is
        // skipped and the text refused below.
        for (qsizetype i = 0; i < parts.size() && parts.size() == 3; ++i) {
            const std::optional<double> number = parseNumber(parts[i]);
            if (!number || !std::isfinite(float(*number)))
                return refuse(QStringLiteral("three numbers such as (1, 0.5, -2) are expected"));
            xyz[i] = float(*number);
        }
        if (parts.size() != 3)
            return refuse(QStringLiteral("three numbers such as (1, 0.5, -2) are expected"));
        value = QVector3D(xyz[0], xyz[1], xyz[2]);
    }
    // The only line that changes the object; everything above works on local copies.
    if (!property.writeOnGadget(&object, value))
        return QStringLiteral("%1 of %2 could not be set to \"%3\".")
            .arg(name, QLatin1String(object.ClassName()), text);
    return std::nullopt;
}
