/*
 * Works out which rectangles of the view have to be drawn again by comparing this frame's
 * description with the remembered one. Compare matches whole object lists by serial;
 * CompareChanged looks only at the places it is given. Both collect old and new rectangles in
 * m_rects and hand them to finish, which clips and merges them or falls back to a full frame. Both
 * also store this frame as the base of the next comparison, so a description that was compared has
 * to be the one that gets drawn. ScreenRect and SpriteRect turn geometry into pixel rectangles and
 * keep no state.
 */
#include "engine/frame_damage.h"

#include <algorithm>
#include <cmath>

namespace engine {

// m_size may keep its old value: with m_valid false, both comparisons answer full before the size
// matters.
void TGLFrameDamage::Reset()
{
    m_valid = false;
    m_objects.clear();
    m_key.clear();
}

// Projects the eight corners of the box and takes the bounds of their pixel positions. Doubt is
// settled towards too many pixels, because a rectangle that is too small would leave stale pixels
// on screen.
QRect TGLFrameDamage::ScreenRect(const QMatrix4x4& mvp, const QVector3D& lo, const QVector3D& hi, QSize size)
{
    const QRect view(QPoint(), size);
    double x0 = 1e30, y0 = 1e30, x1 = -1e30, y1 = -1e30;
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose the corner: i = 5 (binary 101) takes hi.x, lo.y and hi.z.
        const QVector4D corner(i & 1 ? hi.x() : lo.x(), i & 2 ? hi.y() : lo.y(), i & 4 ? hi.z() : lo.z(), 1.f);
        const QVector4D clip = mvp * corner;
        // Behind the eye (or on its plane) a corner has no place on screen: anything may be covered.
        if (!(clip.w() > 1e-6f))
            return view;
        // Maps -1..1 to pixels, with y turned to run down: in an 800 x 600 view, x/w = -0.5 gives
        // 200 and y/w = 0.5 gives 150.
        const double x = (double(clip.x()) / clip.w() + 1.0) * 0.5 * size.width();
        const double y = (1.0 - double(clip.y()) / clip.w()) * 0.5 * size.height();
        // std::min and std::max would silently pass over a NaN here and the corner would be
        // missing from the bounds.
        if (!std::isfinite(x) || !std::isfinite(y))
            return view;
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    }
    // A pixel around: rasterisation covers pixels whose centres are inside, and multisampling
    // touches the pixels an edge passes through.
    const double margin = 1.0;
    // Converting a double outside the range of int is undefined, so the edges are limited before
    // the casts below.
    const double limit = 1e6;
    x0 = std::clamp(std::floor(x0 - margin), -limit, limit);
    y0 = std::clamp(std::floor(y0 - margin), -limit, limit);
    x1 = std::clamp(std::ceil(x1 + margin), -limit, limit);
    y1 = std::clamp(std::ceil(y1 + margin), -limit, limit);
    // QRect's corner constructor takes the last pixel as part of the rectangle, hence the - 1.
    // Bounds 10.4 to 20.2 become 9 to 22 with the margin, which is pixels 9 to 21.
    return QRect(QPoint(int(x0), int(y0)), QPoint(int(x1) - 1, int(y1) - 1)).intersected(view);
}

// Unlike ScreenRect, this answers with an empty rectangle when the square is behind the eye.
QRect TGLFrameDamage::SpriteRect(const QMatrix4x4& projection, const QVector3D& c, float radius, QSize size)
{
    // The square lies at one depth: two opposite corners give its box, and it is either wholly
    // in front of the eye or wholly behind it.
    const QVector4D lo = projection * QVector4D(c.x() - radius, c.y() - radius, c.z(), 1.f);
    const QVector4D hi = projection * QVector4D(c.x() + radius, c.y() + radius, c.z(), 1.f);
    if (!(lo.w() > 1e-6f) || !(hi.w() > 1e-6f))
        return {};
    const double x0 = (double(lo.x()) / lo.w() + 1.0) * 0.5 * size.width();
    const double x1 = (double(hi.x()) / hi.w() + 1.0) * 0.5 * size.width();
    // The upper edge in eye space has the smaller pixel y, so y0 comes from hi. The min and max
    // below also cover a projection that mirrors an axis.
    const double y0 = (1.0 - double(hi.y()) / hi.w()) * 0.5 * size.height();
    const double y1 = (1.0 - double(lo.y()) / lo.w()) * 0.5 * size.height();
    if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1))
        return {};
    const double limit = 1e6;
    auto edge = [limit](double v) { return int(std::clamp(v, -limit, limit)); };
    return QRect(QPoint(edge(std::floor(std::min(x0, x1) - 1.0)), edge(std::floor(std::min(y0, y1) - 1.0))),
                 QPoint(edge(std::ceil(std::max(x0, x1) + 1.0)) - 1, edge(std::ceil(std::max(y0, y1) + 1.0)) - 1))
        .intersected(QRect(QPoint(), size));
}

