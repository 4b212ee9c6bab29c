/*
 * Covers the conversions between text and 32-bit numbers, plus trimming, upper-casing and
 * generated object names. HexToInt throws on a bad character, while ParseNumber gives a number for
 * every input tried here. HexText output is fed back into ParseNumber to show that the two agree.
 */
#include "common/errors.h"
#include "common/number_text.h"

#include "test_support.h"

#include <gtest/gtest.h>

TEST(NumberText, HexToInt)
{
    // Eight digits fill the 32 bits, so FFFFFFFF is -1; the ninth digit of 100000000 is lost,
    // leaving 0. Empty text is 0.
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {
        { "0000F020", 61472 }, { "f020", 61472 },  { "", 0 },
        { "FFFFFFFF", -1 },    { "100000000", 0 }, { "7fffffff", 2147483647 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(HexToInt(QString::fromLatin1(c.text)), c.value) << c.text;
    // Prefixes, blanks and signs are all illegal here, though ParseNumber takes them.
    for (const char* bad : { "$F020", "0x10", " 1", "-1", "G" }) {
        try {
            HexToInt(QString::fromLatin1(bad));
            ADD_FAILURE() << bad;
        } catch (const ConvertError& error) {
            EXPECT_EQ(error.message(), "Illegal character in hex string");
        }
    }
}

TEST(NumberText, ParseNumberNeverFails)
{
    // Leading spaces are skipped but a tab is not, so "\t5" is 0. Decimal text keeps the digits
    // before a bad character ("12ab" is 12), whereas bad hex is dropped whole ("$1G" is 0).
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {
        { "  $1f4 ", 500 }, { "$1G", 0 },        { "0012", 12 }, { "12ab", 12 }, { "   ", 0 },
        { "", 0 },          { "-15", -15 },      { "0x1F", 31 }, { "X10", 16 },  { "$", 0 },
        { "abc", 0 },       { "$FFFFFFFF", -1 }, { "\t5", 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseNumber(QString::fromLatin1(c.text)), c.value) << '"' << c.text << '"';
}

TEST(NumberText, DecimalAndHexText)
{
    EXPECT_EQ(DecText(-42), "-42");
    EXPECT_EQ(DecText(0), "0");
    // Digits come in pairs, so 5 is $05 and 0x123 is $0123; plain zero is the exception, $0.
    // minDigits only widens: 500 with 2 stays $01F4.
    const struct {
        uint32_t value;
        int minDigits;
        const char* hex;
        const char* padded;
    } cases[] = {
        { 0, 8, "$0", "$00000000" },
        { 5, 8, "$05", "$00000005" },
        { 500, 2, "$01F4", "$01F4" },
        { 1310720, 8, "$140000", "$00140000" },
        { 0xFFFFFFFFu, 4, "$FFFFFFFF", "$FFFFFFFF" },
        { 0x123u, 1, "$0123", "$0123" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HexText(c.value), QLatin1String(c.hex)) << c.value;
        EXPECT_EQ(HexTextPadded(c.value, c.minDigits), QLatin1String(c.padded)) << c.value;
        EXPECT_EQ(ParseNumber(HexText(c.value)), int32_t(c.value)) << "reads back";
    }
}

TEST(NumberText, ObjectNamesShareOneGrowingCounter)
{
    const QString first = NextObjectName("process");
    // The counter's start is unknown, as earlier calls may have moved it, so the later names are
    // checked relative to n. The 7 is the length of "process".
    const int n = first.mid(7).toInt();
    EXPECT_TRUE(first.startsWith("process"));
    EXPECT_EQ(NextObjectName("Icon"), QStringLiteral("Icon%1").arg(n + 1));
    EXPECT_EQ(NextObjectName("process"), QStringLiteral("process%1").arg(n + 2));
}

TEST(NumberText, TrimAndUpper)
{
    // Only spaces are trimmed, so the tab shields what precedes it.
    EXPECT_EQ(TrimSpaces("  a b \t "), "a b \t");
    EXPECT_EQ(TrimLeftSpaces("  a "), "a ");
    EXPECT_EQ(TrimRightSpaces("  a "), "  a");
    // Letters outside a to z, such as é, stay as they are.
    EXPECT_EQ(UpperText(QString::fromUtf8("aé$zZ")), QString::fromUtf8("Aé$ZZ"));
}
