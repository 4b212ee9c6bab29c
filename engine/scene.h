// The scene: the tree of objects that the viewers draw and the cadencer advances.
#pragma once

#include "engine/sceneobject.h"

#include <QObject>
#include <vector>

namespace engine {

class TGLCamera;

// The invisible top of a tree; owned by its scene.
class TGLSceneRootObject : public TGLBaseSceneObject {
public:
    using TGLBaseSceneObject::TGLBaseSceneObject;
    const char* ClassName() const override { return "TGLSceneRootObject"; }
};

class TGLScene : public QObject {
    Q_OBJECT
public:
    explicit TGLScene(QObject* parent = nullptr);
    ~TGLScene() override;

    // The root of the drawn objects: every object the shell makes goes below it. Its children
    // are drawn in their order.
    TGLBaseSceneObject* root() const { return m_root; }
    // A second root for cameras, so that they do not take places among the drawn objects.
    TGLBaseSceneObject* cameras() const { return m_cameras; }

    // The first object of that name (case-insensitive), below root() first, then below
    // cameras(); null when there is none.
    TGLBaseSceneObject* FindSceneObject(const QString& name) const;

    // Advances every object's behaviours and effects by deltaTime seconds, in tree order.
    void Progress(double deltaTime);

    // Called by objects when something drawn changes; emits changed() for the viewers.
    void NotifyChange();
    // For a change that may show anywhere in the view (an effect that covers the view or cannot
    // say where it draws): the next frame of every viewer draws every pixel.
    void NotifyChangeEverywhere();
    // Grows with every NotifyChangeEverywhere(); the renderer keys whole frames on it.
    uint64_t ChangesEverywhere() const { return m_changesEverywhere; }

signals:
    // Something drawn has changed; viewers repaint.
    void changed();
    // An object of the tree is being freed (its children were freed just before, each with its
    // own signal). Whoever remembers objects forgets this one here; the pointer must not be read
    // through. Not emitted while the scene itself goes.
    void objectFreed(engine::TGLBaseSceneObject* object);

private:
    friend class TGLBaseSceneObject;
    friend class TGLCamera;
    void objectDestroyed(TGLBaseSceneObject* object);

    TGLBaseSceneObject* m_root;
    TGLBaseSceneObject* m_cameras;
    // Every camera of the scene, wherever it sits, so that freeing an object clears the targets
    // that point at it without walking the tree.
    std::vector<TGLCamera*> m_cameraList;
    bool m_destroying = false;
    uint64_t m_changesEverywhere = 0;
};

} // namespace engine
