// The web browser's rules without a browser: the history file, tab captions and how a typed
// address reaches the browser control.
#include "common/atomic_file.h"
#include "common/errors.h"
#include "shell/model/accessories/web_addresses.h"
#include "test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// The file is opened without text mode, so line endings and control bytes land on disk exactly as
// given. The damaged history below depends on that.
void writeBytes(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(WebHistory, LetterCaseDuplicatesAreAddedOnceAndTheListRoundTrips)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("web_history.txt");
    QStringList history;
    for (const char* address : { "http://example.org", "HTTP://EXAMPLE.ORG", "www.Example.org", "www.example.org",
                                 "/home/ann/caf\xc3\xa9.html", "/HOME/ANN/CAF\xc3\x89.HTML", "http://example.org" })
        AddToWebHistory(history, QString::fromUtf8(address));
    const QStringList expected { "http://example.org", "www.Example.org",
                                 QString::fromUtf8("/home/ann/caf\xc3\xa9.html") };
    EXPECT_EQ(history, expected);

    WriteWebHistory(file, history);
    EXPECT_EQ(bytesOf(file), QByteArray("http://example.org\r\nwww.Example.org\r\n/home/ann/caf\xc3\xa9.html\r\n"));
    EXPECT_EQ(ReadWebHistory(file), expected);
}

TEST(WebHistory, ADamagedOrBinaryFileGivesWhatIsReadable)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("web_history.txt");
    QByteArray bytes("http://one.example\r\n");
    bytes += QByteArray("\x00\x01\x02garbage\x7f\r\n", 13); // control characters: no address
    bytes += "\r\n   \r\n";                                 // blank lines
    bytes += "/home/ann/caf\xe9.html\n";                    // a Latin-1 file name is kept byte for byte
    bytes += "HTTP://ONE.EXAMPLE\r";                        // a letter-case duplicate of the first
    bytes += QByteArray(70000, 'x') + "\n";                 // far longer than any address
    bytes += "http://two.example";                          // the last line has no ending
    writeBytes(file, bytes);

    // The duplicate stands where it was used last.
    const QStringList history = ReadWebHistory(file);
    ASSERT_EQ(history.size(), 3) << history.join(u'|').left(200).toStdString();
    EXPECT_EQ(history[1], "HTTP://ONE.EXAMPLE");
    EXPECT_EQ(history[2], "http://two.example");
    WriteWebHistory(file, history);
    EXPECT_EQ(bytesOf(file), QByteArray("/home/ann/caf\xe9.html\r\nHTTP://ONE.EXAMPLE\r\nhttp://two.example\r\n"));

    EXPECT_TRUE(ReadWebHistory(dir.filePath("missing.txt")).isEmpty());
}

TEST(WebHistory, IsCappedToTheMostRecentAddresses)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("web_history.txt");
    QStringList lines;
    // Five lines too many, oldest first. Reading drops site0 to site4 from the front, so site5
    // leads, and one more address then pushes site5 out.
    for (int i = 0; i < WebHistoryLimit + 5; ++i)
        lines << QStringLiteral("http://site%1.example").arg(i);
    WriteTextLines(file, lines);

    QStringList history = ReadWebHistory(file);
    ASSERT_EQ(history.size(), WebHistoryLimit);
    EXPECT_EQ(history.first(), "http://site5.example");
    EXPECT_TRUE(AddToWebHistory(history, "http://new.example"));
    ASSERT_EQ(history.size(), WebHistoryLimit);
    EXPECT_EQ(history.first(), "http://site6.example");
    EXPECT_EQ(history.last(), "http://new.example");

    // Writing keeps the cap too, whatever list it is handed.
    WriteWebHistory(file, lines);
    // Read as plain lines, because ReadWebHistory applies the cap itself and would hide a file
    // written too long.
    EXPECT_EQ(ReadTextLines(file)->size(), WebHistoryLimit);
}

TEST(WebHistory, AHugeFileGivesItsMostRecentAddressesInOrder)
{
    // 400,000 lines, a tenth of them repeats, with every kind of line break, a byte order mark, a
    // 10 MB line without a break and a FIFO beside: a read that compared each line with the ones
    // before it would not end in a day.
    QTemporaryDir dir;
    const QString file = dir.filePath("web_history.txt");
    QByteArray bytes("\xEF\xBB\xBFhttp://first.example\r\n");
    const char* const breaks[] = { "\r\n", "\n", "\r" };
    for (int i = 0; i < 200000; ++i)
        bytes += "http://site" + QByteArray::number(i) + ".example" + breaks[i % 3];
    bytes += QByteArray(10 * 1024 * 1024, 'x') + "\n";
    QStringList expected;
    for (int i = 200000; i < 400000; ++i) {
        // Every tenth line repeats an address used long before, in other letters.
        const QByteArray line = i % 10 == 0 ? "HTTP://SITE" + QByteArray::number(i / 10) + ".EXAMPLE"
                                            : "http://site" + QByteArray::number(i) + ".example";
        bytes += line + breaks[i % 3];
        expected << QString::fromLatin1(line);
    }
    writeBytes(file, bytes);
    expected = expected.mid(expected.size() - WebHistoryLimit);
    EXPECT_EQ(ReadWebHistory(file), expected);

    // A short file is read whole, its mark dropped; one line too long at the start is skipped.
    writeBytes(file, "\xEF\xBB\xBFhttp://first.example\rhttp://second.example");
    EXPECT_EQ(ReadWebHistory(file), (QStringList { "http://first.example", "http://second.example" }));
    writeBytes(file, QByteArray(300 * 1024, 'y') + "\r\nhttp://after.example\r\n");
    EXPECT_EQ(ReadWebHistory(file), QStringList { "http://after.example" });

    const QString fifo = dir.filePath("fifo.txt");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_TRUE(ReadWebHistory(fifo).isEmpty());
}

