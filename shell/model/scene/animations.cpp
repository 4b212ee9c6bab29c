/*
 * Keeps the rotation and scale animations given to scene objects, and moves the camera for two
 * built-in animations. Each held record is either bound to a live object by pointer or waits,
 * unbound, for an object of its name; lookups, steps and removal all go through that one match.
 * Rotation records travel to and from a text file of fixed-length records, while scale records
 * live only in memory. A load parses the lines, binds each record to its object and, when
 * something was bad, sets the old file aside and writes a new one. Whoever replaces or frees an
 * object has to report it here first, because the records hold plain pointers.
 */
#include "shell/model/scene/animations.h"

#include "common/atomic_file.h"
#include "common/conversions.h"
#include "common/errors.h"
#include "engine/behaviours.h"
#include "engine/camera.h"
#include "engine/scene.h"
#include "engine/shapes.h"
#include "shell/model/scene/desktop_scene.h"
#include "shell/model/scene/titles.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <optional>

// The damping for a rotation added while the shell runs, and for an inertia that RotationStep has
// to make itself. It differs from the damping of a record read from the file only in the first
// term, 0.0 against 10.0.
engine::TGLDamping AddedRotationDamping()
{
    return { 0.0, 0.0, 0.01 };
}

// Given only in AddRead, to objects whose record was read without a fault. A record kept in spite
// of a bad index gets no inertia there, so RotationStep makes one later with AddedRotationDamping.
engine::TGLDamping ReadRotationDamping()
{
    return { 10.0, 0.0, 0.01 };
}

