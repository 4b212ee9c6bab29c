#include "engine/renderer.h"

#include "engine/camera.h"
#include "engine/scene.h"
#include "engine/shapes.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>
#include <QOpenGLShaderProgram>
#include <QtMath>
#include <unordered_map>

namespace engine {

namespace {

constexpr int MaxLights = 8;
// Frames a cached mesh or texture may go undrawn before it is released.
constexpr uint64_t KeepFrames = 300;

const char* const VertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aTexCoord;

uniform mat4 uMVP;
uniform mat4 uModelView;
uniform mat3 uNormalMatrix;
uniform bool uSphereMap;
uniform vec4 uFrontDiffuse, uFrontEmission, uFrontAmbient;
uniform vec4 uBackDiffuse, uBackEmission, uBackAmbient;
uniform vec4 uSceneAmbient;
uniform int uLightCount;
uniform vec4 uLightPosition[8];   // eye space; w = 0 for parallel light
uniform vec4 uLightDiffuse[8];
uniform vec4 uLightAmbient[8];
uniform vec3 uLightAttenuation[8]; // constant, linear, quadratic
uniform vec4 uLightSpot[8];        // eye-space direction, cos(cut-off) (-1: no spot)
uniform float uLightSpotExponent[8];

out vec4 vFront;
out vec4 vBack;
out vec2 vTexCoord;
out vec3 vEye;

vec4 shade(vec3 n, vec3 p, vec4 diffuse, vec4 ambient, vec4 emission)
{
    vec3 c = emission.rgb + uSceneAmbient.rgb * ambient.rgb;
    for (int i = 0; i < uLightCount; ++i) {
        vec3 l;
        float att = 1.0;
        if (uLightPosition[i].w == 0.0) {
            l = normalize(uLightPosition[i].xyz);
        } else {
            vec3 d = uLightPosition[i].xyz - p;
            float dist = length(d);
            l = d / max(dist, 1e-6);
            vec3 k = uLightAttenuation[i];
            att = 1.0 / max(k.x + k.y * dist + k.z * dist * dist, 1e-6);
            if (uLightSpot[i].w > -1.0) {
                float s = dot(-l, normalize(uLightSpot[i].xyz));
                att *= s < uLightSpot[i].w ? 0.0 : pow(max(s, 0.0), uLightSpotExponent[i]);
            }
        }
        c += att * (uLightAmbient[i].rgb * ambient.rgb + max(dot(n, l), 0.0) * uLightDiffuse[i].rgb * diffuse.rgb);
    }
    return vec4(c, diffuse.a);
}

void main()
{
    vec4 eye = uModelView * vec4(aPosition, 1.0);
    vec3 n = normalize(uNormalMatrix * aNormal);
    vEye = eye.xyz;
    vFront = shade(n, eye.xyz, uFrontDiffuse, uFrontAmbient, uFrontEmission);
    vBack = shade(-n, eye.xyz, uBackDiffuse, uBackAmbient, uBackEmission);
    if (uSphereMap) {
        // Sphere (environment) mapping: texture coordinates from the reflected sight line.
        vec3 r = reflect(normalize(eye.xyz), n);
        float m = 2.0 * sqrt(r.x * r.x + r.y * r.y + (r.z + 1.0) * (r.z + 1.0));
        vTexCoord = vec2(r.x / m + 0.5, r.y / m + 0.5);
    } else {
        vTexCoord = aTexCoord;
    }
    gl_Position = uMVP * vec4(aPosition, 1.0);
}
)";

const char* const FragmentShader = R"(#version 330 core
in vec4 vFront;
in vec4 vBack;
in vec2 vTexCoord;
in vec3 vEye;

uniform sampler2D uTexture;
uniform int uTextureMode;   // 0 none, 1 modulate, 2 decal, 3 replace, 4 blend
uniform int uFogMode;       // -1 off, 0 linear, 1 exp, 2 exp2
uniform bool uFogRadial;
uniform vec4 uFogColor;     // alpha = density
uniform float uFogStart, uFogEnd;

out vec4 fragColor;

void main()
{
    vec4 c = gl_FrontFacing ? vFront : vBack;
    if (uTextureMode != 0) {
        vec4 t = texture(uTexture, vTexCoord);
        if (uTextureMode == 1)
            c *= t;
        else if (uTextureMode == 2)
            c.rgb = mix(c.rgb, t.rgb, t.a);
        else if (uTextureMode == 3)
            c = t;
        else
            c.rgb = mix(c.rgb, vec3(1.0), t.rgb), c.a *= t.a;
    }
    if (uFogMode >= 0) {
        float z = uFogRadial ? length(vEye) : -vEye.z;
        float f;
        if (uFogMode == 0)
            f = (uFogEnd - z) / max(uFogEnd - uFogStart, 1e-6);
        else if (uFogMode == 1)
            f = exp(-uFogColor.a * z);
        else
            f = exp(-(uFogColor.a * z) * (uFogColor.a * z));
        c.rgb = mix(uFogColor.rgb, c.rgb, clamp(f, 0.0, 1.0));
    }
    fragColor = c;
}
)";

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    uint64_t lastFrame = 0;
    std::weak_ptr<const TGLMesh> source;
};

