#pragma once
// Finding the lines of many keys of a key=value file at once. A form-state load asks for every key
// of every component named in the file; asking line by line made a 20,000-line file take tens of
// seconds. KeyLines reads the lines once through an automaton of all the keys (Aho-Corasick),
// with the matching rule of TCVSaver::ReadValue.
#include <QHash>
#include <QString>
#include <QStringList>

// Where the value of a key starts in a line (just after the line's first "="), when the key occurs
// in the line starting before that "="; -1 otherwise. Letter case counts. The rule of ReadValue.
qsizetype ValueStartFor(const QString& line, const QString& key);

class KeyLines {
public:
    // Finds, for each key, the first line that ValueStartFor accepts. Costs the length of the
    // lines plus the length of the keys (a key holding "=" or an empty one costs a pass of its own).
    KeyLines(const QStringList& lines, const QStringList& keys);

    // The index of that line for a key given to the constructor; -1 when no line has it or the key
    // was not given.
    qsizetype LineOf(const QString& key) const { return m_lines.value(key, -1); }

private:
    QHash<QString, qsizetype> m_lines;
};
