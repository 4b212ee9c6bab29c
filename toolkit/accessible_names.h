#pragma once
// Names for assistive technology (a screen reader over AT-SPI). Qt names a button by its text and
// a window by its title; a field, a list, a slider or a swatch has no text of its own, and a
// sighted user knows it by the label beside it or by its tooltip. Forms call this when shown, so
// every window's controls are named without code of its own.
#include <QString>

class QWidget;

// Gives every control inside `window` that has no accessible name one a sighted user reads: the
// label beside it (to its left on the same row, or above it with no other control between),
// paired as the label's buddy where its caption has no '&' so the name follows the caption; else
// its tooltip or placeholder text; else the group box, the tab page or the window it lies in.
// The line of an editable combo box takes the box's name. A control already named (its own
// text, a buddy, a name set) keeps its name.
void NameControlsForAccessibility(QWidget* window);

// The name assistive technology reads for a widget (its interface's Name text), empty when none.
QString AccessibleNameOf(QWidget* widget);

// True for widgets a user operates or reads as a thing of its own (buttons, boxes, fields,
// lists, sliders, tabs, pictures), false for containers, frames and plain text.
bool IsAccessibleControl(QWidget* widget);
