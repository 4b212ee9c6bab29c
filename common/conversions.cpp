#include "common/conversions.h"

#include "common/errors.h"

#include <QByteArray>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// True when the text is a strict decimal number: sign, digits with an optional "." and
// fraction, and an optional exponent. At least one digit in the mantissa.
bool isDecimalNumber(const QString& text)
{
    int i = 0;
    const int n = text.size();
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    int digits = 0;
    while (i < n && isDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && isDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            ++i;
        int expDigits = 0;
        while (i < n && isDigit(text[i])) {
            ++i;
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    return i == n;
}

// The value of a text isDecimalNumber accepted, read with a "." whatever the program's locale
// (strtod alone would stop at the "." under a locale whose decimal separator is ",").
double parseDecimal(const QString& text)
{
    // Created at the first call and kept for the rest of the run, so later calls do not pay for a
    // new locale.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    const QByteArray latin = text.toLatin1();
    return strtod_l(latin.constData(), nullptr, cLocale);
}

} // namespace

int StrToInt(const QString& text)
{
    const auto fail = [&] { return ConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text)); };
    int i = 0;
    const int n = text.size();
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == n)
        throw fail();
    qint64 value = 0;
    for (; i < n; ++i) {
        if (!isDigit(text[i]))
            throw fail();
        value = value * 10 + (text[i].unicode() - u'0');
        if (value > qint64(std::numeric_limits<int>::max()) + 1)
            throw fail();
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        throw fail();
    return int(value);
}

double StrToFloat(const QString& text)
{
    if (!isDecimalNumber(text))
        throw ConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return parseDecimal(text);
}

bool StrToBool(const QString& text)
{
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    if (!isDecimalNumber(text))
        throw ConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(text));
    return parseDecimal(text) != 0.0;
}

QString BoolToStr(bool value)
{
    return value ? QStringLiteral("-1") : QStringLiteral("0");
}

QString IntToStr(qint64 value)
{
    return QString::number(value);
}

QString FloatToStr(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (value == 0.0)
        return QStringLiteral("0");

    // 15 significant digits, rounded once; the exponent is that of the rounded value. to_chars
    // writes a point whatever the C locale says (snprintf would write the locale's comma). Put
    // together in bytes: a save writes a dozen numbers for each of many thousand icons.
    char scientific[64];
    const char* const end =
        std::to_chars(scientific, scientific + sizeof scientific, value, std::chars_format::scientific, 14).ptr;
    const char* at = scientific;
    const bool negative = *at == '-';
    if (negative)
        ++at;
    // "d.dddddddddddddde[+-]x...": the digits without the point, then the exponent.
    char digits[16];
    int count = 0;
    for (; at < end && *at != 'e'; ++at)
        if (*at != '.')
            digits[count++] = *at;
    int exponent = 0;
    if (at < end) {
        ++at; // 'e'
        const bool below = *at == '-';
        if (*at == '-' || *at == '+')
            ++at;
        std::from_chars(at, end, exponent);
        if (below)
            exponent = -exponent;
    }
    while (count > 1 && digits[count - 1] == '0')
        --count;

    char text[64];
    int length = 0;
    const auto put = [&](char c) { text[length++] = c; };
    if (negative)
        put('-');
    if (exponent >= -5 && exponent < 15) {
        if (exponent < 0) {
            put('0');
            put('.');
            for (int i = 0; i < -exponent - 1; ++i)
                put('0');
            for (int i = 0; i < count; ++i)
                put(digits[i]);
        } else if (count <= exponent + 1) {
            for (int i = 0; i < count; ++i)
                put(digits[i]);
            for (int i = count; i < exponent + 1; ++i)
                put('0');
        } else {
            for (int i = 0; i < count; ++i) {
                if (i == exponent + 1)
                    put('.');
                put(digits[i]);
            }
        }
    } else {
        put(digits[0]);
        if (count > 1) {
            put('.');
            for (int i = 1; i < count; ++i)
                put(digits[i]);
        }
        put('E');
        if (exponent < 0)
            put('-');
        length = int(std::to_chars(text + length, text + sizeof text, std::abs(exponent)).ptr - text);
    }
    return QString::fromLatin1(text, length);
}
