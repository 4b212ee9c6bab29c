// Keeping the user's desktop folder on the desk.
#include "shell/model/desktop_folder/desktop_folder_watch.h"

#include "common/atomic_file.h"
#include "common/errors.h"
#include "engine/scene.h"
#include "shell/model/scene/desktop_scene.h"
#include "shell/model/scene/icon_shapes.h"
#include "shell/model/scene/titles.h"
#include "shell/model/tasks/task_cubes.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <algorithm>

namespace {

// Size, title cut and height match what ImportDesktopFolder and LayoutImportedIcons give their
// icons (0.4, 5 and 0.2), so an icon made later looks like an imported one; a change here needs
// the same change there.
constexpr float folderIconSize = 0.4f;
constexpr int folderTitleLength = 5;
constexpr float folderIconHeight = 0.2f;

// Takes direct children only: for "/home/u/Desktop" the path "/home/u/Desktop/a" is in, while
// "/home/u/Desktop/a/b" and "/home/u/Desktop2/a" are not. The size test has to come first, as it
// keeps path[folder.size()] in range.
bool inFolder(const QString& folder, const QString& path)
{
    return path.size() > folder.size() + 1 && path.startsWith(folder) && path[folder.size()] == u'/'
           && path.indexOf(u'/', folder.size() + 1) < 0;
}

// An icon's Hint is read as the path it opens; several icons for one path give one entry.
QSet<QString> iconTargets(const DesktopScene& scene)
{
    QSet<QString> targets;
    for (const engine::TGLBaseSceneObject* object : scene.SceneRoot()->children())
        if (object->Tag() == TagIcon)
            targets.insert(object->Hint());
    return targets;
}

} // namespace

// Compares paths only and touches neither disk nor scene. With a and b listed before, b and c
// listed now, and icons for a and b, c is added and a is gone. Had b no icon, it would still not
// be added, because it was listed before.
DesktopFolderChanges DiffDesktopFolder(const QString& folder, const QSet<QString>& listedBefore,
                                       const QList<DesktopItem>& listedNow, const QSet<QString>& iconTargets,
                                       const QSet<QString>& missingTargets)
{
    DesktopFolderChanges changes;
    QSet<QString> now;
    now.reserve(int(listedNow.size()));
    for (const DesktopItem& item : listedNow) {
        now.insert(item.path);
        if (!listedBefore.contains(item.path) && !iconTargets.contains(item.path))
            changes.added << item;
    }
    // Marked targets are skipped, so an item that stays away is reported gone once and not at
    // every reading.
    for (const QString& target : iconTargets) {
        if (missingTargets.contains(target))
            continue;
        if (inFolder(folder, target) && !now.contains(target))
            changes.gone << target;
    }
    // Needs no inFolder test, since `now` holds nothing but items just listed.
    for (const QString& target : missingTargets)
        if (now.contains(target))
            changes.back << target;
    // Sets have no order: the same changes read the same way every time.
    changes.gone.sort();
    changes.back.sort();
    return changes;
}

DesktopFolderWatch::DesktopFolderWatch(DesktopScene& scene, DesktopFolderWatchPort port, QObject* parent)
    : QObject(parent), m_scene(scene), m_port(std::move(port))
{
    // Neither timer starts here: m_gather is started by the watcher's signal, m_nextStep by
    // addPendingIcons while items are left.
    m_gather.setSingleShot(true);
    m_gather.setInterval(GatherMs);
    connect(&m_gather, &QTimer::timeout, this, [this] { Rescan(); });
    m_nextStep.setSingleShot(true);
    m_nextStep.setInterval(0);
    connect(&m_nextStep, &QTimer::timeout, this, [this] { addPendingIcons(); });
}

// Defaulted here and not in the header, which only declares QFileSystemWatcher: unique_ptr needs
// the complete type to delete it.
DesktopFolderWatch::~DesktopFolderWatch() = default;

