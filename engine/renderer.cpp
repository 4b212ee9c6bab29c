#include "engine/renderer.h"

#include "engine/camera.h"
#include "engine/renderer_effects.h"
#include "engine/scene.h"
#include "engine/shapes.h"
#include "engine/skydome.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>
#include <QOpenGLShaderProgram>
#include <QVector2D>
#include <QtMath>
#include <algorithm>
#include <functional>
#include <limits>
#include <numeric>
#include <unordered_map>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace engine {

namespace {

constexpr int MaxLights = 8;
// Frames a cached mesh or texture may go undrawn before it is released.
constexpr uint64_t KeepFrames = 300;
// Layers of the shared texture arrays: a picture that fits one is stretched into the smallest
// that fits. Both sizes keep the 4:1 shape, so a title drawn small samples a level of the same
// resolution from either: a 113 x 25 title looks the same from a 128 x 32 layer (22 KB with its
// mipmaps) as from a 256 x 64 one (87 KB), which every title took before.
struct LayerSize {
    int width, height, levels;
};
constexpr LayerSize LayerSizes[] = { { 128, 32, 8 }, { 256, 64, 9 } };
constexpr int LayerSizeCount = 2, LayersPerArray = 128, FirstArrayLayers = 16;
// A picture seen small on screen only ever samples its coarse levels: its layer then holds the
// levels from a base level on (base 3 of a 128 x 32 picture: 16 x 4 and smaller, 85 bytes instead
// of 22 KB), in an array of layers of that base. The base goes no further than the level one
// texel high, so that every level keeps the size it has in the whole chain.
constexpr int MaxBaseLevel = 6;
// How many levels finer than it needs a new layer of one mesh may take to join the array of a
// layer drawn just before it on another mesh (each level four times the bytes, at most those of
// the whole chain). Along a run of one mesh the bases change slowly, a draw per change.
constexpr int JoinLevels = 3;
static_assert(LayerSizes[0].width == 4 * LayerSizes[0].height && LayerSizes[1].width == 4 * LayerSizes[1].height,
              "the texel stretch of meshes is kept for layers of 4:1");
constexpr int maxBaseOf(const LayerSize& s)
{
    int base = 0;
    while ((s.height >> (base + 1)) >= 1 && base < MaxBaseLevel)
        ++base;
    return base;
}
// Per object, in the object table the shaders read: six colours and the texture settings.
constexpr int ObjectTexels = 7, ObjectsPerRow = 128;
// Per streamed vertex: eye-space position and normal, texture coordinates, object number.
constexpr int StreamFloats = 9;
constexpr GLenum TextureArrayTarget = 0x8C1A; // GL_TEXTURE_2D_ARRAY
// GL_SAMPLE_SHADING: OpenGL 4.0's, which the OpenGL ES 3 functions Qt gives do not name.
constexpr GLenum SampleShading = 0x8C36;

// The object shaders come in variants (see ProgramVariant): software OpenGL runs both sides of
// a branch, so work a batch cannot need is compiled out rather than skipped at run time. Two-
// sided lighting only where back faces can show, texture sampling only in batches that hold a
// texture (and only of the kind bound), fog only when it is on.
const char* const VertexShader = R"(
layout(location = 0) in vec3 aPosition; // eye space
layout(location = 1) in vec3 aNormal;   // eye space
layout(location = 2) in vec2 aTexCoord;
layout(location = 3) in float aObject;

uniform mat4 uProjection;
uniform sampler2D uObjects;        // per object: 6 colours, then (layer, mode, sphere map, 0)
uniform vec4 uSceneAmbient;
uniform int uLightCount;           // parallel lights first, then point lights, then spots
uniform ivec2 uLightEnds;          // where the parallel lights and the plain point lights end
uniform vec4 uLightPosition[8];    // eye space; w = 0 for parallel light
uniform vec4 uLightDiffuse[8];
uniform vec4 uLightAmbient[8];
uniform vec3 uLightAttenuation[8]; // constant, linear, quadratic
uniform vec4 uLightSpot[8];        // eye-space direction, cos(cut-off)
uniform float uLightSpotExponent[8];

out vec4 vFront;
#if TWO_SIDED
out vec4 vBack;
#endif
#if TEXTURED
out vec3 vTexCoord;
flat out int vTextureMode;
#endif
#if FOG
out vec3 vEye;
#endif

// The attenuation of point light i at p, and the direction towards it.
float pointLight(int i, vec3 p, out vec3 l)
{
    vec3 d = uLightPosition[i].xyz - p;
    float dist = length(d);
    l = d / max(dist, 1e-6);
    vec3 k = uLightAttenuation[i];
    return 1.0 / max(k.x + k.y * dist + k.z * dist * dist, 1e-6);
}

// One loop per kind of light rather than one loop with branches: a software rasteriser runs both
// sides of a branch for every vertex, and the spot cone's pow is dear.
vec4 shade(vec3 n, vec3 p, vec4 diffuse, vec4 ambient, vec4 emission)
{
    vec3 c = emission.rgb + uSceneAmbient.rgb * ambient.rgb;
    for (int i = 0; i < uLightEnds.x; ++i) {
        vec3 l = normalize(uLightPosition[i].xyz);
        c += uLightAmbient[i].rgb * ambient.rgb + max(dot(n, l), 0.0) * uLightDiffuse[i].rgb * diffuse.rgb;
    }
    for (int i = uLightEnds.x; i < uLightEnds.y; ++i) {
        vec3 l;
        float att = pointLight(i, p, l);
        c += att * (uLightAmbient[i].rgb * ambient.rgb + max(dot(n, l), 0.0) * uLightDiffuse[i].rgb * diffuse.rgb);
    }
    for (int i = uLightEnds.y; i < uLightCount; ++i) {
        vec3 l;
        float att = pointLight(i, p, l);
        float s = dot(-l, normalize(uLightSpot[i].xyz));
        att *= s < uLightSpot[i].w ? 0.0 : pow(max(s, 0.0), uLightSpotExponent[i]);
        c += att * (uLightAmbient[i].rgb * ambient.rgb + max(dot(n, l), 0.0) * uLightDiffuse[i].rgb * diffuse.rgb);
    }
    return vec4(c, diffuse.a);
}

void main()
{
    int object = int(aObject + 0.5);
    ivec2 at = ivec2((object % 128) * 7, object / 128);
    vec3 n = normalize(aNormal);
    vFront = shade(n, aPosition, texelFetch(uObjects, at, 0), texelFetch(uObjects, at + ivec2(2, 0), 0),
                   texelFetch(uObjects, at + ivec2(1, 0), 0));
#if TWO_SIDED
    vBack = shade(-n, aPosition, texelFetch(uObjects, at + ivec2(3, 0), 0), texelFetch(uObjects, at + ivec2(5, 0), 0),
                  texelFetch(uObjects, at + ivec2(4, 0), 0));
#endif
#if TEXTURED
    vec4 texture = texelFetch(uObjects, at + ivec2(6, 0), 0);
    vTextureMode = int(texture.y + 0.5);
    if (texture.z > 0.5) {
        // Sphere (environment) mapping: texture coordinates from the reflected sight line.
        vec3 r = reflect(normalize(aPosition), n);
        float m = 2.0 * sqrt(r.x * r.x + r.y * r.y + (r.z + 1.0) * (r.z + 1.0));
        vTexCoord = vec3(r.x / m + 0.5, r.y / m + 0.5, texture.x);
    } else {
        vTexCoord = vec3(aTexCoord, texture.x);
    }
#endif
#if FOG
    vEye = aPosition;
#endif
    gl_Position = uProjection * vec4(aPosition, 1.0);
}
)";

const char* const FragmentShader = R"(
in vec4 vFront;
#if TWO_SIDED
in vec4 vBack;
#endif
#if TEXTURED
in vec3 vTexCoord;
flat in int vTextureMode;
#endif
#if FOG
in vec3 vEye;
#endif

#if TEXTURED == 1
uniform sampler2DArray uTextureArray;
#elif TEXTURED == 2
uniform sampler2D uTexture;
#endif
uniform int uFogMode;       // 0 linear, 1 exp, 2 exp2
uniform bool uFogRadial;
uniform vec4 uFogColor;     // alpha = density
uniform float uFogStart, uFogEnd;

out vec4 fragColor;

