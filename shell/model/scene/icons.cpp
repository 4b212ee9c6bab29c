#include "shell/model/scene/icons.h"

#include "engine/sceneobject.h"
#include "shell/model/scene/icon_shapes.h"
#include "shell/model/scene/titles.h"

#include <QDir>
#include <QString>
#include <array>
#include <cstring>
#include <utility>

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
    // Asked of every icon by each walk of the desktop (a click among 100,000 icons walks it four
    // times), where comparing eight names each time took half of the click's 60 ms: the answers
    // for the last few class names are kept by the names' addresses (a class gives one).
    const char* const className = object->ClassName();
    thread_local std::array<std::pair<const char*, bool>, 4> known {};
    thread_local size_t replaced = 0;
    for (const auto& [name, savable] : known)
        if (name == className)
            return savable;
    bool savable = true;
    for (const char* name : { "TGLCamera", "TGLLightSource", "TGLLines", "TGLSkyDome", "TGLParticleFXRenderer",
                              "TGLDummyCube", "TGLShadowVolume", "TGLLensFlare" })
        if (std::strcmp(className, name) == 0)
            savable = false;
    known[replaced++ % known.size()] = { className, savable };
    return savable;
}

QString TargetPath(const QString& target)
{
    if (target == QLatin1String("~"))
        return QDir::homePath();
    if (target.startsWith(QLatin1String("~/")))
        return QDir::homePath() + target.mid(1);
    return target;
}
