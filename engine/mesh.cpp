/*
 * Builds the vertex and index data of the basic shapes and hands out shared, read-only meshes. A
 * builder in meshes clamps its counts and angles, uses the result as key into its own static
 * MeshCache, and on a miss fills a new mesh through addVertex() and addTriangle(), with addDisc()
 * and addSide() doing the round shapes. The cache then calls finish(), which sets the id, removes
 * collapsed triangles and computes the bounds, before the mesh is stored and returned as const.
 */
#include "engine/mesh.h"

#include <QtMath>
#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <tuple>

namespace engine {

namespace {
std::atomic<uint64_t> g_nextMeshId { 1 };

// Meshes by their parameters; weak so that an unused mesh goes away with its last user.
template<class Key>
class MeshCache {
public:
    template<class Build>
    TGLMeshPtr get(const Key& key, Build build)
    {
        // Held through the build, so a second thread asking for the same key waits and gets the
        // same mesh. The mutex is not recursive: a build function must not call get() on its own
        // cache.
        std::lock_guard lock(m_mutex);
        auto it = m_meshes.find(key);
        if (it != m_meshes.end())
            if (auto mesh = it->second.lock())
                return mesh;
        auto mesh = std::make_shared<TGLMesh>();
        build(*mesh);
        mesh->finish();
        // Also replaces an entry whose mesh has expired. The map holds a weak pointer, so the
        // returned one is what keeps the mesh alive.
        m_meshes[key] = mesh;
        return mesh;
    }

private:
    std::mutex m_mutex;
    std::map<Key, std::weak_ptr<const TGLMesh>> m_meshes;
};

constexpr float TwoPi = float(2 * M_PI);

// A ring-shaped disc in the plane y = h, facing up or down, between radius rIn and rOut.
void addDisc(TGLMesh& m, float y, float rIn, float rOut, int slices, int loops, bool up)
{
    const QVector3D n(0, up ? 1.f : -1.f, 0);
    loops = std::max(1, loops);
    const uint32_t first = uint32_t(m.vertexCount());
    for (int l = 0; l <= loops; ++l) {
        // Radii run evenly from rIn to rOut: 0 to 1 with two loops gives 0, 0.5 and 1. With rIn 0
        // the first ring collapses into the centre, and finish() later drops one triangle of each
        // innermost quad.
        const float r = rIn + (rOut - rIn) * float(l) / float(loops);
        for (int s = 0; s <= slices; ++s) {
            const float a = TwoPi * float(s) / float(slices);
            const float x = std::sin(a) * r, z = std::cos(a) * r;
            // Fits the texture square around the outer circle: x = rOut gives u = 1 and x = -rOut
            // gives 0. The sign of z in v follows the facing, so the picture is not mirrored on
            // either side. A zero radius would divide by zero.
            const float scale = rOut > 0 ? 0.5f / rOut : 0.f;
            m.addVertex({ x, y, z }, n, 0.5f + x * scale, 0.5f + (up ? -z : z) * scale);
        }
    }
    const uint32_t row = uint32_t(slices + 1);
    for (int l = 0; l < loops; ++l)
        for (int s = 0; s < slices; ++s) {
            // Corners of one quad: a and b on this ring, c and d on the next one out. With first 0
            // and 4 slices a row has 5 vertices, so l = 1, s = 2 gives 7, 8, 12 and 13.
            const uint32_t a = first + uint32_t(l) * row + uint32_t(s), b = a + 1, c = a + row, d = c + 1;
            // Counter-clockwise seen from the side the normal points to.
            if (!up) {
                m.addTriangle(a, b, d);
                m.addTriangle(a, d, c);
            } else {
                m.addTriangle(a, d, b);
                m.addTriangle(a, c, d);
            }
        }
}

// The side of a frustum between (y0, r0) and (y1, r1); outward normals, or inward when inside.
void addSide(TGLMesh& m, float y0, float r0, float y1, float r1, int slices, int stacks, bool inside)
{
    stacks = std::max(1, stacks);
    // The y part of the normal before normalizing: radius 1 narrowing to 0 over height 1 gives 1,
    // a normal tilted up by 45 degrees; equal radii give 0. The lower limit avoids dividing by a
    // zero height.
    const float slope = (r0 - r1) / std::max(1e-6f, y1 - y0);
    const uint32_t first = uint32_t(m.vertexCount());
    for (int k = 0; k <= stacks; ++k) {
        const float f = float(k) / float(stacks);
        const float y = y0 + (y1 - y0) * f, r = r0 + (r1 - r0) * f;
        // One vertex more than slices: the last lies where the first does but has u = 1 instead of
        // 0. Sharing them would squeeze the whole texture backwards into the last slice.
        for (int s = 0; s <= slices; ++s) {
            const float a = TwoPi * float(s) / float(slices);
            QVector3D n = QVector3D(std::sin(a), slope, std::cos(a)).normalized();
            if (inside)
                n = -n;
            m.addVertex({ std::sin(a) * r, y, std::cos(a) * r }, n, float(s) / float(slices), f);
        }
    }
    const uint32_t row = uint32_t(slices + 1);
    for (int k = 0; k < stacks; ++k)
        for (int s = 0; s < slices; ++s) {
            const uint32_t a = first + uint32_t(k) * row + uint32_t(s), b = a + 1, c = a + row, d = c + 1;
            // Inward walls use the reverse winding to match their flipped normals, so they face
            // the axis.
            if (!inside) {
                m.addTriangle(a, b, d);
                m.addTriangle(a, d, c);
            } else {
                m.addTriangle(a, d, b);
                m.addTriangle(a, c, d);
            }
        }
}
} // namespace

uint32_t TGLMesh::addVertex(const QVector3D& p, const QVector3D& n, float u, float v)
{
    vertices.insert(vertices.end(), { p.x(), p.y(), p.z(), n.x(), n.y(), n.z(), u, v });
    return uint32_t(vertexCount() - 1);
}

void TGLMesh::finish()
{
    id = g_nextMeshId++;
    // Software rasterisers set up every triangle, also those that can never cover a pixel.
    size_t kept = 0;
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const QVector3D a = position(indices[i]), b = position(indices[i + 1]), c = position(indices[i + 2]);
        // Compares exactly, so corners a rounding error apart would survive. That is why sphere()
        // forces the radius at the poles to 0.
        if (a == b || b == c || a == c)
            continue;
        // Compacts in place: kept never passes i, so triangles not yet read are not overwritten.
        std::copy(indices.begin() + qsizetype(i), indices.begin() + qsizetype(i) + 3,
                  indices.begin() + qsizetype(kept));
        kept += 3;
    }
    indices.resize(kept);
    bounds = TGLAabb();
    // Runs over all vertices, including those whose triangles were just dropped.
    for (int i = 0; i < vertexCount(); ++i)
        bounds.add(position(uint32_t(i)));
}

