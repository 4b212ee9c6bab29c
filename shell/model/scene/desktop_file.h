#pragma once
// The desktop file: an arrangement of the 3D desktop, one value a line. Lines 0 to 10 hold the
// camera, its target, the This Computer and OtherProcesses colours and the This Computer place;
// icon records follow, each "-icon", its class and a length that the class gives.
#include "common/colors.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector3D>
#include <optional>

inline constexpr const char* IconRecordMark = "-icon";

struct DesktopIconRecord {
    QString className; // "TGLSphere", "TGLCube", "TGLCylinder", "TGLCone", "TGLFreeForm"
    QVector3D position;
    QString target; // "398" marks the This Computer cube
    QString title;
    float size = 0.f;
    QString picture;
    TColor colour = clWhite;
    int maxTitle = -1;
    // Shape lines, by class.
    int slices = 0, stacks = 0, loops = 0;
    int bottomAngle = 0, topAngle = 0;            // sphere, whole degrees
    float radius = 0.f;                           // sphere
    float width = 0.f, height = 0.f, depth = 0.f; // cube (height also cone, cylinder)
    float topRadius = 0.f, bottomRadius = 0.f;    // cylinder, cone
    QString model;                                // free form

    bool operator==(const DesktopIconRecord&) const = default;
};

struct DesktopFile {
    QVector3D cameraPosition;
    QVector3D targetPosition;
    TColor thisComputerColour = clRed;
    TColor otherProcessesColour = clRed;
    QVector3D thisComputerPosition;
    QList<DesktopIconRecord> icons;
    // The line (counted from 0) of each icon record's "-icon", when read from a file.
    QList<int> iconLines;
    // Records whose class is unknown, by their line: skipped, reported nowhere.
    QList<int> skippedRecords;
};

// The number of lines a record of the class has, or 0 for an unknown class.
int IconRecordLength(const QString& className);

// The file's lines.
QStringList FormatDesktopFile(const DesktopFile& desktop);

// Reads and checks the whole file. Each record is read by the length its class gives, so a
// title, target or picture that reads "-icon" is only a value; only after an unknown class line
// does the reader look for the next "-icon". A missing line or a value that does not convert
// raises FileFormatError "<file>, line <n>: <what is wrong>" (n counted from 1).
DesktopFile ParseDesktopFile(const QStringList& lines, const QString& fileName);
