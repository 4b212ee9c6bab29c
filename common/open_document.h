#pragma once
// Opening a file, folder, help page or web address with the program the desktop associates
// with it.
#include <QString>
#include <functional>

// Hands the path to the desktop's opener ("xdg-open") as one argument, never through a shell.
// The verb is accepted for the callers' sake and not used. A failure is not reported.
void OpenDocument(const QString& path, const QString& verb = QStringLiteral("Open"));

// Replaces the opener (tests record the paths instead of starting programs); an empty
// function restores the desktop's opener.
void SetDocumentOpener(std::function<void(const QString& path)> opener);