void DesktopFolderWatch::Watch(const QString& folder)
{
    // Cleaned because inFolder compares text: a "/" left at the end would make it miss every item.
    const QString cleaned = folder.isEmpty() ? QString() : QDir::cleanPath(folder);
    if (cleaned == m_folder && (m_watcher || cleaned.isEmpty()))
        return;
    m_watcher.reset();
    m_gather.stop();
    m_nextStep.stop();
    m_pending.clear();
    m_listed.clear();
    // The marks were this watch's knowledge; unwatched, a grey icon would tell of nothing.
    bool unmarked = false;
    // Runs before m_folder changes, as inFolder must test against the folder being left. The loop
    // goes over a copy, because SetTargetMissing may change MissingTargets meanwhile.
    for (const QString& target : QStringList(m_scene.MissingTargets.values()))
        if (inFolder(m_folder, target))
            unmarked |= m_scene.SetTargetMissing(target, false);
    m_folder = cleaned;
    if (unmarked && m_folder.isEmpty())
        changed();
    if (m_folder.isEmpty())
        return;
    m_watcher = std::make_unique<QFileSystemWatcher>();
    connect(m_watcher.get(), &QFileSystemWatcher::directoryChanged, this, [this] {
        // Gathered from the first change on, not restarted by each: a folder written into all the
        // time is still read every GatherMs.
        if (!m_gather.isActive())
            m_gather.start();
    });
    // The watch is set before the folder is listed. The other way round, an item arriving between
    // the two would raise no signal and stay unnoticed until the next change.
    if (!m_watcher->addPath(m_folder) && m_port.logLine)
        m_port.logLine(QStringLiteral("The desktop folder \"%1\" cannot be watched; new items there get no icon "
                                      "until the shell starts again.")
                           .arg(m_folder));
    // What is there now is known already: only what arrives from here on gets an icon.
    try {
        for (const DesktopItem& item : ListDesktopItems(m_folder))
            m_listed.insert(item.path);
    } catch (const Error& error) {
        if (m_port.logLine)
            m_port.logLine(error.message());
    }
    Rescan();
}

void DesktopFolderWatch::Rescan()
{
    if (m_folder.isEmpty())
        return;
    QList<DesktopItem> items;
    try {
        items = ListDesktopItems(m_folder);
    } catch (const Error& error) {
        // The folder itself went (or cannot be read): its icons are marked, nothing is lost.
        if (m_port.logLine)
            m_port.logLine(error.message());
    }
    QSet<QString> listedNow;
    for (const DesktopItem& item : items)
        listedNow.insert(item.path);
    // An item that went again before its icon was made needs none.
    m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(),
                                   [&](const DesktopItem& waiting) { return !listedNow.contains(waiting.path); }),
                    m_pending.end());
    // Waiting items count as if they had their icons already, so none is queued twice.
    QSet<QString> targets = iconTargets(m_scene);
    for (const DesktopItem& waiting : m_pending)
        targets.insert(waiting.path);
    const DesktopFolderChanges changes = DiffDesktopFolder(m_folder, m_listed, items, targets, m_scene.MissingTargets);
    // Replaced only after the comparison, which needs the former listing. A failed reading leaves
    // it empty, so once the folder can be read again its items without an icon count as new.
    m_listed = listedNow;
    // A folder removed and made again is watched no longer by the old watch: watched again.
    if (m_watcher && !m_watcher->directories().contains(m_folder) && QFileInfo(m_folder).isDir())
        m_watcher->addPath(m_folder);
    bool marked = false;
    for (const QString& target : changes.gone)
        marked |= m_scene.SetTargetMissing(target, true);
    for (const QString& target : changes.back)
        marked |= m_scene.SetTargetMissing(target, false);
    m_pending << changes.added;
    // addPendingIcons reports the change itself, marks included; the other branch is for marks
    // alone, so one reading does not report twice.
    if (!m_pending.isEmpty())
        addPendingIcons();
    else if (marked)
        changed();
}

// Makes one step of icons from the front of the queue and leaves the rest to m_nextStep: 60 new
// items become steps of 25, 25 and 10. Rescan runs the first step directly.
void DesktopFolderWatch::addPendingIcons()
{
    // A rescan can empty the queue while m_nextStep is already running; count is then 0 and no
    // icon is made.
    const int count = std::min<int>(IconsPerStep, int(m_pending.size()));
    // Worked out anew at each step, so icons made or moved since the last one are taken into
    // account. The loop relies on getting `count` places back.
    const QList<QVector3D> places = NextFreePlaces(m_scene.IconPositions(), m_scene.IconFloor(), count,
                                                   folderIconHeight);
    QStringList refused;
    for (int i = 0; i < count; ++i) {
        // Leaves the queue before the icon is tried, so a refused item is not tried again at the
        // next step; being in m_listed, it is not queued by the next reading either.
        const DesktopItem item = m_pending.takeFirst();
        if (m_port.newIconColour)
            m_scene.Titles.colour = m_port.newIconColour();
        ScopedTitleCut cut(m_scene.Titles, true, folderTitleLength);
        if (!m_scene.CreateIcon(ShapeCube, item.displayName, item.path, places[i], folderIconSize))
            refused << OneLine(item.path);
    }
    if (!refused.isEmpty() && m_port.logLine)
        m_port.logLine(QStringLiteral("These items of the desktop folder got no icon, as their names hold a line "
                                      "break, which the desktop file cannot keep: %1")
                           .arg(refused.join(u", ")));
    // Comes after the loop, as new icons may have been added behind the effects.
    KeepEffectsLast(m_scene.SceneRoot());
    changed();
    if (!m_pending.isEmpty())
        m_nextStep.start();
}

void DesktopFolderWatch::changed()
{
    if (m_port.desktopChanged)
        m_port.desktopChanged();
}
