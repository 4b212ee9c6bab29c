#include "engine/scene.h"

#include "engine/camera.h"

namespace engine {

namespace {
// Clears every camera's target that is the object, below node.
void forgetTarget(TGLBaseSceneObject* node, TGLBaseSceneObject* object)
{
    if (auto* camera = dynamic_cast<TGLCamera*>(node); camera && camera->TargetObject() == object)
        camera->SetTargetObject(nullptr);
    for (TGLBaseSceneObject* child : node->children())
        forgetTarget(child, object);
}
} // namespace

TGLScene::TGLScene(QObject* parent) : QObject(parent)
{
    m_root = new TGLSceneRootObject(nullptr);
    m_root->setSceneRecursive(this);
    m_root->SetName(QStringLiteral("SceneRoot"));
    m_cameras = new TGLSceneRootObject(nullptr);
    m_cameras->setSceneRecursive(this);
    m_cameras->SetName(QStringLiteral("Cameras"));
}

TGLScene::~TGLScene()
{
    m_destroying = true;
    m_root->setSceneRecursive(nullptr);
    m_cameras->setSceneRecursive(nullptr);
    delete m_root;
    delete m_cameras;
}

TGLBaseSceneObject* TGLScene::FindSceneObject(const QString& name) const
{
    if (TGLBaseSceneObject* found = m_root->FindChild(name))
        return found;
    return m_cameras->FindChild(name);
}

void TGLScene::Progress(double deltaTime)
{
    m_root->DoProgress(deltaTime);
    m_cameras->DoProgress(deltaTime);
}

void TGLScene::NotifyChange()
{
    if (!m_destroying)
        emit changed();
}

void TGLScene::objectDestroyed(TGLBaseSceneObject* object)
{
    if (m_destroying)
        return;
    // Cameras are few and live below cameras() as a rule; look there first, then everywhere only
    // when the object is someone's target (checked cheaply through the cameras root).
    forgetTarget(m_cameras, object);
    if (!dynamic_cast<TGLCamera*>(object) && object->Parent() != m_cameras)
        for (TGLBaseSceneObject* child : m_root->children())
            if (dynamic_cast<TGLCamera*>(child))
                forgetTarget(child, object);
}

} // namespace engine
