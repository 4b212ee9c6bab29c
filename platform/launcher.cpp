// The two shell verbs on a freedesktop system: the desktop's opener for documents, and starting a
// program from an argument vector. Neither ever goes through a shell, so no file name or desktop
// entry can turn into a command.
#include "platform/window_system.h"

#include <QFileInfo>
#include <QProcess>

namespace platform {

bool openWithAssociatedProgram(const QString& target)
{
    if (target.isEmpty())
        return false;
    QString argument = target;
    // The opener reads a leading "-" as an option ("--help"); a file name must stay a file name.
    if (argument.startsWith(QLatin1Char('-')))
        argument = QFileInfo(argument).absoluteFilePath();
    return QProcess::startDetached(QStringLiteral("xdg-open"), {argument});
}

bool startDetachedProgram(const QStringList& argv, const QString& workingDirectory)
{
    if (argv.isEmpty() || argv.first().isEmpty())
        return false;
    return QProcess::startDetached(argv.first(), argv.mid(1), workingDirectory);
}

} // namespace platform
