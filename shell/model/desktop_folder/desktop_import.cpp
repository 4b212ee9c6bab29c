// Importing the user's desktop folder as desktop icons.
#include "shell/model/desktop_folder/desktop_import.h"

#include "common/atomic_file.h"
#include "common/byte_text.h"
#include "common/errors.h"
#include "engine/scene.h"
#include "engine/shapes.h"
#include "platform/applications_menu.h"
#include "shell/model/scene/desktop_scene.h"
#include "shell/model/scene/icon_shapes.h"
#include "shell/model/scene/titles.h"
#include "shell/model/tasks/task_cubes.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace {

constexpr float importedIconSize = 0.4f;
constexpr int importedTitleLength = 5;

// Switches the cut flag off again, also when icon creation fails: every other title the shell
// makes would be cut otherwise.
} // namespace

// Trimming matters for the program's answer, which ends in a line break that would make the path
// name no folder. A relative path is passed over, since it would depend on the directory the shell
// was started in.
QString ChooseDesktopFolder(const QString& environmentValue, const QString& xdgAnswer, const QString& homeFolder)
{
    for (const QString& candidate :
         { environmentValue.trimmed(), xdgAnswer.trimmed(), homeFolder + QLatin1String("/Desktop") })
        if (!candidate.isEmpty() && QDir::isAbsolutePath(candidate) && QFileInfo(candidate).isDir())
            return QDir::cleanPath(candidate);
    return {};
}

QString FindDesktopFolder()
{
    const QString fromEnvironment = qEnvironmentVariable("XDG_DESKTOP_DIR");
    // The program below is started only when this first choice finds nothing.
    if (!ChooseDesktopFolder(fromEnvironment, {}, {}).isEmpty())
        return ChooseDesktopFolder(fromEnvironment, {}, {});
    QProcess process;
    process.start(QStringLiteral("xdg-user-dir"), { QStringLiteral("DESKTOP") });
    QString answer;
    // These waits block the caller for up to 2 and then 3 seconds. A program that is missing, too
    // slow, crashed or ended with an error leaves the answer empty, and the choice falls to the
    // home folder's Desktop.
    if (process.waitForStarted(2000) && process.waitForFinished(3000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0)
        answer = QString::fromLocal8Bit(process.readAllStandardOutput());
    else
        process.kill();
    return ChooseDesktopFolder({}, answer, QDir::homePath());
}

QList<DesktopItem> ListDesktopItems(const QString& folder)
{
    const QDir dir(folder);
    if (!dir.exists())
        throw Error(QStringLiteral("ListDesktopItems(): the desktop folder \"%1\" does not exist.").arg(folder));
    struct Entry {
        DesktopItem item;
        bool isFolder;
    };
    QList<Entry> found;
    const platform::ApplicationsMenuOptions names = platform::ApplicationsMenuOptions::fromEnvironment();
    // Listed by the names' bytes: a name that is not UTF-8 must stay the name of its file, which
    // Qt's listing would not keep.
    const QString base = dir.absolutePath();
    DIR* listing = ::opendir(FileNameBytes(base).constData());
    if (!listing)
        throw Error(QStringLiteral("ListDesktopItems(): the desktop folder \"%1\" cannot be listed: %2")
                        .arg(folder, QString::fromLocal8Bit(std::strerror(errno))));
    while (const dirent* entry = ::readdir(listing)) {
        if (entry->d_name[0] == '.') // hidden, and "." and ".."
            continue;
        const QString name = TextFromBytes(entry->d_name);
        const QString path = base.endsWith(u'/') ? base + name : base + u'/' + name;
        // Folders and files, links followed; no devices, sockets, FIFOs or broken links.
        struct stat facts {};
        if (::stat(FileNameBytes(path).constData(), &facts) != 0)
            continue;
        const bool isFolder = S_ISDIR(facts.st_mode);
        if (!isFolder && !S_ISREG(facts.st_mode))
            continue;
        DesktopItem item { name, path };
        if (!isFolder && name.endsWith(QLatin1String(".desktop"))) {
            // An entry that yields no name keeps its file name, set above, as the display name.
            const QString entryName = platform::readDesktopEntryName(path, names);
            if (!entryName.isEmpty())
                item.displayName = entryName;
        }
        found << Entry { item, isFolder };
    }
    ::closedir(listing);
    // readdir promises no order, so the sort has to settle every tie: "a.txt" and "A.txt" are
    // equal when case is ignored, and their paths then put "A.txt" first. Paths within one folder
    // differ, so the result is the same each time.
    std::sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) {
        if (a.isFolder != b.isFolder)
            return a.isFolder;
        if (const int byName = a.item.displayName.compare(b.item.displayName, Qt::CaseInsensitive))
            return byName < 0;
        return a.item.path < b.item.path;
    });
    QList<DesktopItem> items;
    for (const Entry& entry : found)
        items << entry.item;
    return items;
}

