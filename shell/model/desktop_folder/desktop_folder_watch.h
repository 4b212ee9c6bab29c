#pragma once
// Keeping the user's desktop folder on the desk: an item that arrives in the folder gets an icon
// at the next free place of the floor; an icon whose item leaves is marked missing (greyed,
// never deleted: icons are the user's) until the item is back.
//
// The folder is watched through QFileSystemWatcher (inotify on Linux), so a folder at rest costs
// nothing: no timer runs until the folder changes. A burst of changes is gathered by one
// single-shot timer, then read once; a burst of new items gets its icons a few at a time, one
// step per turn of the event loop, so the shell stays responsive while a thousand files arrive.
#include "common/colors.h"
#include "shell/model/desktop_folder/desktop_import.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

class DesktopScene;
class QFileSystemWatcher;

// What changed in the desktop folder between two listings, as the icons must follow it.
struct DesktopFolderChanges {
    QList<DesktopItem> added; // new items that no icon opens yet, in listing order
    QStringList gone;         // targets of icons, in the folder, no longer listed and not yet marked
    QStringList back;         // targets marked missing that are listed again
    bool isEmpty() const { return added.isEmpty() && gone.isEmpty() && back.isEmpty(); }
};

// The changes from the paths listed before to the items listed now. Only items new to the
// listing are added (an icon the user deleted for an item that stays does not come back); an icon
// target counts as in the folder when its parent folder is `folder` (compared as text).
DesktopFolderChanges DiffDesktopFolder(const QString& folder, const QSet<QString>& listedBefore,
                                       const QList<DesktopItem>& listedNow, const QSet<QString>& iconTargets,
                                       const QSet<QString>& missingTargets);

// What the watch needs from its shell. An empty function is skipped.
struct DesktopFolderWatchPort {
    std::function<TColor()> newIconColour;       // the colour of new icons' titles
    std::function<void()> desktopChanged;        // icons were added or (un)marked: redraw, autosave
    std::function<void(const QString&)> logLine; // a folder that cannot be read
};

class DesktopFolderWatch : public QObject {
public:
    // The time a burst of changes is gathered before the folder is read once.
    static constexpr int GatherMs = 150;
    // New icons made per turn of the event loop.
    static constexpr int IconsPerStep = 25;

    DesktopFolderWatch(DesktopScene& scene, DesktopFolderWatchPort port, QObject* parent = nullptr);
    ~DesktopFolderWatch() override;

    // Follows `folder` from now on (an empty one: follows none), unmarking the icons the folder
    // followed before had marked. Its items listed now count as known, so they get no icon;
    // icons of its items that are not there are marked missing. Watching the folder already
    // watched changes nothing.
    void Watch(const QString& folder);
    QString Folder() const { return m_folder; }
    // Reads the folder now and applies the changes since the last reading (new icons are made
    // over the next turns of the event loop). Called by the watcher after a burst; public so that
    // a caller that knows of a change need not wait.
    void Rescan();
    // True while new items wait for their icons.
    bool Busy() const { return !m_pending.isEmpty(); }

private:
    void addPendingIcons();
    void changed();

    DesktopScene& m_scene;
    DesktopFolderWatchPort m_port;
    std::unique_ptr<QFileSystemWatcher> m_watcher;
    QTimer m_gather;   // single shot: the end of a burst
    QTimer m_nextStep; // single shot, 0 ms: the next icons of a burst
    QString m_folder;
    QSet<QString> m_listed;
    QList<DesktopItem> m_pending;
};
