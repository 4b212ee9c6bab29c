/*
 * Keeps title records as one flat list of text lines, with a hash from lower-cased name to the
 * line where that name's first record begins. Look-ups take the line from the hash and add a
 * field's offset, so lines may be appended or replaced singly, but whatever moves them must end in
 * reindex(). Changes raise the revision, and a bounded log of names tells readers what to read
 * again. FindTitleRecordsFault stands apart: it checks plain lines and touches no list.
 */
#include "shell/model/scene/title_records.h"

#include "common/atomic_file.h"
#include "common/conversions.h"
#include "common/errors.h"

#include <array>

QString FindTitleRecordsFault(const QStringList& lines, const QString& fileName)
{
    const auto fault = [&](qsizetype line, const QString& what) {
        return QStringLiteral("%1, line %2: %3").arg(fileName).arg(line + 1).arg(what);
    };
    for (qsizetype i = 0; i < lines.size();) {
        if (lines[i].isEmpty()) {
            ++i;
            continue;
        }
        if (lines[i] != QLatin1String(TitleRecordMark))
            return fault(
                i, QStringLiteral("'%1' where a record \"%2\" should begin").arg(lines[i].left(80), TitleRecordMark));
        // Must come before the number lines are read, as it keeps i + 6 inside the list. With 10
        // lines and a mark at index 7, 14 exceeds 10 and the fault reports 3 of 7 lines.
        if (i + TitleRecordLines > lines.size())
            return fault(i, QStringLiteral("the record is cut short: it has %1 of its %2 lines")
                                .arg(lines.size() - i)
                                .arg(TitleRecordLines));
        for (const qsizetype number : { i + 4, i + 6 }) {
            try {
                StrToInt(lines[number]);
            } catch (const ConvertError& error) {
                return fault(number, error.message());
            }
        }
        i += TitleRecordLines;
    }
    return QString();
}

void ObjectRecords::noteChange(const QString& key)
{
    // Bounded: past a few thousand changes since a reader last looked, reading every record again
    // costs no more than finding which.
    constexpr size_t Kept = 4096;
    ++m_revision;
    // The change that finds the log full is not stored by name: its revision becomes the whole
    // change, so readers at an older revision are told to read everything.
    if (m_changes.size() >= Kept) {
        m_changes.clear();
        m_wholeChange = m_revision;
        return;
    }
    m_changes.emplace_back(m_revision, key);
}

std::optional<QStringList> ObjectRecords::NamesChangedSince(uint64_t since) const
{
    // A reader exactly at m_wholeChange has seen the whole change and needs only the names logged
    // after it.
    if (since < m_wholeChange || since > m_revision)
        return std::nullopt;
    QStringList names;
    // Revisions rise along the log, so the walk from its end stops at the first one already seen.
    // A name changed twice is listed twice.
    for (auto change = m_changes.rbegin(); change != m_changes.rend() && change->first > since; ++change)
        names << change->second;
    return names;
}

void ObjectRecords::Append(const TitleRecord& r)
{
    // The index the mark will have, taken before the lines are added.
    const int at = int(m_lines.size());
    // One line each, whatever the texts hold: a line break would shift every record after it.
    // The mark and the numbers most records hold share their text: 100,000 records made 300,000
    // small strings of the same few values.
    static const QString mark = QLatin1String(TitleRecordMark);
    m_lines << mark << OneLine(r.name) << OneLine(r.title) << OneLine(r.picture) << sharedNumber(r.colour)
            << OneLine(r.model) << sharedNumber(r.maxTitle);
    const QString key = r.name.toLower();
    noteChange(key);
    if (!m_first.contains(key)) // an earlier record of the name stays the one read
        m_first.insert(key, at);
}

int ObjectRecords::firstRecordLine(const QString& name) const
{
    return m_first.value(name.toLower(), -1);
}

QString ObjectRecords::field(const QString& name, int offset) const
{
    const int at = firstRecordLine(name);
    // The second test covers a record cut short by the end of the list.
    return at < 0 || at + offset >= m_lines.size() ? QString() : m_lines[at + offset];
}

