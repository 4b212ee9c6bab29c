/*
 * Keeps one table row per icon shape, holding its code, its class name, its record lines and the
 * functions that make, measure, read and apply it. Callers look a row up by code, by class name or
 * by an existing object, then work through the row's function pointers. Those functions cast the
 * object without a check, so a row may only be used with objects of its own class.
 */
#include "shell/model/scene/icon_shapes.h"

#include "engine/freeform.h"
#include "engine/shapes.h"
#include "shell/model/scene/desktop_file.h"

#include <QFileInfo>

namespace {

using engine::TGLBaseSceneObject;
using R = DesktopIconRecord;

// The cast is static: an object of another class gives undefined behaviour, not null. Choosing the
// row with IconShapeOfObject keeps the class and the row in step.
template<class T>
T* as(TGLBaseSceneObject* object)
{
    return static_cast<T*>(object);
}
template<class T>
const T* as(const TGLBaseSceneObject* object)
{
    return static_cast<const T*>(object);
}

// The unnamed parameter is the model file, present so that the function fits IconShape::make.
TGLBaseSceneObject* makeSphere(TGLBaseSceneObject* parent, float size, const QString&)
{
    auto* sphere = parent->AddNewChild<engine::TGLSphere>();
    sphere->SetRadius(size);
    sphere->SetSlices(7);
    sphere->SetStacks(7);
    return sphere;
}

TGLBaseSceneObject* makeCube(TGLBaseSceneObject* parent, float size, const QString&)
{
    auto* cube = parent->AddNewChild<engine::TGLCube>();
    cube->SetWidth(size);
    cube->SetHeight(size);
    cube->SetDepth(size);
    return cube;
}

TGLBaseSceneObject* makeCylinder(TGLBaseSceneObject* parent, float size, const QString&)
{
    auto* cylinder = parent->AddNewChild<engine::TGLCylinder>();
    cylinder->SetTopRadius(size);
    cylinder->SetBottomRadius(size);
    cylinder->SetHeight(size);
    return cylinder;
}

// Radius and height both take size, so the base is twice as wide as the cone is high.
TGLBaseSceneObject* makeCone(TGLBaseSceneObject* parent, float size, const QString&)
{
    auto* cone = parent->AddNewChild<engine::TGLCone>();
    cone->SetBottomRadius(size);
    cone->SetHeight(size);
    return cone;
}

TGLBaseSceneObject* makeModel(TGLBaseSceneObject* parent, float size, const QString& modelFile)
{
    // Tested before a child is added, so this way out has nothing to undo.
    if (modelFile.isEmpty() || !QFileInfo(modelFile).isFile())
        return nullptr;
    auto* model = parent->AddNewChild<engine::TGLFreeForm>();
    // The model is already a child of parent here, so a failed load has to free it before
    // returning null.
    if (!model->LoadFromFile(modelFile)) {
        model->Free(); // an unreadable model makes no icon
        return nullptr;
    }
    const QVector3D extents = model->Extents();
    const float mean = (extents.x() + extents.y() + extents.z()) / 3.f;
    // Models are only shrunk, by one factor on each axis so that the proportions stay. Extents of
    // 2, 4 and 6 have a mean of 4, and a size of 1 then gives a scale of 0.25. A mean at or below
    // size is left alone, which also keeps an empty model with mean 0 away from the division.
    if (mean > size)
        model->SetScale(size / mean, size / mean, size / mean);
    model->SetPitchAngle(90.f);
    return model;
}

const std::vector<IconShape>& table()
{
    // Built on the first call and never changed, so the row pointers the lookups return stay valid
    // while the program runs. Rows must stand in code order from 0, since IconShapeByCode uses the
    // code as an index.
    static const std::vector<IconShape> shapes {
        { ShapeSphere,
          "TGLSphere",
          { &R::slices, &R::stacks, &R::bottomAngle, &R::topAngle, &R::radius },
          makeSphere,
          [](const TGLBaseSceneObject* o) { return as<engine::TGLSphere>(o)->Radius(); },
          [](const TGLBaseSceneObject* o, R& r) {
              // Covers the same fields as the row's line list, as the apply function below does. A
              // field left out here would keep whatever value the record held before.
              auto* s = as<engine::TGLSphere>(o);
              r.slices = s->Slices();
              r.stacks = s->Stacks();
              r.bottomAngle = s->BottomAngle();
              r.topAngle = s->TopAngle();
              r.radius = s->Radius();
          },
          [](TGLBaseSceneObject* o, const R& r) {
              auto* s = as<engine::TGLSphere>(o);
              s->SetSlices(r.slices);
              s->SetStacks(r.stacks);
              s->SetBottomAngle(r.bottomAngle);
              s->SetTopAngle(r.topAngle);
              s->SetRadius(r.radius);
          } },
        { ShapeCube,
          "TGLCube",
          { &R::width, &R::height, &R::depth },
          makeCube,
          [](const TGLBaseSceneObject* o) {
              auto* c = as<engine::TGLCube>(o);
              // The mean edge: 1, 2 and 3 give 2, and a cube fresh from makeCube gives back the
              // size it was made with.
              return (c->Width() + c->Height() + c->Depth()) / 3.f;
          },
          [](const TGLBaseSceneObject* o, R& r) {
              auto* c = as<engine::TGLCube>(o);
              r.width = c->Width();
              r.height = c->Height();
              r.depth = c->Depth();
          },
          [](TGLBaseSceneObject* o, const R& r) {
              auto* c = as<engine::TGLCube>(o);
              c->SetWidth(r.width);
              c->SetHeight(r.height);
              c->SetDepth(r.depth);
          } },
        { ShapeCylinder,
          "TGLCylinder",
          { &R::slices, &R::stacks, &R::loops, &R::topRadius, &R::bottomRadius, &R::height },
          makeCylinder,
          [](const TGLBaseSceneObject* o) {
              auto* c = as<engine::TGLCylinder>(o);
              // A cylinder made with size 2 has height 2 and bottom radius 2 and so measures 4,
              // twice the number passed to makeCylinder.
              return c->Height() + c->BottomRadius();
          },
          [](const TGLBaseSceneObject* o, R& r) {
              auto* c = as<engine::TGLCylinder>(o);
              r.slices = c->Slices();
              r.stacks = c->Stacks();
              r.loops = c->Loops();
              r.topRadius = c->TopRadius();
              r.bottomRadius = c->BottomRadius();
              r.height = c->Height();
          },
          [](TGLBaseSceneObject* o, const R& r) {
              auto* c = as<engine::TGLCylinder>(o);
              c->SetSlices(r.slices);
              c->SetStacks(r.stacks);
              c->SetLoops(r.loops);
              c->SetTopRadius(r.topRadius);
              c->SetBottomRadius(r.bottomRadius);
              c->SetHeight(r.height);
          } },
        { ShapeCone,
          "TGLCone",
          { &R::bottomRadius, &R::height, &R::slices, &R::stacks, &R::loops },
          makeCone,
          [](const TGLBaseSceneObject* o) { return as<engine::TGLCone>(o)->Height(); },
          [](const TGLBaseSceneObject* o, R& r) {
              // The order of these copies does not matter; the row's line list sets the order in
              // the file, where a cone has radius and height before its counts, unlike a cylinder.
              auto* c = as<engine::TGLCone>(o);
              r.bottomRadius = c->BottomRadius();
              r.height = c->Height();
              r.slices = c->Slices();
              r.stacks = c->Stacks();
              r.loops = c->Loops();
          },
          [](TGLBaseSceneObject* o, const R& r) {
              auto* c = as<engine::TGLCone>(o);
              c->SetBottomRadius(r.bottomRadius);
              c->SetHeight(r.height);
              c->SetSlices(r.slices);
              c->SetStacks(r.stacks);
              c->SetLoops(r.loops);
          } },
        // A model's size is its mean extent; its record keeps the model file, which the title
        // records hold, so reading and applying leave the record alone.
        { ShapeModel,
          "TGLFreeForm",
          { &R::model },
          makeModel,
          [](const TGLBaseSceneObject* o) {
              // The same mean that makeModel compares with the wanted size.
              const QVector3D e = as<engine::TGLFreeForm>(o)->Extents();
              return (e.x() + e.y() + e.z()) / 3.f;
          },
          [](const TGLBaseSceneObject*, R&) {},
          [](TGLBaseSceneObject*, const R&) {} },
    };
    return shapes;
}

} // namespace

const std::vector<IconShape>& IconShapes()
{
    return table();
}

const IconShape* IconShapeByCode(int code)
{
    // With five rows, 4 gives the model's row, while -1 and 5 give null. The test for a negative
    // code must come before the conversion to size_t, which would turn it into a huge index.
    return code >= 0 && code < int(table().size()) ? &table()[size_t(code)] : nullptr;
}

const IconShape* IconShapeByClass(QStringView className)
{
    // The match is exact, including case, so a row's class name must equal what the engine
    // object's ClassName returns.
    for (const IconShape& shape : table())
        if (className == QLatin1String(shape.className))
            return &shape;
    return nullptr;
}

const IconShape* IconShapeOfObject(const engine::TGLBaseSceneObject* object)
{
    // The temporary string lives until the call has returned, so the view taken of it stays valid
    // throughout the search.
    return object ? IconShapeByClass(QString::fromLatin1(object->ClassName())) : nullptr;
}
