/*
 * Keeps the rotation and scale animations of desktop objects in one ordered list of records,
 * converts rotation records to and from lines of text, and moves objects by one step per call. A
 * record knows its object by name alone, so it can exist while no such object does. Rotation also
 * works through a TGLBInertia on the object, set up beside the record and taken off on removal,
 * whereas a scale step changes the object directly. ParseAnimationFile and FormatAnimationFile
 * share one fixed order of lines and must change together. The camera step uses no records.
 */
#include "shell/editors/animations.h"

#include "common/atomic_file.h"
#include "common/conversions.h"
#include "common/errors.h"
#include "engine/behaviours.h"
#include "engine/camera.h"
#include "engine/scene.h"
#include "engine/shapes.h"
#include "shell/scene/desktop_scene.h"

#include <cmath>
#include <optional>

// Used by AddRotation, and by RotationStep for an object that has no inertia yet. The damping that
// AddRead sets differs in its first value alone, 10.0 against 0.0.
engine::TGLDamping AddedRotationDamping() { return { 0.0, 0.0, 0.01 }; }

engine::TGLDamping ReadRotationDamping() { return { 10.0, 0.0, 0.01 }; }

namespace {

// A bad line of "anim.dll": where it is and what is wrong with it.
struct BadLine {
    int line; // counted from 0
    QString what;
    // A record whose index line alone is bad is kept, with what was read before that line.
    std::optional<TRotAnim> kept;
};

// The record at `first`, or the first bad line in it.
std::variant<TRotAnim, BadLine> readRecord(const QStringList& lines, int first)
{
    // Offsets count from the record's mark line, which is offset 0; past the end of the file there
    // is no value.
    const auto text = [&](int offset) -> std::optional<QString> {
        if (first + offset >= lines.size())
            return std::nullopt;
        return lines[first + offset];
    };
    for (int offset = 1; offset < RotationRecordLength; ++offset)
        if (!text(offset))
            return BadLine { int(lines.size()),
                             QStringLiteral("the record that begins at line %1 is cut short: its line %2 is missing")
                                 .arg(first + 1).arg(offset + 1) };
    TRotAnim record;
    record.EntryText = *text(1);
    record.ObjectName = *text(2);
    try {
        // The check is made on the narrowed value: 1e39 is a finite double but too large for a
        // float.
        const double speed = StrToFloat(*text(3));
        record.Speed = float(speed);
        if (!std::isfinite(record.Speed))
            return BadLine { first + 3, QStringLiteral("'%1' does not fit a 32-bit floating point value").arg(*text(3)) };
    } catch (const ConvertError& error) {
        return BadLine { first + 3, error.message() };
    }
    try {
        record.Index = StrToInt(*text(4));
    } catch (const ConvertError& error) {
        // The copy handed over has index 0 and the default Enabled, because the line after the
        // index has not been read yet.
        record.Index = 0;
        return BadLine { first + 4, error.message(), record };
    }
    try {
        record.Enabled = StrToBool(*text(5));
    } catch (const ConvertError& error) {
        return BadLine { first + 5, error.message() };
    }
    return record;
}

const QString& objectNameOf(const AnimationRecord& record)
{
    // The explicit return type matters: without it the lambda would return a copy, and the caller
    // would get a reference to a dead temporary.
    return std::visit([](const auto& r) -> const QString& { return r.ObjectName; }, record);
}

const QString& entryTextOf(const AnimationRecord& record)
{
    return std::visit([](const auto& r) -> const QString& { return r.EntryText; }, record);
}

// Depth first: a child is tested before its own descendants, and those before the next sibling, so
// the first of several equal names in that order wins. The starting parent itself is not tested,
// and upper and lower case differ.
engine::TGLBaseSceneObject* findExactly(engine::TGLBaseSceneObject* parent, const QString& name)
{
    for (engine::TGLBaseSceneObject* child : parent->children()) {
        if (child->Name() == name)
            return child;
        if (engine::TGLBaseSceneObject* found = findExactly(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

// Stops at the first fault that leaves no usable record, but still returns the records before it,
// so a filled error does not mean an empty result.
AnimationFile ParseAnimationFile(const QStringList& lines, const QString& fileName)
{
    AnimationFile file;
    int i = 0;
    while (i < lines.size()) {
        // Blank lines are skipped only where a record may begin; inside a record an empty line is
        // a field, such as an empty entry text.
        if (lines[i].isEmpty()) {
            ++i;
            continue;
        }
        std::variant<TRotAnim, BadLine> read;
        if (lines[i] == QLatin1String(RotationRecordMark))
            read = readRecord(lines, i);
        else
            read = BadLine { i, QStringLiteral("'%1' where a record \"%2\" should begin").arg(lines[i], RotationRecordMark) };
        const BadLine* bad = std::get_if<BadLine>(&read);
        // This case must come before the general one below, which ends the reading.
        if (bad && bad->kept) {
            // Only its index is bad: the record is kept and the reading goes on; the first fault
            // is the one reported.
            file.undampedRecords << int(file.records.size());
            // The position was noted before this append, when the size was still the new record's
            // index: after two records it is 2.
            file.records << *bad->kept;
            if (file.error.isEmpty())
                file.error = QStringLiteral("%1, line %2: %3").arg(fileName).arg(bad->line + 1).arg(bad->what);
            i += RotationRecordLength;
            continue;
        }
        if (bad) {
            // Everything from the faulty record's first line is kept as it stands, so
            // FormatAnimationFile can write it back behind the good records.
            file.unreadLines = lines.mid(i);
            if (file.error.isEmpty())
                file.error = QStringLiteral("%1, line %2: %3").arg(fileName).arg(bad->line + 1).arg(bad->what);
            return file;
        }
        file.records << std::get<TRotAnim>(read);
        i += RotationRecordLength;
    }
    return file;
}

// The lines of a record must match the offsets in readRecord. A line break inside a text would
// shift all the fields after it, hence OneLine on both names.
QStringList FormatAnimationFile(const QList<TRotAnim>& records, const QStringList& unreadLines)
{
    QStringList lines;
    lines.reserve(records.size() * RotationRecordLength + unreadLines.size());
    for (const TRotAnim& r : records)
        lines << QLatin1String(RotationRecordMark) << OneLine(r.EntryText) << OneLine(r.ObjectName)
              << FloatToStr(double(r.Speed)) << IntToStr(r.Index) << BoolToStr(r.Enabled);
    return lines + unreadLines;
}

QString NewEntryText(const QString& objectName, const QString& kindWord, int listedEntries, const QStringList& takenTexts)
{
    // For object "Cube", word "rot" and 2 listed entries the first try is "Cube_rot3"; if that is
    // taken, "Cube_rot4" follows. The loop ends because the taken texts are finite.
    for (int n = listedEntries + 1;; ++n) {
        const QString text = QStringLiteral("%1_%2%3").arg(objectName, kindWord).arg(n);
        if (!takenTexts.contains(text))
            return text;
    }
}

ObjectAnimations::ObjectAnimations(DesktopScene& model) : m_model(model) { }

QList<TRotAnim> ObjectAnimations::RotationRecords() const
{
    QList<TRotAnim> rotations;
    for (const AnimationRecord& record : m_records)
        if (const auto* rotation = std::get_if<TRotAnim>(&record))
            rotations << *rotation;
    return rotations;
}

bool ObjectAnimations::HasRotationAnimations() const
{
    for (const AnimationRecord& record : m_records)
        if (std::holds_alternative<TRotAnim>(record))
            return true;
    return false;
}

// The returned reference points into m_records and must not be used once RemoveByEntry has erased
// that record.
TRotAnim& ObjectAnimations::AddRotation(engine::TGLBaseSceneObject& object, const QString& entryText)
{
    TRotAnim record;
    record.ObjectName = object.Name();
    record.EntryText = entryText;
    // Taken before the append, so it is the record's own position at that moment; later removals
    // do not renumber it.
    record.Index = std::int32_t(m_records.size());
    m_records.emplace_back(record);
    engine::GetOrCreateInertia(object).SetRotationDamping(AddedRotationDamping());
    return std::get<TRotAnim>(m_records.back());
}

TScaleAnim& ObjectAnimations::AddScale(engine::TGLBaseSceneObject& object, const QString& entryText)
{
    TScaleAnim record;
    record.ObjectName = object.Name();
    record.EntryText = entryText;
    record.Index = std::int32_t(m_records.size());
    m_records.emplace_back(record);
    return std::get<TScaleAnim>(m_records.back());
}

// The record stays in the list even if no object bears its name. Without the damping here, an
// object lacking inertia gets it in its first effective RotationStep, with the added damping
// instead.
void ObjectAnimations::AddRead(const TRotAnim& record, bool withReadDamping)
{
    m_records.emplace_back(record);
    if (!withReadDamping)
        return;
    if (engine::TGLBaseSceneObject* object = FindObject(record.ObjectName))
        engine::GetOrCreateInertia(*object).SetRotationDamping(ReadRotationDamping());
}

AnimationRecord* ObjectAnimations::FindByEntry(const QString& entryText)
{
    for (AnimationRecord& record : m_records)
        if (entryTextOf(record) == entryText)
            return &record;
    return nullptr;
}

// Works in two passes, since the object's name is needed before its record goes. The first takes
// the inertia from the object of every rotation record with this text; the second erases only the
// first record with the text, of either kind.
bool ObjectAnimations::RemoveByEntry(const QString& entryText)
{
    for (const AnimationRecord& record : m_records) {
        const auto* rotation = std::get_if<TRotAnim>(&record);
        if (!rotation || rotation->EntryText != entryText)
            continue;
        // Only the inertia: other behaviours an object may carry are not the animation's.
        if (engine::TGLBaseSceneObject* object = FindObject(rotation->ObjectName))
            if (auto* inertia = object->FindBehaviour<engine::TGLBInertia>())
                object->RemoveBehaviour(inertia);
    }
    for (auto it = m_records.begin(); it != m_records.end(); ++it) {
        if (entryTextOf(*it) == entryText) {
            // The erase invalidates the iterator, so the loop must be left at once.
            m_records.erase(it);
            return true;
        }
    }
    return false;
}

QStringList ObjectAnimations::EntryTexts() const
{
    QStringList texts;
    for (const AnimationRecord& record : m_records)
        texts << entryTextOf(record);
    return texts;
}

engine::TGLBaseSceneObject* ObjectAnimations::FindObject(const QString& objectName) const
{
    return findExactly(m_model.SceneRoot(), objectName);
}

// The first rotation record for the name decides; a later one for the same object is not reached,
// even if the first is disabled.
TRotAnim* ObjectAnimations::FindRotationAnimation(const engine::TGLBaseSceneObject* object)
{
    if (!object)
        return nullptr;
    const QString& name = object->Name();
    for (AnimationRecord& record : m_records)
        if (auto* rotation = std::get_if<TRotAnim>(&record); rotation && rotation->ObjectName == name)
            return rotation;
    return nullptr;
}

TScaleAnim* ObjectAnimations::FindScaleAnimation(const engine::TGLBaseSceneObject* object)
{
    if (!object)
        return nullptr;
    const QString& name = object->Name();
    for (AnimationRecord& record : m_records)
        if (auto* scale = std::get_if<TScaleAnim>(&record); scale && scale->ObjectName == name)
            return scale;
    return nullptr;
}

// The first rotation record closes the list: scale, rotation, scale for one object gives two
// entries. Scale records have no enabled state and are listed with false.
QList<ObjectAnimations::Entry> ObjectAnimations::ListedEntries(const engine::TGLBaseSceneObject* object) const
{
    QList<Entry> entries;
    if (!object)
        return entries;
    for (const AnimationRecord& record : m_records) {
        if (objectNameOf(record) != object->Name())
            continue;
        if (const auto* rotation = std::get_if<TRotAnim>(&record)) {
            entries << Entry { rotation->EntryText, rotation->Enabled };
            break;
        }
        entries << Entry { entryTextOf(record), false };
    }
    return entries;
}

void ObjectAnimations::RotationStep(engine::TGLBaseSceneObject* hovered, double deltaTime)
{
    // A null hovered object yields no record, so the dereferences below need no test of their own.
    const TRotAnim* rotation = FindRotationAnimation(hovered);
    if (!rotation || !rotation->Enabled)
        return;
    engine::TGLBInertia* inertia = hovered->FindBehaviour<engine::TGLBInertia>();
    if (!inertia) {
        inertia = hovered->AddNewBehaviour<engine::TGLBInertia>();
        inertia->SetRotationDamping(AddedRotationDamping());
    }
    inertia->ApplyTorque(deltaTime, RotationTorque, 0.0, 0.0);
}

void ObjectAnimations::ScaleStep(engine::TGLBaseSceneObject* object)
{
    const TScaleAnim* scale = FindScaleAnimation(object);
    if (!scale)
        return;
    QVector3D s = object->Scale();
    switch (scale->Style) {
    // X swings about 1.5: with a speed of 0.1, 1.45 grows to 1.55, which shrinks back to 1.45. Y
    // and Z have no turning point and gain the speed at each call.
    case ScaleStyleX: s.setX(s.x() > 1.5f ? s.x() - scale->Speed : s.x() + scale->Speed); break;
    case ScaleStyleY: s.setY(s.y() + scale->Speed); break;
    case ScaleStyleZ: s.setZ(s.z() + scale->Speed); break;
    default: return;
    }
    object->SetScale(s);
}

void CameraAnimationStep(DesktopScene& model, int animation, double now)
{
    if ((animation != 1 && animation != 2) || !model.ScnCamera || model.ReduceMotion)
        return;
    const float sign = animation == 1 ? 1.f : -1.f;
    engine::TGLCamera* camera = model.ScnCamera;
    // Animations 1 and 2 differ only in the sign of the Z move. At now = 0 the Z move is 0 and the
    // X move is 1/15, about 0.067.
    camera->Translate({ 0.f, 0.f, sign * float(std::sin(now) / 15.0) });
    camera->Translate({ float(std::cos(now) / 15.0), 0.f, 0.f });
    // Must follow both moves, so that the light gets the camera's new position.
    if (model.LightFollowsCamera && model.ScnLight)
        model.ScnLight->SetPosition(camera->Position());
}
