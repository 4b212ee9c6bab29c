// Triangle meshes of the shapes, built on the CPU and shared: every shape of the same kind and
// parameters draws the same mesh, so a thousand equal cubes cost one vertex buffer.
#pragma once

#include "engine/types.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

// Interleaved vertices (position xyz, normal xyz, texture uv) and triangle indices.
struct TGLMesh {
    static constexpr int FloatsPerVertex = 8;
    std::vector<float> vertices;
    std::vector<uint32_t> indices;
    TGLAabb bounds;
    // Unique over the run, for caches keyed by mesh.
    uint64_t id = 0;
    // The same outline with fewer vertices, drawn for objects a few dozen pixels high; null when
    // the mesh has none.
    std::shared_ptr<const TGLMesh> coarse;

    int vertexCount() const { return int(vertices.size() / FloatsPerVertex); }
    int triangleCount() const { return int(indices.size() / 3); }
    QVector3D position(uint32_t index) const
    {
        const float* v = &vertices[size_t(index) * FloatsPerVertex];
        return { v[0], v[1], v[2] };
    }
    // Adds one vertex and returns its index.
    uint32_t addVertex(const QVector3D& p, const QVector3D& n, float u, float v);
    void addTriangle(uint32_t a, uint32_t b, uint32_t c) { indices.insert(indices.end(), { a, b, c }); }
    // Gives the mesh its id and bounds and drops triangles that cover no area (two corners in one
    // place, as at the centre of a disc); call once when it is complete.
    void finish();
};

using TGLMeshPtr = std::shared_ptr<const TGLMesh>;

// Builders. Each returns a shared mesh from a cache keyed by the parameters; a mesh stays cached
// while any object uses it.
namespace meshes {
// Unit cube centred at the origin (edges 1); objects scale it. Each face carries the whole texture.
TGLMeshPtr cube();
// Unit square in the XY plane facing +Z, texture 0..1 over it.
TGLMeshPtr plane();
// Sphere of radius 1 from latitude bottomAngle to topAngle (degrees, -90..90).
TGLMeshPtr sphere(int slices, int stacks, float bottomAngle, float topAngle);
// Frustum along Y from -height/2 to height/2 with radii at bottom and top, closed by discs;
// a radius of 0 gives a cone. loops rings the discs. With several stacks its coarse mesh has one.
TGLMeshPtr frustum(float bottomRadius, float topRadius, float height, int slices, int stacks, int loops, bool bottomCap,
                   bool topCap);
// Tube along Y with outer and inner radii at bottom and top, closed by rings.
TGLMeshPtr annulus(float bottomRadius, float bottomInner, float topRadius, float topInner, float height, int slices);
} // namespace meshes

} // namespace engine