void main()
{
#if TWO_SIDED
    vec4 c = gl_FrontFacing ? vFront : vBack;
#else
    vec4 c = vFront;
#endif
#if TEXTURED
    if (vTextureMode != 0) {
#if TEXTURED == 1
        vec4 t = texture(uTextureArray, vTexCoord);
#else
        vec4 t = texture(uTexture, vTexCoord.xy);
#endif
        if (vTextureMode == 1)
            c *= t;
        else if (vTextureMode == 2)
            c.rgb = mix(c.rgb, t.rgb, t.a);
        else if (vTextureMode == 3)
            c = t;
        else
            c = vec4(mix(c.rgb, vec3(1.0), t.rgb), c.a * t.a);
    }
#endif
#if FOG
    float z = uFogRadial ? length(vEye) : -vEye.z;
    float f;
    if (uFogMode == 0)
        f = (uFogEnd - z) / max(uFogEnd - uFogStart, 1e-6);
    else if (uFogMode == 1)
        f = exp(-uFogColor.a * z);
    else
        f = exp(-(uFogColor.a * z) * (uFogColor.a * z));
    c.rgb = mix(uFogColor.rgb, c.rgb, clamp(f, 0.0, 1.0));
#endif
    fragColor = c;
}
)";

// Which variant of the object shaders a batch is drawn with.
struct ProgramVariant {
    bool twoSided = true;
    int textured = 0; // 0 none, 1 a layer of a texture array, 2 a texture of its own
    bool fog = false;
    int index() const { return (twoSided ? 6 : 0) + textured * 2 + (fog ? 1 : 0); }
};
constexpr int ProgramVariants = 12;

QByteArray variantSource(const char* body, const ProgramVariant& v)
{
    return QByteArray("#version 330 core\n#define TWO_SIDED ") + (v.twoSided ? "1" : "0") + "\n#define TEXTURED "
           + QByteArray::number(v.textured) + "\n#define FOG " + (v.fog ? "1" : "0") + "\n" + body;
}

// A texture on the GPU: a layer of a shared array, or a texture of its own.
struct GpuTexture {
    int array = -1, layer = -1;
    int base = 0; // the level of the whole chain the layer's first level is
    GLuint id = 0;
    uint64_t revision = 0;
    uint64_t lastFrame = 0;
};

// Which texture a run of objects needs bound: none yet, an array, or an own texture.
struct TextureBinding {
    GLuint id = 0;
    bool array = false;
    bool operator==(const TextureBinding&) const = default;
};

// A run of consecutive objects drawn with one call: same blending, culling and bound texture.
// plain: it holds an untextured object large on screen, so it is drawn without texture sampling
// and takes no textured object.
struct Batch {
    size_t firstIndex, indexCount;
    int blending, cull;
    TextureBinding texture;
    bool plain;
};

enum Uniform {
    uProjection,
    uObjects,
    uSceneAmbient,
    uLightCount,
    uLightEnds,
    uLightPosition,
    uLightDiffuse,
    uLightAmbient,
    uLightAttenuation,
    uLightSpot,
    uLightSpotExponent,
    uTexture,
    uTextureArray,
    uFogMode,
    uFogRadial,
    uFogColor,
    uFogStart,
    uFogEnd,
    UniformCount
};
const char* const UniformNames[UniformCount] = {
    "uProjection",   "uObjects",      "uSceneAmbient",     "uLightCount", "uLightEnds",         "uLightPosition",
    "uLightDiffuse", "uLightAmbient", "uLightAttenuation", "uLightSpot",  "uLightSpotExponent", "uTexture",
    "uTextureArray", "uFogMode",      "uFogRadial",        "uFogColor",   "uFogStart",          "uFogEnd",
};

// The smallest layer size the picture fits, or -1 when it needs a texture of its own.
int layerSizeOf(const TGLTexture& texture)
{
    if (texture.TextureWrap() != twBoth)
        return -1;
    const QSize s = texture.Image().size();
    for (int i = 0; i < LayerSizeCount; ++i)
        if (s.width() <= LayerSizes[i].width && s.height() <= LayerSizes[i].height)
            return i;
    return -1;
}

} // namespace

// The candidates of the last walk of everything by the screen cells their pixels reach, made at
// the first partial frame after the walk; the candidates changed since (their pixels may have
// moved) are kept apart and always looked at, until there are too many and the grid is made anew.
class CandidateGrid {
public:
    // Takes every frame's update of the candidates: onlyChanged false when they were made anew
    // (a walk of everything), else changed holds the places looked at again.
    void note(bool onlyChanged, const std::vector<size_t>& changed)
    {
        if (!onlyChanged) {
            m_valid = false;
            return;
        }
        for (size_t i : changed)
            if (i < m_isMoved.size() && !m_isMoved[i]) {
                m_isMoved[i] = 1;
                m_moved.push_back(i);
            }
    }
    // The places in candidates, ascending, of every candidate whose pixels may reach one of the
    // areas: those in the areas' cells and those changed since the grid was made.
    const std::vector<size_t>& near(const std::vector<TGLFrameObjects::Candidate>& candidates,
                                    const std::vector<QRect>& areas, QSize size)
    {
        if (!m_valid || m_size != size || m_count != candidates.size() || m_moved.size() > MaxMoved)
            build(candidates, size);
        ++m_stamp;
        m_found.clear();
        const auto add = [&](size_t i) {
            if (m_seen[i] != m_stamp) {
                m_seen[i] = m_stamp;
                m_found.push_back(i);
            }
        };
        for (const QRect& r : areas) {
            const QRect a = r.intersected(QRect(QPoint(), size));
            if (a.isEmpty())
                continue;
            for (int y = a.top() / Cell; y <= a.bottom() / Cell; ++y)
                for (int x = a.left() / Cell; x <= a.right() / Cell; ++x)
                    for (uint32_t i : m_cells[size_t(y * m_columns + x)])
                        add(i);
        }
        for (size_t i : m_moved)
            add(i);
        std::sort(m_found.begin(), m_found.end());
        return m_found;
    }

private:
    static constexpr int Cell = 64;
    static constexpr size_t MaxMoved = 512;

    void build(const std::vector<TGLFrameObjects::Candidate>& candidates, QSize size)
    {
        m_size = size;
        m_count = candidates.size();
        m_columns = (size.width() + Cell - 1) / Cell;
        m_rows = (size.height() + Cell - 1) / Cell;
        m_cells.assign(size_t(m_columns) * size_t(m_rows), {});
        const QRect view(QPoint(), size);
        for (size_t i = 0; i < candidates.size(); ++i) {
            const QRect r = candidates[i].rect.intersected(view);
            if (r.isEmpty())
                continue;
            for (int y = r.top() / Cell; y <= r.bottom() / Cell; ++y)
                for (int x = r.left() / Cell; x <= r.right() / Cell; ++x)
                    m_cells[size_t(y * m_columns + x)].push_back(uint32_t(i));
        }
        m_moved.clear();
        m_isMoved.assign(candidates.size(), 0);
        m_seen.assign(candidates.size(), 0);
        m_stamp = 0;
        m_valid = true;
    }

    bool m_valid = false;
    QSize m_size;
    size_t m_count = 0;
    int m_columns = 0, m_rows = 0;
    std::vector<std::vector<uint32_t>> m_cells;
    std::vector<size_t> m_moved;
    std::vector<uint8_t> m_isMoved;
    std::vector<uint32_t> m_seen;
    uint32_t m_stamp = 0;
    std::vector<size_t> m_found;
};

