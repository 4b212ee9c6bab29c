/*
 * Draws the sky domes and the particles of a frame, two passes that share one vertex layout. A
 * frame starts with beginFrame(), gathers its input through addSky() and collectParticles(), and
 * then needs prepare(), which turns the lists into sky matrices and eye-space sprites with their
 * screen rectangles. appendKey() and compareParticles() use those results to tell what differs
 * from the frame before, and drawSky() and drawParticles() draw once per area, calling the given
 * scissor function before each. Sky vertices stay in their buffer until the list of domes or their
 * revisions change, while particles are streamed again at each draw.
 */
#include "engine/renderer_effects.h"

#include "engine/frame_damage.h"
#include "engine/skydome.h"

#include <QOpenGLShaderProgram>
#include <algorithm>
#include <cstring>

namespace engine {

namespace {

// Per vertex: position, two more numbers (a particle's corner; a star's point size), colour.
constexpr int EffectFloats = 9;
constexpr GLenum ProgramPointSize = 0x8642; // GL_PROGRAM_POINT_SIZE

// compareParticles() runs memcmp over whole arrays of these. Padding between members would hold
// arbitrary bytes and report changes where there are none.
static_assert(sizeof(TGLParticle) == 8 * sizeof(float), "particles are compared as plain bytes");

// The sky: bands whose colours run between their corners, and stars as points.
const char* const SkyVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aDirection; // in the dome's own coordinates
layout(location = 1) in vec2 aSize;      // x: a star's point size
layout(location = 2) in vec4 aColor;
uniform mat4 uMatrix; // projection * turn of the view * turn of the dome
out vec4 vColor;

void main()
{
    vColor = aColor;
    vec4 p = uMatrix * vec4(aDirection, 1.0);
    // Beyond everything, yet inside the far plane; behind the eye it is clipped as it should.
    gl_Position = vec4(p.xy, p.w * 0.99999, p.w);
    gl_PointSize = aSize.x;
}
)";

// Blending is off for the sky and alpha is written as 1, so the alpha of a band's or star's colour
// has no effect.
const char* const SkyFragmentShader = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;

void main()
{
    fragColor = vec4(vColor.rgb, 1.0);
}
)";

// Particles: squares facing the eye, shaded as soft round spots. Kept to the least work per
// pixel, which is what they cost on software OpenGL.
const char* const ParticleVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition; // eye space
layout(location = 1) in vec2 aCorner;   // -1..1
layout(location = 2) in vec4 aColor;    // premultiplied by its alpha
uniform mat4 uMatrix;                   // projection
flat out vec4 vColor;                   // one colour a particle: nothing to interpolate
noperspective out vec2 vCorner;         // the square lies at one depth: screen interpolation

void main()
{
    vColor = aColor;
    vCorner = aCorner;
    gl_Position = uMatrix * vec4(aPosition, 1.0);
}
)";

// The falloff is (1 - r²)²: halfway to the rim r² is 0.25 and the light 0.75² = 0.5625. In the
// square's corners r² is 2, which max() turns into 0, so they add nothing.
const char* const ParticleFragmentShader = R"(#version 330 core
flat in vec4 vColor;
noperspective in vec2 vCorner;
out vec4 fragColor;

void main()
{
    // Full in the middle, fading to nothing at the rim.
    float d = max(1.0 - dot(vCorner, vCorner), 0.0);
    fragColor = vec4(vColor.rgb * (d * d), 1.0);
}
)";

// Returns null on failure, with the program's log in error. The || chain stops at the first step
// that fails, so the log belongs to that step.
std::unique_ptr<QOpenGLShaderProgram> buildProgram(const char* vertex, const char* fragment, const char* what,
                                                   QString& error)
{
    auto program = std::make_unique<QOpenGLShaderProgram>();
    if (!program->addCacheableShaderFromSourceCode(QOpenGLShader::Vertex, vertex)
        || !program->addCacheableShaderFromSourceCode(QOpenGLShader::Fragment, fragment) || !program->link()) {
        error = QStringLiteral("TGLRenderer: the %1 shaders do not build: %2").arg(QLatin1String(what), program->log());
        return {};
    }
    return program;
}