// existingTargets is taken by value because it grows with each placed item, so a path that occurs
// twice in items is placed once. With a floor width of 6, lastColumn is 4: the first five items
// get x = -3, -1.5, 0, 1.5 and 3. The sixth is worked out with column 5 and stays in the first row
// at x = 4.5; the wrap and the ++column after it leave column at 1, so the seventh starts the next
// row at x = -1.5.
QList<PlacedIcon> LayoutImportedIcons(const QList<DesktopItem>& items, QSet<QString> existingTargets,
                                      const ImportFloor& floor)
{
    // Worked out in double, kept in the scene's floats, as the positions are stored.
    const double lastColumn = std::nearbyint(double(floor.width) / 1.5); // halves to even
    int column = 0;
    int row = 1;
    QList<PlacedIcon> placed;
    for (const DesktopItem& item : items) {
        if (existingTargets.contains(item.path))
            continue;
        const QVector3D position(
            float(column * 1.5 - double(floor.width) / 2), 0.2f,
            float(double(floor.z) - double(floor.height) / 2 + double(floor.panelDepth) + 0.2 + row));
        // Tested after the position is worked out, so the wrap takes effect from the next item on.
        if (column > lastColumn) {
            ++row;
            column = 0;
        }
        // Comes after the wrap test: an item left out here can still move the row on, but takes no
        // column.
        if (!QDir::isAbsolutePath(item.path))
            continue;
        placed << PlacedIcon { item, position };
        existingTargets.insert(item.path);
        ++column;
    }
    return placed;
}

// Makes all icons in one call, unlike DesktopFolderWatch, which spreads them over several turns of
// the event loop. The folder is listed before the scene is touched, so an Error from the listing
// leaves the scene unchanged.
QStringList ImportDesktopFolder(DesktopScene& scene, const QString& desktopFolder, TColor colour)
{
    if (desktopFolder.isEmpty())
        return {};
    const QList<DesktopItem> items = ListDesktopItems(desktopFolder);

    // Collected before the first icon is made; LayoutImportedIcons adds the new paths to its own
    // copy.
    QSet<QString> targets;
    for (const engine::TGLBaseSceneObject* object : scene.SceneRoot()->children())
        if (object->Tag() == TagIcon)
            targets.insert(object->Hint());

    const ImportFloor floor = scene.IconFloor();

    QStringList refused;
    for (const PlacedIcon& icon : LayoutImportedIcons(items, targets, floor)) {
        // Set on the scene's shared Titles and not put back, so the colour stays in force after
        // the import.
        scene.Titles.colour = colour;
        ScopedTitleCut cut(scene.Titles, true, importedTitleLength);
        // The layout is fixed before the loop, so a refused item leaves its place empty and the
        // others do not move up.
        if (!scene.CreateIcon(ShapeCube, icon.item.displayName, icon.item.path, icon.position, importedIconSize))
            refused << OneLine(icon.item.path);
    }
    KeepEffectsLast(scene.SceneRoot());
    return refused;
}
