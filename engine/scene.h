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

    // What changed, for viewers that redraw only that. StructureChanges() grows whenever the tree
    // changes shape: an object added, freed, moved among its siblings, shown or hidden, or given
    // or relieved of an effect. Between two such changes every object that changed (its
    // NotifyChange) is noted in order; ChangeMark() says how far the notes reach, and
    // ChangedSince(mark, out) appends the objects noted after mark (a moved object's children
    // moved with it). False when the notes no longer reach back to mark (too many were kept):
    // the caller then looks at everything. The pointers are only valid while StructureChanges()
    // stays the same as when the caller took its mark.
    uint64_t StructureChanges() const { return m_structureChanges; }
    uint64_t ChangeMark() const
    {
        m_marked = m_journal.size();
        return m_journalBase + m_journal.size();
    }
    bool ChangedSince(uint64_t mark, std::vector<TGLBaseSceneObject*>& out) const;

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
    void objectChanged(TGLBaseSceneObject* object);
    void structureChanged() { ++m_structureChanges; }

    TGLBaseSceneObject* m_root;
    TGLBaseSceneObject* m_cameras;
    // Every camera of the scene, wherever it sits, so that freeing an object clears the targets
    // that point at it without walking the tree.
    std::vector<TGLCamera*> m_cameraList;
    bool m_destroying = false;
    uint64_t m_changesEverywhere = 0;
    uint64_t m_structureChanges = 0;
    // The objects changed since the journal last started again, and how many notes came before.
    std::vector<TGLBaseSceneObject*> m_journal;
    uint64_t m_journalBase = 0;
    // The journal's length when a mark was last taken: an object noted before it is noted again.
    mutable size_t m_marked = 0;
};

} // namespace engine