// Records the layout in the bound vertex array, reading from whatever buffer is bound to
// GL_ARRAY_BUFFER at the time; both must be bound before the call. The sizes 3, 2, 4 add up to
// EffectFloats and give byte offsets 0, 12 and 20 in a stride of 36.
void setLayout(QOpenGLExtraFunctions* gl)
{
    const GLsizei stride = EffectFloats * sizeof(float);
    const GLint sizes[3] = { 3, 2, 4 };
    size_t offset = 0;
    for (GLuint i = 0; i < 3; ++i) {
        gl->glEnableVertexAttribArray(i);
        gl->glVertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
        offset += size_t(sizes[i]) * sizeof(float);
    }
}

// Appends one vertex of EffectFloats numbers; their order must match setLayout() and the shaders'
// locations.
void push(std::vector<float>& out, const QVector3D& p, float a, float b, const TGLColor& c)
{
    out.insert(out.end(), { p.x(), p.y(), p.z(), a, b, c.red, c.green, c.blue, c.alpha });
}

} // namespace

// Dims a particle so near the eye that its spot would cover much of the screen. The result is a
// factor for its light, 1 up to the size limit and falling with the square beyond it.
float TGLEffectsRenderer::NearSpriteFade(const QMatrix4x4& projection, const QVector3D& eye, float radius, QSize size)
{
    // At or behind the eye's plane the division below has no meaning. The negated test also
    // catches a NaN depth.
    if (!(eye.z() < 0.f))
        return 1.f;
    // The radius on screen: projection(1, 1) scales height to the range -1..1, and half the
    // viewport's height turns that into pixels.
    const float pixels = radius * projection(1, 1) * 0.5f * float(size.height()) / -eye.z();
    const float limit = MaxSpriteShare * float(std::min(size.width(), size.height()));
    if (!(pixels > limit))
        return 1.f;
    // The light a spot of the limit's size would add, spread over the larger one.
    const float k = limit / pixels;
    // Squared because area grows with the square of the radius: a spot twice the limit covers four
    // times the pixels, so each gets a quarter of the light.
    return k * k;
}

TGLEffectsRenderer::TGLEffectsRenderer() = default;

// Deletes no vertex arrays or buffers; release() has to do that while the context is current.
TGLEffectsRenderer::~TGLEffectsRenderer() = default;

void TGLEffectsRenderer::initialize(QOpenGLExtraFunctions* gl)
{
    m_gl = gl;
    GLuint ids[4] = {};
    gl->glGenVertexArrays(2, ids);
    m_skyVao = ids[0];
    m_particleVao = ids[1];
    gl->glGenBuffers(4, ids);
    m_skyBuffer = ids[0];
    m_skyIndexBuffer = ids[1];
    m_particleBuffer = ids[2];
    m_particleIndexBuffer = ids[3];
    // The vertex array remembers its index buffer and, through setLayout(), the buffer behind each
    // attribute. Later draws therefore bind only the vertex array.
    gl->glBindVertexArray(m_skyVao);
    gl->glBindBuffer(GL_ARRAY_BUFFER, m_skyBuffer);
    gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_skyIndexBuffer);
    setLayout(gl);
    gl->glBindVertexArray(m_particleVao);
    gl->glBindBuffer(GL_ARRAY_BUFFER, m_particleBuffer);
    gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_particleIndexBuffer);
    setLayout(gl);
    gl->glBindVertexArray(0);
    gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    // The new buffers are empty, so nothing may count as uploaded and the capacities start at
    // zero; otherwise the first draw would skip filling them.
    m_skyUploaded.clear();
    m_particleCapacity = m_quadCapacity = 0;
}