struct GpuTexture {
    GLuint id = 0;
    uint64_t revision = 0;
    uint64_t lastFrame = 0;
};

enum Uniform {
    uMVP, uModelView, uNormalMatrix, uSphereMap, uFrontDiffuse, uFrontEmission, uFrontAmbient,
    uBackDiffuse, uBackEmission, uBackAmbient, uSceneAmbient, uLightCount, uLightPosition, uLightDiffuse,
    uLightAmbient, uLightAttenuation, uLightSpot, uLightSpotExponent, uTexture, uTextureMode, uFogMode,
    uFogRadial, uFogColor, uFogStart, uFogEnd, UniformCount
};
const char* const UniformNames[UniformCount] = {
    "uMVP", "uModelView", "uNormalMatrix", "uSphereMap", "uFrontDiffuse", "uFrontEmission", "uFrontAmbient",
    "uBackDiffuse", "uBackEmission", "uBackAmbient", "uSceneAmbient", "uLightCount", "uLightPosition",
    "uLightDiffuse", "uLightAmbient", "uLightAttenuation", "uLightSpot", "uLightSpotExponent", "uTexture",
    "uTextureMode", "uFogMode", "uFogRadial", "uFogColor", "uFogStart", "uFogEnd",
};

} // namespace

struct TGLRenderer::Impl {
    QOpenGLContext* context = nullptr;
    QOpenGLExtraFunctions* gl = nullptr;
    std::unique_ptr<QOpenGLShaderProgram> program;
    GLint uniforms[UniformCount] = {};
    QString error;
    std::unordered_map<uint64_t, GpuMesh> meshes;
    std::unordered_map<uint64_t, GpuTexture> textures;
    std::unique_ptr<QOpenGLFramebufferObject> msaaFbo;
    uint64_t frame = 0;
    int drawCalls = 0;
    float maxAnisotropy = 1.f;
    void (*minSampleShading)(GLfloat) = nullptr;

    // What the last draw left set, to skip redundant state changes between objects.
    struct State {
        GLuint vao = ~0u;
        GLuint texture = ~0u;
        int textureMode = -1;
        int sphereMap = -1;
        int blending = -1;
        int cull = -1;
        QVector4D colours[6];
        bool coloursValid = false;
    } state;

    GpuMesh* meshFor(const TGLMeshPtr& mesh);
    GLuint textureFor(const TGLTexture& texture);
    void drawTree(const TGLBaseSceneObject& node, const QMatrix4x4& view, const QMatrix4x4& projection,
                  const TGLSceneBuffer& buffer);
    void drawObject(const TGLBaseSceneObject& object, const TGLMeshPtr& mesh, const QMatrix4x4& view,
                    const QMatrix4x4& projection, const TGLSceneBuffer& buffer);
    void setLights(const TGLScene& scene, const QMatrix4x4& view, const TGLSceneBuffer& buffer);
    void release();
    void evictUnused();
};