QString ObjectRecords::sharedNumber(int value)
{
    // The last few values written, each with its text.
    thread_local std::array<std::pair<int, QString>, 4> known {};
    thread_local size_t replaced = 0;
    // An unfilled slot holds the number 0 too; its null text keeps it from answering for the value
    // 0.
    for (const auto& [number, text] : known)
        if (number == value && !text.isNull())
            return text;
    QString text = QString::number(value);
    // Slots are overwritten in turn, so a fifth new value replaces the first.
    known[replaced++ % known.size()] = { value, text };
    return text;
}

void ObjectRecords::setField(const QString& name, int offset, const QString& value)
{
    const QString key = name.toLower();
    const int at = m_first.value(key, -1);
    if (at >= 0 && at + offset < m_lines.size()) {
        // One entry replaces another and the name line is untouched, so m_first stays right
        // without reindex().
        m_lines[at + offset] = OneLine(value);
        noteChange(key);
    }
}

TitleRecord ObjectRecords::Get(const QString& name) const
{
    TitleRecord r;
    const int at = firstRecordLine(name);
    if (at < 0)
        return r;
    // Lines past the end read as empty, which toInt refuses, so colour and maxTitle keep their
    // defaults in a record cut short.
    const auto line = [&](int offset) { return at + offset < m_lines.size() ? m_lines[at + offset] : QString(); };
    r.name = line(1);
    r.title = line(2);
    r.picture = line(3);
    bool ok = false;
    if (const int colour = line(4).toInt(&ok); ok)
        r.colour = colour;
    r.model = line(5);
    if (const int maxTitle = line(6).toInt(&ok); ok)
        r.maxTitle = maxTitle;
    return r;
}

TColor ObjectRecords::GetColour(const QString& name) const
{
    bool ok = false;
    const int value = field(name, 4).toInt(&ok);
    return ok ? value : clWhite;
}

int ObjectRecords::GetMaxTitle(const QString& name) const
{
    bool ok = false;
    const int value = field(name, 6).toInt(&ok);
    return ok ? value : -1;
}

void ObjectRecords::PurgeTitleRecords()
{
    QStringList kept;
    for (int i = 0; i < m_lines.size();) {
        if (m_lines[i] == QLatin1String(TitleRecordMark)) {
            // May step past the end for a record cut short, which ends the loop.
            i += TitleRecordLines;
            continue;
        }
        kept << m_lines[i];
        ++i;
    }
    m_lines = kept;
    // The lines kept have moved up, and the index still points at the purged records.
    reindex();
}

void ObjectRecords::Clear()
{
    ++m_revision;
    m_changes.clear();
    m_wholeChange = m_revision;
    m_lines.clear();
    m_first.clear();
}

void ObjectRecords::SetLines(const QStringList& lines)
{
    m_lines = lines;
    reindex();
}

void ObjectRecords::reindex()
{
    ++m_revision;
    m_changes.clear();
    // From revision 5 this gives 6 for both: a reader at 5 must read everything, one at 6 nothing.
    m_wholeChange = m_revision;
    m_first.clear();
    for (int i = 0; i < m_lines.size();) {
        if (m_lines[i] == QLatin1String(TitleRecordMark) && i + 1 < m_lines.size()) {
            const QString key = m_lines[i + 1].toLower();
            if (!m_first.contains(key))
                m_first.insert(key, i);
            i += TitleRecordLines;
        } else {
            // Lines outside a record are passed singly until the next mark.
            ++i;
        }
    }
}

void ObjectRecords::LoadFromFile(const QString& fileName)
{
    // With no lines returned, the list, its index and the revision stay as they are.
    if (auto lines = ReadTextLines(fileName))
        SetLines(*lines);
}

void ObjectRecords::SaveToFile(const QString& fileName) const
{
    WriteTextLines(fileName, m_lines);
}
