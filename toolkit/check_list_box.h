#pragma once
// A list box whose items carry check boxes, with the event rules of components.h:
//   TCheckListBox  OnClick on the user's click on an item; OnClickCheck when the user ticks or
//                  clears an item's box (the item becomes the selected one first). Adding items
//                  and SetChecked from code fire nothing.
#include "toolkit/components.h"

class TCheckListBox : public TListBox {
public:
    explicit TCheckListBox(QWidget* parent);
    // Appends an item with its box ticked or clear. Runs no handler.
    void AddItem(const QString& text, bool checked);
    bool Checked(int index) const;
    // Ticks or clears an item's box (out of range: nothing). Runs no handler.
    void SetChecked(int index, bool checked);
    // The text of an item, or the empty text out of range.
    QString ItemText(int index) const;
    // Removes every item. Runs no handler.
    void Clear();
    Handler OnClickCheck;

private:
    bool m_fromCode = false;
};
