// Which pixels of a frame differ from the frame before it. The renderer describes every object it
// draws (who it is, its change count, where it stands, which pixels it may cover) and everything
// that touches all pixels at once (view size, camera, lights, buffer settings) as a key. The
// tracker compares the description with the last frame's and answers: nothing changed, these
// rectangles changed, or the whole view must be drawn. Plain data: no GL, no widgets.
#pragma once

#include <QByteArray>
#include <QMatrix4x4>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace engine {

// One object as a frame draws it.
struct TGLDrawnObject {
    uint64_t serial = 0;        // the object's identity; never reused within a process
    uint64_t changes = 0;       // its change count: anything drawn of it that changed bumps it
    const void* mesh = nullptr; // the mesh drawn
    QMatrix4x4 model;           // object to world, ancestors' moves included
    QRect rect;                 // the pixels it may cover (y down, clipped to the view)
    bool operator==(const TGLDrawnObject&) const = default;
};

// What a frame must draw: nothing, some rectangles (y down, inside the view), or everything.
struct TGLDamage {
    bool full = false;
    std::vector<QRect> rects;

    bool none() const { return !full && rects.empty(); }
    // The damaged pixels of a view of that size as rectangles (the whole view when full).
    std::vector<QRect> areas(QSize size) const { return full ? std::vector<QRect> { QRect(QPoint(), size) } : rects; }
};

class TGLFrameDamage {
public:
    // Damage above this share of the view is drawn as a full frame: past it, scissoring saves little.
    static constexpr double FullShare = 0.5;
    // At most this many separate rectangles; more are merged.
    static constexpr int MaxRects = 6;

    // Forgets the last frame: the next comparison asks for a full frame.
    void Reset();

    // Compares this frame with the last one and remembers this one. key holds everything that
    // touches every pixel; objects are in drawing order and come back holding the last frame's
    // list (to be reused). extra adds rectangles that changed for reasons outside the scene.
    TGLDamage Compare(QSize size, const QByteArray& key, std::vector<TGLDrawnObject>& objects,
                      const std::vector<QRect>& extra = {});

    // As Compare, when this frame's objects are the last frame's, in the same order, except that
    // those at the places changed may differ: costs what changed, not what was drawn. objects
    // is left as it was.
    TGLDamage CompareChanged(QSize size, const QByteArray& key, const std::vector<TGLDrawnObject>& objects,
                             const std::vector<size_t>& changed, const std::vector<QRect>& extra = {});

    // The pixels an object with this extent may cover when drawn with modelViewProjection into a
    // view of that size (y down), widened by a pixel for rasterisation; the whole view when any
    // corner lies behind the eye, and an empty rectangle when it lies entirely outside the view.
    static QRect ScreenRect(const QMatrix4x4& modelViewProjection, const QVector3D& extentMin,
                            const QVector3D& extentMax, QSize size);

    // The pixels a square sprite facing the eye covers: centre in eye coordinates, half its side
    // as radius, drawn with projection into a view of that size (y down), widened by a pixel.
    // Empty when it lies behind the eye or outside the view.
    static QRect SpriteRect(const QMatrix4x4& projection, const QVector3D& eyeCentre, float radius, QSize size);

    // Rectangles merged until no two overlap or touch and at most maxRects remain.
    static std::vector<QRect> Merge(std::vector<QRect> rects, int maxRects = MaxRects);

private:
    // The rectangles clipped to the view and merged; everything when they cover too much of it.
    TGLDamage finish(QSize size, std::vector<QRect>& rects) const;

    bool m_valid = false;
    QSize m_size;
    QByteArray m_key;
    std::vector<TGLDrawnObject> m_objects;
    // Reused from frame to frame.
    std::unordered_map<uint64_t, size_t> m_before;
    std::vector<bool> m_seen;
    std::vector<QRect> m_rects;
};

} // namespace engine
