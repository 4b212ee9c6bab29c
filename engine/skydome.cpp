/*
 * Turns a dome's bands and stars into data to draw. Edits to bands and stars end in skyChanged(),
 * which bumps the revision and notifies the dome. Only band edits also mark the cached triangles
 * stale, and the next Geometry() call rebuilds them in one go, so a run of edits costs one
 * rebuild.
 */
#include "engine/skydome.h"

#include <QtMath>
#include <algorithm>
#include <cmath>

namespace engine {

// --- TGLSkyDomeBand -----------------------------------------------------------------------------

void TGLSkyDomeBand::changed()
{
    m_owner->skyChanged(true);
}

void TGLSkyDomeBand::SetStartAngle(float degrees)
{
    m_start = std::clamp(degrees, -90.f, 90.f);
    changed();
}

void TGLSkyDomeBand::SetStopAngle(float degrees)
{
    m_stop = std::clamp(degrees, -90.f, 90.f);
    changed();
}

void TGLSkyDomeBand::SetStartColor(const TGLColor& c)
{
    m_startColor = c;
    changed();
}

void TGLSkyDomeBand::SetStopColor(const TGLColor& c)
{
    m_stopColor = c;
    changed();
}

void TGLSkyDomeBand::SetSlices(int n)
{
    // A full turn needs at least three slices to enclose any area; there is no upper limit.
    m_slices = std::max(3, n);
    changed();
}

void TGLSkyDomeBand::SetStacks(int n)
{
    m_stacks = std::max(1, n);
    changed();
}

TGLColor TGLSkyDomeBand::ColorAt(float elevation) const
{
    const float span = m_stop - m_start;
    // Equal angles would divide by zero, so they give the start colour. A stop below the start
    // also works, as both differences change sign. For a band 0..15, elevation 5 gives t = 1/3.
    const float t = span == 0.f ? 0.f : std::clamp((elevation - m_start) / span, 0.f, 1.f);
    auto mix = [t](float a, float b) { return a + (b - a) * t; };
    return { mix(m_startColor.red, m_stopColor.red), mix(m_startColor.green, m_stopColor.green),
             mix(m_startColor.blue, m_stopColor.blue), mix(m_startColor.alpha, m_stopColor.alpha) };
}

// --- TGLSkyDomeBands ----------------------------------------------------------------------------

TGLSkyDomeBand& TGLSkyDomeBands::Add()
{
    // Each band has its own heap allocation, so references handed out earlier survive when the
    // vector grows.
    m_bands.push_back(std::make_unique<TGLSkyDomeBand>(m_owner));
    m_owner->skyChanged(true);
    return *m_bands.back();
}

void TGLSkyDomeBands::Delete(int i)
{
    if (i < 0 || i >= Count())
        return;
    // Destroys the band, and later bands move down one index.
    m_bands.erase(m_bands.begin() + i);
    m_owner->skyChanged(true);
}

void TGLSkyDomeBands::Clear()
{
    m_bands.clear();
    m_owner->skyChanged(true);
}

// --- Stars ----------------------------------------------------------------------------------------

QVector3D TGLSkyDomeStar::Direction() const
{
    return TGLSkyDome::DirectionOf(Dec, RA);
}

void TGLSkyDomeStars::Add(const TGLSkyDomeStar& star)
{
    m_stars.push_back(star);
    // Stars are not part of the triangles, so the cached geometry stays valid.
    m_owner->skyChanged(false);
}

void TGLSkyDomeStars::AddRandomStars(int count, const TGLColor& color, bool upperHalfOnly, std::mt19937& random)
{
    // From the generator's raw 32-bit output: the standard distributions differ between
    // libraries, and a seed must give the same sky everywhere.
    auto unit = [&random] { return double(random()) / 4294967296.0; };
    // A negative count reserves nothing and the loop below adds nothing.
    m_stars.reserve(m_stars.size() + size_t(std::max(0, count)));
    for (int i = 0; i < count; ++i) {
        TGLSkyDomeStar star;
        // Even over the sphere: the sine of the declination is uniform.
        const double s = upperHalfOnly ? unit() : 2.0 * unit() - 1.0;
        // For example s = 0.5 gives 30 degrees: half of the upper hemisphere's area lies below
        // that. The draws run declination, right ascension, magnitude; another order would change
        // the sky a seed gives.
        star.Dec = float(qRadiansToDegrees(std::asin(s)));
        star.RA = float(360.0 * unit());
        star.Magnitude = float(4.0 * unit());
        star.Color = color;
        m_stars.push_back(star);
    }
    // One notification for the whole batch, sent even when no star was added.
    m_owner->skyChanged(false);
}

void TGLSkyDomeStars::Clear()
{
    m_stars.clear();
    m_owner->skyChanged(false);
}

// --- TGLSkyDome -----------------------------------------------------------------------------------

TGLSkyDome::TGLSkyDome(TGLBaseSceneObject* parent) : TGLBaseSceneObject(parent)
{
    const TGLColor pale(0.9f, 0.93f, 1.f), light(0.55f, 0.7f, 0.95f), deep(0.1f, 0.25f, 0.7f);
    TGLSkyDomeBand& low = m_bands.Add();
    low.SetStartAngle(0);
    low.SetStopAngle(15);
    low.SetStartColor(pale);
    low.SetStopColor(light);
    low.SetStacks(1);
    TGLSkyDomeBand& high = m_bands.Add();
    high.SetStartAngle(15);
    // Starts at the angle and colour where the lower band stops, so no edge shows between them.
    high.SetStopAngle(90);
    high.SetStartColor(light);
    high.SetStopColor(deep);
    high.SetStacks(4);
}

void TGLSkyDome::skyChanged(bool bands)
{
    ++m_revision;
    if (bands)
        m_geometryValid = false;
    NotifyChange();
}

QVector3D TGLSkyDome::DirectionOf(float elevation, float azimuth)
{
    const float e = qDegreesToRadians(elevation), a = qDegreesToRadians(azimuth);
    // Elevation 0 with azimuth 90 gives +Y; elevation 90 gives +Z for any azimuth, up to rounding.
    return { std::cos(e) * std::cos(a), std::cos(e) * std::sin(a), std::sin(e) };
}

// Returns a reference to the cache, whose contents are replaced by the first call after a band
// change.
const TGLSkyGeometry& TGLSkyDome::Geometry() const
{
    if (m_geometryValid)
        return m_geometry;
    m_geometry.vertices.clear();
    m_geometry.indices.clear();
    for (int b = 0; b < m_bands.Count(); ++b) {
        const TGLSkyDomeBand& band = m_bands[b];
        if (band.StartAngle() == band.StopAngle())
            continue;
        const int slices = band.Slices(), stacks = band.Stacks();
        // Indices count from the start of the shared vertex array, so each band offsets its own by
        // the vertices already there.
        const uint32_t first = uint32_t(m_geometry.vertices.size());
        // Rings of slices + 1 corners (the seam doubled), from the start angle to the stop angle.
        for (int k = 0; k <= stacks; ++k) {
            // The default upper band, 15..90 in 4 stacks, gets rings at 15, 33.75, 52.5, 71.25 and
            // 90.
            const float t = float(k) / float(stacks);
            const float elevation = band.StartAngle() + (band.StopAngle() - band.StartAngle()) * t;
            const TGLColor color = band.ColorAt(elevation);
            for (int s = 0; s <= slices; ++s)
                m_geometry.vertices.push_back({ DirectionOf(elevation, 360.f * float(s) / float(slices)), color });
        }
        const uint32_t row = uint32_t(slices + 1);
        for (int k = 0; k < stacks; ++k)
            for (int s = 0; s < slices; ++s) {
                // Corner c lies one ring after a. With 24 slices a row is 25, so k = 1, s = 2 in
                // the first band gives a = 27, c = 52 and triangles 27, 28, 53 and 27, 53, 52. A
                // band whose stop is below its start comes out with the opposite winding.
                const uint32_t a = first + uint32_t(k) * row + uint32_t(s), c = a + row;
                m_geometry.indices.insert(m_geometry.indices.end(), { a, a + 1, c + 1, a, c + 1, c });
            }
    }
    m_geometryValid = true;
    return m_geometry;
}

} // namespace engine
