// The scene object: a node of the scene tree with a name, marks, a transform, a material and the
// behaviours and effects that the cadencer advances. Shapes derive from it.
//
// Orientation is kept as two unit vectors, Direction (the object's own +Z) and Up (its own +Y).
// PitchAngle, TurnAngle and RollAngle are remembered numbers: setting one turns the object about
// its own axis by the difference between the new and the current value, so the order of the
// calls matters and "turn 30, then set turn to 0" comes back to the start.
#pragma once

#include "engine/material.h"
#include "engine/mesh.h"
#include "engine/types.h"

#include <QMatrix4x4>
#include <QMetaObject>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace engine {

class TGLBaseSceneObject;
class TGLScene;

// Something that moves or changes an object over time (inertia and the like). The cadencer calls
// DoProgress once per step, before its own progress handler.
class TGLBehaviour {
public:
    explicit TGLBehaviour(TGLBaseSceneObject* owner) : m_owner(owner) {}
    virtual ~TGLBehaviour() = default;
    virtual const char* ClassName() const { return "TGLBehaviour"; }
    // Advances by deltaTime seconds.
    virtual void DoProgress(double deltaTime) = 0;
    TGLBaseSceneObject* OwnerBaseSceneObject() const { return m_owner; }

private:
    TGLBaseSceneObject* m_owner;
};

// A particle the renderer draws for an effect, in world coordinates.
struct TGLParticle {
    QVector3D position;
    TGLColor color;
    float size = 1.f;
};

// A visual effect attached to an object (fire, lightning). Advanced like behaviours; what it
// shows it hands to the renderer as particles.
class TGLObjectEffect {
public:
    explicit TGLObjectEffect(TGLBaseSceneObject* owner) : m_owner(owner) {}
    virtual ~TGLObjectEffect() = default;
    virtual const char* ClassName() const { return "TGLObjectEffect"; }
    // Advances by deltaTime seconds.
    virtual void DoProgress(double deltaTime) = 0;
    // Appends the particles to draw this frame; none by default.
    virtual void CollectParticles(std::vector<TGLParticle>& out) const {}
    TGLBaseSceneObject* OwnerBaseSceneObject() const { return m_owner; }

private:
    TGLBaseSceneObject* m_owner;
};

// The property table: every scene object class lists the values it publishes as Q_PROPERTYs of a
// Q_GADGET, read and written through QMetaObject (PropertyTable() gives the table of the object's
// most derived class), so that tools such as the property inspector need no knowledge of the
// kinds of objects. A number's accepted range is a class info named "Range <property>" whose value
// is "<lowest>..<highest>" (either side may be empty: unbounded); numbers are finite in any case.
class TGLBaseSceneObject {
    Q_GADGET
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
    Q_PROPERTY(float TagFloat READ TagFloat WRITE SetTagFloat)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(QVector3D Position READ Position WRITE SetPosition)
    Q_PROPERTY(QVector3D Direction READ Direction WRITE SetDirection)
    Q_PROPERTY(QVector3D Up READ Up WRITE SetUp)
    Q_PROPERTY(QVector3D Scale READ Scale WRITE SetScale)
    Q_PROPERTY(float PitchAngle READ PitchAngle WRITE SetPitchAngle)
    Q_PROPERTY(float TurnAngle READ TurnAngle WRITE SetTurnAngle)
    Q_PROPERTY(float RollAngle READ RollAngle WRITE SetRollAngle)

public:
    // Creates the object as the last child of parent (drawn last). A null parent makes a free
    // object outside any scene, which is only useful in tests.
    explicit TGLBaseSceneObject(TGLBaseSceneObject* parent);
    // Removes the object from its parent and frees its children, behaviours and effects.
    virtual ~TGLBaseSceneObject();
    TGLBaseSceneObject(const TGLBaseSceneObject&) = delete;
    TGLBaseSceneObject& operator=(const TGLBaseSceneObject&) = delete;

    // The product's class name ("TGLCube", ...), stored in desktop files.
    virtual const char* ClassName() const { return "TGLBaseSceneObject"; }
    // Frees the object and its children; the pointer is dangling afterwards.
    void Free() { delete this; }
    // The property table of the object's most derived class that has one (see above); a class
    // with a table of its own overrides this with its staticMetaObject.
    virtual const QMetaObject* PropertyTable() const { return &staticMetaObject; }