// Works on its own copy and does not keep the order. maxRects must be at least 1, since joining
// needs a pair.
std::vector<QRect> TGLFrameDamage::Merge(std::vector<QRect> rects, int maxRects)
{
    rects.erase(std::remove_if(rects.begin(), rects.end(), [](const QRect& r) { return r.isEmpty(); }), rects.end());
    // Join overlapping or touching rectangles until none are left; then, while too many remain,
    // join the pair whose union wastes the fewest pixels.
    bool joined = true;
    // Every pass that goes on has removed one rectangle, so the loop ends.
    while (joined) {
        joined = false;
        for (size_t i = 0; i < rects.size() && !joined; ++i)
            for (size_t j = i + 1; j < rects.size() && !joined; ++j)
                if (rects[i].adjusted(0, 0, 1, 1).intersects(rects[j])) {
                    // The union stays at i, which erasing the later j does not move. The search
                    // then starts over, because the larger rectangle may now reach ones already
                    // passed.
                    rects[i] = rects[i].united(rects[j]);
                    rects.erase(rects.begin() + long(j));
                    joined = true;
                }
        if (!joined && int(rects.size()) > maxRects) {
            size_t bi = 0, bj = 1;
            // -1 stands for no pair yet. Overlapping rectangles are already joined here, so a real
            // waste is never negative.
            long long best = -1;
            for (size_t i = 0; i < rects.size(); ++i)
                for (size_t j = i + 1; j < rects.size(); ++j) {
                    const QRect u = rects[i].united(rects[j]);
                    // Two 10 x 10 squares side by side with a gap of 10 have a 30 x 10 union: 300
                    // - 200 = 100 wasted pixels.
                    const long long waste = (long long)u.width() * u.height()
                                            - (long long)rects[i].width() * rects[i].height()
                                            - (long long)rects[j].width() * rects[j].height();
                    if (best < 0 || waste < best) {
                        best = waste;
                        bi = i;
                        bj = j;
                    }
                }
            rects[bi] = rects[bi].united(rects[bj]);
            rects.erase(rects.begin() + long(bj));
            // The new union may cover others, so the overlap search has to run again.
            joined = true;
        }
    }
    return rects;
}

// Each object of this frame is looked up by serial in the last one: new, changed and vanished
// objects each add the pixels they touch. The new state is remembered on a full answer too.
TGLDamage TGLFrameDamage::Compare(QSize size, const QByteArray& key, std::vector<TGLDrawnObject>& objects,
                                  const std::vector<QRect>& extra)
{
    TGLDamage damage;
    const bool sameFrame = m_valid && size == m_size && key == m_key;
    if (!sameFrame) {
        damage.full = true;
    } else {
        std::unordered_map<uint64_t, size_t>& before = m_before;
        before.clear();
        for (size_t i = 0; i < m_objects.size(); ++i)
            before.emplace(m_objects[i].serial, i);
        std::vector<bool>& seen = m_seen;
        seen.assign(m_objects.size(), false);
        std::vector<QRect>& rects = m_rects;
        rects.assign(extra.begin(), extra.end());
        // Objects drawn in both frames must keep their order: a different order changes what
        // shows through transparent surfaces and which of two equal depths wins.
        long lastIndex = -1;
        // If the last frame drew A, B, C and this one A, C, B, the old places read 0, 2, 1; the
        // step back to 1 asks for a full frame. Added or removed objects leave the sequence
        // rising.
        for (const TGLDrawnObject& now : objects) {
            const auto it = before.find(now.serial);
            if (it == before.end()) {
                rects.push_back(now.rect);
                continue;
            }
            const TGLDrawnObject& was = m_objects[it->second];
            seen[it->second] = true;
            if (long(it->second) < lastIndex) {
                damage.full = true;
                break;
            }
            lastIndex = long(it->second);
            if (!(now == was)) {
                // The old place must show what was behind the object, and the new place the object
                // itself.
                rects.push_back(was.rect);
                rects.push_back(now.rect);
            }
        }
        if (!damage.full) {
            // What was not seen is no longer drawn, so the pixels it covered need drawing.
            for (size_t i = 0; i < m_objects.size(); ++i)
                if (!seen[i])
                    rects.push_back(m_objects[i].rect);
            damage = finish(size, rects);
        }
    }
    m_valid = true;
    m_size = size;
    if (m_key != key)
        m_key = key;
    // Has to follow the last read of m_objects. Swapping hands the old storage back to the caller
    // instead of copying the list.
    std::swap(m_objects, objects);
    return damage;
}

// Only the number of objects is checked here; the same order and a complete changed list are up to
// the caller. A change at a place not listed goes unnoticed and leaves the remembered entry out of
// date. Places must be below objects.size().
TGLDamage TGLFrameDamage::CompareChanged(QSize size, const QByteArray& key, const std::vector<TGLDrawnObject>& objects,
                                         const std::vector<size_t>& changed, const std::vector<QRect>& extra)
{
    TGLDamage damage;
    if (!m_valid || size != m_size || key != m_key || objects.size() != m_objects.size()) {
        damage.full = true;
        m_objects = objects;
    } else {
        std::vector<QRect>& rects = m_rects;
        rects.assign(extra.begin(), extra.end());
        for (size_t i : changed) {
            // Also passes over a place listed twice, since the first visit has made both entries
            // equal.
            if (objects[i] == m_objects[i])
                continue;
            rects.push_back(m_objects[i].rect);
            rects.push_back(objects[i].rect);
            m_objects[i] = objects[i];
        }
        damage = finish(size, rects);
    }
    m_valid = true;
    m_size = size;
    if (m_key != key)
        m_key = key;
    return damage;
}

// Clipping comes first so that pixels outside the view count neither in the merging nor in the
// area.
TGLDamage TGLFrameDamage::finish(QSize size, std::vector<QRect>& rects) const
{
    TGLDamage damage;
    const QRect view(QPoint(), size);
    for (QRect& r : rects)
        r = r.intersected(view);
    damage.rects = Merge(rects);
    // Merged rectangles do not overlap, so the sum counts no pixel twice.
    long long area = 0;
    for (const QRect& r : damage.rects)
        area += (long long)r.width() * r.height();
    // In an 800 x 600 view, more than 240000 damaged pixels give a full frame; exactly that many
    // stay rectangles.
    if (area > FullShare * size.width() * size.height()) {
        damage.full = true;
        damage.rects.clear();
    }
    return damage;
}

} // namespace engine