TGLRenderer::TGLRenderer() : d(std::make_unique<Impl>()) {}

TGLRenderer::~TGLRenderer()
{
    if (d->context && QOpenGLContext::currentContext() == d->context)
        releaseResources();
}

bool TGLRenderer::initialize()
{
    d->context = QOpenGLContext::currentContext();
    if (!d->context) {
        d->error = QStringLiteral("TGLRenderer::initialize(): no current OpenGL context");
        return false;
    }
    d->gl = d->context->extraFunctions();
    d->gl->initializeOpenGLFunctions();
    auto program = std::make_unique<QOpenGLShaderProgram>();
    if (!program->addShaderFromSourceCode(QOpenGLShader::Vertex, VertexShader) ||
        !program->addShaderFromSourceCode(QOpenGLShader::Fragment, FragmentShader) || !program->link()) {
        d->error = QStringLiteral("TGLRenderer::initialize(): the shaders do not build: %1").arg(program->log());
        return false;
    }
    for (int i = 0; i < UniformCount; ++i)
        d->uniforms[i] = program->uniformLocation(UniformNames[i]);
    d->program = std::move(program);
    if (d->context->hasExtension("GL_EXT_texture_filter_anisotropic") ||
        d->context->hasExtension("GL_ARB_texture_filter_anisotropic"))
        d->gl->glGetFloatv(0x84FF /* GL_MAX_TEXTURE_MAX_ANISOTROPY */, &d->maxAnisotropy);
    if (d->context->format().version() >= qMakePair(4, 0))
        d->minSampleShading =
            reinterpret_cast<void (*)(GLfloat)>(d->context->getProcAddress("glMinSampleShading"));
    d->error.clear();
    return true;
}

bool TGLRenderer::isInitialized() const
{
    return bool(d->program);
}

QString TGLRenderer::errorString() const
{
    return d->error;
}

int TGLRenderer::lastDrawCalls() const
{
    return d->drawCalls;
}

void TGLRenderer::releaseResources()
{
    d->release();
}

void TGLRenderer::Impl::release()
{
    if (!gl)
        return;
    for (auto& [id, m] : meshes) {
        gl->glDeleteVertexArrays(1, &m.vao);
        gl->glDeleteBuffers(1, &m.vbo);
        gl->glDeleteBuffers(1, &m.ibo);
    }
    meshes.clear();
    for (auto& [id, t] : textures)
        gl->glDeleteTextures(1, &t.id);
    textures.clear();
    msaaFbo.reset();
    program.reset();
}

void TGLRenderer::Impl::evictUnused()
{
    for (auto it = meshes.begin(); it != meshes.end();) {
        if (frame - it->second.lastFrame > KeepFrames || it->second.source.expired()) {
            gl->glDeleteVertexArrays(1, &it->second.vao);
            gl->glDeleteBuffers(1, &it->second.vbo);
            gl->glDeleteBuffers(1, &it->second.ibo);
            it = meshes.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures.begin(); it != textures.end();) {
        if (frame - it->second.lastFrame > KeepFrames) {
            gl->glDeleteTextures(1, &it->second.id);
            it = textures.erase(it);
        } else {
            ++it;
        }
    }
}

GpuMesh* TGLRenderer::Impl::meshFor(const TGLMeshPtr& mesh)
{
    auto [it, added] = meshes.try_emplace(mesh->id);
    GpuMesh& m = it->second;
    m.lastFrame = frame;
    if (!added)
        return &m;
    m.source = mesh;
    gl->glGenVertexArrays(1, &m.vao);
    gl->glBindVertexArray(m.vao);
    gl->glGenBuffers(1, &m.vbo);
    gl->glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    gl->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mesh->vertices.size() * sizeof(float)), mesh->vertices.data(),
                     GL_STATIC_DRAW);
    gl->glGenBuffers(1, &m.ibo);
    gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    gl->glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh->indices.size() * sizeof(uint32_t)),
                     mesh->indices.data(), GL_STATIC_DRAW);
    const GLsizei stride = TGLMesh::FloatsPerVertex * sizeof(float);
    gl->glEnableVertexAttribArray(0);
    gl->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    gl->glEnableVertexAttribArray(1);
    gl->glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    gl->glEnableVertexAttribArray(2);
    gl->glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    m.indexCount = GLsizei(mesh->indices.size());
    state.vao = m.vao;
    return &m;
}

