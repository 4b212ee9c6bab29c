/*
 * Turns a DesktopFile into lines of text and back, one value to a line, with meaning given by
 * position alone. Eleven header lines come first, then one record per icon: a mark, the class
 * name, nine common values and the values of its shape. FormatDesktopFile and ParseDesktopFile
 * must keep the same order, and IconRecordLength must agree with both, since the parser steps from
 * record to record by it. Reading goes through LineReader, which turns a missing or malformed line
 * into a FileFormatError.
 */
#include "shell/persistence/desktop_file.h"

#include "common/conversions.h"
#include "common/errors.h"

namespace {

QString floatText(float value) { return FloatToStr(double(value)); }

// Reads values line by line and names the file and line of anything wrong.
class LineReader {
public:
    LineReader(const QStringList& lines, const QString& fileName) : m_lines(lines), m_file(fileName) { }

    const QString& text(int index) const
    {
        if (index >= m_lines.size())
            throw FileFormatError(QStringLiteral("%1, line %2: the line is missing (the file ends at line %3)")
                                      .arg(m_file).arg(index + 1).arg(m_lines.size()));
        return m_lines[index];
    }
    float real(int index) const
    {
        // The conversion error knows only the text it failed on, so it is thrown again with the
        // file and line added.
        try {
            return float(StrToFloat(text(index)));
        } catch (const ConvertError& error) {
            throw FileFormatError(QStringLiteral("%1, line %2: %3").arg(m_file).arg(index + 1).arg(error.message()));
        }
    }
    int integer(int index) const
    {
        try {
            return StrToInt(text(index));
        } catch (const ConvertError& error) {
            throw FileFormatError(QStringLiteral("%1, line %2: %3").arg(m_file).arg(index + 1).arg(error.message()));
        }
    }
    // Braces evaluate left to right, so of several bad coordinates the first is the one reported.
    QVector3D vector(int index) const { return { real(index), real(index + 1), real(index + 2) }; }
    int count() const { return int(m_lines.size()); }

private:
    // Held by reference: the list must outlive the reader.
    const QStringList& m_lines;
    QString m_file;
};

} // namespace

// The whole record's length in lines: 11 that every class has (mark, class, three coordinates,
// target, title, size, picture, colour, title limit) plus the shape's own, so a cube with three
// sizes has 14. 0 means a class the parser cannot read. A new class needs its length here and a
// branch in both functions below.
int IconRecordLength(const QString& className)
{
    if (className == QLatin1String("TGLSphere"))
        return 16;
    if (className == QLatin1String("TGLCube"))
        return 14;
    if (className == QLatin1String("TGLCone"))
        return 16;
    if (className == QLatin1String("TGLCylinder"))
        return 17;
    if (className == QLatin1String("TGLFreeForm"))
        return 12;
    return 0;
}

QStringList FormatDesktopFile(const DesktopFile& d)
{
    QStringList lines;
    // Only a capacity estimate; records run from 12 to 17 lines.
    lines.reserve(11 + d.icons.size() * 16);
    const auto vector = [&](const QVector3D& v) {
        lines << floatText(v.x()) << floatText(v.y()) << floatText(v.z());
    };
    vector(d.cameraPosition);
    vector(d.targetPosition);
    lines << QString::number(d.thisComputerColour) << QString::number(d.otherProcessesColour);
    vector(d.thisComputerPosition);
    for (const DesktopIconRecord& r : d.icons) {
        lines << QLatin1String(IconRecordMark) << r.className;
        vector(r.position);
        lines << r.target << r.title << floatText(r.size) << r.picture << QString::number(r.colour)
              << QString::number(r.maxTitle);
        // The shape values follow in an order particular to each class: a cone begins with its
        // radius, a cylinder with its slices. The parser reads them back in exactly this order.
        // Any other class gets just the 11 common lines, which the parser then skips.
        if (r.className == QLatin1String("TGLSphere"))
            lines << QString::number(r.slices) << QString::number(r.stacks) << QString::number(r.bottomAngle)
                  << QString::number(r.topAngle) << floatText(r.radius);
        else if (r.className == QLatin1String("TGLCube"))
            lines << floatText(r.width) << floatText(r.height) << floatText(r.depth);
        else if (r.className == QLatin1String("TGLCone"))
            lines << floatText(r.bottomRadius) << floatText(r.height) << QString::number(r.slices)
                  << QString::number(r.stacks) << QString::number(r.loops);
        else if (r.className == QLatin1String("TGLCylinder"))
            lines << QString::number(r.slices) << QString::number(r.stacks) << QString::number(r.loops)
                  << floatText(r.topRadius) << floatText(r.bottomRadius) << floatText(r.height);
        else if (r.className == QLatin1String("TGLFreeForm"))
            lines << r.model;
    }
    return lines;
}

