#pragma once
// Small number and name text functions: decimal and "$"-hexadecimal text, and unique object names.
#include <QString>
#include <cstdint>

// Hexadecimal digits (no prefix, either letter case) to a 32-bit integer, wrapping past eight
// digits; the empty text gives 0. Any other character raises ConvertError
// "Illegal character in hex string".
int32_t HexToInt(const QString& text);

// Lenient number reading, never an error: blanks trimmed, leading "0"s dropped; "$" followed by
// hexadecimal digits gives their value (0 when any is not a digit); otherwise a sign and
// decimal digits (or "x"/"X" and hex digits) are read up to the first character that does not fit.
int32_t ParseNumber(const QString& text);

// Decimal text with "-" for negatives.
QString DecText(int32_t value);

// "$" and upper-case hexadecimal digits of the unsigned value, in pairs: 0 "$0", 5 "$05", 500 "$01F4".
QString HexText(uint32_t value);

// HexText padded with "0" after the "$" to at least minDigits digits; never shortened.
QString HexTextPadded(uint32_t value, int minDigits);

// The prefix followed by the next number of one counter shared by the whole run ("process1", ...).
QString NextObjectName(const QString& prefix);

// Upper-cases "a" to "z" only.
QString UpperText(const QString& text);
// Removes blanks (" " only) from the end, then from the start.
QString TrimSpaces(const QString& text);
// Removes blanks from the start.
QString TrimLeftSpaces(const QString& text);
// Removes blanks from the end.
QString TrimRightSpaces(const QString& text);