GLuint TGLRenderer::Impl::textureFor(const TGLTexture& texture)
{
    auto [it, added] = textures.try_emplace(texture.Id());
    GpuTexture& t = it->second;
    t.lastFrame = frame;
    if (!added && t.revision == texture.Revision())
        return t.id;
    if (added)
        gl->glGenTextures(1, &t.id);
    t.revision = texture.Revision();
    gl->glBindTexture(GL_TEXTURE_2D, t.id);
    state.texture = t.id;
    // GL's first row is the bottom one; texture coordinate v = 1 is the picture's top.
    const bool keepAlpha = texture.TextureFormat() != tfRGB;
    const QImage image = texture.Image().convertToFormat(keepAlpha ? QImage::Format_RGBA8888
                                                                   : QImage::Format_RGBX8888).mirrored();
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
    return t.id;
}

void TGLRenderer::Impl::setLights(const TGLScene& scene, const QMatrix4x4& view, const TGLSceneBuffer& buffer)
{
    QVector4D position[MaxLights], diffuse[MaxLights], ambient[MaxLights], spot[MaxLights];
    QVector3D attenuation[MaxLights];
    GLfloat exponent[MaxLights];
    int count = 0;
    // Lights anywhere below a visible path light the scene.
    std::vector<const TGLBaseSceneObject*> stack{scene.root(), scene.cameras()};
    while (!stack.empty() && count < MaxLights) {
        const TGLBaseSceneObject* node = stack.back();
        stack.pop_back();
        for (const TGLBaseSceneObject* child : node->children()) {
            if (!child->Visible())
                continue;
            stack.push_back(child);
            const auto* light = dynamic_cast<const TGLLightSource*>(child);
            if (!light || !light->Shining() || count >= MaxLights)
                continue;
            const QMatrix4x4 m = view * light->AbsoluteMatrix();
            if (light->LightStyle() == lsParallel)
                position[count] = QVector4D(-m.mapVector(light->Direction()), 0.f);
            else
                position[count] = QVector4D(m.map(QVector3D(0, 0, 0)), 1.f);
            diffuse[count] = light->Diffuse().toVector();
            ambient[count] = light->Ambient().toVector();
            attenuation[count] = {light->ConstAttenuation(), light->LinearAttenuation(), light->QuadraticAttenuation()};
            const bool isSpot = light->LightStyle() == lsSpot && light->SpotCutOff() < 180.f;
            spot[count] = QVector4D(m.mapVector(light->SpotDirection()),
                                    isSpot ? std::cos(qDegreesToRadians(light->SpotCutOff())) : -2.f);
            exponent[count] = light->SpotExponent();
            ++count;
        }
    }
    program->setUniformValue(uniforms[uLightCount], count);
    if (count == 0)
        return;
    program->setUniformValueArray(uniforms[uLightPosition], position, count);
    program->setUniformValueArray(uniforms[uLightDiffuse], diffuse, count);
    program->setUniformValueArray(uniforms[uLightAmbient], ambient, count);
    program->setUniformValueArray(uniforms[uLightAttenuation], attenuation, count);
    program->setUniformValueArray(uniforms[uLightSpot], spot, count);
    program->setUniformValueArray(uniforms[uLightSpotExponent], exponent, count, 1);
    Q_UNUSED(buffer);
}

