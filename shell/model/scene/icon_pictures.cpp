#include "shell/model/scene/icon_pictures.h"

#include "common/byte_text.h"
#include "shell/model/scene/icons.h"
#include "shell/model/scene/titles.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPainter>
#include <QThread>

#include <sys/stat.h>

namespace {

// Small pictures of picture files kept for redraws (a colour change draws every title again):
// about 4 MB, some 250 pictures of 64 x 64; one pushed out is read again when next asked for.
constexpr int ThumbnailBudget = 4 * 1024 * 1024;
// Faces kept, by target: more than a screen shows, few enough to cost no memory to speak of.
constexpr int FacesKept = 4096;

bool isWebAddress(const QString& target)
{
    const int scheme = target.indexOf(QLatin1String("://"));
    if (scheme > 0 && !target.startsWith(QLatin1String("file://"), Qt::CaseInsensitive))
        return true;
    return target.startsWith(QLatin1String("www."), Qt::CaseInsensitive);
}

QStringList typeNames(const QMimeType& type)
{
    QStringList names;
    for (const QString& name : { type.iconName(), type.genericIconName() })
        if (!name.isEmpty() && !names.contains(name))
            names << name;
    return names;
}

} // namespace

IconFace IconFaceFor(const QString& target, const platform::ApplicationsMenuOptions& launchers)
{
    IconFace face;
    if (target.isEmpty() || target == QLatin1String(ThisComputerHint))
        return face;
    if (isWebAddress(target)) {
        face.names = QStringList { QStringLiteral("text-html") };
        return face;
    }
    QString path = TargetPath(target);
    if (path.startsWith(QLatin1String("file://"), Qt::CaseInsensitive))
        path = path.mid(7);
    // By its bytes: the name may be no UTF-8. lstat would call a link to a folder a file.
    struct stat status {};
    const bool exists = ::stat(FileNameBytes(path).constData(), &status) == 0;
    if (exists && S_ISDIR(status.st_mode)) {
        face.names = QStringList { QStringLiteral("folder") };
        return face;
    }
    const bool regular = exists && S_ISREG(status.st_mode);
    if (regular && path.endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive))
        if (const std::optional<platform::DesktopEntry> entry = platform::readLauncher(path, launchers)) {
            if (QDir::isAbsolutePath(entry->icon))
                face.iconFile = entry->icon;
            else if (!entry->icon.isEmpty())
                face.names << entry->icon;
            face.names << QStringLiteral("application-x-executable");
            return face;
        }

    static const QMimeDatabase types;
    // Only a regular file is opened to look at its first bytes (and only when its name leaves the
    // type open): a FIFO would wait for a writer, a missing file has none.
    const QMimeType type = regular ? types.mimeTypeForFile(path, QMimeDatabase::MatchDefault)
                                   : types.mimeTypeForFile(QFileInfo(path).fileName(), QMimeDatabase::MatchExtension);
    face.names = typeNames(type);
    if (regular && type.name().startsWith(QLatin1String("image/"))) {
        static const QList<QByteArray> readable = QImageReader::supportedMimeTypes();
        if (readable.contains(type.name().toLatin1()))
            face.thumbnail = path;
    }
    return face;
}

