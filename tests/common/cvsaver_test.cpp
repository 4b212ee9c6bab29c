#include "common/atomic_file.h"
#include "common/cvsaver.h"
#include "common/errors.h"
#include "common/key_lines.h"

#include "test_support.h"
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TCVSaver storeOf(std::initializer_list<const char*> lines)
{
    TCVSaver store;
    for (const char* line : lines)
        store.Add(QString::fromUtf8(line));
    return store;
}

QByteArray readBytes(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// How a key finds its line, beyond the plain cases below: the key may sit anywhere in the line
// as long as it starts before the line's first "=", letter case counts, and the first such line
// wins.
struct KeyLookupCase {
    const char* what;
    QStringList lines;
    QString key;
    QString value;
};

const KeyLookupCase keyLookupCases[] = {
    { "a longer key of the same start comes first", { "Edit1.textual=z", "Edit1.text=b" }, "Edit1.text", "z" },
    { "after the equals sign, then a line of its own", { "x=key", "key=2" }, "key", "2" },
    { "before and after the equals sign", { "key=key" }, "key", "key" },
    { "a key across the equals sign", { "xa=bc" }, "a=b", "bc" },
    { "a key that is the whole line", { "ab=cd" }, "ab=cd", "cd" },
    { "a key starting at the equals sign never", { "k=x", "=x" }, "=x", "" },
    { "the empty key: the first line with a name", { "novalue", "=v", "k=w" }, "", "w" },
    { "a line without an equals sign is no line", { "key", "key=1" }, "key", "1" },
    { "letter case counts beyond ASCII",
      { QString::fromUtf8("\u00c4=1"), QString::fromUtf8("\u00e4=2") },
      QString::fromUtf8("\u00e4"),
      "2" },
    { "twice in one name", { "aa=1" }, "a", "1" },
    { "equal lines: the first", { "Edit1.text=a", "Edit1.text=b" }, "Edit1.text", "a" },
    { "overlapping starts", { "ababc=1", "abac=2" }, "abac", "2" },
    { "overlapping starts, found late in a name", { "ababc=1", "abac=2" }, "babc", "1" },
    { "after a character outside the basic plane", { QString::fromUtf8("\U0001F600x=1") }, "x", "1" },
};

} // namespace

TEST(CVSaver, ReadValueFindsItsLineByTheTable)
{
    for (const KeyLookupCase& c : keyLookupCases) {
        TCVSaver store;
        for (const QString& line : c.lines)
            store.Add(line);
        EXPECT_EQ(store.ReadValue(c.key), c.value) << c.what;
    }
}

TEST(CVSaver, KeyLinesFindsEveryKeysLineAsReadValueDoes)
{
    for (const KeyLookupCase& c : keyLookupCases) {
        const KeyLines index(c.lines, { "unrelated", c.key, c.key });
        const qsizetype at = index.LineOf(c.key);
        EXPECT_EQ(at < 0 ? QString() : c.lines[at].mid(ValueStartFor(c.lines[at], c.key)), c.value) << c.what;
    }
    // Many keys at once over lines of a few letters, where keys overlap, nest and repeat: the line
    // found is the first one ReadValue's rule takes.
    QRandomGenerator random(10);
    const QString letters = QStringLiteral("ab=.");
    const auto text = [&](int longest) {
        QString t;
        for (int n = random.bounded(longest + 1); n > 0; --n)
            t += letters[random.bounded(int(letters.size()))];
        return t;
    };
    for (int round = 0; round < 3000; ++round) {
        QStringList lines, keys;
        for (int n = random.bounded(7); n > 0; --n)
            lines << text(8);
        for (int n = 1 + random.bounded(6); n > 0; --n)
            keys << text(4);
        const KeyLines index(lines, keys);
        for (const QString& key : keys) {
            qsizetype expected = -1;
            for (qsizetype i = 0; i < lines.size() && expected < 0; ++i)
                if (ValueStartFor(lines[i], key) >= 0)
                    expected = i;
            ASSERT_EQ(index.LineOf(key), expected)
                << "key \"" << key.toStdString() << "\" in " << lines.join('|').toStdString();
        }
    }
    EXPECT_EQ(KeyLines({ "a=1" }, { "a" }).LineOf("b"), -1); // a key not asked for
}