// Needs the context current. Zeroing the names makes a second call return at once, and resetting
// the two programs also forgets a failed build, so they are tried again after the next
// initialize().
void TGLEffectsRenderer::release()
{
    if (!m_gl || !m_skyVao)
        return;
    const GLuint arrays[2] = { m_skyVao, m_particleVao };
    m_gl->glDeleteVertexArrays(2, arrays);
    const GLuint buffers[4] = { m_skyBuffer, m_skyIndexBuffer, m_particleBuffer, m_particleIndexBuffer };
    m_gl->glDeleteBuffers(4, buffers);
    m_skyVao = m_particleVao = m_skyBuffer = m_skyIndexBuffer = m_particleBuffer = m_particleIndexBuffer = 0;
    m_skyUploaded.clear();
    m_particleCapacity = m_quadCapacity = 0;
    m_sky = {};
    m_particle = {};
}

// Builds the program at its first use, so a scene without domes or particles never compiles their
// shaders. Returns null when the build fails, now or earlier, and callers then skip their pass.
TGLEffectsRenderer::LazyProgram* TGLEffectsRenderer::program(LazyProgram& p, const char* vertex, const char* fragment,
                                                             const char* what)
{
    if (p.program)
        return &p;
    if (p.failed)
        return nullptr;
    QString error;
    p.program = buildProgram(vertex, fragment, what, error);
    if (!p.program) {
        p.failed = true;
        qWarning("%s", qPrintable(error)); // once: the effect is left out from now on
        return nullptr;
    }
    p.matrix = p.program->uniformLocation("uMatrix");
    return &p;
}

// Leaves m_lastParticles and m_lastGroupRects alone: compareParticles() needs them from the frame
// before.
void TGLEffectsRenderer::beginFrame()
{
    m_drawCalls = 0;
    m_skies.clear();
    m_skyDraws.clear();
    m_particles.clear();
    m_groupEnds.clear();
    m_groupRects.clear();
    m_sprites.clear();
}

// Keeps only the address, so the dome must live until the frame is drawn; prepare(), appendKey()
// and uploadSky() all read it.
void TGLEffectsRenderer::addSky(const TGLSkyDome& dome)
{
    m_skies.push_back(&dome);
}

// Appends each effect's particles to one list and notes where its group ends. Effects that yield
// 3, 0 and 2 particles leave the ends 3 and 5: one without particles makes no group.
void TGLEffectsRenderer::collectParticles(const TGLBaseSceneObject& object)
{
    for (const auto& effect : object.Effects()) {
        effect->CollectParticles(m_particles);
        if (m_particles.size() > (m_groupEnds.empty() ? 0 : m_groupEnds.back()))
            m_groupEnds.push_back(m_particles.size());
    }
}

