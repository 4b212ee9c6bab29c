// Small value types shared by the whole engine: colours, boxes, rays and the product's enumerations.
// Everything here is plain data; nothing needs a GL context.
#pragma once

#include <QColor>
#include <QVector3D>
#include <QVector4D>
#include <limits>

namespace engine {

// An RGBA colour with float channels from 0 to 1, as materials, lights and the viewer keep them.
struct TGLColor {
    float red = 0.f, green = 0.f, blue = 0.f, alpha = 1.f;

    constexpr TGLColor() = default;
    constexpr TGLColor(float r, float g, float b, float a = 1.f) : red(r), green(g), blue(b), alpha(a) {}

    // Colour from 8-bit channels (0..255); alpha stays 1.
    static TGLColor fromRgb(int r, int g, int b) { return { r / 255.f, g / 255.f, b / 255.f, 1.f }; }
    // Colour from a Windows colour value 0x00BBGGRR, the way the desktop files store colours.
    static TGLColor fromWinColor(int bgr) { return fromRgb(bgr & 0xff, (bgr >> 8) & 0xff, (bgr >> 16) & 0xff); }
    static TGLColor fromQColor(const QColor& c)
    {
        return { float(c.redF()), float(c.greenF()), float(c.blueF()), float(c.alphaF()) };
    }
    QColor toQColor() const { return QColor::fromRgbF(red, green, blue, alpha); }
    QVector4D toVector() const { return { red, green, blue, alpha }; }
    // The same colour with another alpha.
    TGLColor withAlpha(float a) const { return { red, green, blue, a }; }

    bool operator==(const TGLColor&) const = default;
};

// Axis-aligned box; empty() until a point is added.
struct TGLAabb {
    QVector3D min { std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                    std::numeric_limits<float>::max() };
    QVector3D max { -std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                    -std::numeric_limits<float>::max() };

    TGLAabb() = default;
    TGLAabb(const QVector3D& lo, const QVector3D& hi) : min(lo), max(hi) {}

    bool empty() const { return min.x() > max.x(); }
    void add(const QVector3D& p)
    {
        min = QVector3D(std::min(min.x(), p.x()), std::min(min.y(), p.y()), std::min(min.z(), p.z()));
        max = QVector3D(std::max(max.x(), p.x()), std::max(max.y(), p.y()), std::max(max.z(), p.z()));
    }
    QVector3D center() const { return (min + max) * 0.5f; }
    // One of the eight corners, i from 0 to 7: bit 0 picks max x, bit 1 max y, bit 2 max z.
    QVector3D corner(int i) const
    {
        return { i & 1 ? max.x() : min.x(), i & 2 ? max.y() : min.y(), i & 4 ? max.z() : min.z() };
    }
    QVector3D size() const { return empty() ? QVector3D() : max - min; }
};

// A half line origin + t * direction, t >= 0. Picking keeps direction normalised in world space,
// so t is a distance there.
struct TGLRay {
    QVector3D origin;
    QVector3D direction;
    QVector3D at(float t) const { return origin + direction * t; }
};

// Material blending.
enum TGLBlendingMode { bmOpaque, bmTransparency, bmAdditive };
// Face culling of a material: as the viewer says, always culled, or never culled.
enum TGLFaceCulling { fcBufferDefault, fcCull, fcNoCull };
// How the texture combines with the lit colour.
enum TGLTextureMode { tmDecal, tmModulate, tmBlend, tmReplace };
// Texture wrap, format, compression, filtering: stored for the desktop files and mapped to GL
// sampler state where GL has an equivalent.
enum TGLTextureWrap { twBoth, twNone, twVertical, twHorizontal };
enum TGLTextureFormat { tfDefault, tfRGB, tfRGBA, tfRGB16, tfRGBA16, tfAlpha, tfLuminance };
enum TGLTextureCompression { tcDefault, tcNone, tcStandard, tcHighQuality, tcHighSpeed };
enum TGLTextureFilteringQuality { tfIsotropic, tfAnisotropic };
// Texture coordinates: the mesh's own ones, or generated like a sphere (environment) map.
enum TGLTextureMappingMode { tmmUser, tmmObjectLinear, tmmEyeLinear, tmmSphere };

// Camera projection.
enum TGLCameraStyle { csPerspective, csOrthogonal };
// Light kind.
enum TGLLightStyle { lsOmni, lsSpot, lsParallel };
// Viewer antialiasing by multisampling.
enum TGLAntiAliasing { aaDefault, aaNone, aa2x, aa2xHQ, aa4x, aa4xHQ };
// Fog.
enum TGLFogMode { fmLinear, fmExp, fmExp2 };
enum TGLFogDistance { fdDefault, fdEyeRadial, fdEyePlane };
// Cadencer pacing.
enum TGLCadencerMode { cmApplicationIdle, cmASAP, cmManual };

} // namespace engine
