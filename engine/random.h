// One seedable source of random numbers for the engine's effects and the shell's frame step, so a
// test can replay a run exactly. The mapping from the generator's words to numbers is our own
// (not a library distribution), so a seed gives the same numbers with every standard library.
#pragma once

#include <QVector3D>
#include <cmath>
#include <cstdint>
#include <random>

namespace engine {

class TGLRandom {
public:
    explicit TGLRandom(uint32_t seed = 20061) : m_engine(seed) {}
    // Starts the sequence again from this seed.
    void Seed(uint32_t seed) { m_engine.seed(seed); }

    // Uniform in [0, 1).
    double Uniform() { return double(m_engine() >> 8) * (1.0 / 16777216.0); }
    // Uniform in [low, high).
    double Uniform(double low, double high) { return low + (high - low) * Uniform(); }
    // Uniform whole number in [low, high], both included; low when high < low.
    int Integer(int low, int high)
    {
        if (high <= low)
            return low;
        const uint64_t span = uint64_t(int64_t(high) - low) + 1;
        return int(int64_t(low) + int64_t(uint64_t(m_engine()) % span));
    }
    // A direction spread evenly over the sphere.
    QVector3D UnitVector()
    {
        const double z = Uniform(-1.0, 1.0);
        const double a = Uniform(0.0, 2.0 * M_PI);
        const double r = std::sqrt(std::max(0.0, 1.0 - z * z));
        return QVector3D(float(r * std::cos(a)), float(r * std::sin(a)), float(z));
    }
    // A point spread evenly inside the ball of the given radius about the origin.
    QVector3D InBall(float radius) { return UnitVector() * float(radius * std::cbrt(Uniform())); }

    // The generator itself, for code that takes one (each word it gives is the same for a seed).
    std::mt19937& Engine() { return m_engine; }

private:
    std::mt19937 m_engine;
};

} // namespace engine
