// Materials of scene objects: front and back colours, blending, culling and one texture.
// Plain data with change notification; the renderer reads it and uploads textures lazily.
#pragma once

#include "engine/types.h"

#include <QImage>
#include <QString>
#include <cstdint>

namespace engine {

class TGLBaseSceneObject;
class TGLMaterial;

// Colours of one face side. Defaults are those of a plain grey lit material.
class TGLFaceProperties {
public:
    explicit TGLFaceProperties(TGLMaterial* owner) : m_owner(owner) {}

    const TGLColor& Diffuse() const { return m_diffuse; }
    void SetDiffuse(const TGLColor& c);
    const TGLColor& Emission() const { return m_emission; }
    void SetEmission(const TGLColor& c);
    const TGLColor& Ambient() const { return m_ambient; }
    void SetAmbient(const TGLColor& c);

    TGLFaceProperties& operator=(const TGLFaceProperties& other);

private:
    TGLMaterial* m_owner;
    TGLColor m_diffuse { 0.8f, 0.8f, 0.8f, 1.f };
    TGLColor m_emission { 0.f, 0.f, 0.f, 1.f };
    TGLColor m_ambient { 0.2f, 0.2f, 0.2f, 1.f };
};

// The texture of a material: an image plus how it is sampled and combined. Each change of the
// image gives it a new Revision, by which the renderer knows to upload it again.
class TGLTexture {
public:
    explicit TGLTexture(TGLMaterial* owner);

    // Texturing on or off (off by default). An enabled texture without an image draws untextured.
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool on);
    bool Disabled() const { return !m_enabled; }

    // Loads the image from a picture file. Returns false and leaves the image empty when the file
    // is missing or unreadable (errorString() then names the file).
    bool LoadFromFile(const QString& fileName);
    // Copies a picture (a bitmap drawn by the caller). A null image clears the texture image.
    void SetImage(const QImage& image);
    const QImage& Image() const { return m_image; }
    bool HasImage() const { return !m_image.isNull(); }
    QString errorString() const { return m_error; }

    TGLTextureMode TextureMode() const { return m_mode; }
    void SetTextureMode(TGLTextureMode m);
    TGLTextureWrap TextureWrap() const { return m_wrap; }
    void SetTextureWrap(TGLTextureWrap w);
    TGLTextureFormat TextureFormat() const { return m_format; }
    void SetTextureFormat(TGLTextureFormat f);
    TGLTextureCompression Compression() const { return m_compression; }
    void SetCompression(TGLTextureCompression c);
    TGLTextureFilteringQuality FilteringQuality() const { return m_filtering; }
    void SetFilteringQuality(TGLTextureFilteringQuality f);
    TGLTextureMappingMode MappingMode() const { return m_mapping; }
    void SetMappingMode(TGLTextureMappingMode m);

    // Unique over the run, and bumped on every image or sampler change.
    uint64_t Id() const { return m_id; }
    uint64_t Revision() const { return m_revision; }

    TGLTexture& operator=(const TGLTexture& other);

private:
    void changed(bool imageChanged);

    TGLMaterial* m_owner;
    bool m_enabled = false;
    QImage m_image;
    QString m_error;
    TGLTextureMode m_mode = tmDecal;
    TGLTextureWrap m_wrap = twBoth;
    TGLTextureFormat m_format = tfDefault;
    TGLTextureCompression m_compression = tcDefault;
    TGLTextureFilteringQuality m_filtering = tfIsotropic;
    TGLTextureMappingMode m_mapping = tmmUser;
    uint64_t m_id;
    uint64_t m_revision = 1;
};

// Everything that decides how an object's surface looks.
class TGLMaterial {
public:
    explicit TGLMaterial(TGLBaseSceneObject* owner = nullptr);
    TGLMaterial(const TGLMaterial&) = delete;
    // Copies all settings and the image; the owner stays.
    TGLMaterial& operator=(const TGLMaterial& other);

    TGLFaceProperties& FrontProperties() { return m_front; }
    const TGLFaceProperties& FrontProperties() const { return m_front; }
    TGLFaceProperties& BackProperties() { return m_back; }
    const TGLFaceProperties& BackProperties() const { return m_back; }

    TGLBlendingMode BlendingMode() const { return m_blending; }
    void SetBlendingMode(TGLBlendingMode m);
    TGLFaceCulling FaceCulling() const { return m_culling; }
    void SetFaceCulling(TGLFaceCulling c);

    TGLTexture& Texture() { return m_texture; }
    const TGLTexture& Texture() const { return m_texture; }

    // Called by the parts above on every change; tells the owning object (and so the viewers).
    void notifyChanged();

private:
    TGLBaseSceneObject* m_owner;
    TGLFaceProperties m_front { this };
    TGLFaceProperties m_back { this };
    TGLBlendingMode m_blending = bmOpaque;
    TGLFaceCulling m_culling = fcBufferDefault;
    TGLTexture m_texture { this };
};

} // namespace engine