// Call once all domes and particles of the frame are gathered, and before the comparing and
// drawing methods, which rely on what it fills in.
void TGLEffectsRenderer::prepare(const QMatrix4x4& view, const QMatrix4x4& projection, QSize size,
                                 const TGLSceneBuffer& buffer, float farRadius)
{
    // The sky turns with the view and the dome, never moves: translations are dropped.
    QMatrix4x4 viewTurn = view;
    viewTurn.setColumn(3, QVector4D(0, 0, 0, 1));
    size_t vertexBase = 0, indexBase = 0;
    m_skyWanted.clear();
    for (const TGLSkyDome* dome : m_skies) {
        const TGLSkyGeometry& geometry = dome->Geometry();
        QMatrix4x4 domeTurn = dome->AbsoluteMatrix();
        domeTurn.setColumn(3, QVector4D(0, 0, 0, 1));
        SkyDraw draw;
        draw.matrix = projection * viewTurn * domeTurn;
        // Applied to the vertices first, so directions of unit length land at farRadius from the
        // eye before they are turned and projected.
        draw.matrix.scale(farRadius);
        draw.firstIndex = indexBase;
        draw.indexCount = geometry.indices.size();
        vertexBase += geometry.vertices.size();
        indexBase += geometry.indices.size();
        // A dome's stars follow its band vertices in the shared buffer. With 10 vertices and 5
        // stars, the first dome's stars start at 10 and the next dome at 15; uploadSky() must
        // write them in this same order.
        draw.firstStar = int(vertexBase);
        draw.starCount = dome->Stars().Count();
        vertexBase += size_t(draw.starCount);
        m_skyDraws.push_back(draw);
        m_skyWanted.emplace_back(dome->Serial(), dome->SkyRevision());
    }

    m_projection = projection;
    const TGLFogEnvironment& fog = buffer.FogEnvironment;
    size_t begin = 0;
    for (size_t end : m_groupEnds) {
        QRect groupRect;
        for (size_t i = begin; i < end; ++i) {
            const TGLParticle& p = m_particles[i];
            // Written as a negated test so that a NaN size is skipped along with zero and negative
            // ones.
            if (!(p.size > 0.f))
                continue;
            const QVector3D eye = view.map(p.position);
            const float radius = p.size * 0.5f;
            const QRect rect = TGLFrameDamage::SpriteRect(projection, eye, radius, size);
            if (rect.isEmpty())
                continue;
            // Added light fades with distance as fog hides it; it must not turn into fog colour.
            const float a = p.color.alpha * (buffer.FogEnable ? fog.factor(eye) : 1.f)
                            * NearSpriteFade(projection, eye, radius, size);
            // The blending adds colours without looking at alpha, so all fading must already be in
            // them: red 1 with alpha 0.8, fog factor 0.5 and no near fade becomes 0.4.
            const TGLColor premultiplied(p.color.red * a, p.color.green * a, p.color.blue * a, 1.f);
            m_sprites.push_back({ eye, radius, premultiplied, rect });
            groupRect = groupRect.united(rect);
        }
        // Stored even when empty, so there is one rectangle per group; compareParticles() filters
        // out the empty ones.
        m_groupRects.push_back(groupRect);
        begin = end;
    }
}

// Adds what decides the sky's look apart from the camera: the number of domes, then each one's
// serial, revision and turn. Must follow prepare(), which fills m_skyWanted with one entry per
// dome.
void TGLEffectsRenderer::appendKey(QByteArray& key) const
{
    const int count = int(m_skies.size());
    key.append(reinterpret_cast<const char*>(&count), sizeof(count));
    for (size_t i = 0; i < m_skies.size(); ++i) {
        key.append(reinterpret_cast<const char*>(&m_skyWanted[i]), sizeof(m_skyWanted[i]));
        const QMatrix4x4& m = m_skies[i]->AbsoluteMatrix();
        // Only the three turning columns: the fourth holds the dome's position, which prepare()
        // drops, so moving a dome leaves the key unchanged.
        for (int c = 0; c < 3; ++c) {
            const QVector4D column = m.column(c);
            key.append(reinterpret_cast<const char*>(&column), sizeof(column));
        }
    }
}

// Compares the particles themselves, not their place on screen, so a camera move alone reports
// nothing here. Call it once per frame after prepare(), since the swap at the end takes this
// frame's particles away; drawParticles() needs only m_sprites.
void TGLEffectsRenderer::compareParticles(std::vector<QRect>& changed)
{
    const size_t bytes = m_particles.size() * sizeof(TGLParticle);
    const bool same = m_particles.size() == m_lastParticles.size()
                      && (bytes == 0 || std::memcmp(m_particles.data(), m_lastParticles.data(), bytes) == 0);
    if (!same) {
        // If any particle differs, every group is reported, both where it was, to wipe the old
        // light, and where it is now.
        for (const QRect& r : m_lastGroupRects)
            if (!r.isEmpty())
                changed.push_back(r);
        for (const QRect& r : m_groupRects)
            if (!r.isEmpty())
                changed.push_back(r);
    }
    // The lists swap: this frame's become the last ones, and the old ones are cleared and
    // refilled by the next frame, keeping their memory.
    std::swap(m_particles, m_lastParticles);
    std::swap(m_groupRects, m_lastGroupRects);
}