void UseIconThemeIfUnset()
{
    QIcon::setFallbackThemeName(QStringLiteral("hicolor"));
    // A platform without a desktop theme (offscreen, minimal) looks in no icons/ folder at all.
    QStringList folders = QIcon::themeSearchPaths();
    QStringList dataDirs = qEnvironmentVariable("XDG_DATA_DIRS").split(u':', Qt::SkipEmptyParts);
    if (dataDirs.isEmpty())
        dataDirs = QStringList { QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share") };
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME", QDir::homePath() + QLatin1String("/.local/share"));
    dataDirs.prepend(dataHome);
    for (const QString& dataDir : dataDirs)
        if (const QString icons = QDir::cleanPath(dataDir + QLatin1String("/icons")); !folders.contains(icons))
            folders << icons;
    QIcon::setThemeSearchPaths(folders);
    const QString named = QIcon::themeName();
    if (!named.isEmpty() && named != QLatin1String("hicolor"))
        return;
    // The package depends on adwaita-icon-theme; the others are taken when a system has them.
    for (const char* theme : { "Adwaita", "Papirus", "breeze" })
        for (const QString& folder : QIcon::themeSearchPaths())
            if (QFileInfo::exists(folder + QLatin1Char('/') + QLatin1String(theme) + QLatin1String("/index.theme"))) {
                QIcon::setThemeName(QLatin1String(theme));
                return;
            }
}

IconPictures::IconPictures(std::function<void(const QString& target)> pictureReady)
    : m_pictureReady(std::move(pictureReady)), m_launchers(platform::ApplicationsMenuOptions::fromEnvironment()),
      m_faces(FacesKept), m_thumbnails(ThumbnailBudget), m_context(std::make_unique<QObject>())
{}

IconPictures::~IconPictures() = default;

QImage IconPictures::typePicture(const IconFace& face)
{
    const QString key = face.typeKey();
    const auto cached = m_typePictures.constFind(key);
    if (cached != m_typePictures.constEnd())
        return *cached;
    QIcon icon;
    if (!face.iconFile.isEmpty())
        icon = QIcon(face.iconFile); // null pixmaps when the file cannot be read: the names follow
    if (icon.isNull() || icon.pixmap(PictureSize).isNull()) {
        icon = QIcon();
        for (const QString& name : face.names) {
            if (QIcon::hasThemeIcon(name)) {
                icon = QIcon::fromTheme(name);
                break;
            }
            // Launchers also name pictures of the old shared folder ("mini.xterm").
            for (const char* ending : { ".png", ".svg", ".xpm" })
                if (const QString file = QLatin1String("/usr/share/pixmaps/") + name + QLatin1String(ending);
                    !name.contains(u'/') && QFileInfo(file).isFile())
                    icon = QIcon(file);
            if (!icon.isNull())
                break;
        }
    }
    if (icon.isNull() && !face.isEmpty())
        icon = QIcon::fromTheme(QStringLiteral("application-x-generic"));
    const QImage picture =
        icon.isNull() ? QImage()
                      : icon.pixmap(PictureSize).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    m_typePictures.insert(key, picture);
    return picture;
}

QImage IconPictures::PictureFor(const QString& target)
{
    IconFace face;
    if (const IconFace* known = m_faces.object(target)) {
        face = *known;
    } else {
        face = IconFaceFor(target, m_launchers);
        // Targets of one type share their names' text: a desktop of 100,000 icons holds few.
        const auto shared = m_sharedNames.constFind(face.typeKey());
        if (shared != m_sharedNames.constEnd())
            face.names = *shared;
        else
            m_sharedNames.insert(face.typeKey(), face.names);
        m_faces.insert(target, new IconFace(face));
    }
    if (!face.thumbnail.isEmpty()) {
        if (const QImage* own = m_thumbnails.object(target))
            return own->isNull() ? typePicture(face) : *own;
        // A hash, not the list: a desktop of many pictures asks for each of them in one pass.
        // The picture file goes with it: the face may be forgotten before the file is read.
        if (!m_pendingFiles.contains(target)) {
            m_pendingFiles.insert(target, face.thumbnail);
            m_pending << target;
            startReading();
        }
    }
    return typePicture(face);
}

void IconPictures::startReading()
{
    // Every ask of one pass (a desktop being loaded) becomes one start of the loader; a start
    // drops what the one before had not done, so those are asked again with it.
    if (m_startQueued)
        return;
    m_startQueued = true;
    QMetaObject::invokeMethod(
        m_context.get(),
        [this] {
            m_startQueued = false;
            if (!m_loader)
                m_loader = std::make_unique<ThumbnailLoader>(m_context.get(),
                                                             ReaderThreadCount(QThread::idealThreadCount()));
            QList<QString> still;
            for (const QString& target : std::as_const(m_pending))
                if (m_pendingFiles.contains(target))
                    still << target;
            m_pending = still;
            m_jobTargets = m_pending;
            QList<ThumbnailLoader::Job> jobs;
            for (int i = 0; i < m_jobTargets.size(); ++i)
                jobs.append({ i, m_pendingFiles.value(m_jobTargets[i]), QSize(PictureSize, PictureSize) });
            m_loader->Start(jobs, [this](int index, const QImage& image) {
                const QString target = m_jobTargets.value(index);
                m_pendingFiles.remove(target);
                // A picture that cannot be read is remembered as null: its type's picture stays.
                m_thumbnails.insert(target, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes()));
                if (m_pictureReady && !image.isNull())
                    m_pictureReady(target);
            });
        },
        Qt::QueuedConnection);
}

void IconPictures::Forget(const QString& target)
{
    m_faces.remove(target);
    m_thumbnails.remove(target);
}

qint64 IconPictures::PictureBytes() const
{
    qint64 bytes = 0;
    for (const QImage& picture : m_typePictures)
        bytes += picture.sizeInBytes();
    return bytes + m_thumbnails.totalCost();
}

void IconPictures::WaitForReaders()
{
    if (m_loader)
        m_loader->WaitForWorkers();
}
