/*
 * Gathers what QFileInfo and the MIME database know of one path into a plain value, and separately
 * spells permission flags as text; neither function keeps state between calls.
 */
#include "platform/file_properties.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>

namespace platform {

FileProperties readFileProperties(const QString& path)
{
    FileProperties facts;
    const QFileInfo info(path);
    facts.path = info.absoluteFilePath();
    facts.name = info.fileName();
    if (facts.name.isEmpty()) // "/" and paths ending in a separator
        facts.name = QDir(facts.path).dirName().isEmpty() ? facts.path : QDir(facts.path).dirName();
    facts.location = info.absolutePath();
    facts.exists = info.exists();
    facts.isFolder = info.isDir();
    // Filled before the early return below, so a dangling link, for which exists() is false, still
    // shows where it points.
    if (info.isSymLink())
        facts.symLinkTarget = info.symLinkTarget();

    const QMimeDatabase database;
    // A missing path has no content to inspect, so its extension alone decides: "notes.txt" still
    // gives text/plain.
    const QMimeType type = facts.exists ? database.mimeTypeForFile(info)
                                        : database.mimeTypeForFile(facts.path, QMimeDatabase::MatchExtension);
    facts.mimeType = type.name();
    facts.typeDescription = type.comment();
    if (!facts.exists)
        return facts;
    facts.size = facts.isFolder ? 0 : info.size();
    facts.modified = info.lastModified();
    facts.permissions = info.permissions();
    facts.owner = info.owner();
    facts.group = info.group();
    return facts;
}

QString permissionText(QFileDevice::Permissions p)
{
    // The order of the rows is the order of the output, and each row yields one character, so the
    // text is nine long: mode 0640 gives "rw-r-----".
    const struct {
        QFileDevice::Permission flag;
        char letter;
    } bits[] = {
        { QFileDevice::ReadOwner, 'r' }, { QFileDevice::WriteOwner, 'w' }, { QFileDevice::ExeOwner, 'x' },
        { QFileDevice::ReadGroup, 'r' }, { QFileDevice::WriteGroup, 'w' }, { QFileDevice::ExeGroup, 'x' },
        { QFileDevice::ReadOther, 'r' }, { QFileDevice::WriteOther, 'w' }, { QFileDevice::ExeOther, 'x' },
    };
    QString text;
    for (const auto& bit : bits)
        text += p.testFlag(bit.flag) ? QLatin1Char(bit.letter) : QLatin1Char('-');
    return text;
}

} // namespace platform
