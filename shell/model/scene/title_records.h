#pragma once
// ObjectRecords: the title records of scene objects, seven lines each:
//   "-objtitle", object name, title, title picture, title colour, model file, maximum title length.
// Every title rendering appends a record; an object's record is the first one with its name
// (ignoring letter case). The list is saved as "stcEng.dll".
#include "common/colors.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

inline constexpr const char* TitleRecordMark = "-objtitle";
inline constexpr int TitleRecordLines = 7;

struct TitleRecord {
    QString name;
    QString title;
    QString picture;
    TColor colour = clWhite;
    QString model;
    int maxTitle = -1;
};

// The first fault of a title-records file's lines, "<file>, line <n>: <what is wrong>" (n counted
// from 1), or the empty text: a line where a record should begin, a record cut short by the end
// of the file, or a colour or length line that is no whole number. Empty lines between records
// pass.
QString FindTitleRecordsFault(const QStringList& lines, const QString& fileName);

class ObjectRecords {
public:
    // Appends the seven lines of a record.
    void Append(const TitleRecord& record);

    // The object's record, or nothing.
    bool Has(const QString& name) const { return firstRecordLine(name) >= 0; }
    // Line 3, 4 or 6 of the record, or the empty text when the object has none.
    QString GetTitle(const QString& name) const { return field(name, 2); }
    QString GetPicture(const QString& name) const { return field(name, 3); }
    QString GetModel(const QString& name) const { return field(name, 5); }
    // The whole record at one look-up (a desktop's save reads every icon's): the fields as the
    // getters give them, an empty record with colour white and length -1 when there is none.
    TitleRecord Get(const QString& name) const;
    // Line 5 as a colour value; white when the object has no record or the line is no number.
    TColor GetColour(const QString& name) const;
    // Line 7 as a number; -1 (no cutting) when the object has no record or the line is no number.
    int GetMaxTitle(const QString& name) const;

    // Replace one line of the object's record; nothing when it has none.
    void SetTitle(const QString& name, const QString& title) { setField(name, 2, title); }
    void SetPicture(const QString& name, const QString& picture) { setField(name, 3, picture); }
    void SetColour(const QString& name, TColor colour) { setField(name, 4, sharedNumber(colour)); }
    void SetModel(const QString& name, const QString& model) { setField(name, 5, model); }
    void SetMaxTitle(const QString& name, int maxTitle) { setField(name, 6, sharedNumber(maxTitle)); }

    // Removes every title record (a record cut short at the end of the list too).
    void PurgeTitleRecords();
    void Clear();

    const QStringList& Lines() const { return m_lines; }
    // Grows with every change of the list.
    uint64_t Revision() const { return m_revision; }
    // The lower-cased names whose record may have changed after Revision() was since, or nothing
    // when every record may have (the list cleared, replaced, purged, or more changes than are
    // kept): lets a reader of every icon's record read again only those that changed.
    std::optional<QStringList> NamesChangedSince(uint64_t since) const;
    // Replaces the list by the lines of a file (records are found again).
    void SetLines(const QStringList& lines);

    // Reads "stcEng.dll" when it exists; a missing file leaves the list empty.
    void LoadFromFile(const QString& fileName);
    // Writes the list whole (raises FileCreateError when it cannot).
    void SaveToFile(const QString& fileName) const;

private:
    int firstRecordLine(const QString& name) const;
    QString field(const QString& name, int offset) const;
    void setField(const QString& name, int offset, const QString& value);
    void reindex();
    // The value's decimal text, shared with the last few asked for.
    static QString sharedNumber(int value);
    // Notes a change of the record of the lower-cased name at the next revision.
    void noteChange(const QString& key);

    QStringList m_lines;
    // Lower-cased object name -> the line of the first record of that name. Records are found
    // by walking the list record by record, so a title, picture or name that happens to read
    // "-objtitle" or another object's name never passes for a record.
    QHash<QString, int> m_first;
    uint64_t m_revision = 0;
    // The names changed at each revision after m_wholeChange, oldest first; a whole change, or
    // the list outgrowing its bound, moves m_wholeChange on and empties it.
    std::vector<std::pair<uint64_t, QString>> m_changes;
    uint64_t m_wholeChange = 0;
};