DesktopFile ParseDesktopFile(const QStringList& lines, const QString& fileName)
{
    const LineReader in(lines, fileName);
    DesktopFile d;
    // The first eight lines are required: a shorter file throws here, while one that ends right
    // after them gives a desktop without icons.
    d.cameraPosition = in.vector(0);
    d.targetPosition = in.vector(3);
    d.thisComputerColour = in.integer(6);
    d.otherProcessesColour = in.integer(7);
    // Lines 8 to 10 are only needed when a This Computer record is present; read them then.
    bool hasThisComputer = false;

    // Records start after the header, indexes 0 to 10.
    int i = 11;
    while (i < in.count()) {
        if (in.text(i) != QLatin1String(IconRecordMark)) {
            ++i; // between records only after an unknown class: look for the next "-icon"
            continue;
        }
        const QString className = in.text(i + 1);
        const int length = IconRecordLength(className);
        if (length == 0) {
            // Notes the 0-based index of the record's mark. As the length is unknown, only the
            // mark and class are stepped over, and the loop then passes line by line to the next
            // mark.
            d.skippedRecords << i;
            i += 2;
            continue;
        }
        DesktopIconRecord r;
        r.className = className;
        r.position = in.vector(i + 2);
        r.target = in.text(i + 5);
        r.title = in.text(i + 6);
        r.size = in.real(i + 7);
        r.picture = in.text(i + 8);
        r.colour = in.integer(i + 9);
        r.maxTitle = in.integer(i + 10);
        // The first shape line, after the 11 common ones. A record cut short by the end of the
        // file throws when its first missing line is read.
        const int s = i + 11;
        if (className == QLatin1String("TGLSphere")) {
            r.slices = in.integer(s);
            r.stacks = in.integer(s + 1);
            r.bottomAngle = in.integer(s + 2);
            r.topAngle = in.integer(s + 3);
            r.radius = in.real(s + 4);
        } else if (className == QLatin1String("TGLCube")) {
            r.width = in.real(s);
            r.height = in.real(s + 1);
            r.depth = in.real(s + 2);
            if (r.target == QLatin1String("398"))
                hasThisComputer = true;
        } else if (className == QLatin1String("TGLCone")) {
            r.bottomRadius = in.real(s);
            r.height = in.real(s + 1);
            r.slices = in.integer(s + 2);
            r.stacks = in.integer(s + 3);
            r.loops = in.integer(s + 4);
        } else if (className == QLatin1String("TGLCylinder")) {
            r.slices = in.integer(s);
            r.stacks = in.integer(s + 1);
            r.loops = in.integer(s + 2);
            r.topRadius = in.real(s + 3);
            r.bottomRadius = in.real(s + 4);
            r.height = in.real(s + 5);
        } else {
            // Only TGLFreeForm gets here, as classes of length 0 were skipped above.
            r.model = in.text(s);
        }
        d.icons << r;
        // Lands on the line after the record: a cube at index 11 fills 11 to 24, so the next mark
        // is expected at 25.
        i += length;
    }
    // Without such a cube the position keeps its default, and unreadable text in those three lines
    // goes unreported.
    if (hasThisComputer)
        d.thisComputerPosition = in.vector(8);
    return d;
}