struct TGLRenderer::Impl {
    QOpenGLContext* context = nullptr;
    QOpenGLExtraFunctions* gl = nullptr;
    // The shader variants, built when first needed; uniformsFrame: the frame whose settings
    // (projection, lights, fog) the variant holds.
    struct Program {
        std::unique_ptr<QOpenGLShaderProgram> program;
        GLint uniforms[UniformCount] = {};
        uint64_t uniformsFrame = 0;
        bool failed = false;
    };
    Program programs[ProgramVariants];
    bool ready = false;
    QString error;
    // This frame's settings every variant gets.
    QMatrix4x4 frameProjection;
    QSize frameSize;
    const TGLSceneBuffer* frameBuffer = nullptr;
    std::unordered_map<uint64_t, GpuTexture> textures;
    // The texture arrays, each of one layer size, and the free layers (array, layer) of each size.
    std::vector<GLuint> arrays;
    std::vector<int> arraySize, arrayBase;
    qint64 layerBytes = 0;
    std::vector<std::pair<int, int>> freeLayers[LayerSizeCount][MaxBaseLevel + 1];
    // The array of the last layer this frame's stream bound: a new layer joins it when it may,
    // so that neighbours in the drawing order share a draw (see textureFor).
    int lastArray = -1;
    uint64_t lastMesh = 0;
    // Per mesh id: the least stretch of its texture coordinates (see texelStretchOf).
    std::unordered_map<uint64_t, float> texelStretch;
    // This frame's stream: vertices in eye space, indices, the object table, the batches.
    GLuint vao = 0, vertexBuffer = 0, indexBuffer = 0, objectTexture = 0;
    size_t vertexCapacity = 0, indexCapacity = 0;
    QSize objectTextureSize;
    std::vector<float> vertices;
    std::vector<uint32_t> indices;
    std::vector<float> objects;
    std::vector<Batch> batches;
    // How often the stream's storage grew while this frame was streamed (see lastStreamGrowths).
    struct StreamCapacities {
        size_t vertices, indices, objects, batches;
        int grownFrom(const StreamCapacities& o) const
        {
            return int(vertices != o.vertices) + int(indices != o.indices) + int(objects != o.objects)
                   + int(batches != o.batches);
        }
    };
    StreamCapacities streamCapacities() const
    {
        return { vertices.capacity(), indices.capacity(), objects.capacity(), batches.capacity() };
    }
    int streamGrowths = 0;
    std::unique_ptr<QOpenGLFramebufferObject> msaaFbo;
    int msaaSamples = 0; // asked for when msaaFbo was made
    // Frames drawn without multisampling went to the target since msaaFbo's last frame.
    bool msaaStale = false;
    // The target's depth buffer is the last frame's (it was drawn into, not resolved into).
    bool targetHoldsDepth = false;
    // A plain frame stands where a multisampled one was asked for.
    bool owesMultisample = false;
    // The last frame drawn was plain because the whole view changed.
    bool lastFrameMoving = false;
    // The last frame's key, to see the whole view change.
    QByteArray lastKey;
    // The objects in sight, in drawing order, kept from frame to frame; the candidates this frame
    // streams (all of them in a full frame); a copy of the drawn list for a whole comparison.
    TGLFrameObjects frameObjects;
    std::vector<const TGLFrameObjects::Candidate*> streamed;
    CandidateGrid grid;
    std::vector<TGLDrawnObject> drawnCopy;
    uint64_t lastEviction = 0;
    TGLFrameDamage damage;
    QByteArray key;
    // The sky domes and the effects' particles.
    TGLEffectsRenderer effects;
    // What changed besides the objects: the caller's rectangles and the particles'.
    std::vector<QRect> changedElsewhere;
    // The lights as the shaders get them, in eye space.
    struct Lights {
        QVector4D position[MaxLights], diffuse[MaxLights], ambient[MaxLights], spot[MaxLights];
        QVector3D attenuation[MaxLights];
        GLfloat exponent[MaxLights];
        int count = 0;
        int parallelEnd = 0, pointEnd = 0; // parallel lights first, then point lights, then spots
    } lights;
    uint64_t frame = 0;
    int drawCalls = 0;
    int objectCount = 0;
    float maxAnisotropy = 1.f;
    bool coarseLayers = true;
    void (*minSampleShading)(GLfloat) = nullptr;

    // coarsest: the coarsest base level the object's pixels allow for a layer (see baseLevelFor).
    TextureBinding textureFor(const TGLTexture& texture, float& layer, int coarsest, uint64_t mesh);
    void uploadLayer(GpuTexture& t, const TGLTexture& texture, int size, int base);
    float texelStretchOf(const TGLMesh& mesh);
    int baseLevelFor(const TGLMesh& mesh, const QMatrix4x4& modelView, QSize size, int layerSize);
    void uploadOwn(GpuTexture& t, const TGLTexture& texture);
    void freeTexture(GpuTexture& t);
    // large: the object covers much of the view, so its batch should not sample textures for it.
    void addObject(const TGLBaseSceneObject& object, const TGLMesh& mesh, const QMatrix4x4& view,
                   const TGLSceneBuffer& buffer, bool large);
    void uploadStream();
    // Draws the uploaded stream; bound textures and state carry over between calls.
    void drawBatches();
    void unbindStream();
    void computeLights(const QMatrix4x4& view);
    // Builds the variant when needed; false (with error set) when its shaders do not build.
    bool buildProgram(const ProgramVariant& variant);
    // Binds the variant with this frame's settings; null when it cannot be built.
    Program* useProgram(const ProgramVariant& variant);
    void setLights(Program& p);
    void makeKey(const TGLScene& scene, QSize size, const TGLCamera* camera, const QMatrix4x4& view,
                 const QMatrix4x4& projection, const TGLSceneBuffer& buffer);
    void release();
    void evictUnused();

    // The phases of a frame, in the order render runs them.
    // This frame's matrices, and whether only the objects that changed were looked at again.
    struct Sight {
        QMatrix4x4 view, projection;
        bool onlyChanged = false;
    };
    // plain: drawn without the multisampling asked for; samples: those the frame is drawn with.
    struct Sampling {
        bool plain = false;
        int samples = 0;
    };
    // Finds what is in sight (camera null: nothing) with its lights, effects and the frame's key.
    Sight lookAtScene(const TGLScene& scene, const TGLCamera* camera, const TGLSceneBuffer& buffer, QSize size);
    void markTexturesInSight();
    Sampling chooseSampling(const TGLSceneBuffer& buffer, const FrameOptions& options);
    // Makes the multisample buffer when needed; true when the buffer drawn into holds the last frame.
    bool prepareSampleBuffer(QSize size, const Sampling& sampling);
    // The pixels to draw again (all of them when the buffer drawn into does not hold the last frame).
    TGLDamage findDamage(QSize size, bool onlyChanged, const FrameOptions& options, bool bufferKept);
    void scissorTo(const QRect& r, QSize size);
    void clearAreas(const TGLDamage& found, const std::vector<QRect>& areas, QSize size, const TGLSceneBuffer& buffer,
                    GLuint fbo);
    // The sky, the objects and the particles, each clipped to every damaged area.
    void drawScene(const Sight& sight, const TGLSceneBuffer& buffer, QSize size, int samples, const TGLDamage& found,
                   const std::vector<QRect>& areas);
    // Builds this frame's stream from the candidates that reach into the damaged areas.
    void streamObjects(const Sight& sight, const TGLSceneBuffer& buffer, QSize size, const TGLDamage& found,
                       const std::vector<QRect>& areas);
    void resolveSamples(const std::vector<QRect>& areas, QSize size, GLuint targetFbo);
    // What the next frame may keep of this one.
    void noteFrameDrawn(const Sampling& sampling);
};

TGLRenderer::TGLRenderer() : d(std::make_unique<Impl>()) {}

TGLRenderer::~TGLRenderer()
{
    if (d->context && QOpenGLContext::currentContext() == d->context)
        releaseResources();
}

namespace {
// Software OpenGL allocates and frees megabytes of vertex data per draw. With glibc's defaults
// each frame then maps fresh pages and returns them to the system (page faults and zeroing cost
// more than the drawing). Keep freed memory for reuse instead; set once per process.
void keepFreedMemoryForReuse()
{
#ifdef __GLIBC__
    static const bool done = [] {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
        return true;
    }();
    Q_UNUSED(done);
#endif
}
} // namespace

bool TGLRenderer::initialize()
{
    keepFreedMemoryForReuse();
    d->context = QOpenGLContext::currentContext();
    if (!d->context) {
        d->error = QStringLiteral("TGLRenderer::initialize(): no current OpenGL context");
        return false;
    }
    if (d->context->format().version() < qMakePair(3, 3)) {
        d->error = QStringLiteral("TGLRenderer::initialize(): OpenGL 3.3 is needed, the context has %1.%2")
                       .arg(d->context->format().majorVersion())
                       .arg(d->context->format().minorVersion());
        return false;
    }
    d->gl = d->context->extraFunctions();
    d->gl->initializeOpenGLFunctions();
    // The commonest variant is built now, so a driver that cannot build the shaders says so here.
    if (!d->buildProgram(ProgramVariant { true, 1, false }))
        return false;
    d->effects.initialize(d->gl);
    d->ready = true;
    QOpenGLExtraFunctions* gl = d->gl;
    gl->glGenVertexArrays(1, &d->vao);
    gl->glGenBuffers(1, &d->vertexBuffer);
    gl->glGenBuffers(1, &d->indexBuffer);
    gl->glBindVertexArray(d->vao);
    gl->glBindBuffer(GL_ARRAY_BUFFER, d->vertexBuffer);
    gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d->indexBuffer);
    const GLsizei stride = StreamFloats * sizeof(float);
    const GLint sizes[4] = { 3, 3, 2, 1 };
    size_t offset = 0;
    for (GLuint i = 0; i < 4; ++i) {
        gl->glEnableVertexAttribArray(i);
        gl->glVertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
        offset += size_t(sizes[i]) * sizeof(float);
    }
    gl->glBindVertexArray(0);
    gl->glGenTextures(1, &d->objectTexture);
    gl->glBindTexture(GL_TEXTURE_2D, d->objectTexture);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    if (d->context->hasExtension("GL_EXT_texture_filter_anisotropic")
        || d->context->hasExtension("GL_ARB_texture_filter_anisotropic"))
        d->gl->glGetFloatv(0x84FF /* GL_MAX_TEXTURE_MAX_ANISOTROPY */, &d->maxAnisotropy);
    if (d->context->format().version() >= qMakePair(4, 0))
        d->minSampleShading = reinterpret_cast<void (*)(GLfloat)>(d->context->getProcAddress("glMinSampleShading"));
    d->error.clear();
    return true;
}

