#include "common/conversions.h"
#include "common/errors.h"

#include "test_support.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

namespace {

// The form as first written, with QString steps: the fast one must give exactly its text.
QString referenceFloatToStr(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (value == 0.0)
        return QStringLiteral("0");

    // 15 significant digits, rounded once; the exponent is that of the rounded value. to_chars
    // writes a point whatever the C locale says (snprintf would write the locale's comma).
    char buffer[64];
    const std::to_chars_result written = std::to_chars(buffer, buffer + sizeof buffer, value,
                                                       std::chars_format::scientific, 14);
    const QString scientific = QString::fromLatin1(buffer, int(written.ptr - buffer));
    const int ePos = scientific.indexOf(u'e');
    QString mantissa = scientific.left(ePos);
    const int exponent = scientific.mid(ePos + 1).toInt();
    const bool negative = mantissa.startsWith(u'-');
    if (negative)
        mantissa.remove(0, 1);
    QString digits = mantissa;
    digits.remove(u'.');
    while (digits.size() > 1 && digits.endsWith(u'0'))
        digits.chop(1);

    QString result;
    if (exponent >= -5 && exponent < 15) {
        if (exponent < 0) {
            result = QStringLiteral("0.") + QString(-exponent - 1, u'0') + digits;
        } else if (digits.size() <= exponent + 1) {
            result = digits + QString(exponent + 1 - digits.size(), u'0');
        } else {
            result = digits.left(exponent + 1) + u'.' + digits.mid(exponent + 1);
        }
    } else {
        result = digits.left(1);
        if (digits.size() > 1)
            result += u'.' + digits.mid(1);
        result += u'E';
        if (exponent < 0)
            result += u'-';
        result += QString::number(std::abs(exponent));
    }
    return negative ? u'-' + result : result;
}

// Runs the conversion and returns its error message, or "" when it converted.
template<class F>
QString errorOf(F&& convert)
{
    // Only ConvertError is caught; another exception escapes and fails the test. An accepted text
    // gives an empty string, which cannot equal an expected message.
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

// The text of every kind of double, as the form first written gives it: random bit patterns (every
// exponent, subnormals), 32-bit floats as a desktop file holds them, whole numbers, and values
// at the edges of the fixed form and where rounding carries into a new digit.
TEST(Conversions, FloatsWriteTheSameTextAsTheFirstFormOverALargeRandomTable)
{
    std::mt19937_64 random(35);
    std::vector<double> values;
    for (int i = 0; i < 300000; ++i) {
        const uint64_t bits = random();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        values.push_back(value);
        const uint32_t floatBits = uint32_t(bits >> 32);
        float f;
        std::memcpy(&f, &floatBits, sizeof f);
        values.push_back(double(f));
        values.push_back(double(float(int64_t(bits % 2000001) - 1000000) / 1000.f));
        values.push_back(double(int64_t(bits % 100000000000000000ull)) * ((bits & 1) ? 1 : -1));
    }
    for (int e = -320; e <= 308; ++e)
        for (double m : { 1.0, 9.99999999999995, 9.999999999999949, 0.999999999999999, 5.0, 1.00000000000001 }) {
            values.push_back(m * std::pow(10.0, e));
            values.push_back(-m * std::pow(10.0, e));
        }
    for (double v : { 1e-5, 9.99999999999999e-6, 1e15, 999999999999999.0, 999999999999999.5, 1e14, 0.1, 5e-324,
                      std::numeric_limits<double>::max(), std::numeric_limits<double>::min(), -0.0 })
        values.push_back(v);
    int differing = 0;
    for (double v : values)
        if (FloatToStr(v) != referenceFloatToStr(v) && ++differing <= 10)
            ADD_FAILURE() << "value " << std::hexfloat << v << ": " << FloatToStr(v).toStdString() << " against "
                          << referenceFloatToStr(v).toStdString();
    EXPECT_EQ(differing, 0) << "of " << values.size();
}
