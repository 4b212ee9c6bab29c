// The part of the renderer that draws what is no object's mesh: the sky domes, behind everything,
// and the particles of the objects' effects, after everything. Used by TGLRenderer only.
//
// Each frame the renderer's walk hands it the visible sky domes and the visible objects (whose
// effects give their particles); it then says what the frame key must hold (the domes: any change
// of a dome is a whole frame) and which rectangles the particles changed (where this frame's and
// last frame's particles are, unless they are exactly the same), and draws into the damaged
// rectangles. Particles are camera-facing squares in eye space, shaded as soft round spots and
// added to the picture (additive blending, depth-tested, no depth writes, unlit); all of a frame's
// particles go out in one stream and one draw per rectangle.
#pragma once

#include "engine/scenebuffer.h"
#include "engine/sceneobject.h"

#include <QByteArray>
#include <QMatrix4x4>
#include <QOpenGLExtraFunctions>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QOpenGLShaderProgram;

namespace engine {

class TGLSkyDome;

class TGLEffectsRenderer {
public:
    TGLEffectsRenderer();
    ~TGLEffectsRenderer();

    // Makes the buffers in the current context. The shaders are built at their first use; one
    // that does not build is reported once and its effect left out.
    void initialize(QOpenGLExtraFunctions* gl);
    // Frees the GL objects; the context must be current.
    void release();

    // Starts gathering a frame.
    void beginFrame();
    // A visible sky dome, in drawing order.
    void addSky(const TGLSkyDome& dome);
    // A visible object: its effects' particles join the frame (also when it is out of sight or
    // draws nothing itself).
    void collectParticles(const TGLBaseSceneObject& object);
    // After the walk: places the particles in the view. farRadius is where the sky is drawn for
    // cameras without perspective (any distance inside the far plane).
    void prepare(const QMatrix4x4& view, const QMatrix4x4& projection, QSize size, const TGLSceneBuffer& buffer,
                 float farRadius);
    // Appends to the frame key what of the sky touches every pixel.
    void appendKey(QByteArray& key) const;
    // Appends the rectangles the particles changed since the last frame and remembers this
    // frame's particles for the next comparison.
    void compareParticles(std::vector<QRect>& changed);

    // Draws the domes into the areas (scissor sets each one's clipping); depth is left untouched.
    void drawSky(const std::vector<QRect>& areas, const std::function<void(const QRect&)>& scissor);
    // Draws the particles that reach the areas (scissor sets each one's clipping), after the
    // objects: depth-tested against them, writing no depth.
    void drawParticles(const std::vector<QRect>& areas, const std::function<void(const QRect&)>& scissor);

    // Draw calls of this frame's drawSky and drawParticles together.
    int drawCalls() const { return m_drawCalls; }

    // A particle's spot may cover at most this share of the view's smaller side as its radius
    // at full strength: a spark flying past the eye would otherwise wash the whole view white.
    static constexpr float MaxSpriteShare = 0.125f;
    // The factor of a particle's brightness at eye place eye (eye space) with the radius given:
    // 1 while its spot is within MaxSpriteShare, then falling with the square of its size on
    // screen, so a larger spot adds no more light in all than one at the limit.
    static float NearSpriteFade(const QMatrix4x4& projection, const QVector3D& eye, float radius, QSize size);

private:
    // A particle placed in the view.
    struct Sprite {
        QVector3D eye;
        float radius;
        TGLColor color; // premultiplied by its alpha (and the fog)
        QRect rect;
    };
    // A dome as this frame draws it: its matrix and its parts of the sky stream.
    struct SkyDraw {
        QMatrix4x4 matrix;
        size_t firstIndex = 0, indexCount = 0;
        int firstStar = 0, starCount = 0;
    };
    void uploadSky();
    // A program built at its first use: most scenes have neither sky nor particles, and every
    // program costs the driver memory.
    struct LazyProgram {
        std::unique_ptr<QOpenGLShaderProgram> program;
        int matrix = -1;
        bool failed = false; // reported once, not tried again
    };
    LazyProgram* program(LazyProgram& p, const char* vertex, const char* fragment, const char* what);

    QOpenGLExtraFunctions* m_gl = nullptr;
    LazyProgram m_sky, m_particle;
    unsigned m_skyVao = 0, m_skyBuffer = 0, m_skyIndexBuffer = 0;
    unsigned m_particleVao = 0, m_particleBuffer = 0, m_particleIndexBuffer = 0;
    size_t m_particleCapacity = 0, m_quadCapacity = 0;
    int m_drawCalls = 0;

    std::vector<const TGLSkyDome*> m_skies;
    std::vector<SkyDraw> m_skyDraws;
    // The domes the uploaded sky stream was built from: (serial, sky revision) each.
    std::vector<std::pair<uint64_t, uint64_t>> m_skyUploaded, m_skyWanted;
    std::vector<float> m_skyVertices;
    std::vector<uint32_t> m_skyIndices;

    std::vector<Sprite> m_sprites;
    QMatrix4x4 m_projection;
    // This frame's particles (flat) and where each effect's group ends; last frame's particles
    // and each group's rectangle, for the comparison.
    std::vector<TGLParticle> m_particles, m_lastParticles;
    std::vector<size_t> m_groupEnds;
    std::vector<QRect> m_groupRects, m_lastGroupRects;
    std::vector<float> m_particleVertices;
    std::vector<uint32_t> m_quadIndices;
};

} // namespace engine
