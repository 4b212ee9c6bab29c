#include "common/conversions.h"
#include "common/errors.h"

#include "test_support.h"

#include <gtest/gtest.h>

namespace {

// Runs the conversion and returns its error message, or "" when it converted.
template<class F>
QString errorOf(F&& convert)
{
    try {
        convert();
    } catch (const ConvertError& error) {
        return error.message();
    }
    return QString();
}

} // namespace

TEST(Conversions, IntegersAcceptDecimalOnly)
{
    const struct {
        const char* text;
        int value;
    } good[] = {
        { "0", 0 }, { "-1", -1 }, { "+7", 7 }, { "2147483647", 2147483647 }, { "-2147483648", int(-2147483648LL) },
    };
    for (const auto& c : good)
        EXPECT_EQ(StrToInt(QString::fromLatin1(c.text)), c.value) << c.text;

    for (const char* bad : { "", "-", "1.5", " 1", "1 ", "x1", "2147483648", "12ab" })
        EXPECT_EQ(errorOf([&] { StrToInt(QString::fromLatin1(bad)); }),
                  QStringLiteral("'%1' is not a valid integer value").arg(QLatin1String(bad)))
            << bad;
}

TEST(Conversions, BooleansAreLenientOnReadingOnly)
{
    const struct {
        const char* text;
        bool value;
    } good[] = {
        { "-1", true },     { "0", false },   { "2", true },    { "True", true },
        { "false", false }, { "TRUE", true }, { "0.0", false },
    };
    for (const auto& c : good)
        EXPECT_EQ(StrToBool(QString::fromLatin1(c.text)), c.value) << c.text;
    for (const char* bad : { "yes", "", "on", "-" })
        EXPECT_EQ(errorOf([&] { StrToBool(QString::fromLatin1(bad)); }),
                  QStringLiteral("'%1' is not a valid boolean value").arg(QLatin1String(bad)))
            << bad;
    EXPECT_EQ(BoolToStr(true), "-1");
    EXPECT_EQ(BoolToStr(false), "0");
}

TEST(Conversions, FloatsWriteShortestFormWith15Digits)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {
        { double(0.1f), "0.100000001490116" },
        { 0.1, "0.1" },
        { -2.7, "-2.7" },
        { 6, "6" },
        { -90, "-90" },
        { 1E-6, "1E-6" },
        { 0.00001, "0.00001" },
        { 150, "150" },
        { double(5.0f / 6.0f), "0.833333313465118" },
        { 123456789012345.0, "123456789012345" },
        { 1234567890123456.0, "1.23456789012346E15" },
        { 1.5e20, "1.5E20" },
        { 0, "0" },
    };
    // The same text whatever the user's locale says of decimal separators.
    for (const char* locale : TestLocales) {
        NumericLocale numbers(locale);
        for (const auto& c : cases) {
            EXPECT_EQ(FloatToStr(c.value), QLatin1String(c.text)) << c.text << " in " << locale;
            // Every written form reads back as the value rounded to 15 digits.
            EXPECT_NEAR(StrToFloat(FloatToStr(c.value)), c.value, std::abs(c.value) * 1e-14) << c.text;
        }
        EXPECT_DOUBLE_EQ(StrToFloat("8.8"), 8.8) << locale;
        EXPECT_TRUE(StrToBool("0.5")) << locale;
        for (const char* bad : { "", "1,5", "abc", "1e", "." })
            EXPECT_EQ(errorOf([&] { StrToFloat(QString::fromLatin1(bad)); }),
                      QStringLiteral("'%1' is not a valid floating point value").arg(QLatin1String(bad)))
                << bad;
    }
}