namespace meshes {

TGLMeshPtr cube()
{
    // Kept for the whole run: every cube draws it.
    static MeshCache<int> cache;
    // This strong pointer keeps the mesh alive, as the cache alone holds a weak one.
    static const TGLMeshPtr shared = cache.get(0, [](TGLMesh& m) {
        // Each face: normal, and the two in-plane axes (u to the right, v up as seen from outside).
        struct Face {
            QVector3D n, u, v;
        };
        // In each row u x v = n, which makes the corner order a, b, d, e below counter-clockwise
        // from outside. Keep that when changing an axis. Faces share no vertices, because their
        // normals and texture corners differ.
        const Face faces[] = {
            { { 0, 0, 1 }, { 1, 0, 0 }, { 0, 1, 0 } },  { { 0, 0, -1 }, { -1, 0, 0 }, { 0, 1, 0 } },
            { { 1, 0, 0 }, { 0, 0, -1 }, { 0, 1, 0 } }, { { -1, 0, 0 }, { 0, 0, 1 }, { 0, 1, 0 } },
            { { 0, 1, 0 }, { 1, 0, 0 }, { 0, 0, -1 } }, { { 0, -1, 0 }, { 1, 0, 0 }, { 0, 0, 1 } },
        };
        for (const Face& f : faces) {
            const QVector3D c = f.n * 0.5f;
            const uint32_t a = m.addVertex(c - f.u * 0.5f - f.v * 0.5f, f.n, 0, 0);
            const uint32_t b = m.addVertex(c + f.u * 0.5f - f.v * 0.5f, f.n, 1, 0);
            const uint32_t d = m.addVertex(c + f.u * 0.5f + f.v * 0.5f, f.n, 1, 1);
            const uint32_t e = m.addVertex(c - f.u * 0.5f + f.v * 0.5f, f.n, 0, 1);
            m.addTriangle(a, b, d);
            m.addTriangle(a, d, e);
        }
    });
    return shared;
}

TGLMeshPtr plane()
{
    static MeshCache<int> cache;
    static const TGLMeshPtr shared = cache.get(0, [](TGLMesh& m) {
        const QVector3D n(0, 0, 1);
        const uint32_t a = m.addVertex({ -0.5f, -0.5f, 0 }, n, 0, 0);
        const uint32_t b = m.addVertex({ 0.5f, -0.5f, 0 }, n, 1, 0);
        const uint32_t c = m.addVertex({ 0.5f, 0.5f, 0 }, n, 1, 1);
        const uint32_t d = m.addVertex({ -0.5f, 0.5f, 0 }, n, 0, 1);
        m.addTriangle(a, b, c);
        m.addTriangle(a, c, d);
    });
    return shared;
}

TGLMeshPtr sphere(int slices, int stacks, float bottomAngle, float topAngle)
{
    slices = std::clamp(slices, 3, 256);
    stacks = std::clamp(stacks, 2, 256);
    bottomAngle = std::clamp(bottomAngle, -90.f, 90.f);
    // Needs the clamped bottomAngle as its lower limit. Reversed angles such as 30 and 10 become
    // 30 and 30: a band without height, whose triangles finish() removes. Clamping before the
    // lookup also lets requests for 300 and 256 slices share one mesh.
    topAngle = std::clamp(topAngle, bottomAngle, 90.f);
    static MeshCache<std::tuple<int, int, float, float>> cache;
    return cache.get({ slices, stacks, bottomAngle, topAngle }, [&](TGLMesh& m) {
        const float lat0 = qDegreesToRadians(bottomAngle), lat1 = qDegreesToRadians(topAngle);
        for (int k = 0; k <= stacks; ++k) {
            const float f = float(k) / float(stacks);
            const float lat = lat0 + (lat1 - lat0) * f;
            for (int s = 0; s <= slices; ++s) {
                const float a = TwoPi * float(s) / float(slices);
                // At a pole every vertex of the ring is the pole itself (cos(90°) in float is not 0).
                const float across = std::abs(lat) >= float(M_PI / 2) ? 0.f : std::cos(lat);
                const QVector3D p(across * std::sin(a), std::sin(lat), across * std::cos(a));
                // On a unit sphere the position is its own normal. v runs from 0 to 1 over the
                // chosen band, not over the full sphere.
                m.addVertex(p, p, float(s) / float(slices), f);
            }
        }
        const uint32_t row = uint32_t(slices + 1);
        for (int k = 0; k < stacks; ++k)
            for (int s = 0; s < slices; ++s) {
                const uint32_t a = uint32_t(k) * row + uint32_t(s), b = a + 1, c = a + row, d = c + 1;
                // At the bottom pole a and b coincide, at the top pole c and d, so one triangle
                // per slice falls away there: a full sphere of 16 slices and 8 stacks keeps 256 -
                // 32 = 224.
                m.addTriangle(a, b, d);
                m.addTriangle(a, d, c);
            }
    });
}

TGLMeshPtr frustum(float bottomRadius, float topRadius, float height, int slices, int stacks, int loops, bool bottomCap,
                   bool topCap)
{
    slices = std::clamp(slices, 3, 256);
    stacks = std::clamp(stacks, 1, 256);
    loops = std::clamp(loops, 1, 256);
    // The side's stacks only carry the lighting between top and bottom: a small object shows
    // the same with one.
    const TGLMeshPtr coarse = stacks > 1 ? frustum(bottomRadius, topRadius, height, slices, 1, loops, bottomCap, topCap)
                                         : nullptr;
    static MeshCache<std::tuple<float, float, float, int, int, int, bool, bool>> cache;
    return cache.get({ bottomRadius, topRadius, height, slices, stacks, loops, bottomCap, topCap }, [&](TGLMesh& m) {
        // Fetched before the lookup above, since the nested call locks the same cache. It asks for
        // one stack and so goes no deeper. Holding it here keeps the coarse mesh alive as long as
        // the fine one.
        m.coarse = coarse;
        const float h = height * 0.5f;
        addSide(m, -h, bottomRadius, h, topRadius, slices, stacks, false);
        // A pointed end needs no disc. Caps bring their own vertices, as their normals differ from
        // the side's and the rim should stay a hard edge.
        if (bottomCap && bottomRadius > 0)
            addDisc(m, -h, 0, bottomRadius, slices, loops, false);
        if (topCap && topRadius > 0)
            addDisc(m, h, 0, topRadius, slices, loops, true);
    });
}

TGLMeshPtr annulus(float bottomRadius, float bottomInner, float topRadius, float topInner, float height, int slices)
{
    slices = std::clamp(slices, 3, 256);
    static MeshCache<std::tuple<float, float, float, float, float, int>> cache;
    return cache.get({ bottomRadius, bottomInner, topRadius, topInner, height, slices }, [&](TGLMesh& m) {
        const float h = height * 0.5f;
        addSide(m, -h, bottomRadius, h, topRadius, slices, 1, false);
        // The bore: same construction, but facing the axis. Where inner and outer radius are equal
        // at an end, the ring closing it has no width and finish() drops its triangles.
        addSide(m, -h, bottomInner, h, topInner, slices, 1, true);
        addDisc(m, -h, bottomInner, bottomRadius, slices, 1, false);
        addDisc(m, h, topInner, topRadius, slices, 1, true);
    });
}

} // namespace meshes
} // namespace engine
