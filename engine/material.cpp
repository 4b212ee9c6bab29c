/*
 * Stores how a surface looks and reports changes upwards: a part's setter stores the value and
 * calls notifyChanged() of its TGLMaterial, which calls NotifyChange() on the owning object.
 * Changes to a texture's image, wrap, format or filtering go through changed(), which also raises
 * the revision; enabling, mode and mapping just notify. Assignment copies settings but leaves the
 * owner pointers alone.
 */
#include "engine/material.h"

#include "engine/sceneobject.h"

#include <QFileInfo>
#include <QImageReader>
#include <atomic>

namespace engine {

namespace {
std::atomic<uint64_t> g_nextTextureId { 1 };
}

void TGLFaceProperties::SetDiffuse(const TGLColor& c)
{
    if (c == m_diffuse)
        return;
    m_diffuse = c;
    m_owner->notifyChanged();
}

void TGLFaceProperties::SetEmission(const TGLColor& c)
{
    if (c == m_emission)
        return;
    m_emission = c;
    m_owner->notifyChanged();
}

void TGLFaceProperties::SetAmbient(const TGLColor& c)
{
    if (c == m_ambient)
        return;
    m_ambient = c;
    m_owner->notifyChanged();
}

TGLFaceProperties& TGLFaceProperties::operator=(const TGLFaceProperties& other)
{
    // m_owner is left out: copying it would send this side's later changes to the other material.
    m_diffuse = other.m_diffuse;
    m_emission = other.m_emission;
    m_ambient = other.m_ambient;
    m_owner->notifyChanged();
    return *this;
}

TGLTexture::TGLTexture(TGLMaterial* owner) : m_owner(owner), m_id(g_nextTextureId++) {}

void TGLTexture::changed(bool imageChanged)
{
    // Raised before the owner is told, so that code reading the texture during the notification
    // sees the new number.
    ++m_revision;
    m_owner->notifyChanged();
}

void TGLTexture::SetEnabled(bool on)
{
    if (on == m_enabled)
        return;
    m_enabled = on;
    m_owner->notifyChanged();
}

bool TGLTexture::LoadFromFile(const QString& fileName)
{
    QImageReader reader(fileName);
    QImage image = reader.read();
    if (image.isNull()) {
        m_error = QStringLiteral("TGLTexture::LoadFromFile(): cannot read %1: %2")
                      .arg(fileName,
                           QFileInfo::exists(fileName) ? reader.errorString() : QStringLiteral("no such file"));
        // A failed load drops the old image as well, and the revision still goes up so that the
        // old picture does not pass for current.
        m_image = QImage();
        changed(true);
        return false;
    }
    m_error.clear();
    m_image = std::move(image);
    changed(true);
    return true;
}

void TGLTexture::SetImage(const QImage& image)
{
    // A deep copy: plain assignment would share the pixels, and an image wrapped around the
    // caller's own buffer would then depend on that buffer.
    m_image = image.copy();
    m_error.clear();
    changed(true);
}

void TGLTexture::SetTextureMode(TGLTextureMode m)
{
    if (m != m_mode) {
        m_mode = m;
        m_owner->notifyChanged();
    }
}

void TGLTexture::SetTextureWrap(TGLTextureWrap w)
{
    if (w != m_wrap) {
        m_wrap = w;
        changed(false);
    }
}

void TGLTexture::SetTextureFormat(TGLTextureFormat f)
{
    if (f != m_format) {
        m_format = f;
        changed(false);
    }
}

void TGLTexture::SetCompression(TGLTextureCompression c)
{
    m_compression = c;
}

void TGLTexture::SetFilteringQuality(TGLTextureFilteringQuality f)
{
    if (f != m_filtering) {
        m_filtering = f;
        changed(false);
    }
}

void TGLTexture::SetMappingMode(TGLTextureMappingMode m)
{
    if (m != m_mapping) {
        m_mapping = m;
        m_owner->notifyChanged();
    }
}

TGLTexture& TGLTexture::operator=(const TGLTexture& other)
{
    m_enabled = other.m_enabled;
    m_image = other.m_image;
    m_error = other.m_error;
    m_mode = other.m_mode;
    m_wrap = other.m_wrap;
    m_format = other.m_format;
    m_compression = other.m_compression;
    m_filtering = other.m_filtering;
    m_mapping = other.m_mapping;
    // The id stays and this texture's own revision is raised, not copied. If both stood at 3, a
    // copied 3 would hide the new image under the same id; 4 shows it.
    changed(true);
    return *this;
}

TGLMaterial::TGLMaterial(TGLBaseSceneObject* owner) : m_owner(owner) {}

TGLMaterial& TGLMaterial::operator=(const TGLMaterial& other)
{
    if (this == &other)
        return *this;
    // The assignments of both sides and of the texture notify by themselves, so an owner hears of
    // one copy four times, counting the call at the end.
    m_front = other.m_front;
    m_back = other.m_back;
    m_blending = other.m_blending;
    m_culling = other.m_culling;
    m_texture = other.m_texture;
    notifyChanged();
    return *this;
}

void TGLMaterial::SetBlendingMode(TGLBlendingMode m)
{
    if (m != m_blending) {
        m_blending = m;
        notifyChanged();
    }
}

void TGLMaterial::SetFaceCulling(TGLFaceCulling c)
{
    if (c != m_culling) {
        m_culling = c;
        notifyChanged();
    }
}

void TGLMaterial::notifyChanged()
{
    if (m_owner)
        m_owner->NotifyChange();
}

} // namespace engine
