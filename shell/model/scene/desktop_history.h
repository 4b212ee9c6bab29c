#pragma once
// DesktopHistory: the icon changes that can be undone and done again, newest last. The model's
// own operations record them (DesktopScene: DeleteIcon, DeleteAllIcons, ArrangeIcons,
// ChangeIconShape, ChangeIconColour, ChangeIconPicture, ChangeIconTitle, a drag of icons, a
// desktop reset) and apply them (DesktopScene::Undo, Redo), so every window's command is undoable
// alike. A step keeps only what changed: the records of the icons it took away and put in, by
// their place in the desktop file's order, and the places of the icons it moved. Only a reset
// keeps the whole desktop, before and after (two records per icon of both desktops).
#include "shell/model/scene/desktop_file.h"

#include <QList>
#include <QString>
#include <QVector3D>
#include <optional>
#include <vector>

// An icon by its place among the desktop's icons in file order (0 = first record) and its record.
struct IconSlot {
    int ordinal = 0;
    DesktopIconRecord record;
};

// An icon moved: its place in file order, where it stood and where it went.
struct IconMove {
    int ordinal = 0;
    QVector3D before, after;
};

// One change. Going forward, the icons of removed (ordinals of the desktop before, ascending)
// go, the icons of added (ordinals of the desktop after, ascending) come, the moved ones move;
// going back it is the other way round. A whole-desktop step replaces the desktop instead.
struct DesktopStep {
    QString what; // "Delete Icon", "Sort", ... for the log and the menus
    QList<IconSlot> removed;
    QList<IconSlot> added;
    QList<IconMove> moved;
    // Each icon of added is the one of removed at the same index, changed (a shape, a colour, a
    // title): what belongs to the icon beside its record (its animations) goes over to it.
    bool replaces = false;
    // This Computer's colour, which the desktop file keeps apart from its record.
    TColor thisComputerColourBefore = -1, thisComputerColourAfter = -1;
    std::optional<DesktopFile> wholeBefore, wholeAfter;

    bool Empty() const { return removed.isEmpty() && added.isEmpty() && moved.isEmpty() && !wholeBefore; }
};

class DesktopHistory {
public:
    // The most steps kept; older ones are dropped.
    static constexpr int Depth = 100;

    // Adds a step done just now (an empty one is ignored); the steps undone before it are gone.
    void Record(DesktopStep step);
    // The step Undo would take back, or null; Undone() then marks it undone.
    const DesktopStep* ToUndo() const { return m_done > 0 ? &m_steps[size_t(m_done - 1)] : nullptr; }
    void Undone()
    {
        if (m_done > 0)
            --m_done;
    }
    // The step Redo would do again, or null; Redone() then marks it done.
    const DesktopStep* ToRedo() const { return m_done < int(m_steps.size()) ? &m_steps[size_t(m_done)] : nullptr; }
    void Redone()
    {
        if (m_done < int(m_steps.size()))
            ++m_done;
    }
    // Forgets every step (a desktop loaded from a file starts a history of its own).
    void Clear();
    int UndoCount() const { return m_done; }
    int RedoCount() const { return int(m_steps.size()) - m_done; }

    // True while a step is being applied: the operations it runs record nothing.
    bool Applying() const { return m_applying; }
    struct ApplyingScope {
        explicit ApplyingScope(DesktopHistory& h) : history(h), was(h.m_applying) { h.m_applying = true; }
        ~ApplyingScope() { history.m_applying = was; }
        DesktopHistory& history;
        bool was;
    };

private:
    std::vector<DesktopStep> m_steps;
    int m_done = 0; // steps [0, m_done) are done, the rest undone
    bool m_applying = false;
};