bool TGLRenderer::isInitialized() const
{
    return d->ready;
}

bool TGLRenderer::Impl::buildProgram(const ProgramVariant& variant)
{
    Program& p = programs[variant.index()];
    if (p.program)
        return true;
    if (p.failed)
        return false;
    auto program = std::make_unique<QOpenGLShaderProgram>();
    if (!program->addCacheableShaderFromSourceCode(QOpenGLShader::Vertex, variantSource(VertexShader, variant))
        || !program->addCacheableShaderFromSourceCode(QOpenGLShader::Fragment, variantSource(FragmentShader, variant))
        || !program->link()) {
        error = QStringLiteral("TGLRenderer: the shaders (two-sided %1, textured %2, fog %3) do not build: %4")
                    .arg(variant.twoSided)
                    .arg(variant.textured)
                    .arg(variant.fog)
                    .arg(program->log());
        p.failed = true;
        qWarning("%s", qPrintable(error)); // once: the variant is not tried again
        return false;
    }
    for (int i = 0; i < UniformCount; ++i)
        p.uniforms[i] = program->uniformLocation(UniformNames[i]);
    p.program = std::move(program);
    return true;
}

TGLRenderer::Impl::Program* TGLRenderer::Impl::useProgram(const ProgramVariant& variant)
{
    if (!buildProgram(variant))
        return nullptr;
    Program& p = programs[variant.index()];
    p.program->bind();
    if (p.uniformsFrame == frame)
        return &p;
    p.uniformsFrame = frame;
    QOpenGLShaderProgram& program = *p.program;
    const GLint* u = p.uniforms;
    program.setUniformValue(u[uTexture], 0);
    program.setUniformValue(u[uTextureArray], 1);
    program.setUniformValue(u[uObjects], 2);
    program.setUniformValue(u[uProjection], frameProjection);
    program.setUniformValue(u[uSceneAmbient], frameBuffer->AmbientColor.toVector());
    if (variant.fog) {
        const TGLFogEnvironment& fog = frameBuffer->FogEnvironment;
        program.setUniformValue(u[uFogMode], int(fog.FogMode));
        program.setUniformValue(u[uFogRadial], fog.FogDistance == fdEyeRadial);
        program.setUniformValue(u[uFogColor], fog.FogColor.toVector());
        program.setUniformValue(u[uFogStart], fog.FogStart);
        program.setUniformValue(u[uFogEnd], fog.FogEnd);
    }
    setLights(p);
    return &p;
}

QString TGLRenderer::errorString() const
{
    return d->error;
}

int TGLRenderer::lastDrawCalls() const
{
    return d->drawCalls;
}

int TGLRenderer::lastObjectCount() const
{
    return d->objectCount;
}

int TGLRenderer::lastStreamGrowths() const
{
    return d->streamGrowths;
}

void TGLRenderer::setCoarseLayers(bool on)
{
    d->coarseLayers = on;
}

qint64 TGLRenderer::layerBytes() const
{
    return d->layerBytes;
}

void TGLRenderer::releaseResources()
{
    d->release();
}

void TGLRenderer::Impl::release()
{
    if (!gl)
        return;
    gl->glDeleteVertexArrays(1, &vao);
    gl->glDeleteBuffers(1, &vertexBuffer);
    gl->glDeleteBuffers(1, &indexBuffer);
    gl->glDeleteTextures(1, &objectTexture);
    vao = vertexBuffer = indexBuffer = objectTexture = 0;
    vertexCapacity = indexCapacity = 0;
    objectTextureSize = QSize();
    for (auto& [id, t] : textures)
        if (t.id)
            gl->glDeleteTextures(1, &t.id);
    textures.clear();
    if (!arrays.empty())
        gl->glDeleteTextures(GLsizei(arrays.size()), arrays.data());
    arrays.clear();
    arraySize.clear();
    arrayBase.clear();
    layerBytes = 0;
    for (auto& ofSize : freeLayers)
        for (auto& free : ofSize)
            free.clear();
    msaaFbo.reset();
    msaaStale = targetHoldsDepth = owesMultisample = lastFrameMoving = false;
    lastKey.clear();
    frameObjects.reset();
    effects.release();
    for (Program& p : programs)
        p = Program();
    ready = false;
}

void TGLRenderer::Impl::freeTexture(GpuTexture& t)
{
    if (t.id)
        gl->glDeleteTextures(1, &t.id);
    t.id = 0;
    if (t.layer >= 0)
        freeLayers[arraySize[size_t(t.array)]][arrayBase[size_t(t.array)]].emplace_back(t.array, t.layer);
    t.array = t.layer = -1;
    t.base = 0;
}

void TGLRenderer::Impl::evictUnused()
{
    for (auto it = textures.begin(); it != textures.end();) {
        if (frame - it->second.lastFrame > KeepFrames) {
            freeTexture(it->second);
            it = textures.erase(it);
        } else {
            ++it;
        }
    }
}

