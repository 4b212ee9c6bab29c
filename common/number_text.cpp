#include "common/number_text.h"

#include "common/errors.h"

namespace {

// The value of a hexadecimal digit, or -1.
int hexDigit(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    return -1;
}

// Raised before use and shared by all prefixes: asking for "a" and then "b" in a fresh run gives
// "a1" and "b2".
uint32_t nameCounter = 0;

} // namespace

int32_t HexToInt(const QString& text)
{
    uint32_t result = 0;
    for (QChar c : text) {
        const int digit = hexDigit(c);
        if (digit < 0)
            throw ConvertError(QStringLiteral("Illegal character in hex string"));
        // Only the low 32 bits survive: "123456789" gives hexadecimal 23456789, and "FFFFFFFF"
        // becomes -1 on return.
        result = result * 16u + uint32_t(digit);
    }
    return int32_t(result);
}

int32_t ParseNumber(const QString& input)
{
    QString text = TrimSpaces(input);
    qsizetype zeros = 0;
    while (zeros < text.size() && text[zeros] == u'0')
        ++zeros;
    // This also turns "0x1F" into "x1F", which the hexadecimal branch below reads as 31.
    text.remove(0, zeros);
    if (text.isEmpty())
        return 0;

    if (text[0] == u'$') {
        text = UpperText(text);
        uint32_t value = 0;
        for (qsizetype i = 1; i < text.size(); ++i) {
            const int digit = hexDigit(text[i]);
            // One bad digit voids the whole number here: "$1G" gives 0, whereas "x1G" further down
            // gives 1.
            if (digit < 0)
                return 0;
            value = value * 16u + uint32_t(digit);
        }
        return int32_t(value);
    }

    // The standard integer reading: sign, then decimal digits or "x"/"$" and hex digits,
    // stopping at the first character that does not fit.
    qsizetype i = 0;
    bool negative = false;
    if (text[i] == u'+' || text[i] == u'-') {
        negative = text[i] == u'-';
        ++i;
    }
    uint32_t value = 0;
    if (i < text.size() && (text[i] == u'x' || text[i] == u'X' || text[i] == u'$')) {
        for (++i; i < text.size(); ++i) {
            const int digit = hexDigit(text[i]);
            if (digit < 0)
                break;
            value = value * 16u + uint32_t(digit);
        }
    } else {
        for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
            value = value * 10u + uint32_t(text[i].unicode() - u'0');
    }
    // Negating while still unsigned lets "-2147483648" through, whose magnitude does not fit a
    // positive int32_t.
    return negative ? int32_t(0u - value) : int32_t(value);
}

QString DecText(int32_t value)
{
    return QString::number(value);
}

QString HexText(uint32_t value)
{
    QString digits = QString::number(value, 16).toUpper();
    if (digits.size() % 2 == 1)
        digits.prepend(u'0');
    // Zero has one digit and was just padded to "00"; this restores the single "0".
    if (value == 0)
        digits = QStringLiteral("0");
    return u'$' + digits;
}

QString HexTextPadded(uint32_t value, int minDigits)
{
    QString text = HexText(value);
    const int digits = int(text.size()) - 1;
    // The "$" is not counted: 5 with minDigits 4 starts as "$05" and gains two zeros after the
    // "$", giving "$0005".
    if (digits < minDigits)
        text.insert(1, QString(minDigits - digits, u'0'));
    return text;
}

QString NextObjectName(const QString& prefix)
{
    ++nameCounter;
    return prefix + QString::number(nameCounter);
}

QString UpperText(const QString& text)
{
    QString result = text;
    for (QChar& c : result)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    return result;
}

QString TrimRightSpaces(const QString& text)
{
    qsizetype end = text.size();
    // Tabs and line breaks are not blanks here and stop the trimming.
    while (end > 0 && text[end - 1] == u' ')
        --end;
    return text.left(end);
}

QString TrimLeftSpaces(const QString& text)
{
    qsizetype start = 0;
    while (start < text.size() && text[start] == u' ')
        ++start;
    return text.mid(start);
}

QString TrimSpaces(const QString& text)
{
    return TrimLeftSpaces(TrimRightSpaces(text));
}