void TGLRenderer::Impl::drawObject(const TGLBaseSceneObject& object, const TGLMeshPtr& mesh,
                                   const QMatrix4x4& view, const QMatrix4x4& projection, const TGLSceneBuffer& buffer)
{
    GpuMesh* gpu = meshFor(mesh);
    if (gpu->vao != state.vao) {
        gl->glBindVertexArray(gpu->vao);
        state.vao = gpu->vao;
    }

    QMatrix4x4 model = object.AbsoluteMatrix();
    const QVector3D s = object.MeshScale();
    if (s != QVector3D(1, 1, 1))
        model.scale(s);
    const QMatrix4x4 modelView = view * model;
    program->setUniformValue(uniforms[uMVP], projection * modelView);
    program->setUniformValue(uniforms[uModelView], modelView);
    program->setUniformValue(uniforms[uNormalMatrix], modelView.normalMatrix());

    const TGLMaterial& material = object.Material();
    const QVector4D colours[6] = {
        material.FrontProperties().Diffuse().toVector(), material.FrontProperties().Emission().toVector(),
        material.FrontProperties().Ambient().toVector(), material.BackProperties().Diffuse().toVector(),
        material.BackProperties().Emission().toVector(), material.BackProperties().Ambient().toVector(),
    };
    for (int i = 0; i < 6; ++i)
        if (!state.coloursValid || colours[i] != state.colours[i]) {
            program->setUniformValue(uniforms[uFrontDiffuse + i], colours[i]);
            state.colours[i] = colours[i];
        }
    state.coloursValid = true;

    const TGLTexture& texture = material.Texture();
    int textureMode = 0;
    if (texture.Enabled() && texture.HasImage()) {
        const GLuint id = textureFor(texture);
        if (id != state.texture) {
            gl->glBindTexture(GL_TEXTURE_2D, id);
            state.texture = id;
        }
        switch (texture.TextureMode()) {
        case tmModulate: textureMode = 1; break;
        case tmDecal: textureMode = 2; break;
        case tmReplace: textureMode = 3; break;
        case tmBlend: textureMode = 4; break;
        }
    }
    if (textureMode != state.textureMode) {
        program->setUniformValue(uniforms[uTextureMode], textureMode);
        state.textureMode = textureMode;
    }
    const int sphereMap = textureMode != 0 && texture.MappingMode() == tmmSphere ? 1 : 0;
    if (sphereMap != state.sphereMap) {
        program->setUniformValue(uniforms[uSphereMap], sphereMap);
        state.sphereMap = sphereMap;
    }

    const int blending = material.BlendingMode();
    if (blending != state.blending) {
        if (blending == bmOpaque) {
            gl->glDisable(GL_BLEND);
        } else {
            gl->glEnable(GL_BLEND);
            // The frame's own alpha stays 1: it is an opaque picture, also when read back.
            gl->glBlendFuncSeparate(GL_SRC_ALPHA, blending == bmAdditive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA, GL_ZERO,
                                    GL_ONE);
        }
        state.blending = blending;
    }
    const TGLFaceCulling culling = material.FaceCulling();
    const int cull = culling == fcCull || (culling == fcBufferDefault && buffer.FaceCulling) ? 1 : 0;
    if (cull != state.cull) {
        if (cull)
            gl->glEnable(GL_CULL_FACE);
        else
            gl->glDisable(GL_CULL_FACE);
        state.cull = cull;
    }

    gl->glDrawElements(GL_TRIANGLES, gpu->indexCount, GL_UNSIGNED_INT, nullptr);
    ++drawCalls;
}

void TGLRenderer::Impl::drawTree(const TGLBaseSceneObject& node, const QMatrix4x4& view,
                                 const QMatrix4x4& projection, const TGLSceneBuffer& buffer)
{
    for (const TGLBaseSceneObject* child : node.children()) {
        if (!child->Visible())
            continue;
        if (TGLMeshPtr mesh = child->Mesh(); mesh && !mesh->indices.empty())
            drawObject(*child, mesh, view, projection, buffer);
        if (!child->children().empty())
            drawTree(*child, view, projection, buffer);
    }
}