TEST(CVSaver, ReadValueMatchesTheKeyBeforeTheFirstEquals)
{
    const struct {
        std::initializer_list<const char*> lines;
        const char* key;
        const char* value;
    } cases[] = {
        { { "XCheckBox1.checked=0", "CheckBox1.checked=-1" }, "CheckBox1.checked", "0" },
        { { "b=a" }, "a", "" },
        { { "key=x=y" }, "key", "x=y" },
        { { "novalue", "k=" }, "k", "" },
        { { "K=1", "k=2" }, "k", "2" },
        { { "4=1280x1024x16", "6=800" }, "6", "800" },
        { { "1=-1", "1=0" }, "1", "-1" },
        { {}, "1", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(storeOf(c.lines).ReadValue(QString::fromLatin1(c.key)), QLatin1String(c.value)) << c.key;
}

TEST(CVSaver, WriteValueDropsRepeatsIgnoringCaseAndNeverReplaces)
{
    TCVSaver store;
    EXPECT_TRUE(store.WriteValue("Edit1.text", "abc"));
    EXPECT_FALSE(store.WriteValue("Edit1.text", "abc"));
    EXPECT_FALSE(store.WriteValue("edit1.TEXT", "ABC"));
    EXPECT_TRUE(store.WriteValue("Edit1.text", "other"));
    EXPECT_EQ(store.Lines(), QStringList({ "Edit1.text=abc", "Edit1.text=other" }));
    EXPECT_EQ(store.ReadValue("Edit1.text"), "abc");
}

TEST(CVSaver, SaveAndLoadRoundTripWithCrLfAndAnyLineEnding)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("prfdat.dll");
    TCVSaver store;
    store.WriteValue("CheckBox1.checked", "-1");
    store.WriteValue("Title", QString::fromUtf8("Ελληνικά — 日本語 = ok"));
    store.WriteValue("Empty", "");
    store.SaveFile(file);
    EXPECT_EQ(readBytes(file), QByteArray("CheckBox1.checked=-1\r\nTitle=")
                                   + QString::fromUtf8("Ελληνικά — 日本語 = ok").toUtf8() + "\r\nEmpty=\r\n");

    TCVSaver loaded;
    loaded.LoadIfExists(file);
    EXPECT_EQ(loaded.Lines(), store.Lines());

    // CR LF, LF and CR each end a line; a last line without an ending is a line; empty lines count.
    EXPECT_EQ(SplitTextLines("a\r\nb\nc\rd"), QStringList({ "a", "b", "c", "d" }));
    EXPECT_EQ(SplitTextLines("a\r\n\r\nb\r\n"), QStringList({ "a", "", "b" }));
    EXPECT_EQ(SplitTextLines("\n"), QStringList({ "" }));
}

TEST(CVSaver, EveryLineWrittenReadsBackAsOneLine)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("deskI.dll");
    // A value with line breaks stays on its line; a first line that begins with a byte order
    // mark keeps it, though reading drops one at the start of a file.
    const QString bom(QChar(0xFEFF));
    WriteTextLines(file, { bom + "first", "Edit3.text=a\r\nb\rc\nd", "last" });
    EXPECT_EQ(ReadTextLines(file), QStringList({ bom + "first", "Edit3.text=a  b c d", "last" }));
    WriteTextLines(file, { "plain", bom + "second" });
    EXPECT_EQ(readBytes(file), "plain\r\n\xEF\xBB\xBFsecond\r\n");
}

TEST(CVSaver, LoadIfExistsKeepsTheListWhenTheFileIsMissing)
{
    TCVSaver store = storeOf({ "a=1" });
    store.LoadIfExists(QDir::temp().filePath("no-such-file-here.dat"));
    EXPECT_EQ(store.Lines(), QStringList({ "a=1" }));
}

TEST(CVSaver, AFailedSaveLeavesTheOldFileWholeAndSaysWhy)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("settings.dat");
    storeOf({ "1=0" }).SaveFile(file);

    // A folder in place of the file, and a folder that does not exist: both fail to create.
    QDir(dir.path()).mkdir("blocked");
    for (const QString& target : { dir.filePath("blocked"), dir.filePath("missing/settings.dat") }) {
        try {
            storeOf({ "1=-1" }).SaveFile(target);
            ADD_FAILURE() << "no error for " << target.toStdString();
        } catch (const FileCreateError& error) {
            EXPECT_TRUE(error.message().startsWith(QStringLiteral("Cannot create file \"%1\". ").arg(target)))
                << error.message().toStdString();
        }
    }

    // A read-only folder: the old file must stay whole.
    if (geteuid() != 0) {
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        EXPECT_THROW(storeOf({ "1=-1" }).SaveFile(file), FileCreateError);
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    EXPECT_EQ(readBytes(file), "1=0\r\n");
}