void TGLRenderer::Impl::uploadLayer(GpuTexture& t, const TGLTexture& texture, int size, int base)
{
    const LayerSize& dims = LayerSizes[size];
    std::vector<std::pair<int, int>>& free = freeLayers[size][base];
    if (t.layer < 0) {
        if (free.empty()) {
            GLuint id = 0;
            gl->glGenTextures(1, &id);
            gl->glBindTexture(TextureArrayTarget, id);
            // The first arrays are small: a desktop of a few icons must not hold megabytes of layers.
            long ofSize = 0;
            for (size_t a = 0; a < arraySize.size(); ++a)
                ofSize += arraySize[a] == size && arrayBase[a] == base;
            const int layers = std::min(LayersPerArray, FirstArrayLayers << std::min<long>(ofSize, 8));
            const int levels = dims.levels - base;
            gl->glTexStorage3D(TextureArrayTarget, levels, GL_RGBA8, dims.width >> base, dims.height >> base, layers);
            gl->glTexParameteri(TextureArrayTarget, GL_TEXTURE_WRAP_S, GL_REPEAT);
            gl->glTexParameteri(TextureArrayTarget, GL_TEXTURE_WRAP_T, GL_REPEAT);
            gl->glTexParameteri(TextureArrayTarget, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
            gl->glTexParameteri(TextureArrayTarget, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            const int array = int(arrays.size());
            arrays.push_back(id);
            arraySize.push_back(size);
            arrayBase.push_back(base);
            for (int l = base; l < dims.levels; ++l)
                layerBytes += qint64(layers) * std::max(1, dims.width >> l) * std::max(1, dims.height >> l) * 4;
            for (int layer = layers - 1; layer >= 0; --layer)
                free.emplace_back(array, layer);
        }
        std::tie(t.array, t.layer) = free.back();
        free.pop_back();
        t.base = base;
    }
    gl->glBindTexture(TextureArrayTarget, arrays[size_t(t.array)]);
    // GL's first row is the bottom one: texture coordinate v = 1 is the picture's top. The levels
    // are those of the whole chain, each scaled from the one before, whatever the base.
    QImage level = texture.Image()
                       .convertToFormat(QImage::Format_RGBA8888)
                       .scaled(dims.width, dims.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                       .mirrored();
    if (texture.TextureFormat() == tfRGB)
        level = level.convertToFormat(QImage::Format_RGBX8888);
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    for (int l = 0; l < dims.levels; ++l) {
        if (l > 0)
            level = level.scaled(std::max(1, dims.width >> l), std::max(1, dims.height >> l), Qt::IgnoreAspectRatio,
                                 Qt::SmoothTransformation);
        if (l >= t.base)
            gl->glTexSubImage3D(TextureArrayTarget, l - t.base, 0, 0, t.layer, level.width(), level.height(), 1,
                                GL_RGBA, GL_UNSIGNED_BYTE, level.constBits());
    }
}

void TGLRenderer::Impl::uploadOwn(GpuTexture& t, const TGLTexture& texture)
{
    if (!t.id)
        gl->glGenTextures(1, &t.id);
    gl->glActiveTexture(GL_TEXTURE0);
    gl->glBindTexture(GL_TEXTURE_2D, t.id);
    const bool keepAlpha = texture.TextureFormat() != tfRGB;
    const QImage image =
        texture.Image().convertToFormat(keepAlpha ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888).mirrored();
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl->glTexImage2D(GL_TEXTURE_2D, 0, keepAlpha ? GL_RGBA8 : GL_RGB8, image.width(), image.height(), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, image.constBits());
    gl->glGenerateMipmap(GL_TEXTURE_2D);
    const TGLTextureWrap wrap = texture.TextureWrap();
    const bool repeatS = wrap == twBoth || wrap == twHorizontal;
    const bool repeatT = wrap == twBoth || wrap == twVertical;
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, repeatS ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, repeatT ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (maxAnisotropy > 1.f)
        gl->glTexParameterf(GL_TEXTURE_2D, 0x84FE /* GL_TEXTURE_MAX_ANISOTROPY */,
                            texture.FilteringQuality() == tfAnisotropic ? maxAnisotropy : 1.f);
}

TextureBinding TGLRenderer::Impl::textureFor(const TGLTexture& texture, float& layer, int coarsest, uint64_t mesh)
{
    auto [it, added] = textures.try_emplace(texture.Id());
    GpuTexture& t = it->second;
    t.lastFrame = frame;
    // A layer whose base is coarser than this object's pixels allow is made again with more levels.
    if (added || t.revision != texture.Revision() || (t.layer >= 0 && t.base > coarsest)) {
        t.revision = texture.Revision();
        const int size = layerSizeOf(texture);
        // A picture that changes size moves between layer sizes, or between a layer and an own texture.
        if (size >= 0 && t.id)
            freeTexture(t);
        if (t.layer >= 0 && (size < 0 || arraySize[size_t(t.array)] != size || t.base > coarsest))
            freeTexture(t);
        if (size >= 0) {
            int base = std::min(coarsest, maxBaseOf(LayerSizes[size]));
            // Any base up to the coarsest looks the same: a few levels finer than need be are taken
            // to share the array of an object of another shape before, rather than break the draw
            // (a row of icons of mixed shapes alternates between bases: a sphere's title runs round
            // it, a cube's over each face).
            const int join = mesh != lastMesh ? JoinLevels : 0;
            if (lastArray >= 0 && arraySize[size_t(lastArray)] == size && arrayBase[size_t(lastArray)] <= base
                && arrayBase[size_t(lastArray)] >= base - join)
                base = arrayBase[size_t(lastArray)];
            uploadLayer(t, texture, size, t.layer >= 0 ? t.base : base);
        } else
            uploadOwn(t, texture);
    }
    if (t.layer >= 0) {
        layer = float(t.layer);
        lastArray = t.array;
        lastMesh = mesh;
        return { arrays[size_t(t.array)], true };
    }
    layer = 0;
    return { t.id, false };
}

void TGLRenderer::Impl::computeLights(const QMatrix4x4& view)
{
    Lights& l = lights;
    int count = 0;
    // The first shining lights of the visible ones, in the order the walk found them.
    for (const TGLLightSource* light : frameObjects.lights()) {
        if (count >= MaxLights)
            break;
        if (!light->Shining())
            continue;
        const QMatrix4x4 m = view * light->AbsoluteMatrix();
        // A parallel light shines along its direction, the z axis of its own frame (the
        // direction is already in the matrix: mapping it through again would turn it twice).
        if (light->LightStyle() == lsParallel)
            l.position[count] = QVector4D(-m.mapVector(QVector3D(0, 0, 1)).normalized(), 0.f);
        else
            l.position[count] = QVector4D(m.map(QVector3D(0, 0, 0)), 1.f);
        l.diffuse[count] = light->Diffuse().toVector();
        l.ambient[count] = light->Ambient().toVector();
        l.attenuation[count] = { light->ConstAttenuation(), light->LinearAttenuation(), light->QuadraticAttenuation() };
        const bool isSpot = light->LightStyle() == lsSpot && light->SpotCutOff() < 180.f;
        l.spot[count] = QVector4D(m.mapVector(light->SpotDirection()),
                                  isSpot ? std::cos(qDegreesToRadians(light->SpotCutOff())) : -2.f);
        l.exponent[count] = light->SpotExponent();
        ++count;
    }
    l.count = count;
    // Grouped by kind for the shader, each group in tree order.
    int order[MaxLights];
    std::iota(order, order + count, 0);
    auto kind = [&](int i) { return l.position[i].w() == 0.f ? 0 : l.spot[i].w() < -1.5f ? 1 : 2; };
    std::stable_sort(order, order + count, [&](int a, int b) { return kind(a) < kind(b); });
    l.parallelEnd = int(std::count_if(order, order + count, [&](int i) { return kind(i) == 0; }));
    l.pointEnd = l.parallelEnd + int(std::count_if(order, order + count, [&](int i) { return kind(i) == 1; }));
    const Lights unsorted = l;
    for (int i = 0; i < count; ++i) {
        const int from = order[i];
        l.position[i] = unsorted.position[from];
        l.diffuse[i] = unsorted.diffuse[from];
        l.ambient[i] = unsorted.ambient[from];
        l.attenuation[i] = unsorted.attenuation[from];
        l.spot[i] = unsorted.spot[from];
        l.exponent[i] = unsorted.exponent[from];
    }
}

void TGLRenderer::Impl::setLights(Program& p)
{
    const Lights& l = lights;
    QOpenGLShaderProgram& program = *p.program;
    const GLint* u = p.uniforms;
    program.setUniformValue(u[uLightCount], l.count);
    gl->glUniform2i(u[uLightEnds], l.parallelEnd, l.pointEnd); // the program is bound
    if (l.count == 0)
        return;
    program.setUniformValueArray(u[uLightPosition], l.position, l.count);
    program.setUniformValueArray(u[uLightDiffuse], l.diffuse, l.count);
    program.setUniformValueArray(u[uLightAmbient], l.ambient, l.count);
    program.setUniformValueArray(u[uLightAttenuation], l.attenuation, l.count);
    program.setUniformValueArray(u[uLightSpot], l.spot, l.count);
    program.setUniformValueArray(u[uLightSpotExponent], l.exponent, l.count, 1);
}

namespace {
template<class T>
void appendRaw(QByteArray& bytes, const T& value)
{
    bytes.append(reinterpret_cast<const char*>(&value), sizeof(T));
}
void appendColor(QByteArray& bytes, const TGLColor& c)
{
    for (float v : { c.red, c.green, c.blue, c.alpha })
        appendRaw(bytes, v);
}
} // namespace

void TGLRenderer::Impl::makeKey(const TGLScene& scene, QSize size, const TGLCamera* camera, const QMatrix4x4& view,
                                const QMatrix4x4& projection, const TGLSceneBuffer& buffer)
{
    // Whatever touches every pixel: when any of it differs from the last frame, all is drawn.
    key.clear();
    appendRaw(key, size.width());
    appendRaw(key, size.height());
    appendColor(key, buffer.BackgroundColor);
    appendRaw(key, camera != nullptr);
    if (!camera)
        return;
    key.append(reinterpret_cast<const char*>(view.constData()), 16 * sizeof(float));
    key.append(reinterpret_cast<const char*>(projection.constData()), 16 * sizeof(float));
    appendRaw(key, buffer.FaceCulling);
    appendRaw(key, buffer.samples());
    appendRaw(key, buffer.sampleShading());
    appendRaw(key, buffer.FogEnable);
    if (buffer.FogEnable) {
        const TGLFogEnvironment& fog = buffer.FogEnvironment;
        appendColor(key, fog.FogColor);
        appendRaw(key, fog.FogStart);
        appendRaw(key, fog.FogEnd);
        appendRaw(key, int(fog.FogMode));
        appendRaw(key, int(fog.FogDistance));
    }
    appendColor(key, buffer.AmbientColor);
    const Lights& l = lights;
    appendRaw(key, l.count);
    for (int i = 0; i < l.count; ++i) {
        appendRaw(key, l.position[i]);
        appendRaw(key, l.diffuse[i]);
        appendRaw(key, l.ambient[i]);
        appendRaw(key, l.spot[i]);
        appendRaw(key, l.attenuation[i]);
        appendRaw(key, l.exponent[i]);
    }
    // The sky lies behind every pixel; some effects cannot say where they draw.
    effects.appendKey(key);
    appendRaw(key, scene.ChangesEverywhere());
}

float TGLRenderer::Impl::texelStretchOf(const TGLMesh& mesh)
{
    auto [it, added] = texelStretch.try_emplace(mesh.id, 0.f);
    if (!added)
        return it->second;
    // Per triangle, the largest stretch of its map from the surface (mesh units) to texels of a
    // 4 x 1 picture; the least of them over the mesh. A triangle whose corners share one texture
    // coordinate stretches nothing: the mesh then allows no coarse base.
    float least = std::numeric_limits<float>::max();
    const auto uv = [&](uint32_t i) {
        const float* v = &mesh.vertices[size_t(i) * TGLMesh::FloatsPerVertex];
        return QVector2D(4.f * v[6], v[7]);
    };
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
        const QVector3D e1 = mesh.position(b) - mesh.position(a), e2 = mesh.position(c) - mesh.position(a);
        const float len1 = e1.length();
        if (!(len1 > 1e-12f))
            continue;
        const QVector3D x = e1 / len1;
        const float along = QVector3D::dotProduct(e2, x);
        const float across = (e2 - along * x).length();
        if (!(across > 1e-6f * len1))
            continue; // no area: never drawn
        const QVector2D t1 = uv(b) - uv(a), t2 = uv(c) - uv(a);
        // The map L with L (len1, 0) = t1 and L (along, across) = t2, in the triangle's plane.
        const float l00 = t1.x() / len1, l10 = t1.y() / len1;
        const float l01 = (t2.x() - along * l00) / across, l11 = (t2.y() - along * l10) / across;
        const float f = l00 * l00 + l01 * l01 + l10 * l10 + l11 * l11, det = l00 * l11 - l01 * l10;
        const float largest = std::sqrt(0.5f * (f + std::sqrt(std::max(0.f, f * f - 4 * det * det))));
        least = std::min(least, largest);
    }
    if (least == std::numeric_limits<float>::max())
        least = 0;
    it->second = least;
    return least;
}

int TGLRenderer::Impl::baseLevelFor(const TGLMesh& mesh, const QMatrix4x4& modelView, QSize size, int layerSize)
{
    // The level a pixel samples is the log2 of rho, the texels a step of one pixel crosses, rounded
    // to the nearest. Over the object, rho is at least the texture's least stretch (texels per
    // mesh unit) over the largest magnification (pixels per mesh unit), halved once for the
    // sampler's rho (the larger of the components of each derivative). A layer whose first level is
    // base then samples the very texels the whole chain would, as long as base stays half a level
    // below that bound; a quarter of a level more is kept for the sampler's rounding.
    const float stretch = texelStretchOf(mesh) * float(LayerSizes[layerSize].height);
    if (!(stretch > 0.f) || mesh.bounds.empty())
        return 0;
    const QMatrix4x4& p = frameProjection;
    const bool perspective = p(3, 2) == -1.f && p(3, 3) == 0.f;
    if (!perspective && !(p(3, 2) == 0.f && p(3, 3) == 1.f))
        return 0;
    // The largest stretch of the model-view's linear part: the root of the largest eigenvalue of
    // its Gram matrix, bounded by the Gram matrix's largest row sum.
    float gram = 0;
    for (int i = 0; i < 3; ++i) {
        float row = 0;
        for (int j = 0; j < 3; ++j) {
            float g = 0;
            for (int k = 0; k < 3; ++k)
                g += modelView(k, i) * modelView(k, j);
            row += std::abs(g);
        }
        gram = std::max(gram, row);
    }
    const float scale = std::sqrt(gram);
    const float fx = std::abs(p(0, 0)) * 0.5f * float(size.width()),
                fy = std::abs(p(1, 1)) * 0.5f * float(size.height());
    float magnification = 0;
    if (perspective) {
        // At eye depth z a unit step moves a point fx / z pixels across, more off the axis; the
        // nearest depth and the widest angles over the box's corners bound those of its points.
        float nearest = std::numeric_limits<float>::max(), tx = 0, ty = 0;
        for (int i = 0; i < 8; ++i) {
            const QVector3D e = modelView.map(mesh.bounds.corner(i));
            const float z = -e.z();
            if (!(z > 1e-4f))
                return 0;
            nearest = std::min(nearest, z);
            tx = std::max(tx, std::abs(e.x()) / z);
            ty = std::max(ty, std::abs(e.y()) / z);
        }
        // The largest singular value of the projection's derivative (1 / z) [fx 0 fx tx; 0 fy fy ty]:
        // the root of the larger eigenvalue of [a b; b d], which grows with tx and ty.
        const float a = fx * fx * (1 + tx * tx), d = fy * fy * (1 + ty * ty), b = fx * fy * tx * ty;
        const float largest = 0.5f * (a + d) + std::sqrt(0.25f * (a - d) * (a - d) + b * b);
        magnification = scale * std::sqrt(largest) / nearest;
    } else {
        magnification = scale * std::max(fx, fy);
    }
    if (!(magnification > 0.f) || !std::isfinite(magnification))
        return 0;
    const float bound = std::log2(stretch / (2.f * magnification));
    if (!std::isfinite(bound))
        return 0;
    return std::clamp(int(std::floor(bound - 0.75f)), 0, maxBaseOf(LayerSizes[layerSize]));
}

void TGLRenderer::Impl::addObject(const TGLBaseSceneObject& object, const TGLMesh& mesh, const QMatrix4x4& view,
                                  const TGLSceneBuffer& buffer, bool large)
{
    const StreamCapacities before = streamCapacities();
    QMatrix4x4 model = object.AbsoluteMatrix();
    const QVector3D s = object.MeshScale();
    if (s != QVector3D(1, 1, 1))
        model.scale(s);
    const QMatrix4x4 modelView = view * model;
    const QMatrix3x3 normalMatrix = modelView.normalMatrix();

    const TGLMaterial& material = object.Material();
    const TGLTexture& texture = material.Texture();
    TextureBinding binding;
    float layer = 0, mode = 0, sphere = 0;
    if (texture.Enabled() && texture.HasImage()) {
        const int size = texture.MappingMode() == tmmSphere ? -1 : layerSizeOf(texture);
        binding = textureFor(texture, layer,
                             size < 0 || !coarseLayers ? 0 : baseLevelFor(mesh, modelView, frameSize, size), mesh.id);
        switch (texture.TextureMode()) {
        case tmModulate: mode = 1; break;
        case tmDecal: mode = 2; break;
        case tmReplace: mode = 3; break;
        case tmBlend: mode = 4; break;
        }
        sphere = texture.MappingMode() == tmmSphere ? 1.f : 0.f;
    }
    const int blending = material.BlendingMode();
    const TGLFaceCulling culling = material.FaceCulling();
    const int cull = culling == fcCull || (culling == fcBufferDefault && buffer.FaceCulling) ? 1 : 0;

    // The object's row in the table: six colours, then the texture settings.
    const int index = objectCount++;
    const TGLColor* colours[6] = {
        &material.FrontProperties().Diffuse(), &material.FrontProperties().Emission(),
        &material.FrontProperties().Ambient(), &material.BackProperties().Diffuse(),
        &material.BackProperties().Emission(), &material.BackProperties().Ambient(),
    };
    for (const TGLColor* c : colours)
        objects.insert(objects.end(), { c->red, c->green, c->blue, c->alpha });
    objects.insert(objects.end(), { layer, mode, sphere, 0.f });

    // Its triangles, in eye space, appended to the stream.
    const uint32_t base = uint32_t(vertices.size() / StreamFloats);
    const float* m = modelView.constData(); // column major
    const float objectNumber = float(index);
    const size_t at = vertices.size();
    vertices.resize(at + size_t(mesh.vertexCount()) * StreamFloats);
    float* out = &vertices[at];
    const float* in = mesh.vertices.data();
    for (int v = 0; v < mesh.vertexCount(); ++v, in += TGLMesh::FloatsPerVertex, out += StreamFloats) {
        const float x = in[0], y = in[1], z = in[2], nx = in[3], ny = in[4], nz = in[5];
        out[0] = m[0] * x + m[4] * y + m[8] * z + m[12];
        out[1] = m[1] * x + m[5] * y + m[9] * z + m[13];
        out[2] = m[2] * x + m[6] * y + m[10] * z + m[14];
        out[3] = normalMatrix(0, 0) * nx + normalMatrix(0, 1) * ny + normalMatrix(0, 2) * nz;
        out[4] = normalMatrix(1, 0) * nx + normalMatrix(1, 1) * ny + normalMatrix(1, 2) * nz;
        out[5] = normalMatrix(2, 0) * nx + normalMatrix(2, 1) * ny + normalMatrix(2, 2) * nz;
        out[6] = in[6];
        out[7] = in[7];
        out[8] = objectNumber;
    }
    // Appended without reserving the exact size: a reserve per object made the vector copy the
    // whole stream once per object (a first frame quadratic in the icon count). The frame reserves
    // its total up front, and the vector grows geometrically beyond that.
    const size_t firstIndex = indices.size();
    indices.resize(firstIndex + mesh.indices.size());
    std::transform(mesh.indices.begin(), mesh.indices.end(), indices.begin() + long(firstIndex),
                   [base](uint32_t i) { return base + i; });

    // An untextured object joins any batch, unless it is large and the batch samples a texture
    // (every one of its pixels would pay for sampling); a textured one joins a batch of its
    // texture, or one without a texture that holds nothing large.
    Batch* last = batches.empty() ? nullptr : &batches.back();
    const bool plain = mode == 0 && large;
    const bool textureFits = !last
                             || (mode == 0 ? !plain || last->texture.id == 0
                                           : last->texture == binding || (last->texture.id == 0 && !last->plain));
    if (last && last->blending == blending && last->cull == cull && textureFits) {
        last->indexCount += mesh.indices.size();
        if (mode != 0)
            last->texture = binding;
        last->plain = last->plain || plain;
    } else {
        batches.push_back(
            { firstIndex, mesh.indices.size(), blending, cull, mode != 0 ? binding : TextureBinding(), plain });
    }
    streamGrowths += streamCapacities().grownFrom(before);
}

void TGLRenderer::Impl::uploadStream()
{
    gl->glBindVertexArray(vao);
    // The buffers only grow: a new store every frame costs the driver fresh, zeroed pages.
    gl->glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    const size_t vertexBytes = vertices.size() * sizeof(float);
    if (vertexBytes > vertexCapacity) {
        vertexCapacity = std::max(vertexBytes, vertexCapacity * 2);
        gl->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexCapacity), nullptr, GL_DYNAMIC_DRAW);
    }
    gl->glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(vertexBytes), vertices.data());
    const size_t indexBytes = indices.size() * sizeof(uint32_t);
    if (indexBytes > indexCapacity) {
        indexCapacity = std::max(indexBytes, indexCapacity * 2);
        gl->glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indexCapacity), nullptr, GL_DYNAMIC_DRAW);
    }
    gl->glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(indexBytes), indices.data());

    // The object table: ObjectsPerRow objects of ObjectTexels texels to a row.
    const int rows = (objectCount + ObjectsPerRow - 1) / ObjectsPerRow;
    objects.resize(size_t(rows) * ObjectsPerRow * ObjectTexels * 4, 0.f);
    gl->glActiveTexture(GL_TEXTURE2);
    gl->glBindTexture(GL_TEXTURE_2D, objectTexture);
    const QSize needed(ObjectsPerRow * ObjectTexels, rows);
    if (objectTextureSize.width() != needed.width() || objectTextureSize.height() < needed.height()) {
        objectTextureSize = QSize(needed.width(), std::max(needed.height(), objectTextureSize.height() * 2));
        gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, objectTextureSize.width(), objectTextureSize.height(), 0,
                         GL_RGBA, GL_FLOAT, nullptr);
    }
    gl->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, needed.width(), needed.height(), GL_RGBA, GL_FLOAT, objects.data());
    gl->glActiveTexture(GL_TEXTURE0);
}