void TGLEffectsRenderer::uploadSky()
{
    // The lists hold serial and revision in drawing order, so adding, removing, reordering or
    // editing domes uploads again. Turning one changes only its matrix and uploads nothing.
    if (m_skyWanted == m_skyUploaded)
        return;
    m_skyVertices.clear();
    m_skyIndices.clear();
    for (const TGLSkyDome* dome : m_skies) {
        const TGLSkyGeometry& geometry = dome->Geometry();
        // Each dome's indices count from its own first vertex. Adding the number of vertices
        // already written, stars of earlier domes included, makes them point into the shared
        // buffer.
        const uint32_t base = uint32_t(m_skyVertices.size() / EffectFloats);
        for (const TGLSkyGeometry::Vertex& v : geometry.vertices)
            push(m_skyVertices, v.direction, 0, 0, v.color);
        for (uint32_t i : geometry.indices)
            m_skyIndices.push_back(base + i);
        for (const TGLSkyDomeStar& star : dome->Stars().all())
            push(m_skyVertices, star.Direction(), star.PointSize(), 0, star.Color);
    }
    // Bound first because the index buffer's binding belongs to the vertex array: the
    // GL_ELEMENT_ARRAY_BUFFER upload below goes to the sky's own buffer.
    m_gl->glBindVertexArray(m_skyVao);
    m_gl->glBindBuffer(GL_ARRAY_BUFFER, m_skyBuffer);
    m_gl->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_skyVertices.size() * sizeof(float)), m_skyVertices.data(),
                       GL_STATIC_DRAW);
    m_gl->glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m_skyIndices.size() * sizeof(uint32_t)), m_skyIndices.data(),
                       GL_STATIC_DRAW);
    m_skyUploaded = m_skyWanted;
}

void TGLEffectsRenderer::drawSky(const std::vector<QRect>& areas, const std::function<void(const QRect&)>& scissor)
{
    if (m_skyDraws.empty())
        return;
    LazyProgram* sky = program(m_sky, SkyVertexShader, SkyFragmentShader, "sky");
    if (!sky)
        return;
    QOpenGLExtraFunctions* gl = m_gl;
    uploadSky();
    sky->program->bind();
    gl->glBindVertexArray(m_skyVao);
    // Behind everything: drawn first, leaving the depth buffer clear for the objects.
    gl->glDisable(GL_DEPTH_TEST);
    gl->glDepthMask(GL_FALSE);
    gl->glDisable(GL_BLEND);
    gl->glDisable(GL_CULL_FACE);
    // Without this OpenGL ignores gl_PointSize and draws all stars at one fixed size.
    gl->glEnable(ProgramPointSize);
    for (const QRect& area : areas) {
        scissor(area);
        for (const SkyDraw& draw : m_skyDraws) {
            sky->program->setUniformValue(sky->matrix, draw.matrix);
            if (draw.indexCount > 0) {
                gl->glDrawElements(GL_TRIANGLES, GLsizei(draw.indexCount), GL_UNSIGNED_INT,
                                   reinterpret_cast<void*>(draw.firstIndex * sizeof(uint32_t)));
                ++m_drawCalls;
            }
            if (draw.starCount > 0) {
                gl->glDrawArrays(GL_POINTS, draw.firstStar, draw.starCount);
                ++m_drawCalls;
            }
        }
    }
    gl->glDisable(ProgramPointSize);
    // Clearing the depth buffer obeys this mask too, so leaving it off would make a later clear do
    // nothing.
    gl->glDepthMask(GL_TRUE);
    gl->glBindVertexArray(0);
    sky->program->release();
}

