#pragma once
// Text to value conversions with the programs' error messages, and the value to text forms used
// in every data file. Floats use "." whatever the locale.
#include <QString>
#include <cstdint>

// Decimal integer text (optional sign, digits, 32-bit range) to int.
// Anything else, the empty text included, raises ConvertError "'<text>' is not a valid integer value".
int StrToInt(const QString& text);

// Decimal text with "." and an optional exponent to double.
// Anything else raises ConvertError "'<text>' is not a valid floating point value".
double StrToFloat(const QString& text);

// Any decimal number (non-zero is true) or True/False in any letter case.
// Anything else raises ConvertError "'<text>' is not a valid boolean value".
bool StrToBool(const QString& text);

// "-1" for true, "0" for false: the form every file stores.
QString BoolToStr(bool value);

// Decimal text with "-" for negatives.
QString IntToStr(qint64 value);

// Shortest general form with at most 15 significant digits and "." as separator: fixed notation
// from 1E-5 up to 15 integer digits, else mantissa "E" exponent (1E-6, 1.5E20).
// A 32-bit 0.1 passed as double gives "0.100000001490116".
QString FloatToStr(double value);
