/*
 * Keeps a tree of scene objects, each with its place relative to its parent, and works out world
 * matrices and bounding spheres from it. The setters only mark those results stale for the object
 * and everything below it; they are computed again when next asked for, pulling the parents'
 * matrices in on the way. Changes reach the scene through NotifyChange, preceded by a structure
 * change when the tree's shape, visibility or effects are involved. DoProgress walks the same tree
 * to step behaviours and effects, and tolerates lists that change under it. Two functions at the
 * end read numeric limits from the property table and force an object's values into them.
 */
#include "engine/sceneobject.h"

#include "engine/scene.h"

#include <QMetaProperty>
#include <QtMath>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace engine {

namespace {
// Starts at 1, so no object gets serial 0, and serials are not reused the way addresses are. The
// increment is not atomic, so objects must be created on one thread.
uint64_t g_nextSerial = 1;
}

TGLBaseSceneObject::TGLBaseSceneObject(TGLBaseSceneObject* parent) : m_parent(parent), m_serial(g_nextSerial++)
{
    if (parent) {
        parent->m_children.push_back(this);
        m_scene = parent->m_scene;
        // The structure count grows before NotifyChange tells the viewers, so whoever reacts at
        // once already sees the new shape. The other methods that report both keep this order.
        if (m_scene)
            m_scene->structureChanged();
        NotifyChange();
    }
}

TGLBaseSceneObject::~TGLBaseSceneObject()
{
    // Children first, each of which removes itself from m_children.
    DeleteChildren();
    // Cleared while the object still has its place in its parent and scene, instead of being left
    // to the members' own destruction after this body.
    m_behaviours.clear();
    m_effects.clear();
    if (m_scene)
        m_scene->objectDestroyed(this);
    if (m_parent) {
        // Searched from the back: objects are mostly freed last first (a desktop cleared, the
        // children of a freed parent), and a search from the front made clearing n icons cost n^2.
        auto& siblings = m_parent->m_children;
        // A reverse iterator's base() lies one past the element it refers to, hence the std::next
        // before erasing. For the last of three siblings, it.base() is position 3 and
        // std::next(it).base() is position 2, the object itself.
        const auto it = std::find(siblings.rbegin(), siblings.rend(), this);
        if (it != siblings.rend())
            siblings.erase(std::next(it).base());
    }
    NotifyChange();
}

TGLBaseSceneObject* TGLBaseSceneObject::Children(int i) const
{
    return i >= 0 && i < Count() ? m_children[size_t(i)] : nullptr;
}

void TGLBaseSceneObject::DeleteChildren()
{
    // The list is read afresh on each pass because the deleted child erases its own entry; without
    // that the loop would not end. Taking the last child means the erase shifts no other entry.
    while (!m_children.empty())
        delete m_children.back();
}