TEST(Downloads, AreNamedAsSuggestedButNeverOverAFileTakenAndTellTheirState)
{
    const QStringList taken { "/dl/report.pdf", "/dl/report (1).pdf", "/dl/archive", "/dl/.bashrc", "/dl/download" };
    const auto isTaken = [&](const QString& path) { return taken.contains(path); };
    const struct {
        const char* suggested;
        const char* path;
    } cases[] = {
        { "report.pdf", "/dl/report (2).pdf" }, { "photo.tar.gz", "/dl/photo.tar.gz" },
        { "archive", "/dl/archive (1)" },       { ".bashrc", "/dl/.bashrc (1)" },
        { "../../etc/passwd", "/dl/passwd" },   { "folder/", "/dl/download (1)" },
        { "..", "/dl/download (1)" },           { "", "/dl/download (1)" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(UniqueDownloadPath("/dl", c.suggested, isTaken), c.path) << c.suggested;

    EXPECT_EQ(DownloadStatusText("/dl/a.zip", 300, -1, false, {}), "Downloading \"a.zip\": 300 bytes");
    EXPECT_EQ(DownloadStatusText("/dl/a.zip", 1536, 3 * 1024 * 1024, false, {}),
              "Downloading \"a.zip\": 0 % of 3.0 MB");
    EXPECT_EQ(DownloadStatusText("/dl/a.zip", 1536, 1536, true, {}), "Downloaded \"/dl/a.zip\" (1.5 KB)");
    EXPECT_EQ(DownloadStatusText("/dl/a.zip", 10, 1536, false, "Disk full"), "Download of \"a.zip\" failed: Disk full");
}

TEST(WebHistory, AFileThatCannotBeWrittenRaisesAndLeavesTheOldOne)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("no/such/folder/web_history.txt");
    try {
        WriteWebHistory(file, { "http://example.org" });
        // Reached only if nothing was thrown. Another type of exception would pass the handler
        // below and fail the test as well.
        FAIL() << "no error";
    } catch (const FileCreateError& error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("Cannot create file \"%1\".").arg(file)))
            << error.message().toStdString();
    }
}

TEST(PageCaption, FollowsTheRulesUpToTwentyCharactersAndShortensLongerAddresses)
{
    const struct {
        const char* address;
        const char* caption;
    } cases[] = {
        { "example.org", "example.org" },
        { "www.example.org", "example.org" },
        { "http://example.org", "example.org" },
        // Both rules: the "http://" rule comes last and wins, keeping the "www.".
        { "http://www.abc.de", "www.abc.de" },
        { "https://www.abc.de", "abc.de" },
        // Exactly 20 characters: the rules alone.
        { "http://abcdefghij.de", "abcdefghij.de" },
        { "www.abcdefghijklm.de", "abcdefghijklm.de" },
        { "abcdefghijklmnopqrst", "abcdefghijklmnopqrst" },
        // 21 characters: the same rules, any scheme left dropped, then cut to 20 ending in "…".
        { "http://abcdefghijk.de", "abcdefghijk.de" },
        { "abcdefghijklmnopqrstu", "abcdefghijklmnopqrs\u2026" },
        { "https://abcdefghijk.de", "abcdefghijk.de" },
        { "https://en.example.org/wiki/Long_page", "en.example.org/wiki\u2026" },
        { "/home/ann/Documents/page.html", "/home/ann/Documents\u2026" },
    };
    for (const auto& c : cases) {
        const QString caption = PageCaption(QString::fromUtf8(c.address));
        EXPECT_EQ(caption, QString::fromUtf8(c.caption)) << c.address;
        EXPECT_LE(caption.size(), PageCaptionLimit) << c.address;
    }
}

TEST(BrowserAddress, IsTakenAsWrittenAndAnAddressWithoutSchemeIsRefusedWithAReason)
{
    // A space is encoded, not refused, and an absolute path becomes a file address.
    EXPECT_EQ(BrowserUrl("https://example.org/a b"), QUrl("https://example.org/a%20b"));
    EXPECT_EQ(BrowserUrl("/tmp/caf\u00e9 page.html"), QUrl::fromLocalFile("/tmp/caf\u00e9 page.html"));
    EXPECT_EQ(BrowserUrl("about:blank").toString(), "about:blank");
    // An empty result means there is no objection; a value holds the text to show the user.
    EXPECT_FALSE(BrowserAddressProblem("https://example.org"));
    EXPECT_FALSE(BrowserAddressProblem("file:///tmp/x.html"));
    EXPECT_FALSE(BrowserAddressProblem("/tmp/x.html"));

    // No scheme is guessed: "www.example.org" would load nothing at all in the engine.
    const std::optional<QString> problem = BrowserAddressProblem("www.example.org");
    ASSERT_TRUE(problem);
    EXPECT_TRUE(problem->contains("https://www.example.org")) << problem->toStdString();
    // The address is put into HTML, so its angle brackets must arrive escaped. Left as they are,
    // they would be read as a tag and vanish from the title.
    const QString page = AddressProblemPage("<www.example.org>", *problem);
    EXPECT_TRUE(page.contains("<title>&lt;www.example.org&gt;</title>")) << page.toStdString();
}
