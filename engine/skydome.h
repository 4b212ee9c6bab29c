// The sky: a dome of coloured bands and stars around the eye, drawn behind everything else.
//
// Directions are in the dome's own coordinates: elevation runs from its XY plane (0 degrees)
// towards its own +Z axis, its Direction (90 degrees); azimuth (a star's right ascension) turns
// from +X towards +Y. Pitched by 90 degrees (Direction lifted to world +Y) the zenith is straight
// up. The dome follows the eye: its rotation counts, its position does not, and neither fog nor
// the camera's distance touch it. It is drawn first whatever its place in the tree.
//
// Every change of a band or of the stars bumps SkyRevision() and asks the viewers for a frame;
// the renderer then draws the whole view again (the sky lies behind every pixel).
#pragma once

#include "engine/sceneobject.h"

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace engine {

class TGLSkyDome;

// One band of the dome: a ring between two elevations whose colour runs from StartColor at
// StartAngle to StopColor at StopAngle, cut into Slices around and Stacks upwards.
class TGLSkyDomeBand {
public:
    explicit TGLSkyDomeBand(TGLSkyDome* owner) : m_owner(owner) {}
    TGLSkyDomeBand(const TGLSkyDomeBand&) = delete;
    TGLSkyDomeBand& operator=(const TGLSkyDomeBand&) = delete;

    // Elevations in degrees, clamped to -90..90. A band whose angles are equal draws nothing.
    float StartAngle() const { return m_start; }
    void SetStartAngle(float degrees);
    float StopAngle() const { return m_stop; }
    void SetStopAngle(float degrees);
    const TGLColor& StartColor() const { return m_startColor; }
    void SetStartColor(const TGLColor& c);
    const TGLColor& StopColor() const { return m_stopColor; }
    void SetStopColor(const TGLColor& c);
    // Parts around the vertical (at least 3) and between the two elevations (at least 1).
    int Slices() const { return m_slices; }
    void SetSlices(int n);
    int Stacks() const { return m_stacks; }
    void SetStacks(int n);

    // The colour at an elevation in degrees: linear between the start and stop colours,
    // held at the nearer end outside the band.
    TGLColor ColorAt(float elevation) const;

private:
    void changed();
    TGLSkyDome* m_owner;
    float m_start = 0.f, m_stop = 90.f;
    TGLColor m_startColor { 1, 1, 1, 1 }, m_stopColor { 0, 0, 1, 1 };
    int m_slices = 24, m_stacks = 3;
};

// The bands of a dome, drawn in order (a later band covers an earlier one where they overlap).
class TGLSkyDomeBands {
public:
    explicit TGLSkyDomeBands(TGLSkyDome* owner) : m_owner(owner) {}
    int Count() const { return int(m_bands.size()); }
    // The i-th band; i must be below Count(). References stay valid until the band is deleted.
    TGLSkyDomeBand& operator[](int i) { return *m_bands.at(size_t(i)); }
    const TGLSkyDomeBand& operator[](int i) const { return *m_bands.at(size_t(i)); }
    // A new band at the end, 0..90 degrees white to blue until changed.
    TGLSkyDomeBand& Add();
    // Deletes the i-th band; nothing when i is out of range.
    void Delete(int i);
    void Clear();

private:
    TGLSkyDome* m_owner;
    std::vector<std::unique_ptr<TGLSkyDomeBand>> m_bands;
};

// A star: a small point of its colour in a fixed direction of the dome.
struct TGLSkyDomeStar {
    // Right ascension (azimuth) and declination (elevation) in degrees.
    float RA = 0.f;
    float Dec = 0.f;
    // Brightness as astronomers count it: smaller is brighter; below 1 draws a larger point.
    float Magnitude = 2.f;
    TGLColor Color { 1, 1, 1, 1 };

    // Unit vector in the dome's own coordinates.
    QVector3D Direction() const;
    // Point size in pixels from the magnitude.
    float PointSize() const { return Magnitude < 1.f ? 2.f : 1.f; }
    bool operator==(const TGLSkyDomeStar&) const = default;
};

class TGLSkyDomeStars {
public:
    explicit TGLSkyDomeStars(TGLSkyDome* owner) : m_owner(owner) {}
    int Count() const { return int(m_stars.size()); }
    const TGLSkyDomeStar& operator[](int i) const { return m_stars.at(size_t(i)); }
    const std::vector<TGLSkyDomeStar>& all() const { return m_stars; }
    void Add(const TGLSkyDomeStar& star);
    // Adds count stars of that colour spread evenly over the sphere, or over the upper half
    // (declination 0..90) when upperHalfOnly, with magnitudes from 0 to 4. Only the raw output
    // of random is used, so a seed gives the same stars on every platform.
    void AddRandomStars(int count, const TGLColor& color, bool upperHalfOnly, std::mt19937& random);
    void Clear();

private:
    TGLSkyDome* m_owner;
    std::vector<TGLSkyDomeStar> m_stars;
};

// What the renderer draws of a dome: the bands as triangles with a colour at every corner, in
// the dome's own directions (unit vectors).
struct TGLSkyGeometry {
    struct Vertex {
        QVector3D direction;
        TGLColor color;
    };
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
};

class TGLSkyDome : public TGLBaseSceneObject {
public:
    // A dome with the engine's two default bands: 0..15 degrees pale to light blue, 15..90
    // light blue to deep blue; no stars.
    explicit TGLSkyDome(TGLBaseSceneObject* parent);
    const char* ClassName() const override { return "TGLSkyDome"; }

    TGLSkyDomeBands& Bands() { return m_bands; }
    const TGLSkyDomeBands& Bands() const { return m_bands; }
    TGLSkyDomeStars& Stars() { return m_stars; }
    const TGLSkyDomeStars& Stars() const { return m_stars; }

    // Grows with every change of a band or of the stars (not with moves: those do not show).
    uint64_t SkyRevision() const { return m_revision; }
    // The bands' triangles, built again after a change of the bands.
    const TGLSkyGeometry& Geometry() const;

    // The direction of an elevation and an azimuth (degrees) in the dome's own coordinates.
    static QVector3D DirectionOf(float elevation, float azimuth);

private:
    friend class TGLSkyDomeBand;
    friend class TGLSkyDomeBands;
    friend class TGLSkyDomeStars;
    void skyChanged(bool bands);

    TGLSkyDomeBands m_bands { this };
    TGLSkyDomeStars m_stars { this };
    uint64_t m_revision = 0;
    mutable TGLSkyGeometry m_geometry;
    mutable bool m_geometryValid = false;
};

} // namespace engine
