#pragma once
#include <QString>

// The folder of the running program file, ending in "/". Every data file of both programs is
// this folder plus a fixed name.
QString ProgramFolder();
