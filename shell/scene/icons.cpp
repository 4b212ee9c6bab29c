/*
 * Sorts scene objects by class name and tag, measures icons and expands a leading tilde in a
 * target path. The functions keep no state and do not call one another. Class names are compared
 * exactly where strcmp is used, while IconSize goes by dynamic_cast, so objects of derived classes
 * are measured too.
 */
#include "shell/scene/icons.h"

#include "engine/freeform.h"
#include "engine/shapes.h"
#include "shell/scene/titles.h"

#include <QDir>
#include <QString>
#include <cstring>

int IconShapeOf(const engine::TGLBaseSceneObject* object)
{
    if (!object)
        return 0;
    const char* name = object->ClassName();
    if (std::strcmp(name, "TGLCube") == 0)
        return 1;
    if (std::strcmp(name, "TGLCylinder") == 0)
        return 2;
    if (std::strcmp(name, "TGLCone") == 0)
        return 3;
    if (std::strcmp(name, "TGLFreeForm") == 0)
        return 4;
    return 0;
}

float IconSize(const engine::TGLBaseSceneObject* object)
{
    if (!object || object->Tag() != TagIcon)
        return 0.f;
    const QVector3D scale = object->Scale();
    // The mean of the three scale factors, held to at least 1: (2, 2, 5) gives 3, while (0.5, 0.5,
    // 0.5) counts as 1, so a shrunken icon still measures its full size.
    float s = (scale.x() + scale.y() + scale.z()) / 3.f;
    if (s < 1.f)
        s = 1.f;
    if (auto* cube = dynamic_cast<const engine::TGLCube*>(object))
        return (cube->Width() + cube->Height() + cube->Depth()) / 3.f * s;
    if (auto* sphere = dynamic_cast<const engine::TGLSphere*>(object))
        return sphere->Radius() * s;
    if (auto* cone = dynamic_cast<const engine::TGLCone*>(object))
        return cone->Height() * s;
    if (auto* cylinder = dynamic_cast<const engine::TGLCylinder*>(object))
        return (cylinder->Height() + cylinder->BottomRadius()) * s;
    if (auto* model = dynamic_cast<const engine::TGLFreeForm*>(object)) {
        const QVector3D e = model->Extents();
        return (e.x() + e.y() + e.z()) / 3.f * s;
    }
    return 0.f;
}

bool IsSavableObject(const engine::TGLBaseSceneObject* object)
{
    if (!object)
        return false;
    for (const char* name : { "TGLCamera", "TGLLightSource", "TGLLines", "TGLSkyDome", "TGLParticleFXRenderer",
                              "TGLDummyCube", "TGLShadowVolume", "TGLLensFlare" })
        if (std::strcmp(object->ClassName(), name) == 0)
            return false;
    // A class that is not in the list counts as savable, so a new helper class has to be added
    // above to be left out.
    return true;
}

QString TargetPath(const QString& target)
{
    if (target == QLatin1String("~"))
        return QDir::homePath();
    // mid(1) keeps the slash: with the home folder "/home/u", "~/docs" becomes "/home/u/docs".
    if (target.startsWith(QLatin1String("~/")))
        return QDir::homePath() + target.mid(1);
    return target;
}
