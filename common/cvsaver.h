#pragma once
// TCVSaver: an ordered list of key "=" value lines, loaded from and saved to a file, used for
// every settings-like file of both programs: plain settings ("settings.dat") and form-state
// files that hold the state of a window's controls.
#include <QString>
#include <QStringList>

class StateForm;

class TCVSaver {
public:
    TCVSaver() = default;

    // When the file exists, replaces the lines by the file's lines; else changes nothing.
    void LoadIfExists(const QString& fileName);

    // The text after the first "=" of the first line in which the key occurs (letter case
    // counts) before the line's first "="; the empty text when no line matches.
    QString ReadValue(const QString& key) const;

    // The index of the line ReadValue reads the key from, or -1 when no line has it.
    int LineOfKey(const QString& key) const;

    // Appends key "=" value unless an equal line (ignoring letter case) is present; true when it appended.
    bool WriteValue(const QString& key, const QString& value);

    // Writes all lines, each ended by CR LF, replacing the file whole and atomically.
    // Raises FileCreateError when the file cannot be written; the old file then stays as it was.
    void SaveFile(const QString& fileName) const;

    // Adds a class name that LoadForm and SaveForm leave out (compared ignoring letter case).
    void SkipClass(const QString& className);

    // Applies a form-state file to the components the form owns directly: each line naming a
    // component restores all its keys, found as ReadValue finds them (the file is read once for
    // all keys, so the time grows with its length only). A value that does not convert raises
    // FileFormatError "<file>, line <n>: <what> (<key>)" and ends the load there (a missing key
    // names the component's line); so does a file larger than StateFileLimit, read not at all,
    // so that no file costs more than a bounded time and memory. A missing file changes nothing.
    void LoadForm(StateForm& form, const QString& fileName);

    // Writes the form's components, depth first in component order, to a form-state file.
    void SaveForm(const StateForm& form, const QString& fileName);
    // Replaces the lines by the form's state, as SaveForm would write it, without writing.
    void ReadForm(const StateForm& form);

    // The list operations the store shares with an ordinary string list.
    int Count() const { return int(m_lines.size()); }
    const QString& operator[](int index) const { return m_lines[index]; }
    const QStringList& Lines() const { return m_lines; }
    void Add(const QString& line) { m_lines.append(line); }
    void Clear() { m_lines.clear(); }
    // Index of the first line equal to the text ignoring letter case, or -1.
    int IndexOf(const QString& line) const;

private:
    bool isSkipped(const QString& className) const;

    QStringList m_lines;
    QStringList m_skip;
};
