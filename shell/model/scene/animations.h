#pragma once
// Object animations: a rotation animation turns an icon (or the fire ring) while the pointer
// rests on it, a scale animation changes its size as the pointer moves over it. The list holds
// the records of every object, in creation order; records name their object and their entry of
// the animation editor by text. Rotation animations are kept in "anim.dll", six lines a record.
// The camera animations swing the camera each frame. No widget: tested without a display.
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <list>
#include <optional>
#include <variant>

class DesktopScene;
namespace engine {
class TGLBaseSceneObject;
struct TGLDamping;
} // namespace engine

inline constexpr const char* RotationRecordMark = "-TRotAnim";
// Lines of one rotation record in "anim.dll": mark, entry text, object name, speed, index, enabled.
inline constexpr int RotationRecordLength = 6;

// The start and stop events the editor shows (stored; playback does not depend on them).
enum : std::uint8_t { NoEvent = 0, OnObjectMouseMove = 1, OnObjectMouseLeave = 2 };
// Scale styles: pulse along X around 1.5, grow along Y, grow along Z.
enum : std::int32_t { ScaleStyleX = 789, ScaleStyleY = 456, ScaleStyleZ = 123 };

struct TRotAnim {
    float Speed = 0.4f; // shown and stored; the turn does not read it
    std::uint8_t StartEvent = OnObjectMouseMove;
    std::uint8_t StopEvent = OnObjectMouseLeave;
    QString ObjectName;
    QString EntryText;
    std::int32_t Index = 0;
    bool Enabled = true;
    bool operator==(const TRotAnim&) const = default;
};

struct TScaleAnim {
    float Speed = 0.1f; // added to the scale at each pointer move
    std::int32_t Style = ScaleStyleX;
    std::uint8_t StartEvent = NoEvent; // 0 here means "On Object Click"
    std::uint8_t StopEvent = OnObjectMouseLeave;
    QString ObjectName;
    QString EntryText;
    std::int32_t Index = 0;
    bool operator==(const TScaleAnim&) const = default;
};

using AnimationRecord = std::variant<TRotAnim, TScaleAnim>;

// Rotation damping of an animation added in the editor, and of one read from "anim.dll".
engine::TGLDamping AddedRotationDamping();
engine::TGLDamping ReadRotationDamping();
// The torque that turns a hovered object with an enabled rotation animation.
inline constexpr double RotationTorque = 200.0;

// What "anim.dll" held: the records read, and, when a value was bad or a record cut short, the
// lines from that record on with the error that stopped the reading. Those lines are written
// back after the records, so a damaged file loses nothing when it is saved again.
struct AnimationFile {
    QList<TRotAnim> records;
    QStringList unreadLines;
    QString error;              // "<file>, line <n>: <what is wrong>", empty when the whole file was read
    QList<int> undampedRecords; // records kept without their index, which get no read damping
};

// Reads the file's lines record by record, six lines each, so an entry text or object name
// that reads "-TRotAnim" is only a value. Empty lines between records are passed over. The first
// bad value (a number, an integer or a truth value that does not convert), a line that starts
// no record or a record cut short by the end of the file ends the reading there. A record whose
// bad line is its index is kept (index 0, enabled, no read damping) and the reading goes on. The
// error names the first fault; written again, such records read without one.
AnimationFile ParseAnimationFile(const QStringList& lines, const QString& fileName);
// The lines of the records (rotation records only) followed by the lines kept unread.
QStringList FormatAnimationFile(const QList<TRotAnim>& records, const QStringList& unreadLines = {});

// The editor's entry text of a new animation: "<object>_<kind><n>" with n the number of listed
// entries plus one, counted further up while another record or listed entry has that text
// (entries are tied to records by their text, so two alike would share one record).
QString NewEntryText(const QString& objectName, const QString& kindWord, int listedEntries,
                     const QStringList& takenTexts);

// The animations of the desktop's objects, owned by the desktop model (DesktopScene::Animations):
// they play whether or not the animation editor was ever opened, which only shows and edits them.
// A record belongs to the object it was made for, not to a name: a record of an icon goes when
// the icon is deleted, follows it to its new shape, and is written to "anim.dll" under the name
// the icon gets when the saved desktop is read again (icons are named in the order of "ld").
// A read record whose icon is not on the desktop is kept as it was read and plays on no other
// icon; it is written back as read unless an icon takes that name at the next start. A record
// of the fire ring is the ring's whenever the ring is lit.
class ObjectAnimations {
public:
    explicit ObjectAnimations(DesktopScene& model);

