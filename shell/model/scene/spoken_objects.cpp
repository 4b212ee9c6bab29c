/*
 * Works out what to say aloud about an object of the desk. DescribeForSpeech picks the title and
 * kind by the object's tag, then by its name; for icons the kind comes from iconKind, which
 * examines the hint and the file it leads to. Text() joins the two parts.
 */
#include "shell/model/scene/spoken_objects.h"

#include "engine/sceneobject.h"
#include "shell/model/scene/desktop_scene.h"
#include "shell/model/scene/icons.h"
#include "shell/model/scene/scene_names.h"
#include "shell/model/scene/titles.h"

#include <QFileInfo>
#include <QImageReader>

namespace {

bool isPictureSuffix(const QString& suffix)
{
    if (suffix.isEmpty())
        return false;
    // The formats are asked for once, at the first call, and are in lower case, so "JPG" is
    // lowered before the search.
    static const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    return formats.contains(suffix.toLower().toLatin1());
}

QString iconKind(const QString& hint)
{
    if (hint == QLatin1String(ThisComputerHint))
        return QStringLiteral("This Computer");
    // Addresses are settled before the hint is treated as a path on disk.
    if (hint.contains(QLatin1String("://")) || hint.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        return QStringLiteral("web address");
    // The order decides: a folder named "a.png" is a folder, and an executable "a.png" is a
    // picture.
    const QFileInfo target(TargetPath(hint));
    if (target.isDir())
        return QStringLiteral("folder");
    const QString suffix = target.suffix();
    if (isPictureSuffix(suffix))
        return QStringLiteral("picture");
    if (suffix.compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0
        || (target.isFile() && target.isExecutable()))
        return QStringLiteral("launcher");
    return QStringLiteral("file");
}

} // namespace

QString SpokenObject::Text() const
{
    // This Computer's title names its kind already.
    if (title.isEmpty() || kind.isEmpty() || title.compare(kind, Qt::CaseInsensitive) == 0)
        return title.isEmpty() ? kind : title;
    return title + QLatin1String(", ") + kind;
}

SpokenObject DescribeForSpeech(const DesktopScene& scene, const engine::TGLBaseSceneObject* object)
{
    if (!object)
        return {};
    switch (object->Tag()) {
    case TagIcon: {
        QString title = scene.Records.GetTitle(object->Name());
        // A notice replaces the recorded title, while the kind still comes from the hint.
        if (const QString notice = scene.MissingModelNotice(object->Name()); !notice.isEmpty())
            title = notice;
        return { title, iconKind(object->Hint()) };
    }
    case TagTaskCube: return { object->Hint(), QStringLiteral("program") };
    case TagOtherProcesses: return { QString(), QStringLiteral("other programs") };
    default: break;
    }
    // Reached only with tags the switch does not handle, so an icon is never matched by these
    // names.
    if (object->Name() == SceneName::StartButton)
        return { QStringLiteral("Start"), QStringLiteral("start button") };
    if (object->Name() == SceneName::StartPanel)
        return { QString(), QStringLiteral("start panel") };
    return {};
}
