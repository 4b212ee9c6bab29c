#pragma once
// Icon pictures: what an icon's face shows beside its title so that it looks like what it opens.
// The kind of picture is told from the target alone (IconFaceFor, pure): a folder a folder, a
// document its type's picture from the freedesktop icon theme, a launcher its Icon=, a picture
// file a small picture of itself. IconPictures draws them, one picture per type (so a desktop of
// many icons of few types costs few pictures), and reads the pictures of picture files scaled on
// worker threads, never on the interface thread.
#include "platform/applications_menu.h"
#include "shell/model/accessories/thumbnail_loader.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// What an icon's face shows for a target.
struct IconFace {
    QStringList names; // theme icon names, the first the theme has wins
    QString iconFile;  // an icon file named by a launcher's absolute Icon=, tried before the names
    QString thumbnail; // a picture file whose own small picture replaces the names once read

    bool isEmpty() const { return names.isEmpty() && iconFile.isEmpty(); }
    // The key of the type picture: every target of one type shares it.
    QString typeKey() const { return iconFile + QLatin1Char('|') + names.join(QLatin1Char('|')); }
    bool operator==(const IconFace&) const = default;
};

// The face of a target (an icon's hint; "~/" stands for the home folder): nothing for an empty
// target or This Computer; "text-html" for a web address; "folder" for a folder; a launcher
// (a readable .desktop Application entry) its Icon= (a theme name, then "application-x-executable",
// or an absolute file); any other file its type's icon name and generic icon name, the type told
// by name and, for a regular file whose name says nothing sure, by its first bytes. A missing
// target, a FIFO or a device is typed by its name only and never opened. A regular picture file
// Qt can read also names itself as the thumbnail.
IconFace IconFaceFor(const QString& target, const platform::ApplicationsMenuOptions& launchers);

// The icon theme the shell draws from: when the session names none (or only the bare "hicolor"),
// the first installed of the themes the package depends on; hicolor is the fallback always.
void UseIconThemeIfUnset();

class IconPictures {
public:
    // The edge of a picture in pixels, whatever size the title bitmap will draw it at.
    static constexpr int PictureSize = 64;

    // pictureReady runs on the interface thread when a picture file's small picture has been
    // read, with the target it was asked for, so that icon's title is drawn again.
    explicit IconPictures(std::function<void(const QString& target)> pictureReady = {});
    ~IconPictures();
    IconPictures(const IconPictures&) = delete;
    IconPictures& operator=(const IconPictures&) = delete;

    // The picture an icon of this target shows now: a picture file's own once read (until then,
    // and when it cannot be read, its type's), else its type's; a null image for none. Returns at
    // once: a picture file is read on a worker, and pictureReady follows.
    QImage PictureFor(const QString& target);

    // Forgets what was told of a target (it was removed, came back, or changed): the next ask
    // looks at it again.
    void Forget(const QString& target);

    // How many type pictures and small pictures of files are kept, and their bytes (benchmarks).
    int TypePictureCount() const { return int(m_typePictures.size()); }
    int ThumbnailCount() const { return m_thumbnails.count(); }
    qint64 PictureBytes() const;
    // Waits until every picture file asked for has been read (tests and benchmarks).
    void WaitForReaders();

private:
    QImage typePicture(const IconFace& face);

    std::function<void(const QString&)> m_pictureReady;
    platform::ApplicationsMenuOptions m_launchers;
    // By target: a desktop asks again at every redraw. The last few thousand asked are kept: a
    // face for each of 100,000 targets held 15 MB, and a redraw of every title is rare.
    QCache<QString, IconFace> m_faces;
    QHash<QString, QImage> m_typePictures; // by IconFace::typeKey
    QCache<QString, QImage> m_thumbnails;  // by picture file, at most ThumbnailBudget bytes
    void startReading();

    QList<QString> m_pending;                  // targets whose picture file is asked for, in order
    QHash<QString, QString> m_pendingFiles;    // those of them not yet read, with their picture files
    QHash<QString, QStringList> m_sharedNames; // the names of each type, shared by its targets
    bool m_startQueued = false;
    std::unique_ptr<QObject> m_context;
    std::unique_ptr<ThumbnailLoader> m_loader;
    QList<QString> m_jobTargets; // the target of each job of the loader's last start
};
