// The session's wish for reduced motion: the XSETTINGS property's bytes in either byte order,
// damaged ones, GTK's settings.ini, and which source wins.
#include "platform/session_motion.h"
#include "test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace platform;

namespace {

// Builds an _XSETTINGS_SETTINGS property as a settings manager writes it.
class Property {
public:
    // The count is written as given and not tied to the settings appended later, so a test can
    // announce more settings than follow.
    explicit Property(bool bigEndian, quint32 count) : m_big(bigEndian)
    {
        // The header takes 12 bytes: the byte order (1 for most significant first, 0 for least),
        // three unused bytes, the serial and the count. The order byte comes first because the
        // numbers after it cannot be read without it.
        m_bytes.append(char(bigEndian ? 1 : 0)).append(3, '\0');
        card(4, 7); // serial
        card(4, count);
    }
    Property& integer(const QByteArray& name, qint32 value)
    {
        header(XSetting::Integer, name);
        card(4, quint32(value));
        return *this;
    }
    Property& string(const QByteArray& name, const QByteArray& value)
    {
        // The length written is that of the text alone; the padding that follows is not counted.
        // "Adwaita" has length 7 and takes 8 bytes.
        header(XSetting::String, name);
        card(4, quint32(value.size()));
        m_bytes.append(value).append(pad(value.size()), '\0');
        return *this;
    }
    // The channels go out as red, blue, green, alpha, so blue comes before green here and in the
    // expected array.
    Property& colour(const QByteArray& name, quint16 r, quint16 b, quint16 g, quint16 a)
    {
        header(XSetting::Colour, name);
        for (quint16 channel : { r, b, g, a })
            card(2, channel);
        return *this;
    }
    // Appends bytes without header, padding or byte order handling, for settings the other methods
    // could not produce.
    Property& raw(const QByteArray& bytes)
    {
        m_bytes.append(bytes);
        return *this;
    }
    QByteArray bytes() const { return m_bytes; }
    // Drops bytes from the end, as if the property had been cut off in transfer.
    QByteArray cut(qsizetype drop) const { return m_bytes.first(m_bytes.size() - drop); }

private:
    // Zero bytes needed to reach a multiple of four: 3 gives 1, 5 gives 3. The outer remainder
    // turns the 4 that a length of 8 would give into 0.
    static qsizetype pad(qsizetype n) { return (4 - n % 4) % 4; }
    void card(int size, quint32 value)
    {
        for (int i = 0; i < size; ++i) {
            // Takes the highest byte first for big endian and the lowest first otherwise: 0x1234
            // in two bytes goes out as 12 34 or 34 12.
            const int shift = 8 * (m_big ? size - 1 - i : i);
            m_bytes.append(char((value >> shift) & 0xff));
        }
    }
    // The part shared by all types: type, an unused byte, the name's length, the padded name and a
    // serial. The name "A" makes it 12 bytes. The type's own value must follow directly.
    void header(int type, const QByteArray& name)
    {
        m_bytes.append(char(type)).append('\0');
        card(2, quint32(name.size()));
        m_bytes.append(name).append(pad(name.size()), '\0');
        card(4, 3); // last change
    }
    bool m_big;
    QByteArray m_bytes;
};

} // namespace

TEST(XSettings, ReadsEveryTypeInBothByteOrders)
{
    for (bool big : { false, true }) {
        const QByteArray bytes = Property(big, 4)
                                     .integer("Net/EnableAnimations", 0)
                                     .string("Net/ThemeName", "Adwaita")
                                     .colour("Gtk/Colour", 0xffff, 0x1234, 0, 0x8000)
                                     .integer("Xft/DPI", -98304)
                                     .bytes();
        const XSettingsParse parsed = ParseXSettings(bytes);
        EXPECT_EQ(parsed.error, QString()) << big;
        ASSERT_EQ(parsed.settings.size(), 4u) << big;
        EXPECT_EQ(parsed.settings.at("Net/EnableAnimations").type, XSetting::Integer);
        EXPECT_EQ(parsed.settings.at("Net/EnableAnimations").integer, 0);
        // The negative number travels as the unsigned 0xfffe8000 and has to come back with its
        // sign.
        EXPECT_EQ(parsed.settings.at("Xft/DPI").integer, -98304) << big;
        EXPECT_EQ(parsed.settings.at("Net/ThemeName").string, QByteArray("Adwaita")) << big;
        // 0x1234 and 0x8000 would show swapped bytes, while 0xffff and 0 read the same either way.
        const std::array<quint16, 4> colour { 0xffff, 0x1234, 0, 0x8000 };
        EXPECT_EQ(parsed.settings.at("Gtk/Colour").colour, colour) << big;
    }
}