namespace {

// A bad line of "anim.dll": where it is and what is wrong with it.
struct BadLine {
    // The messages add 1 to it, so they count lines from 1.
    int line; // counted from 0
    QString what;
    // A record whose index line alone is bad is kept, with what was read before that line.
    std::optional<TRotAnim> kept;
};

// The record at `first`, or the first bad line in it.
std::variant<TRotAnim, BadLine> readRecord(const QStringList& lines, int first)
{
    // The line at this offset from the record's mark, or nothing past the end of the file.
    const auto text = [&](int offset) -> std::optional<QString> {
        if (first + offset >= lines.size())
            return std::nullopt;
        return lines[first + offset];
    };
    for (int offset = 1; offset < RotationRecordLength; ++offset)
        if (!text(offset))
            return BadLine { int(lines.size()),
                             QStringLiteral("the record that begins at line %1 is cut short: its line %2 is missing")
                                 .arg(first + 1)
                                 .arg(offset + 1) };
    TRotAnim record;
    record.EntryText = *text(1);
    record.ObjectName = *text(2);
    try {
        // Read as a double and then narrowed, so a number such as 1e39 parses well but no longer
        // is finite as a float. The check below turns it down, as it does an infinity or a NaN.
        const double speed = StrToFloat(*text(3));
        record.Speed = float(speed);
        if (!std::isfinite(record.Speed))
            return BadLine { first + 3,
                             QStringLiteral("'%1' does not fit a 32-bit floating point value").arg(*text(3)) };
    } catch (const ConvertError& error) {
        return BadLine { first + 3, error.message() };
    }
    try {
        record.Index = StrToInt(*text(4));
    } catch (const ConvertError& error) {
        // The index is the one field a record can lose and still be used. Reading stops here, so
        // Enabled keeps its default and the record's last line is not looked at.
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

// Works for both kinds of record because each has an ObjectName. The explicit reference return
// type avoids a copy, so the result lives only as long as the record.
const QString& objectNameOf(const AnimationRecord& record)
{
    return std::visit([](const auto& r) -> const QString& { return r.ObjectName; }, record);
}

const QString& entryTextOf(const AnimationRecord& record)
{
    return std::visit([](const auto& r) -> const QString& { return r.EntryText; }, record);
}

// Searches depth first, a child before its own descendants, and compares names with case. The
// first match wins when names repeat, and the parent itself is never tested.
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

// Reads records until the lines end or one cannot be used. A bad index costs only that value, and
// any other fault stops the reading, since after it there is no knowing where the next record
// begins. Only the first fault is reported, even if a later one is what stops the reading.
AnimationFile ParseAnimationFile(const QStringList& lines, const QString& fileName)
{
    AnimationFile file;
    int i = 0;
    while (i < lines.size()) {
        // Empty lines are skipped only between records. Inside a record an empty line is a field,
        // because fields are found by their offset from the mark.
        if (lines[i].isEmpty()) {
            ++i;
            continue;
        }
        std::variant<TRotAnim, BadLine> read;
        if (lines[i] == QLatin1String(RotationRecordMark))
            read = readRecord(lines, i);
        else
            read = BadLine {
                i, QStringLiteral("'%1' where a record \"%2\" should begin").arg(lines[i], RotationRecordMark)
            };
        const BadLine* bad = std::get_if<BadLine>(&read);
        if (bad && bad->kept) {
            // Only its index is bad: the record is kept and the reading goes on; the first fault
            // is the one reported.
            file.undampedRecords << int(file.records.size());
            // The position noted just above was the list's size before this append, so it is this
            // record's own index.
            file.records << *bad->kept;
            if (file.error.isEmpty())
                file.error = QStringLiteral("%1, line %2: %3").arg(fileName).arg(bad->line + 1).arg(bad->what);
            i += RotationRecordLength;
            continue;
        }
        if (bad) {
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

// The order of the fields must match the offsets readRecord uses. Texts pass through OneLine
// because a line break inside one would shift every field after it. The unread lines go last,
// since reading stops at them again.
QStringList FormatAnimationFile(const QList<TRotAnim>& records, const QStringList& unreadLines)
{
    QStringList lines;
    lines.reserve(records.size() * RotationRecordLength + unreadLines.size());
    for (const TRotAnim& r : records)
        lines << QLatin1String(RotationRecordMark) << OneLine(r.EntryText) << OneLine(r.ObjectName)
              << FloatToStr(double(r.Speed)) << IntToStr(r.Index) << BoolToStr(r.Enabled);
    return lines + unreadLines;
}

QString NewEntryText(const QString& objectName, const QString& kindWord, int listedEntries,
                     const QStringList& takenTexts)
{
    // Starts one past the number of listed entries and counts up until the text is free. With two
    // entries listed and the text ending in 3 already taken, the result ends in 4.
    for (int n = listedEntries + 1;; ++n) {
        const QString text = QStringLiteral("%1_%2%3").arg(objectName, kindWord).arg(n);
        if (!takenTexts.contains(text))
            return text;
    }
}

ObjectAnimations::ObjectAnimations(DesktopScene& model) : m_model(model) {}

// The one rule for whether a record applies to an object. A bound record matches by pointer alone,
// so renaming the object or giving another the same name changes nothing; only an unbound one goes
// by name. A null object matches no record, which lets callers pass one freely.
bool ObjectAnimations::belongsTo(const Held& held, const engine::TGLBaseSceneObject* object) const
{
    if (!object)
        return false;
    if (held.object)
        return held.object == object;
    // A waiting record never goes to an icon: a name read from the file may be any icon's now.
    return object->Tag() != TagIcon && objectNameOf(held.record) == object->Name();
}

QList<TRotAnim> ObjectAnimations::RotationRecords() const
{
    QList<TRotAnim> rotations;
    for (const Held& held : m_records)
        if (const auto* rotation = std::get_if<TRotAnim>(&held.record)) {
            rotations << *rotation;
            // The stored name dates from when the record was bound, so the object's present name
            // replaces it in the copy.
            if (held.object)
                rotations.back().ObjectName = held.object->Name();
        }
    return rotations;
}

// Counts disabled rotations and those still waiting for their object too.
bool ObjectAnimations::HasRotationAnimations() const
{
    for (const Held& held : m_records)
        if (std::holds_alternative<TRotAnim>(held.record))
            return true;
    return false;
}

TRotAnim& ObjectAnimations::AddRotation(engine::TGLBaseSceneObject& object, const QString& entryText)
{
    TRotAnim record;
    record.ObjectName = object.Name();
    record.EntryText = entryText;
    // The number of records held before this one, of both kinds, so the first gets 0. Removals do
    // not renumber the others.
    record.Index = std::int32_t(m_records.size());
    m_records.push_back({ record, &object });
    engine::GetOrCreateInertia(object).SetRotationDamping(AddedRotationDamping());
    return std::get<TRotAnim>(m_records.back().record);
}

TScaleAnim& ObjectAnimations::AddScale(engine::TGLBaseSceneObject& object, const QString& entryText)
{
    TScaleAnim record;
    record.ObjectName = object.Name();
    record.EntryText = entryText;
    record.Index = std::int32_t(m_records.size());
    m_records.push_back({ record, &object });
    return std::get<TScaleAnim>(m_records.back().record);
}

void ObjectAnimations::AddRead(const TRotAnim& record, bool withReadDamping)
{
    // May find nothing, and the record then waits under its name. If the object exists already it
    // is bound at once, icon or not; the bar on icons in belongsTo concerns only records left
    // waiting.
    engine::TGLBaseSceneObject* object = FindObject(record.ObjectName);
    m_records.push_back({ record, object });
    if (object && withReadDamping)
        engine::GetOrCreateInertia(*object).SetRotationDamping(ReadRotationDamping());
}

ObjectAnimations::LoadResult ObjectAnimations::LoadFile(const QString& fileName)
{
    LoadResult result;
    m_fileName = fileName;
    // Cleared before the file is looked for, so a missing file leaves no records from an earlier
    // load.
    m_records.clear();
    UnreadLines.clear();
    if (!QFileInfo(fileName).isFile())
        return result;
    const std::optional<QStringList> lines = ReadTextLines(fileName);
    if (!lines)
        return result;
    const AnimationFile file = ParseAnimationFile(*lines, fileName);
    for (qsizetype i = 0; i < file.records.size(); ++i)
        AddRead(file.records[i], !file.undampedRecords.contains(int(i)));
    UnreadLines = file.unreadLines;
    result.records = int(file.records.size());
    result.error = file.error;
    if (result.error.isEmpty())
        return result;
    // The damaged file goes aside as it was, and what was read is written anew without the lines
    // that could not be: the next start reads a sound file and says nothing. Should the file not
    // move, its unread lines stay to be written back after the records.
    const QString kept = KeepDamagedFileAside(fileName);
    // The unread lines are dropped before saving, because SaveFile writes them after the records
    // and the new file would be damaged again. A failed save is added to the message, and the
    // records just read stay in use.
    if (!kept.isEmpty()) {
        UnreadLines.clear();
        result.error += QStringLiteral("\nThe file was kept as \"%1\".").arg(kept);
        try {
            SaveFile(fileName);
        } catch (const Error& error) {
            result.error += u'\n' + error.message();
        }
    }
    return result;
}

QStringList ObjectAnimations::FileLines() const
{
    // Without a rotation to name, the names the icons take are not needed: finding them walks
    // and names every icon, a sixth of an autosave's time on the interface thread at 100,000.
    if (std::none_of(m_records.begin(), m_records.end(),
                     [](const Held& held) { return std::holds_alternative<TRotAnim>(held.record); }))
        return FormatAnimationFile({}, UnreadLines);
    const QHash<const engine::TGLBaseSceneObject*, QString> namesWhenRead = m_model.IconNamesWhenRead();
    QSet<QString> takenNames;
    for (const QString& name : namesWhenRead)
        takenNames.insert(name);
    QList<TRotAnim> rotations;
    for (const Held& held : m_records) {
        const auto* rotation = std::get_if<TRotAnim>(&held.record);
        if (!rotation)
            continue;
        // A record left waiting under an icon's name that some icon takes at the next start would
        // go to that icon: it is not written.
        if (!held.object && takenNames.contains(rotation->ObjectName))
            continue;
        rotations << *rotation;
        // An icon is written under the name it will have when the file is next read, which may
        // differ from its present one. Objects that are not icons are absent from the map and keep
        // their current name.
        if (held.object)
            rotations.back().ObjectName = namesWhenRead.value(held.object, held.object->Name());
    }
    return FormatAnimationFile(rotations, UnreadLines);
}

void ObjectAnimations::SaveFile(const QString& fileName) const
{
    WriteTextLines(fileName, FileLines());
}

AnimationRecord* ObjectAnimations::FindByEntry(const QString& entryText)
{
    for (Held& held : m_records)
        if (entryTextOf(held.record) == entryText)
            return &held.record;
    return nullptr;
}

// The inertia is taken off first, while the record still tells which object carries it; then the
// first record with this text is erased. Returns false when there was none.
bool ObjectAnimations::RemoveByEntry(const QString& entryText)
{
    for (const Held& held : m_records) {
        const auto* rotation = std::get_if<TRotAnim>(&held.record);
        if (!rotation || rotation->EntryText != entryText)
            continue;
        // A waiting record's object is the fire ring of its name, when the ring is lit.
        engine::TGLBaseSceneObject* object = held.object;
        if (!object)
            if (engine::TGLBaseSceneObject* named = FindObject(rotation->ObjectName); named && belongsTo(held, named))
                object = named;
        // Only the inertia: other behaviours an object may carry are not the animation's.
        if (auto* inertia = object ? object->FindBehaviour<engine::TGLBInertia>() : nullptr)
            object->RemoveBehaviour(inertia);
    }
    for (auto it = m_records.begin(); it != m_records.end(); ++it) {
        if (entryTextOf(it->record) == entryText) {
            m_records.erase(it);
            return true;
        }
    }
    return false;
}

QStringList ObjectAnimations::EntryTexts() const
{
    QStringList texts;
    for (const Held& held : m_records)
        texts << entryTextOf(held.record);
    return texts;
}

engine::TGLBaseSceneObject* ObjectAnimations::FindObject(const QString& objectName) const
{
    return findExactly(m_model.SceneRoot(), objectName);
}

TRotAnim* ObjectAnimations::FindRotationAnimation(const engine::TGLBaseSceneObject* object)
{
    for (Held& held : m_records)
        if (auto* rotation = std::get_if<TRotAnim>(&held.record); rotation && belongsTo(held, object))
            return rotation;
    return nullptr;
}

TScaleAnim* ObjectAnimations::FindScaleAnimation(const engine::TGLBaseSceneObject* object)
{
    for (Held& held : m_records)
        if (auto* scale = std::get_if<TScaleAnim>(&held.record); scale && belongsTo(held, object))
            return scale;
    return nullptr;
}

QList<ObjectAnimations::Entry> ObjectAnimations::ListedEntries(const engine::TGLBaseSceneObject* object) const
{
    QList<Entry> entries;
    for (const Held& held : m_records) {
        if (!belongsTo(held, object))
            continue;
        // A rotation ends the list, so at most one is listed and nothing held after it. Scale
        // records met before it are listed as not enabled.
        if (const auto* rotation = std::get_if<TRotAnim>(&held.record)) {
            entries << Entry { rotation->EntryText, rotation->Enabled };
            break;
        }
        entries << Entry { entryTextOf(held.record), false };
    }
    return entries;
}

// A null hovered object finds no rotation and returns before it is used. The torque is applied
// anew at each step while the object is hovered; once that ends, the inertia and its damping alone
// govern the turning.
void ObjectAnimations::RotationStep(engine::TGLBaseSceneObject* hovered, double deltaTime)
{
    const TRotAnim* rotation = FindRotationAnimation(hovered);
    if (!rotation || !rotation->Enabled || m_model.ReduceMotion)
        return;
    engine::TGLBInertia* inertia = hovered->FindBehaviour<engine::TGLBInertia>();
    // Happens for a record kept with a bad index, or for one that waited and now matches an object
    // by name.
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
    // Grows up to 1.5 and steps back once above it, so the width swings about that value: with a
    // speed of 0.25 it goes 1.5, 1.75, 1.5. Y and Z only ever add the speed. The change is per
    // call and takes no account of the time passed.
    case ScaleStyleX: s.setX(s.x() > 1.5f ? s.x() - scale->Speed : s.x() + scale->Speed); break;
    case ScaleStyleY: s.setY(s.y() + scale->Speed); break;
    case ScaleStyleZ: s.setZ(s.z() + scale->Speed); break;
    default: return;
    }
    object->SetScale(s);
}

// Rebinds every record of one object to another that takes its place. The old object must still be
// alive, as its damping is read here; its own inertia is left on it. Without a record to move, the
// new object gets no inertia.
void ObjectAnimations::MoveToObject(const engine::TGLBaseSceneObject* from, engine::TGLBaseSceneObject& to)
{
    bool moved = false;
    for (Held& held : m_records)
        if (from && held.object == from) {
            held.object = &to;
            std::visit([&](auto& r) { r.ObjectName = to.Name(); }, held.record);
            moved = true;
        }
    if (!moved)
        return;
    if (const auto* inertia = from->FindBehaviour<engine::TGLBInertia>())
        engine::GetOrCreateInertia(to).SetRotationDamping(inertia->RotationDamping());
}

// Must be called with a non-null object whose tag and name can still be read, so before it is
// destroyed. An icon's records go with it, because its name may later belong to another icon.
// Other records store the object's last name and wait, so an object made again under that name
// picks its animation up.
void ObjectAnimations::ObjectFreed(const engine::TGLBaseSceneObject* object)
{
    for (auto it = m_records.begin(); it != m_records.end();) {
        if (it->object != object) {
            ++it;
        } else if (object->Tag() == TagIcon) {
            it = m_records.erase(it);
        } else {
            std::visit([&](auto& r) { r.ObjectName = object->Name(); }, it->record);
            it->object = nullptr; // waits for the object of its name
            ++it;
        }
    }
}

void CameraAnimationStep(DesktopScene& model, int animation, double now)
{
    if ((animation != 1 && animation != 2) || !model.ScnCamera || model.ReduceMotion)
        return;
    const float sign = animation == 1 ? 1.f : -1.f;
    engine::TGLCamera* camera = model.ScnCamera;
    // Each call adds an offset to where the camera already is, at most 1/15 of a unit on either
    // axis, so the path depends on how often this is called as well as on the time. At now = 0 the
    // first move is 0 and the second about 0.067. Animation 2 reverses only the first.
    camera->Translate({ 0.f, 0.f, sign * float(std::sin(now) / 15.0) });
    camera->Translate({ float(std::cos(now) / 15.0), 0.f, 0.f });
    // Done after both moves, so the light gets the camera's final position for this step.
    if (model.LightFollowsCamera && model.ScnLight)
        model.ScnLight->SetPosition(camera->Position());
}
