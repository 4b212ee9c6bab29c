#include "shell/model/scene/icons.h"

#include "engine/sceneobject.h"
#include "shell/model/scene/icon_shapes.h"
#include "shell/model/scene/titles.h"

#include <QDir>
#include <QString>
#include <cstring>

int IconShapeOf(const engine::TGLBaseSceneObject* object)
{
    const IconShape* shape = IconShapeOfObject(object);
    return shape ? shape->code : ShapeSphere;
}

float IconSize(const engine::TGLBaseSceneObject* object)
{
    if (!object || object->Tag() != TagIcon)
        return 0.f;
    const IconShape* shape = IconShapeOfObject(object);
    if (!shape)
        return 0.f;
    const QVector3D scale = object->Scale();
    float s = (scale.x() + scale.y() + scale.z()) / 3.f;
    if (s < 1.f)
        s = 1.f;
    return shape->baseSize(object) * s;
}

bool IsSavableObject(const engine::TGLBaseSceneObject* object)
{
    if (!object)
        return false;
    for (const char* name : { "TGLCamera", "TGLLightSource", "TGLLines", "TGLSkyDome", "TGLParticleFXRenderer",
                              "TGLDummyCube", "TGLShadowVolume", "TGLLensFlare" })
        if (std::strcmp(object->ClassName(), name) == 0)
            return false;
    return true;
}

QString TargetPath(const QString& target)
{
    if (target == QLatin1String("~"))
        return QDir::homePath();
    if (target.startsWith(QLatin1String("~/")))
        return QDir::homePath() + target.mid(1);
    return target;
}