// The areas must not overlap: light is added once per area, so a pixel lying in two of them would
// get it twice.
void TGLEffectsRenderer::drawParticles(const std::vector<QRect>& areas,
                                       const std::function<void(const QRect&)>& scissor)
{
    if (m_sprites.empty())
        return;
    LazyProgram* particle = program(m_particle, ParticleVertexShader, ParticleFragmentShader, "particle");
    if (!particle)
        return;
    QOpenGLExtraFunctions* gl = m_gl;
    // Only the particles that reach a damaged rectangle, in their order: where they overlap, the
    // sums come out as in a full frame.
    m_particleVertices.clear();
    size_t quads = 0;
    for (const Sprite& s : m_sprites) {
        // A particle that touches an area is kept whole and drawn for every area; the scissor cuts
        // off the rest.
        if (!std::any_of(areas.begin(), areas.end(), [&](const QRect& r) { return r.intersects(s.rect); }))
            continue;
        const float x = s.eye.x(), y = s.eye.y(), z = s.eye.z(), r = s.radius;
        push(m_particleVertices, { x - r, y - r, z }, -1, -1, s.color);
        push(m_particleVertices, { x + r, y - r, z }, 1, -1, s.color);
        push(m_particleVertices, { x + r, y + r, z }, 1, 1, s.color);
        push(m_particleVertices, { x - r, y + r, z }, -1, 1, s.color);
        ++quads;
    }
    if (quads == 0)
        return;
    gl->glBindVertexArray(m_particleVao);
    // Grows to at least double, so a slowly rising count seldom rebuilds: 101 particles after room
    // for 100 make indices for 200. Particle 1 gets 4, 5, 6 and 4, 6, 7, the two triangles of its
    // square.
    if (quads > m_quadCapacity) {
        // The corners' order is the same for every particle: the indices are made once per size.
        m_quadCapacity = std::max(quads, m_quadCapacity * 2);
        m_quadIndices.clear();
        for (uint32_t q = 0; q < uint32_t(m_quadCapacity); ++q) {
            const uint32_t a = 4 * q;
            m_quadIndices.insert(m_quadIndices.end(), { a, a + 1, a + 2, a, a + 2, a + 3 });
        }
        gl->glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m_quadIndices.size() * sizeof(uint32_t)),
                         m_quadIndices.data(), GL_STATIC_DRAW);
    }
    gl->glBindBuffer(GL_ARRAY_BUFFER, m_particleBuffer);
    const size_t bytes = m_particleVertices.size() * sizeof(float);
    if (bytes > m_particleCapacity) {
        m_particleCapacity = std::max(bytes, m_particleCapacity * 2);
        gl->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_particleCapacity), nullptr, GL_DYNAMIC_DRAW);
    }
    // Fills only the front of the buffer. What lies behind is stale or undefined but never read,
    // as the draw stops at quads * 6 indices.
    gl->glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), m_particleVertices.data());

    particle->program->bind();
    particle->program->setUniformValue(particle->matrix, m_projection);
    gl->glEnable(GL_DEPTH_TEST);
    gl->glDepthFunc(GL_LEQUAL);
    // Objects in front still hide particles, but particles do not hide each other, so overlapping
    // ones all add their light.
    gl->glDepthMask(GL_FALSE);
    gl->glDisable(GL_CULL_FACE);
    gl->glEnable(GL_BLEND);
    // Light added to what is there (the colours come premultiplied); the frame's alpha stays 1.
    gl->glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
    for (const QRect& area : areas) {
        scissor(area);
        gl->glDrawElements(GL_TRIANGLES, GLsizei(quads * 6), GL_UNSIGNED_INT, nullptr);
        ++m_drawCalls;
    }
    gl->glDepthMask(GL_TRUE);
    gl->glDisable(GL_BLEND);
    gl->glDisable(GL_DEPTH_TEST);
    gl->glBindVertexArray(0);
    gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    particle->program->release();
}

} // namespace engine