void TGLRenderer::render(const TGLScene& scene, const TGLCamera* camera, const TGLSceneBuffer& buffer, QSize size,
                         unsigned targetFbo)
{
    if (!d->program || size.isEmpty())
        return;
    QOpenGLExtraFunctions* gl = d->gl;
    ++d->frame;
    d->drawCalls = 0;
    d->state = {};

    // Multisampled frames are drawn into an own buffer and resolved into the target.
    const int samples = buffer.samples();
    if (samples > 0) {
        if (!d->msaaFbo || d->msaaFbo->size() != size || d->msaaFbo->format().samples() != samples) {
            QOpenGLFramebufferObjectFormat format;
            format.setSamples(samples);
            format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
            d->msaaFbo = std::make_unique<QOpenGLFramebufferObject>(size, format);
        }
        gl->glBindFramebuffer(GL_FRAMEBUFFER, d->msaaFbo->handle());
    } else {
        d->msaaFbo.reset();
        gl->glBindFramebuffer(GL_FRAMEBUFFER, targetFbo);
    }
    gl->glViewport(0, 0, size.width(), size.height());
    const TGLColor& bg = buffer.BackgroundColor;
    gl->glClearColor(bg.red, bg.green, bg.blue, 1.f);
    gl->glDepthMask(GL_TRUE);
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    if (camera) {
        gl->glEnable(GL_DEPTH_TEST);
        gl->glDepthFunc(GL_LEQUAL);
        gl->glFrontFace(GL_CCW);
        gl->glCullFace(GL_BACK);
        if (samples > 0) {
            gl->glEnable(GL_MULTISAMPLE);
            if (d->minSampleShading) {
                if (buffer.sampleShading()) {
                    gl->glEnable(0x8C36 /* GL_SAMPLE_SHADING */);
                    d->minSampleShading(1.f);
                } else {
                    gl->glDisable(0x8C36);
                }
            }
        }
        d->program->bind();
        d->program->setUniformValue(d->uniforms[uTexture], 0);
        gl->glActiveTexture(GL_TEXTURE0);
        const QMatrix4x4 view = camera->ViewMatrix();
        const QMatrix4x4 projection = camera->ProjectionMatrix(size);
        d->program->setUniformValue(d->uniforms[uSceneAmbient], buffer.AmbientColor.toVector());
        const TGLFogEnvironment& fog = buffer.FogEnvironment;
        d->program->setUniformValue(d->uniforms[uFogMode], buffer.FogEnable ? int(fog.FogMode) : -1);
        d->program->setUniformValue(d->uniforms[uFogRadial], fog.FogDistance == fdEyeRadial);
        d->program->setUniformValue(d->uniforms[uFogColor], fog.FogColor.toVector());
        d->program->setUniformValue(d->uniforms[uFogStart], fog.FogStart);
        d->program->setUniformValue(d->uniforms[uFogEnd], fog.FogEnd);
        d->setLights(scene, view, buffer);
        d->drawTree(*scene.root(), view, projection, buffer);
        gl->glBindVertexArray(0);
        d->program->release();
        gl->glBindTexture(GL_TEXTURE_2D, 0);
        gl->glDisable(GL_DEPTH_TEST);
        gl->glDisable(GL_CULL_FACE);
        gl->glDisable(GL_BLEND);
        if (samples > 0 && d->minSampleShading)
            gl->glDisable(0x8C36);
    }

    if (samples > 0) {
        gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, d->msaaFbo->handle());
        gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, targetFbo);
        gl->glBlitFramebuffer(0, 0, size.width(), size.height(), 0, 0, size.width(), size.height(),
                              GL_COLOR_BUFFER_BIT, GL_NEAREST);
        gl->glBindFramebuffer(GL_FRAMEBUFFER, targetFbo);
    }
    if (d->frame % 60 == 0)
        d->evictUnused();
}

} // namespace engine
