// A mesh object loaded from a model file (read by the model reader module, model_import.h). The
// model's own materials are not used: the object's Material colours and textures it like any other
// shape.
#pragma once

#include "engine/sceneobject.h"

#include <QString>

namespace engine {

class TGLFreeForm : public TGLBaseSceneObject {
    Q_GADGET
    // The model file is shown, not set here: loading a model is the shell's command.
    Q_PROPERTY(QString FileName READ FileName)

public:
    using TGLBaseSceneObject::TGLBaseSceneObject;
    const QMetaObject* PropertyTable() const override { return &staticMetaObject; }
    const char* ClassName() const override { return "TGLFreeForm"; }

    // Loads every mesh of the model file, merged into one, with the model's node transforms
    // applied. Returns false and keeps the previous mesh when the file is missing, unreadable or
    // holds no triangles; errorString() then says which file and why. Equal files share a mesh.
    bool LoadFromFile(const QString& fileName);
    QString FileName() const { return m_fileName; }
    QString errorString() const { return m_error; }
    // Kept for the shell's sake; the engine never applies the model's materials.
    bool UseMeshMaterials() const { return m_useMeshMaterials; }
    void SetUseMeshMaterials(bool on) { m_useMeshMaterials = on; }

    // The model's extent box in its own units (empty before a successful load).
    TGLAabb BoundingBox() const { return m_mesh ? m_mesh->bounds : TGLAabb(); }
    // Max corner minus min corner of the extent box.
    QVector3D Extents() const { return BoundingBox().size(); }

    TGLMeshPtr Mesh() const override { return m_mesh; }
    TGLAabb LocalExtent() const override { return BoundingBox(); }
    // Triangles, after a test against the extent box.
    bool RayCastLocal(const TGLRay& ray, float& t) const override;
    bool IsPickable() const override { return bool(m_mesh); }

private:
    TGLMeshPtr m_mesh;
    QString m_fileName;
    QString m_error;
    bool m_useMeshMaterials = false;
};

// The filter text of the loadable model formats for an open dialog, from the model reader's list,
// e.g. "3D models (*.3ds *.obj ...);;All files (*)"; only "All files (*)" without the reader.
QString ModelFileFilter();

} // namespace engine
