// Text that keeps every byte: file names and lines that are not UTF-8 come back byte for byte.
#include "common/atomic_file.h"
#include "common/byte_text.h"
#include "common/errors.h"

#include "test_support.h"
#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

TEST(ByteText, KeepsEveryByteThatIsNotUtf8AndReadsUtf8AsBefore)
{
    const struct {
        const char* what;
        QByteArray bytes;
        QString text;
    } cases[] = {
        { "UTF-8", "caf\xc3\xa9 \xe2\x86\x92 \xf0\x9f\x98\x80", QString::fromUtf8("caf\u00e9 \u2192 \U0001F600") },
        { "a Latin-1 name", "caf\xe9.txt", QString("caf") + QChar(0xDCE9) + QString(".txt") },
        { "a sequence cut short", "a\xe2\x86", QString("a") + QChar(0xDCE2) + QChar(0xDC86) },
        { "an overlong slash", "\xc0\xaf", QString() + QChar(0xDCC0) + QChar(0xDCAF) },
        { "an encoded surrogate", "\xed\xb2\x80", QString() + QChar(0xDCED) + QChar(0xDCB2) + QChar(0xDC80) },
        { "past U+10FFFF", "\xf4\x90\x80\x80",
          QString() + QChar(0xDCF4) + QChar(0xDC90) + QChar(0xDC80) + QChar(0xDC80) },
        { "a byte order mark is text here", "\xef\xbb\xbfx", QString(QChar(0xFEFF)) + QChar(u'x') },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextFromBytes(c.bytes), c.text) << c.what;
        EXPECT_EQ(BytesFromText(c.text), c.bytes) << c.what;
    }
    // Lone surrogates that no bytes gave become U+FFFD, as any UTF-8 writer makes them.
    EXPECT_EQ(BytesFromText(QString(QChar(0xD800)) + QChar(u'a') + QChar(0xDC41)), "\xef\xbf\xbd"
                                                                                   "a"
                                                                                   "\xef\xbf\xbd");

    // Any bytes at all come back as they were; valid UTF-8 reads as Qt reads it.
    QRandomGenerator random(21);
    for (int round = 0; round < 5000; ++round) {
        QByteArray bytes(random.bounded(12), Qt::Uninitialized);
        for (char& byte : bytes) // mostly high bytes, where UTF-8 has rules
            byte = char(random.bounded(4) == 0 ? random.bounded(0x80) : 0x80 + random.bounded(0x80));
        ASSERT_EQ(BytesFromText(TextFromBytes(bytes)), bytes) << bytes.toHex().constData();
        if (bytes.isValidUtf8() && !bytes.startsWith("\xef\xbb\xbf")) {
            ASSERT_EQ(TextFromBytes(bytes), QString::fromUtf8(bytes)) << bytes.toHex().constData();
        }
    }
}

TEST(ByteText, LinesAndFilesKeepTheirBytesAndOnlyRegularFilesAreRead)
{
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path());
    const QByteArray name = folder + "/caf\xe9.txt";
    const QString file = TextFromBytes(name);
    WriteTextLines(dir.filePath("list"), { file, QString::fromUtf8("Gr\u00fc\u00dfe") });
    EXPECT_EQ(bytesOf(dir.filePath("list")), name
                                                 + "\r\nGr\xc3\xbc\xc3\x9f"
                                                   "e\r\n");
    EXPECT_EQ(ReadTextLines(dir.filePath("list")), QStringList({ file, QString::fromUtf8("Gr\u00fc\u00dfe") }));

    // The name reaches the file it names.
    const FileNamedByBytes inside(name, "inside");
    ASSERT_TRUE(inside.written());
    EXPECT_EQ(ReadRegularFile(file), QByteArray("inside"));

    // A leading byte order mark of a file is dropped, as it always was.
    QFile marked(dir.filePath("marked"));
    ASSERT_TRUE(marked.open(QIODevice::WriteOnly));
    marked.write("\xef\xbb\xbfone\r\n");
    marked.close();
    EXPECT_EQ(ReadTextLines(dir.filePath("marked")), QStringList({ "one" }));

    // A folder or a FIFO is no file to read, and a FIFO is never waited for.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("fifo")).constData(), 0600), 0);
    EXPECT_EQ(ReadRegularFile(dir.filePath("fifo")), std::nullopt);
    EXPECT_EQ(ReadRegularFile(dir.path()), std::nullopt);
    EXPECT_EQ(ReadRegularFile(dir.filePath("missing")), std::nullopt);
}

TEST(AtomicFiles, FilesWrittenTogetherAreAllPutInPlaceOrNoneWhenOneCannotBeWritten)
{
    QTemporaryDir dir;
    const QString desktop = dir.filePath("ld"), companion = dir.filePath("ldd");
    WriteTextLines(desktop, { "old desktop" });
    WriteTextLines(companion, { "old companion" });

    WriteTextFilesTogether({ { desktop, { "new desktop" } }, { companion, { "new companion" } } });
    EXPECT_EQ(*ReadTextLines(desktop), QStringList({ "new desktop" }));
    EXPECT_EQ(*ReadTextLines(companion), QStringList({ "new companion" }));

    // The second cannot be written (a folder stands in its place): the first stays as it was.
    const QString blocked = dir.filePath("blocked");
    ASSERT_TRUE(QDir(dir.path()).mkdir("blocked"));
    ASSERT_TRUE(QDir(blocked).mkdir("x")); // not empty, so no rename can replace it
    EXPECT_THROW(WriteTextFilesTogether({ { desktop, { "newer desktop" } }, { blocked, { "lines" } } }),
                 FileCreateError);
    EXPECT_EQ(*ReadTextLines(desktop), QStringList({ "new desktop" }));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({ "ld", "ldd" })) << "no temporary file is left";
}
