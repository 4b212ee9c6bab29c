#include "common/program_folder.h"

#include "common/errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <pwd.h>
#include <unistd.h>

QString ProgramFolder()
{
    return QCoreApplication::applicationDirPath() + u'/';
}

namespace {

QString homeOf(const QProcessEnvironment& environment)
{
    const QString home = environment.value(QStringLiteral("HOME"));
    if (QDir::isAbsolutePath(home))
        return home;
    // A login always sets HOME; a stripped environment (a service, env -i) gets the account's.
    if (const passwd* account = ::getpwuid(::getuid()))
        return QFile::decodeName(account->pw_dir);
    return QDir::rootPath();
}

// An XDG base folder: the variable when it names an absolute path, else its default under home.
QString baseFolder(const QProcessEnvironment& environment, const char* variable, const char* underHome)
{
    const QString value = environment.value(QLatin1String(variable));
    if (QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::cleanPath(homeOf(environment) + u'/' + QLatin1String(underHome));
}

// An installed copy never writes into its program folder, also when its user could.
bool isInstalledCopy(const QString& programFolder)
{
    return QFileInfo::exists(programFolder + QLatin1String(InstalledMarkerName))
           || !QFileInfo(programFolder).isWritable();
}

// Copies a file or a whole folder to a path that does not exist yet. The copies are the user's
// to change: a shipped read-only file must not stay read-only in the user's folder.
void copyEntry(const QString& from, const QString& to)
{
    if (QFileInfo(from).isDir()) {
        if (!QDir().mkdir(to))
            throw FileCreateError(QStringLiteral("Cannot create folder \"%1\".").arg(to));
        const QStringList names = QDir(from).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QString& name : names)
            copyEntry(from + u'/' + name, to + u'/' + name);
        return;
    }
    QFile source(from);
    if (!source.copy(to))
        throw FileCreateError(
            QStringLiteral("Cannot create file \"%1\" from \"%2\". %3").arg(to, from, source.errorString()));
    QFile::setPermissions(to, QFile::permissions(to) | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Makes the folder (ending in "/") with a copy of the seeds the program folder holds. It is
// filled under another name and renamed at the end, so a start that fails half-way leaves no
// half-seeded folder that the next start would take as complete.
void prepareFolder(const QString& folder, const QString& programFolder, const QStringList& seeds)
{
    if (QFileInfo(folder).isDir())
        return;
    const QString target = QDir::cleanPath(folder);
    const QString parent = QFileInfo(target).path();
    if (!QDir().mkpath(parent))
        throw FileCreateError(QStringLiteral("Cannot create folder \"%1\".").arg(parent));
    QTemporaryDir staging(target + QLatin1String(".new-XXXXXX"));
    if (!staging.isValid())
        throw FileCreateError(QStringLiteral("Cannot create folder \"%1\". %2").arg(target, staging.errorString()));
    for (const QString& name : seeds) {
        if (QFileInfo::exists(programFolder + name))
            copyEntry(programFolder + name, staging.filePath(name));
    }
    QFile::setPermissions(staging.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                              | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                              | QFileDevice::ExeOther);
    if (::rename(QFile::encodeName(staging.path()).constData(), QFile::encodeName(target).constData()) != 0) {
        const int error = errno;
        if (QFileInfo(target).isDir())
            return; // another start made it meanwhile; that one is as good
        throw FileCreateError(QStringLiteral("Cannot create folder \"%1\". %2").arg(target, qt_error_string(error)));
    }
    staging.setAutoRemove(false);
}

} // namespace

DataFolders ResolveDataFolders(const QString& programFolder, const QProcessEnvironment& environment)
{
    if (!isInstalledCopy(programFolder))
        return { programFolder, programFolder, programFolder };
    return { programFolder, baseFolder(environment, "XDG_DATA_HOME", ".local/share") + QLatin1String("/halvorn3d/"),
             baseFolder(environment, "XDG_CONFIG_HOME", ".config") + QLatin1String("/halvorn3d/") };
}

QStringList SeededUserNames()
{
    return { QStringLiteral("ld"),         QStringLiteral("ldd"),       QStringLiteral("scndat.dll"),
             QStringLiteral("stcEng.dll"), QStringLiteral("deskI.dll"), QStringLiteral("DFolder") };
}

QStringList SeededSettingsNames()
{
    return { QStringLiteral("settings.dat") };
}

void PrepareDataFolders(const DataFolders& folders)
{
    // XDG_CONFIG_HOME may well equal XDG_DATA_HOME: one folder, then, with every seed.
    if (folders.user == folders.settings) {
        prepareFolder(folders.user, folders.program, SeededUserNames() + SeededSettingsNames());
        return;
    }
    prepareFolder(folders.user, folders.program, SeededUserNames());
    prepareFolder(folders.settings, folders.program, SeededSettingsNames());
}

DataFolders CurrentDataFolders()
{
    const DataFolders folders = ResolveDataFolders(ProgramFolder(), QProcessEnvironment::systemEnvironment());
    try {
        PrepareDataFolders(folders);
    } catch (const Error& error) {
        // The run goes on: every later write fails with an error naming its own file.
        qWarning("%s: %s", qPrintable(QCoreApplication::applicationName()), qPrintable(error.message()));
    }
    return folders;
}