    // --- Tree -------------------------------------------------------------------------------
    TGLScene* Scene() const { return m_scene; }
    TGLBaseSceneObject* Parent() const { return m_parent; }
    int Count() const { return int(m_children.size()); }
    // The i-th child in drawing order, or null when i is out of range.
    TGLBaseSceneObject* Children(int i) const;
    const std::vector<TGLBaseSceneObject*>& children() const { return m_children; }
    // Creates a child of kind T as the last child.
    template<class T>
    T* AddNewChild()
    {
        return new T(this);
    }
    // Frees every child.
    void DeleteChildren();
    // Place among the parent's children (0 = drawn first); -1 without parent.
    int Index() const;
    // Moves to another place among the siblings, clamped to the valid range.
    void SetIndex(int index);
    // One place towards the front (drawn earlier); nothing when already first.
    void MoveUp();
    // One place towards the back (drawn later); nothing when already last.
    void MoveDown();
    void MoveFirst() { SetIndex(0); }
    void MoveLast();
    // Puts the children in this order in one go; false, with nothing changed, when order is not
    // the children themselves, each once.
    bool SetChildOrder(const std::vector<TGLBaseSceneObject*>& order);
    // First object of that name in this subtree below this object, depth first in drawing order,
    // or null. Names compare case-insensitively, as the product's look-ups did.
    TGLBaseSceneObject* FindChild(const QString& name, bool ownChildrenOnly = false) const;

    // --- Marks ------------------------------------------------------------------------------
    const QString& Name() const { return m_name; }
    // A new name counts as a change of the tree's shape: finding by name may then find another.
    void SetName(const QString& name);
    int Tag() const { return m_tag; }
    void SetTag(int tag)
    {
        m_tag = tag;
        ++m_placeChanges;
    }
    float TagFloat() const { return m_tagFloat; }
    void SetTagFloat(float v) { m_tagFloat = v; }
    const QString& Hint() const { return m_hint; }
    void SetHint(const QString& hint)
    {
        m_hint = hint;
        ++m_placeChanges;
    }
    // A value the object's maker keeps with it (a task cube's window id); the engine neither
    // reads nor stores it, and no property table shows it.
    quint64 UserData() const { return m_userData; }
    void SetUserData(quint64 data) { m_userData = data; }
    // Hidden objects and their children are neither drawn nor picked.
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);

    // --- Transform (in the parent's coordinates) --------------------------------------------
    const QVector3D& Position() const { return m_position; }
    void SetPosition(const QVector3D& p);
    void SetPosition(float x, float y, float z) { SetPosition(QVector3D(x, y, z)); }
    // Moves by a vector in the parent's coordinates.
    void Translate(const QVector3D& delta) { SetPosition(m_position + delta); }
    const QVector3D& Direction() const { return m_direction; }
    // Points the object's own +Z along d (normalised; a zero vector is ignored); Up is made
    // perpendicular again. The angle values stay as they were.
    void SetDirection(const QVector3D& d);
    const QVector3D& Up() const { return m_up; }
    // Sets the object's own +Y (normalised; a zero vector or one along Direction is ignored);
    // Direction is kept and Up made perpendicular to it.
    void SetUp(const QVector3D& u);
    const QVector3D& Scale() const { return m_scale; }
    void SetScale(const QVector3D& s);
    void SetScale(float x, float y, float z) { SetScale(QVector3D(x, y, z)); }

    // Pitch: about the object's own X axis; a positive difference lifts Direction towards Up.
    float PitchAngle() const { return m_pitch; }
    void SetPitchAngle(float degrees);
    // Turn: about the object's own Y axis (Up), right-handed: +90 takes Direction from +Z to +X.
    float TurnAngle() const { return m_turn; }
    void SetTurnAngle(float degrees);
    // Roll: about the object's own Z axis (Direction), right-handed.
    float RollAngle() const { return m_roll; }
    void SetRollAngle(float degrees);
    // Relative forms: change the angle by a difference.
    void Pitch(float degrees) { SetPitchAngle(m_pitch + degrees); }
    void Turn(float degrees) { SetTurnAngle(m_turn + degrees); }
    void Roll(float degrees) { SetRollAngle(m_roll + degrees); }
    // Angles 0, Direction +Z, Up +Y; position and scale are kept.
    void ResetRotations();

    // Position * orientation * scale, in the parent's coordinates.
    QMatrix4x4 LocalMatrix() const;
    // Local to world, cached until this object or an ancestor changes.
    const QMatrix4x4& AbsoluteMatrix() const;
    const QMatrix4x4& InvAbsoluteMatrix() const;
    // False when the object is flattened (a zero scale): it is then never picked.
    bool HasInverse() const
    {
        InvAbsoluteMatrix();
        return m_invertible;
    }
    QVector3D AbsolutePosition() const { return AbsoluteMatrix().column(3).toVector3D(); }
    // World sphere around LocalExtent() (centre xyz, radius w), cached like the matrix; radius
    // below 0 when the object has no extent.
    const QVector4D& WorldBoundingSphere() const;
    // Places the object at a world position (converted through the parent's transform).
    void SetAbsolutePosition(const QVector3D& world);

    // --- Look --------------------------------------------------------------------------------
    TGLMaterial& Material() { return m_material; }
    const TGLMaterial& Material() const { return m_material; }

    // --- Behaviours and effects ---------------------------------------------------------------
    template<class T, class... Args>
    T* AddNewBehaviour(Args&&... args)
    {
        auto b = std::make_unique<T>(this, std::forward<Args>(args)...);
        T* raw = b.get();
        m_behaviours.push_back(std::move(b));
        return raw;
    }
    template<class T, class... Args>
    T* AddNewEffect(Args&&... args)
    {
        auto e = std::make_unique<T>(this, std::forward<Args>(args)...);
        T* raw = e.get();
        m_effects.push_back(std::move(e));
        effectsChanged();
        return raw;
    }
    const std::vector<std::unique_ptr<TGLBehaviour>>& Behaviours() const { return m_behaviours; }
    const std::vector<std::unique_ptr<TGLObjectEffect>>& Effects() const { return m_effects; }
    // Frees one behaviour or effect of this object; false when it is not one of them.
    bool RemoveBehaviour(TGLBehaviour* behaviour);
    bool RemoveEffect(TGLObjectEffect* effect);
    // First behaviour or effect of kind T, or null.
    template<class T>
    T* FindBehaviour() const
    {
        for (auto& b : m_behaviours)
            if (auto* t = dynamic_cast<T*>(b.get()))
                return t;
        return nullptr;
    }
    template<class T>
    T* FindEffect() const
    {
        for (auto& e : m_effects)
            if (auto* t = dynamic_cast<T*>(e.get()))
                return t;
        return nullptr;
    }
    // Advances this object's behaviours and effects, then those of its children.
    void DoProgress(double deltaTime);

    // --- Shape interface (overridden by shapes) -------------------------------------------------
    // The mesh the renderer draws, in mesh units; null for objects that draw nothing.
    virtual TGLMeshPtr Mesh() const { return {}; }
    // Scale from mesh units to the object's own units (a unit cube becomes width x height x depth).
    virtual QVector3D MeshScale() const { return { 1, 1, 1 }; }
    // The box the drawn surface fills, in the object's own units; empty when it draws nothing.
    virtual TGLAabb LocalExtent() const { return {}; }
    // Nearest t >= 0 where the ray (in the object's own coordinates) meets the exact surface.
    virtual bool RayCastLocal(const TGLRay& ray, float& t) const { return false; }
    // Whether picking considers the object at all (dummy cubes, cameras and lights never).
    virtual bool IsPickable() const { return false; }

    // Tells the scene (and so the viewers) that something drawn has changed.
    void NotifyChange();
    // A number no other object of this process has had: tells objects apart from frame to frame
    // even when one takes the memory of another.
    uint64_t Serial() const { return m_serial; }
    // Grows with every change of something drawn of this object (its own look, place or shape).
    uint64_t ChangeCount() const { return m_changes; }
    // Grows with every change of what a file keeping the object would hold: its own place,
    // orientation, scale and shape, and its marks (name, tag, hint). Not its look: a highlight
    // is no change to save.
    uint64_t PlaceChangeCount() const { return m_placeChanges; }

