#pragma once
// The five shapes a desktop icon can take, in one table: the code the menus and files use, the
// class name the desktop file stores, the lines of its record there, and how an icon of the shape
// is made, sized, read into a record and set from one. Adding a shape is adding a row.
#include <QString>
#include <QStringView>
#include <variant>
#include <vector>

namespace engine {
class TGLBaseSceneObject;
}
struct DesktopIconRecord;

// Codes of the shapes, as the menus and the new-icon page give them.
enum IconShapeCode { ShapeSphere = 0, ShapeCube = 1, ShapeCylinder = 2, ShapeCone = 3, ShapeModel = 4 };

// One shape line of a desktop-file record: an integer, a real number or a text of the record.
using IconShapeLine = std::variant<int DesktopIconRecord::*, float DesktopIconRecord::*, QString DesktopIconRecord::*>;

struct IconShape {
    int code;
    const char* className;
    // The shape lines that follow the eleven common lines of a record, in file order.
    std::vector<IconShapeLine> lines;
    // Makes the shape as the last child of parent, sized by one number; a model is read from
    // modelFile. Null when it cannot be made (no readable model), with nothing left behind.
    engine::TGLBaseSceneObject* (*make)(engine::TGLBaseSceneObject* parent, float size, const QString& modelFile);
    // The size number of the shape before the scale factor (see IconSize).
    float (*baseSize)(const engine::TGLBaseSceneObject* object);
    // Copies the shape's own values into the record's shape lines, and back.
    void (*read)(const engine::TGLBaseSceneObject* object, DesktopIconRecord& record);
    void (*apply)(engine::TGLBaseSceneObject* object, const DesktopIconRecord& record);

    // The number of lines of a record of this shape in the desktop file.
    int RecordLength() const { return 11 + int(lines.size()); }
};

// Every shape, by code.
const std::vector<IconShape>& IconShapes();
// The shape of a code, or null for a code out of range.
const IconShape* IconShapeByCode(int code);
// The shape of a class name ("TGLSphere", ...), or null for any other class.
const IconShape* IconShapeByClass(QStringView className);
// The shape of an object's class, or null when it is none of the five.
const IconShape* IconShapeOfObject(const engine::TGLBaseSceneObject* object);
