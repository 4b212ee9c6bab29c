/*
 * Decides whether the desktop wants less motion, from two sources in order of precedence.
 * SessionAsksReducedMotion first has ParseXSettings decode the raw property through Reader, a
 * bounds-checked cursor, and looks up the animation setting in the resulting map. Without a usable
 * integer there, it opens the GTK ini file and lets GtkEnableAnimations scan its text. The parsers
 * keep no state between calls and report bad input through an error string or an empty optional.
 */
#include "platform/session_motion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {

namespace {

// Reads the property's fields in its own byte order, never past its end.
class Reader {
public:
    // Holds a view, not a copy, so the viewed bytes must outlive the reader. m_at moves only after
    // a length check has passed, which keeps remaining() from going negative.
    Reader(QByteArrayView bytes, bool bigEndian) : m_bytes(bytes), m_bigEndian(bigEndian) {}
    qsizetype remaining() const { return m_bytes.size() - m_at; }
    bool skip(qsizetype count)
    {
        if (count < 0 || remaining() < count)
            return false;
        m_at += count;
        return true;
    }
    std::optional<quint32> card(int size)
    {
        if (remaining() < size)
            return std::nullopt;
        quint32 value = 0;
        for (int i = 0; i < size; ++i) {
            // Takes the most significant byte first in either order, so one shift serves both. For
            // bytes 01 02 and size 2, MSB first gives 0x0102 = 258; LSB first reads index 1, then
            // 0, and gives 0x0201 = 513. The quint8 cast stops a char of 0x80 or more from being
            // sign-extended.
            const quint32 byte = quint8(m_bytes[m_at + (m_bigEndian ? i : size - 1 - i)]);
            value = (value << 8) | byte;
        }
        m_at += size;
        return value;
    }
    std::optional<QByteArray> bytes(quint32 count)
    {
        // Compared in 64 bits, so a length near 2^32 stays a large positive number and is refused
        // before anything is allocated.
        if (quint64(remaining()) < count)
            return std::nullopt;
        QByteArray out(m_bytes.data() + m_at, qsizetype(count));
        m_at += qsizetype(count);
        return out;
    }

private:
    QByteArrayView m_bytes;
    bool m_bigEndian;
    qsizetype m_at = 0;
};

// Strings are padded to a multiple of four bytes.
constexpr quint32 padding(quint32 length)
{
    // A length of 5 gives (4 - 1) % 4 = 3; for 8 the inner result is 4, which the outer remainder
    // turns into 0.
    return (4 - length % 4) % 4;
}

} // namespace

XSettingsParse ParseXSettings(QByteArrayView bytes)
{
    XSettingsParse result;
    if (bytes.size() < 12) {
        result.error =
            QStringLiteral("XSETTINGS: the property has %1 bytes, fewer than its 12-byte header").arg(bytes.size());
        return result;
    }
    const quint8 order = quint8(bytes[0]);
    if (order > 1) {
        result.error = QStringLiteral("XSETTINGS: byte order %1 is neither 0 (LSB first) nor 1 (MSB first)").arg(order);
        return result;
    }
    Reader in(bytes, order == 1);
    in.skip(4);
    in.card(4); // serial
    // The dereference relies on the 12-byte check above: 4 bytes skipped, 4 of serial, 4 of count.
    // A count that is too large just makes a read in the loop fail once the bytes run out.
    const quint32 count = *in.card(4);
    for (quint32 n = 0; n < count; ++n) {
        // Returns a copy of result, so settings stored in earlier rounds go out with the error.
        const auto fail = [&](const QString& what) {
            result.error = QStringLiteral("XSETTINGS: setting %1 of %2: %3").arg(n + 1).arg(count).arg(what);
            return result;
        };
        const auto type = in.card(1);
        if (!type || !in.skip(1))
            return fail(QStringLiteral("the property ends before its header"));
        const auto nameLength = in.card(2);
        if (!nameLength)
            return fail(QStringLiteral("the property ends before its name length"));
        const auto name = in.bytes(*nameLength);
        if (!name || !in.skip(padding(*nameLength)))
            return fail(QStringLiteral("the name of %1 bytes runs past the property's end").arg(*nameLength));
        if (!in.card(4)) // last-change serial
            return fail(QStringLiteral("\"%1\" ends before its serial").arg(QString::fromLatin1(*name)));
        XSetting setting;
        switch (*type) {
        case XSetting::Integer: {
            const auto value = in.card(4);
            if (!value)
                return fail(QStringLiteral("\"%1\" ends before its integer").arg(QString::fromLatin1(*name)));
            setting.type = XSetting::Integer;
            setting.integer = qint32(*value);
            break;
        }
        case XSetting::String: {
            const auto length = in.card(4);
            const auto text = length ? in.bytes(*length) : std::nullopt;
            if (!text || !in.skip(padding(*length)))
                return fail(QStringLiteral("the string of \"%1\" runs past the property's end")
                                .arg(QString::fromLatin1(*name)));
            setting.type = XSetting::String;
            setting.string = *text;
            break;
        }
        case XSetting::Colour: {
            setting.type = XSetting::Colour;
            for (quint16& channel : setting.colour) {
                const auto value = in.card(2);
                if (!value)
                    return fail(QStringLiteral("\"%1\" ends inside its colour").arg(QString::fromLatin1(*name)));
                channel = quint16(*value);
            }
            break;
        }
        default:
            return fail(QStringLiteral("\"%1\" has the unknown type %2").arg(QString::fromLatin1(*name)).arg(*type));
        }
        // A name sent twice keeps its later value.
        result.settings.insert_or_assign(*name, setting);
    }
    return result;
}

std::optional<bool> GtkEnableAnimations(QByteArrayView iniText)
{
    bool inSettings = false;
    std::optional<bool> found;
    for (QByteArrayView line : QByteArray(iniText.data(), iniText.size()).split('\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#') || line.startsWith(';'))
            continue;
        if (line.startsWith('[')) {
            // Another group header turns this off again, so the same key elsewhere in the file
            // does not count.
            inSettings = line == "[Settings]";
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (!inSettings || equals < 0 || line.first(equals).trimmed() != "gtk-enable-animations")
            continue;
        const QByteArray value = line.sliced(equals + 1).trimmed().toByteArray().toLower();
        if (value == "true" || value == "1" || value == "yes")
            found = true;
        else if (value == "false" || value == "0" || value == "no")
            found = false;
        else
            found = std::nullopt; // the last line counts, as in GLib; a value it cannot read is none
    }
    return found;
}

QString GtkSettingsFile()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = QDir::homePath() + QLatin1String("/.config");
    return config + QLatin1String("/gtk-3.0/settings.ini");
}

bool SessionAsksReducedMotion(const std::optional<QByteArray>& xsettings, const QString& gtkIniFile)
{
    if (xsettings) {
        const XSettingsParse parsed = ParseXSettings(*xsettings);
        const auto found = parsed.settings.find(QByteArrayLiteral("Net/EnableAnimations"));
        // parsed.error is not consulted: a property damaged after this setting still decides. A
        // value of another type falls through to the ini file, while an integer 1 returns false
        // without opening it.
        if (found != parsed.settings.end() && found->second.type == XSetting::Integer)
            return found->second.integer == 0;
    }
    QFile ini(gtkIniFile);
    // A settings file is a few hundred bytes; a FIFO or a huge file put there is not read whole.
    if (!QFileInfo(gtkIniFile).isFile() || !ini.open(QIODevice::ReadOnly))
        return false;
    const auto enabled = GtkEnableAnimations(ini.read(1 << 20));
    return enabled && !*enabled;
}

} // namespace platform