int TGLBaseSceneObject::Index() const
{
    if (!m_parent)
        return -1;
    const auto& siblings = m_parent->m_children;
    return int(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void TGLBaseSceneObject::SetIndex(int index)
{
    if (!m_parent)
        return;
    auto& siblings = m_parent->m_children;
    const int from = Index();
    // The index means the place in the finished list: moving B to 3 in A B C D first leaves A C D,
    // then gives A C D B. Clamping makes MoveDown on the last child a no-op, since its target
    // falls back to where it already is.
    const int to = std::clamp(index, 0, int(siblings.size()) - 1);
    if (from == to)
        return;
    siblings.erase(siblings.begin() + from);
    siblings.insert(siblings.begin() + to, this);
    if (m_scene)
        m_scene->structureChanged();
    NotifyChange();
}

void TGLBaseSceneObject::MoveUp()
{
    const int i = Index();
    if (i > 0)
        SetIndex(i - 1);
}

bool TGLBaseSceneObject::SetChildOrder(const std::vector<TGLBaseSceneObject*>& order)
{
    if (order.size() != m_children.size())
        return false;
    // Comparing sorted copies proves that order holds exactly the present children. With children
    // A and B, the list A, A has the right size but is refused here, as is one with a null or a
    // stranger; accepting it would lose a child.
    std::vector<TGLBaseSceneObject*> sortedNow = m_children, sortedNew = order;
    std::sort(sortedNow.begin(), sortedNow.end());
    std::sort(sortedNew.begin(), sortedNew.end());
    if (sortedNow != sortedNew)
        return false;
    if (order == m_children)
        return true;
    m_children = order;
    if (m_scene)
        m_scene->structureChanged();
    NotifyChange();
    return true;
}

void TGLBaseSceneObject::MoveDown()
{
    if (m_parent)
        SetIndex(Index() + 1);
}

void TGLBaseSceneObject::MoveLast()
{
    if (m_parent)
        SetIndex(int(m_parent->m_children.size()) - 1);
}

void TGLBaseSceneObject::SetName(const QString& name)
{
    const bool renamed = name != m_name;
    m_name = name;
    ++m_placeChanges;
    // A new name counts as a structure change but does not call NotifyChange, so renaming alone
    // asks for no repaint.
    if (renamed && m_scene)
        m_scene->structureChanged();
}

// Direct children are checked before any deeper level, but after that each child's whole subtree
// is searched in turn. A match deep below the first child therefore wins over a grandchild found
// under the second.
TGLBaseSceneObject* TGLBaseSceneObject::FindChild(const QString& name, bool ownChildrenOnly) const
{
    for (TGLBaseSceneObject* child : m_children)
        if (child->m_name.compare(name, Qt::CaseInsensitive) == 0)
            return child;
    if (ownChildrenOnly)
        return nullptr;
    for (TGLBaseSceneObject* child : m_children)
        if (TGLBaseSceneObject* found = child->FindChild(name, false))
            return found;
    return nullptr;
}

void TGLBaseSceneObject::SetVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    if (m_scene)
        m_scene->structureChanged();
    NotifyChange();
}

void TGLBaseSceneObject::SetPosition(const QVector3D& p)
{
    if (p == m_position)
        return;
    m_position = p;
    invalidateTransforms();
}

void TGLBaseSceneObject::SetDirection(const QVector3D& d)
{
    if (d.lengthSquared() < 1e-12f)
        return;
    m_direction = d.normalized();
    orthonormalise();
    invalidateTransforms();
}

void TGLBaseSceneObject::SetUp(const QVector3D& u)
{
    // An Up parallel to Direction is ignored as well as a zero one: orthonormalise would find
    // nothing left of it and put an arbitrary perpendicular in its place.
    if (u.lengthSquared() < 1e-12f || QVector3D::crossProduct(u.normalized(), m_direction).lengthSquared() < 1e-10f)
        return;
    m_up = u.normalized();
    orthonormalise();
    invalidateTransforms();
}

void TGLBaseSceneObject::orthonormalise()
{
    // Keep Direction; make Up perpendicular to it, choosing any perpendicular when they align.
    QVector3D up = m_up - m_direction * QVector3D::dotProduct(m_up, m_direction);
    if (up.lengthSquared() < 1e-10f) {
        // The helper must not be nearly parallel to Direction. With |y| below 0.9, the Y axis
        // keeps a squared length of at least 1 - 0.81 = 0.19 after the projection; otherwise z
        // squared is at most 0.19, so the Z axis keeps at least 0.81.
        const QVector3D helper = std::abs(m_direction.y()) < 0.9f ? QVector3D(0, 1, 0) : QVector3D(0, 0, -1);
        up = helper - m_direction * QVector3D::dotProduct(helper, m_direction);
    }
    m_up = up.normalized();
}

void TGLBaseSceneObject::SetScale(const QVector3D& s)
{
    if (s == m_scale)
        return;
    m_scale = s;
    invalidateTransforms();
}

void TGLBaseSceneObject::rotateAbout(const QVector3D& axis, float degrees)
{
    if (degrees == 0.f)
        return;
    QMatrix4x4 r;
    r.rotate(degrees, axis);
    m_direction = r.mapVector(m_direction).normalized();
    m_up = r.mapVector(m_up);
    // Runs after each turn so that rounding errors do not add up over many small rotations and
    // skew the axes.
    orthonormalise();
    invalidateTransforms();
}

// Turns by the difference from the last pitch set: 30 and then 50 turns by 20 more. The axis is
// the object's current one, so mixing pitch, turn and roll gives results that depend on the order
// of the calls. SetDirection and SetUp leave the stored angles as they are.
void TGLBaseSceneObject::SetPitchAngle(float degrees)
{
    // The own X axis is Up x Direction; turning by a negative angle about it lifts Direction.
    const QVector3D right = QVector3D::crossProduct(m_up, m_direction);
    rotateAbout(right, -(degrees - m_pitch));
    m_pitch = degrees;
}

void TGLBaseSceneObject::SetTurnAngle(float degrees)
{
    rotateAbout(m_up, degrees - m_turn);
    m_turn = degrees;
}

void TGLBaseSceneObject::SetRollAngle(float degrees)
{
    rotateAbout(m_direction, degrees - m_roll);
    m_roll = degrees;
}

void TGLBaseSceneObject::ResetRotations()
{
    m_direction = { 0, 0, 1 };
    m_up = { 0, 1, 0 };
    m_pitch = m_turn = m_roll = 0.f;
    invalidateTransforms();
}

QMatrix4x4 TGLBaseSceneObject::LocalMatrix() const
{
    const QVector3D right = QVector3D::crossProduct(m_up, m_direction);
    // The constructor takes its values row by row, so the columns are the scaled right, up and
    // direction axes and then the position. Right has unit length only because Up and Direction
    // are kept perpendicular and normalised.
    QMatrix4x4 m(right.x() * m_scale.x(), m_up.x() * m_scale.y(), m_direction.x() * m_scale.z(), m_position.x(),
                 right.y() * m_scale.x(), m_up.y() * m_scale.y(), m_direction.y() * m_scale.z(), m_position.y(),
                 right.z() * m_scale.x(), m_up.z() * m_scale.y(), m_direction.z() * m_scale.z(), m_position.z(), 0, 0,
                 0, 1);
    return m;
}

const QMatrix4x4& TGLBaseSceneObject::AbsoluteMatrix() const
{
    if (!m_absoluteValid) {
        m_absolute = m_parent ? m_parent->AbsoluteMatrix() * LocalMatrix() : LocalMatrix();
        m_absoluteValid = true;
    }
    return m_absolute;
}

const QMatrix4x4& TGLBaseSceneObject::InvAbsoluteMatrix() const
{
    if (!m_invAbsoluteValid || !m_absoluteValid) {
        bool invertible = false;
        m_invAbsolute = AbsoluteMatrix().inverted(&invertible);
        // A zero scale flattens the object; picking then leaves it out.
        m_invertible = invertible;
        // Identity stands in for the missing inverse, so callers that need a real one must look at
        // m_invertible. Under a flattened parent, SetAbsolutePosition thus stores the world
        // position unchanged.
        if (!invertible)
            m_invAbsolute = QMatrix4x4();
        m_invAbsoluteValid = true;
    }
    return m_invAbsolute;
}

void TGLBaseSceneObject::SetAbsolutePosition(const QVector3D& world)
{
    SetPosition(m_parent ? m_parent->InvAbsoluteMatrix().map(world) : world);
}

const QVector4D& TGLBaseSceneObject::WorldBoundingSphere() const
{
    if (!m_boundsValid || !m_absoluteValid) {
        const TGLAabb extent = LocalExtent();
        if (extent.empty()) {
            // A negative radius marks an object without extent, as distinct from a point with
            // radius 0.
            m_bounds = QVector4D(0, 0, 0, -1);
        } else {
            const QMatrix4x4& m = AbsoluteMatrix();
            // The longest axis of the matrix bounds how much it stretches the half diagonal.
            const float sx = m.column(0).toVector3D().lengthSquared();
            const float sy = m.column(1).toVector3D().lengthSquared();
            const float sz = m.column(2).toVector3D().lengthSquared();
            const float stretch = std::sqrt(std::max({ sx, sy, sz }));
            // For a 2 x 2 x 2 box scaled by (1, 3, 1) under no parent, the half diagonal is about
            // 1.73 and the stretch 3, giving a radius of about 5.2.
            m_bounds = QVector4D(m.map(extent.center()), extent.size().length() * 0.5f * stretch);
        }
        m_boundsValid = true;
    }
    return m_bounds;
}

void TGLBaseSceneObject::invalidateSubtree()
{
    m_absoluteValid = false;
    m_invAbsoluteValid = false;
    m_boundsValid = false;
    for (TGLBaseSceneObject* child : m_children)
        child->invalidateSubtree();
}

void TGLBaseSceneObject::invalidateTransforms()
{
    ++m_placeChanges;
    invalidateSubtree();
    NotifyChange();
}

// Unlike RemoveEffect, this reports neither a structure change nor a repaint.
bool TGLBaseSceneObject::RemoveBehaviour(TGLBehaviour* behaviour)
{
    auto it = std::find_if(m_behaviours.begin(), m_behaviours.end(),
                           [&](const auto& b) { return b.get() == behaviour; });
    if (it == m_behaviours.end())
        return false;
    m_behaviours.erase(it);
    return true;
}

bool TGLBaseSceneObject::RemoveEffect(TGLObjectEffect* effect)
{
    auto it = std::find_if(m_effects.begin(), m_effects.end(), [&](const auto& e) { return e.get() == effect; });
    if (it == m_effects.end())
        return false;
    m_effects.erase(it);
    effectsChanged();
    NotifyChange();
    return true;
}

void TGLBaseSceneObject::DoProgress(double deltaTime)
{
    // Indexed loops, because a step may add or remove entries, which would invalidate the
    // iterators of a range-based loop.
    for (size_t i = 0; i < m_behaviours.size(); ++i)
        m_behaviours[i]->DoProgress(deltaTime);
    for (size_t i = 0; i < m_effects.size(); ++i)
        m_effects[i]->DoProgress(deltaTime);
    // A step may free or move objects: after each child, find where the walk stands again.
    for (size_t i = 0; i < m_children.size(); ++i) {
        TGLBaseSceneObject* child = m_children[i];
        child->DoProgress(deltaTime);
        // The child may have been freed by its own step, so from here its pointer is only
        // compared, not read through. If it merely slid from 2 to 1 because an earlier sibling
        // went, the search sets i to 1 and the walk goes on at 2.
        if (i < m_children.size() && m_children[i] == child)
            continue;
        auto it = std::find(m_children.begin(), m_children.end(), child);
        // Gone: the next child now stands at i, so step back one (wraps to 0 - 1, then ++i).
        i = it == m_children.end() ? i - 1 : size_t(it - m_children.begin());
    }
}

void TGLBaseSceneObject::NotifyChange()
{
    ++m_changes;
    if (m_scene) {
        // Noted in the scene's journal first, so that a viewer reacting to the signal already
        // finds this object among the changed ones.
        m_scene->objectChanged(this);
        m_scene->NotifyChange();
    }
}

void TGLBaseSceneObject::effectsChanged()
{
    if (m_scene)
        m_scene->structureChanged();
}

void TGLBaseSceneObject::setSceneRecursive(TGLScene* scene)
{
    m_scene = scene;
    for (TGLBaseSceneObject* child : m_children)
        child->setSceneRecursive(scene);
}

// Reads a class info entry such as "0..1" into two optional bounds; "0.." gives only a lowest one.
// A missing entry or one without dots gives no bounds.
PropertyRange PropertyRangeOf(const QMetaObject* table, const char* name)
{
    const int index = table->indexOfClassInfo(QByteArray("Range ") + name);
    if (index < 0)
        return {};
    const std::string_view text = table->classInfo(index).value();
    const size_t dots = text.find("..");
    if (dots == std::string_view::npos)
        return {};
    const auto bound = [](std::string_view side) -> std::optional<double> {
        double value = 0;
        const auto [end, error] = std::from_chars(side.data(), side.data() + side.size(), value);
        // The whole side must be a number: a stray space or letter makes that bound absent instead
        // of half read.
        if (side.empty() || error != std::errc() || end != side.data() + side.size())
            return std::nullopt;
        return value;
    };
    return { bound(text.substr(0, dots)), bound(text.substr(dots + 2)) };
}

bool BringWithinRanges(TGLBaseSceneObject& object)
{
    const QMetaObject* table = object.PropertyTable();
    bool changed = false;
    for (int i = 0; i < table->propertyCount(); ++i) {
        const QMetaProperty property = table->property(i);
        const int type = property.metaType().id();
        if (type != QMetaType::Float && type != QMetaType::Double && type != QMetaType::Int)
            continue;
        const PropertyRange range = PropertyRangeOf(table, property.name());
        if (!range.lowest && !range.highest)
            continue;
        const double value = property.readOnGadget(&object).toDouble();
        double within = value;
        // NaN would pass both comparisons below unnoticed, so non-finite values are replaced by a
        // bound first, the lowest if there is one.
        if (!std::isfinite(within))
            within = range.lowest.value_or(range.highest.value_or(0.0));
        if (range.lowest && within < *range.lowest)
            within = *range.lowest;
        if (range.highest && within > *range.highest)
            within = *range.highest;
        // Floats are compared as floats, since a bound like 0.1 is not exact: 0.1f widened to
        // double lies just above 0.1 and is clamped, yet rounds back to the same float and must
        // not count as a change.
        if (type == QMetaType::Float ? float(within) == float(value) : within == value)
            continue;
        property.writeOnGadget(&object, type == QMetaType::Int     ? QVariant(int(std::lround(within)))
                                        : type == QMetaType::Float ? QVariant(float(within))
                                                                   : QVariant(within));
        changed = true;
    }
    return changed;
}

} // namespace engine