void TGLRenderer::Impl::drawBatches()
{
    int blendingSet = -1, cullSet = -1, programSet = -1;
    GLuint arrayBound = ~0u, textureBound = ~0u;
    for (const Batch& b : batches) {
        // Culled batches never show a back face: their variant lights the front alone.
        const ProgramVariant variant { b.cull == 0,
                                       b.texture.id == 0 ? 0
                                       : b.texture.array ? 1
                                                         : 2,
                                       frameBuffer->FogEnable };
        if (variant.index() != programSet) {
            if (!useProgram(variant))
                continue;
            programSet = variant.index();
        }
        if (b.blending != blendingSet) {
            if (b.blending == bmOpaque) {
                gl->glDisable(GL_BLEND);
            } else {
                gl->glEnable(GL_BLEND);
                // The frame's own alpha stays 1: it is an opaque picture, also when read back.
                gl->glBlendFuncSeparate(GL_SRC_ALPHA, b.blending == bmAdditive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA,
                                        GL_ZERO, GL_ONE);
            }
            blendingSet = b.blending;
        }
        if (b.cull != cullSet) {
            if (b.cull)
                gl->glEnable(GL_CULL_FACE);
            else
                gl->glDisable(GL_CULL_FACE);
            cullSet = b.cull;
        }
        if (b.texture.id) {
            if (b.texture.array && b.texture.id != arrayBound) {
                gl->glActiveTexture(GL_TEXTURE1);
                gl->glBindTexture(TextureArrayTarget, b.texture.id);
                arrayBound = b.texture.id;
            } else if (!b.texture.array && b.texture.id != textureBound) {
                gl->glActiveTexture(GL_TEXTURE0);
                gl->glBindTexture(GL_TEXTURE_2D, b.texture.id);
                textureBound = b.texture.id;
            }
        }
        gl->glDrawElements(GL_TRIANGLES, GLsizei(b.indexCount), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(b.firstIndex * sizeof(uint32_t)));
        ++drawCalls;
    }
}