TEST(XSettings, DamagedPropertyKeepsWhatCameBeforeAndNamesTheFault)
{
    // 48 bytes: the header's 12, 16 for "A" and 20 for "Bee". Cutting 1 removes only the padding
    // after "xyz", which already counts as damage. Cutting 10 leaves "Bee" its type, name and two
    // of the serial's four bytes. In both cases "A" must survive.
    const Property good = Property(false, 2).integer("A", 1).string("Bee", "xyz");
    // The byte arrays that hold zeros are given an explicit length, since a plain literal would
    // end at the first zero.
    const struct {
        const char* what;
        QByteArray bytes;
        size_t settings;
        const char* error; // a piece of the message; null when none is expected
    } cases[] = {
        { "empty", QByteArray(), 0, "fewer than its 12-byte header" },
        { "bad byte order", QByteArray("\x05\0\0\0\0\0\0\0\0\0\0\0", 12), 0, "byte order 5" },
        { "no settings", Property(true, 0).bytes(), 0, nullptr },
        { "string cut short", good.cut(1), 1, "setting 2 of 2: the string of \"Bee\"" },
        { "serial cut short", good.cut(10), 1, "\"Bee\" ends before its serial" },
        { "count larger than the settings", Property(false, 3).integer("A", 1).bytes(), 1, "setting 2 of 3" },
        { "huge count", Property(false, 0xffffffff).bytes(), 0, "setting 1 of 4294967295" },
        { "huge name length", Property(false, 1).raw(QByteArray("\0\0\xff\xff", 4)).bytes(), 0, "name of 65535 bytes" },
        { "unknown type", Property(false, 2).integer("A", 1).raw(QByteArray("\x07\0\x01\0Z\0\0\0\0\0\0\0", 12)).bytes(),
          1, "unknown type 7" },
        { "colour cut short", Property(false, 1).colour("C", 1, 2, 3, 4).cut(2), 0, "ends inside its colour" },
    };
    for (const auto& c : cases) {
        const XSettingsParse parsed = ParseXSettings(c.bytes);
        EXPECT_EQ(parsed.settings.size(), c.settings) << c.what;
        // Only a piece of the message is compared, so its other wording may change. A null piece
        // demands an empty error.
        if (c.error)
            EXPECT_TRUE(parsed.error.contains(QLatin1String(c.error))) << c.what << ": " << parsed.error.toStdString();
        else
            EXPECT_EQ(parsed.error, QString()) << c.what;
    }
}

TEST(XSettings, GtkIniAnimations)
{
    // An empty optional means the file says nothing, which is different from false. The cases also
    // fix that spaces around key and value do not count, nor does the case of the value, and that
    // the last of two equal keys wins.
    const struct {
        const char* text;
        std::optional<bool> enabled;
    } cases[] = {
        { "[Settings]\ngtk-enable-animations=false\n", false },
        { "[Settings]\ngtk-theme-name=Adwaita\n  gtk-enable-animations = 0 \n", false },
        { "[Settings]\ngtk-enable-animations=true\n", true },
        { "[Settings]\r\ngtk-enable-animations=FALSE\r\n", false },
        { "[Settings]\ngtk-enable-animations=false\ngtk-enable-animations=true\n", true },
        // Another group's key, a comment, a value that is no boolean, no key at all.
        { "[Other]\ngtk-enable-animations=false\n", std::nullopt },
        { "[Settings]\n# gtk-enable-animations=false\n", std::nullopt },
        { "[Settings]\ngtk-enable-animations=maybe\n", std::nullopt },
        { "gtk-enable-animations=false\n", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(GtkEnableAnimations(c.text), c.enabled) << c.text;
}

TEST(XSettings, TheSettingsManagerWinsOverGtkIni)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("settings.ini"));
    const QString missing = dir.filePath(QStringLiteral("none.ini"));
    {
        // The inner block closes the file, so its content is on disk before anything reads it.
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Settings]\ngtk-enable-animations=false\n");
    }
    // A FIFO in the file's place must not stall the start.
    const QString fifo = dir.filePath(QStringLiteral("fifo.ini"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The off and on properties differ in byte order too, so both orders pass through the whole
    // decision.
    const QByteArray off = Property(false, 1).integer("Net/EnableAnimations", 0).bytes();
    const QByteArray on = Property(true, 1).integer("Net/EnableAnimations", 1).bytes();
    const QByteArray other = Property(false, 1).integer("Net/CursorBlink", 0).bytes();
    // Right name, wrong type: the text "0" must not count as the integer 0, so the ini file
    // decides.
    const QByteArray asString = Property(false, 1).string("Net/EnableAnimations", "0").bytes();
    const struct {
        const char* what;
        // Empty means there is no settings manager, unlike a property that is present but damaged.
        std::optional<QByteArray> xsettings;
        QString file;
        bool reduced;
    } cases[] = {
        { "manager off", off, missing, true },
        { "manager on, ini off", on, ini, false },
        { "manager without the setting, ini off", other, ini, true },
        { "setting of the wrong type, ini off", asString, ini, true },
        { "no manager, ini off", std::nullopt, ini, true },
        { "damaged property, no ini", QByteArray("\x01", 1), missing, false },
        { "nothing at all", std::nullopt, missing, false },
        { "a folder where the ini is", std::nullopt, dir.path(), false },
        { "a FIFO where the ini is", std::nullopt, fifo, false },
    };
    // The result is the reverse of the animations setting: the manager's 1 gives false even though
    // the ini says animations are off. When no source gives an answer, motion is not reduced.
    for (const auto& c : cases)
        EXPECT_EQ(SessionAsksReducedMotion(c.xsettings, c.file), c.reduced) << c.what;
}
