#pragma once
// Where both programs find their files. A program folder the user may write to (build/bin, a
// copied folder) keeps every file beside the executables. An installed copy keeps the shipped
// files read-only in its program folder, and what the programs write in the user's own folders,
// as the XDG base-directory conventions place them.
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The folder of the running program file, ending in "/".
QString ProgramFolder();

// The file the install puts into the program folder. It makes the copy an installed one also
// for a user who could write there (root), so nobody's files end up in the system's folders.
inline constexpr char InstalledMarkerName[] = "installed";

// The three folders of a run, each ending in "/".
struct DataFolders {
    QString program;  // shipped, read only: "default", "Help/", "hv3dguard"
    QString user;     // every file the programs write but the settings: "ld", "Log.txt", "DFolder/", ...
    QString settings; // "settings.dat", which both programs must find in the same place
};

// The folders for a program folder (ending in "/") under an environment's HOME, XDG_DATA_HOME
// and XDG_CONFIG_HOME (a relative XDG path counts as unset). Creates nothing.
DataFolders ResolveDataFolders(const QString& programFolder, const QProcessEnvironment& environment);

// The files and folders the programs write that a program folder may ship as a starting point;
// a new user or settings folder gets a copy of those the program folder holds.
QStringList SeededUserNames();
QStringList SeededSettingsNames();

// Makes the user and settings folders that do not exist yet, each with its seeded files, whole
// or not at all. Raises FileCreateError naming the folder or file that cannot be made.
void PrepareDataFolders(const DataFolders& folders);

// The folders of this program under its environment, prepared. A folder that cannot be made is
// reported on stderr and the run goes on: each write then fails with an error naming its file.
DataFolders CurrentDataFolders();