    // The rotation records in list order, each object named as it is now (a record whose object
    // is not there: as read).
    QList<TRotAnim> RotationRecords() const;
    bool HasRotationAnimations() const;
    // Lines of a damaged "anim.dll" that were not read; written back after the records.
    QStringList UnreadLines;

    // Appends a record for the object with the values of an animation added in the editor and
    // its index set to its place in the list. A rotation gives the object an inertia with the
    // added damping.
    TRotAnim& AddRotation(engine::TGLBaseSceneObject& object, const QString& entryText);
    TScaleAnim& AddScale(engine::TGLBaseSceneObject& object, const QString& entryText);
    // Appends a record read from the file; its object, when the scene has it, gets an inertia
    // with the damping of a read animation (unless withReadDamping is false). A record whose
    // object is missing is kept as it is.
    void AddRead(const TRotAnim& record, bool withReadDamping = true);

    // Replaces the records by what "anim.dll" holds, read and checked: each record added (see
    // AddRead), the rest of a
    // damaged file kept as UnreadLines, or, when the damaged file could be moved aside (to
    // "<file>.damaged", its bytes as they were), written anew with what was read. The error
    // names the file and line ("" when the whole file was read or there is none).
    struct LoadResult {
        int records = 0;
        QString error;
    };
    LoadResult LoadFile(const QString& fileName);
    // The file LoadFile was last asked to read (empty before): the one the records are kept in.
    // The working desktop writes it together with "ld", whose order names the icons in it.
    const QString& FileName() const { return m_fileName; }
    // The file's lines: the rotation records, each icon named as the saved desktop names it
    // when read again, then UnreadLines.
    QStringList FileLines() const;
    // Writes FileLines() whole or not at all (raises FileCreateError when it cannot).
    void SaveFile(const QString& fileName) const;

    // The first record tied to an entry text, or null.
    AnimationRecord* FindByEntry(const QString& entryText);
    // Stops every object whose rotation animation has this entry text (its inertia goes), then
    // frees the first record tied to the text. False when no record has the text.
    bool RemoveByEntry(const QString& entryText);
    // Every entry text of the list's records.
    QStringList EntryTexts() const;

    // The scene object of a record's name (compared exactly, letter case too), or null.
    engine::TGLBaseSceneObject* FindObject(const QString& objectName) const;
    // The first record of that kind for the object in list order, or null.
    TRotAnim* FindRotationAnimation(const engine::TGLBaseSceneObject* object);
    TScaleAnim* FindScaleAnimation(const engine::TGLBaseSceneObject* object);

    // The entries listed for an object: its scale animations before its first rotation
    // animation, then that one (text and tick); later records of the object get no entry.
    struct Entry {
        QString text;
        bool checked = false;
    };
    QList<Entry> ListedEntries(const engine::TGLBaseSceneObject* object) const;

    // One frame of dt seconds with the pointer on `hovered` (null: none): when its first rotation
    // animation is enabled, a torque of 200 for dt. An object that has no inertia by now (it was
    // made after its record was read, or its inertia went with a deleted animation) gets one with
    // the added damping, so that it never spins up without bound. No torque with reduced motion.
    void RotationStep(engine::TGLBaseSceneObject* hovered, double deltaTime);
    // A pointer move onto the object: its first scale animation changes its scale by the style.
    void ScaleStep(engine::TGLBaseSceneObject* object);

    // The icon `from` is being replaced by `to` (a new shape): its records and its turn's
    // damping are the new icon's.
    void MoveToObject(const engine::TGLBaseSceneObject* from, engine::TGLBaseSceneObject& to);
    // The scene frees the object: the records of an icon go with it; those of another object
    // (the fire ring) wait for it to come back. (The icons after a freed one take other names
    // at the next start: the working desktop's next save writes the file with "ld".)
    void ObjectFreed(const engine::TGLBaseSceneObject* object);

private:
    // A record and the object it belongs to (null while the scene has none).
    struct Held {
        AnimationRecord record;
        engine::TGLBaseSceneObject* object = nullptr;
    };
    // Whether the record belongs to the object; a waiting record of an object that is no icon
    // is tied to it here when the names agree.
    bool belongsTo(const Held& held, const engine::TGLBaseSceneObject* object) const;

    DesktopScene& m_model;
    QString m_fileName;
    // Records stay where they are while others are added or removed.
    std::list<Held> m_records;
};

// The camera animations: 0 none, 1 and 2 the two swings.
// One frame of a swing at the frame clock's time t (seconds): the camera moves by +-sin(t)/15
// along Z (+ for swing 1, - for swing 2), then by cos(t)/15 along X; the light follows it when the
// model says the light follows the camera. With reduced motion the camera stays where it is.
void CameraAnimationStep(DesktopScene& model, int animation, double now);