void TGLRenderer::Impl::unbindStream()
{
    gl->glBindVertexArray(0);
    gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl->glActiveTexture(GL_TEXTURE2);
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    gl->glActiveTexture(GL_TEXTURE1);
    gl->glBindTexture(TextureArrayTarget, 0);
    gl->glActiveTexture(GL_TEXTURE0);
    gl->glBindTexture(GL_TEXTURE_2D, 0);
}

TGLRenderer::Impl::Sight TGLRenderer::Impl::lookAtScene(const TGLScene& scene, const TGLCamera* camera,
                                                        const TGLSceneBuffer& buffer, QSize size)
{
    Sight sight;
    lights.count = 0;
    effects.beginFrame();
    if (camera) {
        sight.view = camera->ViewMatrix();
        sight.projection = camera->ProjectionMatrix(size);
        sight.onlyChanged = frameObjects.update(scene, sight.view, sight.projection, size);
        grid.note(sight.onlyChanged, frameObjects.changed());
        if (!sight.onlyChanged)
            markTexturesInSight();
        for (const TGLBaseSceneObject* object : frameObjects.withEffects())
            effects.collectParticles(*object);
        for (const TGLSkyDome* sky : frameObjects.skies())
            effects.addSky(*sky);
        computeLights(sight.view);
        effects.prepare(sight.view, sight.projection, size, buffer, camera->DepthOfView() * 0.5f);
    } else {
        frameObjects.reset();
        grid.note(false, {});
    }
    makeKey(scene, size, camera, sight.view, sight.projection, buffer);
    return sight;
}

void TGLRenderer::Impl::markTexturesInSight()
{
    // A texture in sight stays uploaded, also while partial frames do not draw it.
    for (const TGLFrameObjects::Candidate& c : frameObjects.candidates()) {
        const TGLTexture& texture = c.object->Material().Texture();
        if (texture.Enabled() && texture.HasImage())
            if (auto it = textures.find(texture.Id()); it != textures.end())
                it->second.lastFrame = frame;
    }
}

TGLRenderer::Impl::Sampling TGLRenderer::Impl::chooseSampling(const TGLSceneBuffer& buffer, const FrameOptions& options)
{
    // While the whole view keeps changing (the camera moves), frames may be drawn without the
    // multisampling asked for: it costs software OpenGL as much again as the frame. The
    // multisampled frame is owed until a caller settles.
    const int wanted = buffer.samples();
    const bool viewChanged = !lastKey.isEmpty() && key != lastKey;
    lastKey = key;
    Sampling sampling;
    if (wanted > 0 && options.plainWhileMoving) {
        if (viewChanged)
            owesMultisample = true;
        sampling.plain = viewChanged || (owesMultisample && !options.settle);
    }
    lastFrameMoving = sampling.plain && viewChanged;
    sampling.samples = sampling.plain ? 0 : wanted;
    return sampling;
}

bool TGLRenderer::Impl::prepareSampleBuffer(QSize size, const Sampling& sampling)
{
    // Multisampled frames are drawn into an own buffer and resolved into the target; the buffer
    // holds the last frame unless plain frames went to the target since. Frames without
    // multisampling are drawn into the target, whose depth is then the last frame's.
    if (sampling.samples == 0) {
        if (!sampling.plain)
            msaaFbo.reset();
        return targetHoldsDepth;
    }
    // Compared with the count asked for, not the one obtained: drivers round it (llvmpipe
    // gives 4 for 2), and a buffer made anew every frame also makes every frame whole.
    if (!msaaFbo || msaaFbo->size() != size || msaaSamples != sampling.samples) {
        QOpenGLFramebufferObjectFormat format;
        format.setSamples(sampling.samples);
        format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
        msaaFbo = std::make_unique<QOpenGLFramebufferObject>(size, format);
        msaaSamples = sampling.samples;
        return false;
    }
    return !msaaStale;
}

