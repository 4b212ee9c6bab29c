// The facts of a file or folder that the "properties" verb shows.
#pragma once

#include <QDateTime>
#include <QFileDevice>
#include <QString>

namespace platform {

struct FileProperties {
    QString path; // as asked for, made absolute
    QString name; // file name, or the folder's own name ("/" for the root)
    bool exists = false;
    bool isFolder = false;
    QString symLinkTarget;   // where a symbolic link points; empty for other files
    QString mimeType;        // "text/plain", "inode/directory", ... from the shared MIME database
    QString typeDescription; // the MIME type's description in the user's language
    QString location;        // the folder that holds it
    qint64 size = 0;         // bytes; 0 for folders
    QDateTime modified;
    QFileDevice::Permissions permissions;
    QString owner;
    QString group;
};

// Reads the facts of path. A path that does not exist gives exists false, its name and location,
// and a type guessed from the name.
FileProperties readFileProperties(const QString& path);

// Permissions as "ls -l" shows them, owner then group then others: "rwxr-xr--".
QString permissionText(QFileDevice::Permissions permissions);

} // namespace platform
