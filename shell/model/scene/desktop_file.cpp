/*
 * Converts a DesktopFile to lines of text and back. FormatDesktopFile and ParseDesktopFile must
 * keep the same order of values: the fixed head, then for each icon its common lines and the lines
 * of its shape. Both take the shape's lines from the same IconShape list of members, so a change
 * there reaches writing and reading together. Parsing goes through LineReader, which adds the file
 * and line to what it reports.
 */
#include "shell/model/scene/desktop_file.h"

#include "common/atomic_file.h"
#include "common/conversions.h"
#include "common/errors.h"
#include "shell/model/scene/icon_shapes.h"
#include "shell/model/scene/scene_names.h"

#include <cmath>
#include <type_traits>
#include <variant>

namespace {

// A value that is not finite (an overflow somewhere) is written as 0: the file must stay readable,
// and the reader refuses what is not a finite 32-bit number.
QString floatText(float value)
{
    return FloatToStr(std::isfinite(value) ? double(value) : 0.0);
}

// Reads values line by line and names the file and line of anything wrong.
class LineReader {
public:
    // The lines are held by reference and must outlive the reader.
    LineReader(const QStringList& lines, const QString& fileName) : m_lines(lines), m_file(fileName) {}

    const QString& text(int index) const
    {
        if (index >= m_lines.size())
            throw FileFormatError(QStringLiteral("%1, line %2: the line is missing (the file ends at line %3)")
                                      .arg(m_file)
                                      .arg(index + 1)
                                      .arg(m_lines.size()));
        return m_lines[index];
    }
    float real(int index) const
    {
        float value = 0.f;
        try {
            value = float(StrToFloat(text(index)));
        } catch (const ConvertError& error) {
            throw FileFormatError(QStringLiteral("%1, line %2: %3").arg(m_file).arg(index + 1).arg(error.message()));
        }
        // Tested after the narrowing to float, whose range ends near 3.4e38, so a number like 1e39
        // is refused here.
        if (!std::isfinite(value))
            throw FileFormatError(QStringLiteral("%1, line %2: '%3' does not fit a 32-bit floating point value")
                                      .arg(m_file)
                                      .arg(index + 1)
                                      .arg(text(index)));
        return value;
    }
    int integer(int index) const
    {
        try {
            return StrToInt(text(index));
        } catch (const ConvertError& error) {
            throw FileFormatError(QStringLiteral("%1, line %2: %3").arg(m_file).arg(index + 1).arg(error.message()));
        }
    }
    // The braces evaluate from left to right, so the first faulty line of the three is the one
    // reported.
    QVector3D vector(int index) const { return { real(index), real(index + 1), real(index + 2) }; }
    int count() const { return int(m_lines.size()); }

private:
    const QStringList& m_lines;
    QString m_file;
};

} // namespace

int IconRecordLength(const QString& className)
{
    const IconShape* shape = IconShapeByClass(className);
    return shape ? shape->RecordLength() : 0;
}

QStringList FormatDesktopFile(const DesktopFile& d)
{
    QStringList lines;
    // The head has 3 + 3 + 2 + 3 = 11 lines. An icon has 11 common lines, so 16 leaves room for 5
    // of its shape; this is only a reservation, not a limit.
    lines.reserve(11 + d.icons.size() * 16);
    const auto vector = [&](const QVector3D& v) { lines << floatText(v.x()) << floatText(v.y()) << floatText(v.z()); };
    vector(d.cameraPosition);
    vector(d.targetPosition);
    lines << QString::number(d.thisComputerColour) << QString::number(d.otherProcessesColour);
    vector(d.thisComputerPosition);
    for (const DesktopIconRecord& r : d.icons) {
        lines << QLatin1String(IconRecordMark) << r.className;
        vector(r.position);
        // Texts stay one line each, whatever they hold: a line break would shift the records after.
        lines << OneLine(r.target) << OneLine(r.title) << floatText(r.size) << OneLine(r.picture)
              << QString::number(r.colour) << QString::number(r.maxTitle);
        // A record of an unknown class gets its common lines only, and ParseDesktopFile skips it
        // when reading.
        if (const IconShape* shape = IconShapeByClass(r.className))
            for (const IconShapeLine& line : shape->lines)
                std::visit(
                    [&](auto member) {
                        // The member's type chooses the text form: int, float, or otherwise a text
                        // kept to one line.
                        const auto& value = r.*member;
                        using T = std::decay_t<decltype(value)>;
                        if constexpr (std::is_same_v<T, int>)
                            lines << QString::number(value);
                        else if constexpr (std::is_same_v<T, float>)
                            lines << floatText(value);
                        else
                            lines << OneLine(value);
                    },
                    line);
    }
    return lines;
}

DesktopFile ParseDesktopFile(const QStringList& lines, const QString& fileName)
{
    const LineReader in(lines, fileName);
    DesktopFile d;
    d.cameraPosition = in.vector(0);
    d.targetPosition = in.vector(3);
    d.thisComputerColour = in.integer(6);
    d.otherProcessesColour = in.integer(7);
    // Lines 8 to 10 are only needed when a This Computer record is present; read them then.
    bool hasThisComputer = false;

    // A file of just 8 lines is accepted: the loop does not run and the desktop has no icons.
    int i = 11;
    while (i < in.count()) {
        if (in.text(i) != QLatin1String(IconRecordMark)) {
            ++i; // between records only after an unknown class: look for the next "-icon"
            continue;
        }
        const QString className = in.text(i + 1);
        const IconShape* shape = IconShapeByClass(className);
        if (!shape) {
            d.skippedRecords << i;
            // Steps over the mark and the class; the search for the next mark goes on from there.
            i += 2;
            continue;
        }
        const int length = shape->RecordLength();
        DesktopIconRecord r;
        r.className = className;
        r.position = in.vector(i + 2);
        r.target = in.text(i + 5);
        r.title = in.text(i + 6);
        r.size = in.real(i + 7);
        r.picture = in.text(i + 8);
        r.colour = in.integer(i + 9);
        r.maxTitle = in.integer(i + 10);
        int at = i + 11;
        for (const IconShapeLine& line : shape->lines) {
            std::visit(
                [&](auto member) {
                    auto& value = r.*member;
                    using T = std::decay_t<decltype(value)>;
                    if constexpr (std::is_same_v<T, int>)
                        value = in.integer(at);
                    else if constexpr (std::is_same_v<T, float>)
                        value = in.real(at);
                    else
                        value = in.text(at);
                },
                line);
            // Each member takes exactly one line, whatever its type.
            ++at;
        }
        if (shape->code == ShapeCube && r.target == QLatin1String(ThisComputerHint))
            hasThisComputer = true;
        d.icons << r;
        // Grows together with icons, so one index gives a record and its line.
        d.iconLines << i;
        i += length;
    }
    if (hasThisComputer)
        d.thisComputerPosition = in.vector(8);
    return d;
}