TGLDamage TGLRenderer::Impl::findDamage(QSize size, bool onlyChanged, const FrameOptions& options, bool bufferKept)
{
    changedElsewhere.assign(options.alsoChanged.begin(), options.alsoChanged.end());
    effects.compareParticles(changedElsewhere);
    TGLDamage found;
    if (onlyChanged) {
        found = damage.CompareChanged(size, key, frameObjects.drawn(), frameObjects.changed(), changedElsewhere);
    } else {
        drawnCopy = frameObjects.drawn();
        found = damage.Compare(size, key, drawnCopy, changedElsewhere);
    }
    if (!options.targetHoldsLastFrame || !bufferKept) {
        found.full = true;
        found.rects.clear();
    }
    // Only after a walk of everything are the textures in sight known to be marked as used.
    if (!onlyChanged && frame - lastEviction >= 60) {
        evictUnused();
        lastEviction = frame;
    }
    return found;
}

void TGLRenderer::Impl::scissorTo(const QRect& r, QSize size)
{
    // GL counts rows from the bottom.
    gl->glScissor(r.x(), size.height() - r.y() - r.height(), r.width(), r.height());
}

void TGLRenderer::Impl::clearAreas(const TGLDamage& found, const std::vector<QRect>& areas, QSize size,
                                   const TGLSceneBuffer& buffer, GLuint fbo)
{
    gl->glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    gl->glViewport(0, 0, size.width(), size.height());
    const TGLColor& bg = buffer.BackgroundColor;
    gl->glClearColor(bg.red, bg.green, bg.blue, 1.f);
    gl->glDepthMask(GL_TRUE);
    if (found.full)
        gl->glDisable(GL_SCISSOR_TEST);
    else
        gl->glEnable(GL_SCISSOR_TEST);
    for (const QRect& r : areas) {
        if (!found.full)
            scissorTo(r, size);
        gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
}

void TGLRenderer::Impl::drawScene(const Sight& sight, const TGLSceneBuffer& buffer, QSize size, int samples,
                                  const TGLDamage& found, const std::vector<QRect>& areas)
{
    // Clips to one damaged rectangle; a full frame draws unclipped.
    const std::function<void(const QRect&)> clip = [&](const QRect& r) {
        if (!found.full)
            scissorTo(r, size);
    };
    if (samples > 0) {
        gl->glEnable(GL_MULTISAMPLE);
        if (minSampleShading) {
            if (buffer.sampleShading()) {
                gl->glEnable(SampleShading);
                minSampleShading(1.f);
            } else {
                gl->glDisable(SampleShading);
            }
        }
    }
    // The sky first, behind everything, whatever its place in the tree.
    effects.drawSky(areas, clip);
    gl->glEnable(GL_DEPTH_TEST);
    gl->glDepthFunc(GL_LEQUAL);
    gl->glFrontFace(GL_CCW);
    gl->glCullFace(GL_BACK);
    streamObjects(sight, buffer, size, found, areas);
    if (!batches.empty()) {
        uploadStream();
        for (const QRect& r : areas) {
            clip(r);
            drawBatches();
        }
        unbindStream();
    }
    gl->glUseProgram(0);
    // The particles last: lit by nothing, hidden by what stands before them.
    effects.drawParticles(areas, clip);
    drawCalls += effects.drawCalls();
    gl->glDisable(GL_DEPTH_TEST);
    gl->glDisable(GL_CULL_FACE);
    gl->glDisable(GL_BLEND);
    if (samples > 0 && minSampleShading)
        gl->glDisable(SampleShading);
}

void TGLRenderer::Impl::streamObjects(const Sight& sight, const TGLSceneBuffer& buffer, QSize size,
                                      const TGLDamage& found, const std::vector<QRect>& areas)
{
    vertices.clear();
    indices.clear();
    objects.clear();
    batches.clear();
    // A partial frame streams only the objects that reach into a damaged rectangle; each
    // rectangle then draws them clipped to itself, so its pixels come out as a full frame's.
    streamed.clear();
    size_t vertexCount = 0, indexCount = 0;
    const std::vector<TGLFrameObjects::Candidate>& candidates = frameObjects.candidates();
    const auto stream = [&](const TGLFrameObjects::Candidate& c) {
        streamed.push_back(&c);
        vertexCount += size_t(c.mesh->vertexCount());
        indexCount += c.mesh->indices.size();
    };
    if (found.full) {
        for (const TGLFrameObjects::Candidate& c : candidates)
            stream(c);
    } else {
        // At rest a partial frame (the turning cube's) looks only at the candidates in the
        // damaged cells, not at every icon; in drawing order, as the whole list would give them.
        for (size_t i : grid.near(candidates, areas, size)) {
            const TGLFrameObjects::Candidate& c = candidates[i];
            if (std::any_of(areas.begin(), areas.end(), [&](const QRect& r) { return r.intersects(c.rect); }))
                stream(c);
        }
    }
    // The whole stream's room at once: one allocation however many objects there are.
    const StreamCapacities before = streamCapacities();
    vertices.reserve(vertexCount * StreamFloats);
    indices.reserve(indexCount);
    const size_t tableRows = (streamed.size() + ObjectsPerRow - 1) / ObjectsPerRow;
    objects.reserve(tableRows * ObjectsPerRow * ObjectTexels * 4);
    streamGrowths = streamCapacities().grownFrom(before);
    frameProjection = sight.projection;
    frameSize = size;
    frameBuffer = &buffer;
    lastArray = -1;
    lastMesh = 0;
    for (const TGLFrameObjects::Candidate* c : streamed) {
        // Large: 128 x 128 pixels, or a sixteenth of a smaller view.
        const qint64 area = qint64(c->rect.width()) * c->rect.height();
        const bool large = area >= std::min<qint64>(16384, qint64(size.width()) * size.height() / 16);
        addObject(*c->object, *c->mesh, sight.view, buffer, large); // uploads new textures on the way
    }
}

void TGLRenderer::Impl::resolveSamples(const std::vector<QRect>& areas, QSize size, GLuint targetFbo)
{
    gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFbo->handle());
    gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, targetFbo);
    for (const QRect& r : areas) {
        const int y = size.height() - r.y() - r.height();
        gl->glBlitFramebuffer(r.x(), y, r.right() + 1, y + r.height(), r.x(), y, r.right() + 1, y + r.height(),
                              GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    gl->glBindFramebuffer(GL_FRAMEBUFFER, targetFbo);
}

void TGLRenderer::Impl::noteFrameDrawn(const Sampling& sampling)
{
    targetHoldsDepth = sampling.samples == 0;
    if (sampling.samples > 0) {
        msaaStale = false;
        owesMultisample = false;
    } else if (sampling.plain) {
        msaaStale = true;
    }
}

TGLDamage TGLRenderer::render(const TGLScene& scene, const TGLCamera* camera, const TGLSceneBuffer& buffer, QSize size,
                              unsigned targetFbo, const FrameOptions& options)
{
    if (!d->ready || size.isEmpty())
        return {};
    ++d->frame;
    d->drawCalls = 0;
    d->objectCount = 0;
    d->streamGrowths = 0;

    // What is in sight, and what changed since the last frame; then which pixels to draw again.
    const Impl::Sight sight = d->lookAtScene(scene, camera, buffer, size);
    const Impl::Sampling sampling = d->chooseSampling(buffer, options);
    const bool bufferKept = d->prepareSampleBuffer(size, sampling);
    const TGLDamage damage = d->findDamage(size, sight.onlyChanged, options, bufferKept);
    if (damage.none())
        return damage;
    const std::vector<QRect> areas = damage.areas(size);

    d->clearAreas(damage, areas, size, buffer, sampling.samples > 0 ? d->msaaFbo->handle() : targetFbo);
    if (camera)
        d->drawScene(sight, buffer, size, sampling.samples, damage, areas);
    if (sampling.samples > 0)
        d->resolveSamples(areas, size, targetFbo);
    d->gl->glDisable(GL_SCISSOR_TEST);
    d->noteFrameDrawn(sampling);
    return damage;
}

bool TGLRenderer::owesMultisample() const
{
    return d->owesMultisample;
}

bool TGLRenderer::lastFrameMoving() const
{
    return d->lastFrameMoving;
}

} // namespace engine