protected:
    // Shapes call this when a size changes: the extent and mesh are taken again.
    void shapeChanged()
    {
        m_boundsValid = false;
        ++m_placeChanges;
        NotifyChange();
    }

private:
    friend class TGLScene;
    void invalidateTransforms();
    void invalidateSubtree();
    // Tells the scene that the objects with effects changed (the renderer keeps a list of them).
    void effectsChanged();
    void setSceneRecursive(TGLScene* scene);
    void rotateAbout(const QVector3D& axis, float degrees);
    void orthonormalise();

    TGLScene* m_scene = nullptr;
    TGLBaseSceneObject* m_parent = nullptr;
    uint64_t m_serial;
    uint64_t m_changes = 0;
    uint64_t m_placeChanges = 0;
    std::vector<TGLBaseSceneObject*> m_children;

    QString m_name;
    int m_tag = 0;
    float m_tagFloat = 0.f;
    QString m_hint;
    quint64 m_userData = 0;
    bool m_visible = true;

    QVector3D m_position { 0, 0, 0 };
    QVector3D m_direction { 0, 0, 1 };
    QVector3D m_up { 0, 1, 0 };
    QVector3D m_scale { 1, 1, 1 };
    float m_pitch = 0.f, m_turn = 0.f, m_roll = 0.f;

    mutable QMatrix4x4 m_absolute;
    mutable QMatrix4x4 m_invAbsolute;
    mutable bool m_absoluteValid = false;
    mutable bool m_invAbsoluteValid = false;
    mutable bool m_invertible = true;
    mutable QVector4D m_bounds;
    mutable bool m_boundsValid = false;

    TGLMaterial m_material { this };
    std::vector<std::unique_ptr<TGLBehaviour>> m_behaviours;
    std::vector<std::unique_ptr<TGLObjectEffect>> m_effects;
};

// The accepted range of a number property of a table, from its "Range <name>" class info (see
// above); a side the class leaves open, or a property without a range, is unbounded.
struct PropertyRange {
    std::optional<double> lowest, highest;
};
PropertyRange PropertyRangeOf(const QMetaObject* table, const char* name);

// Brings every number property of the object with a range within it (one that is not a number
// at all to its lowest bound), as a value read from a file must be before it is shown. True when
// any value changed.
bool BringWithinRanges(TGLBaseSceneObject& object);

} // namespace engine
