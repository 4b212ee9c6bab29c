/*
 * Builds a list box with a check box on each item that reports ticks made by the user and keeps
 * quiet about changes from code. Each method that changes items raises m_fromCode around its work,
 * and the itemChanged handler returns at once while it is up.
 */
#include "toolkit/check_list_box.h"

TCheckListBox::TCheckListBox(QWidget* parent) : TListBox(parent)
{
    SetClassName(QStringLiteral("TCheckListBox"));
    connect(this, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (m_fromCode)
            return;
        // The handler acts on the selected item: a box ticked on another item selects it.
        if (currentItem() != item) {
            const QSignalBlocker block(this);
            setCurrentItem(item);
        }
        RunGuarded(OnClickCheck);
    });
}

void TCheckListBox::AddItem(const QString& text, bool checked)
{
    // The item joins the list in its constructor, so setting its flags and check state already
    // emits itemChanged; the flag must be up before that.
    m_fromCode = true;
    auto* item = new QListWidgetItem(text, this);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    m_fromCode = false;
}

bool TCheckListBox::Checked(int index) const
{
    // item() gives null outside the list, which counts as unticked.
    const QListWidgetItem* it = item(index);
    return it && it->checkState() == Qt::Checked;
}

void TCheckListBox::SetChecked(int index, bool checked)
{
    QListWidgetItem* it = item(index);
    if (!it)
        return;
    m_fromCode = true;
    it->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    m_fromCode = false;
}

QString TCheckListBox::ItemText(int index) const
{
    const QListWidgetItem* it = item(index);
    return it ? it->text() : QString();
}

void TCheckListBox::Clear()
{
    m_fromCode = true;
    clear();
    m_fromCode = false;
}
