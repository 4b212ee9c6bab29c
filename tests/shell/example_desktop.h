#pragma once
// A working desktop as the shell first saves it: This Computer and one sphere icon for a program.
#include <QStringList>

inline const QStringList exampleDesktop = {
    "-0.121100001037121", "3.68819999694824", "3.85330009460449", "-0.0425999984145164", "0",
    "-6.93020009994507", "255", "255", "-2.65000009536743", "0.25", "-7.60000038146973",
    "-icon", "TGLCube", "-2.65000009536743", "0.25", "-7.60000038146973", "398", "This Computer",
    "0.833333313465118", "", "255", "5", "1.5", "0.5", "0.5",
    "-icon", "TGLSphere", "1", "0.5", "0", "C:\\Tools\\notes.exe", "Notes", "0.5", "", "16777215", "20",
    "7", "7", "-90", "90", "0.5",
};
