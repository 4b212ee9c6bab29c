#pragma once
// Colours as the files store them: the signed 32-bit value 0x00BBGGRR for plain colours and
// 0xFF0000nn for the system's colour numbers (clBtnFace is -16777201).
#include <QColor>
#include <cstdint>

using TColor = int32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clWindow = TColor(0xFF000005u);
inline constexpr TColor clWindowText = TColor(0xFF000008u);
inline constexpr TColor clBtnFace = TColor(0xFF00000Fu);

// The RGB colour a stored value stands for; system colours resolve through the application palette.
QColor ColorToQColor(TColor color);

// The stored value of a plain RGB colour (alpha is dropped).
TColor QColorToColor(const QColor& color);
