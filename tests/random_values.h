#pragma once
// Seeded random values for save-then-read property tests: texts that line-based files find hard
// (line breaks, "=", ".", the files' own marks, blanks at either end, a byte order mark, letters
// from outside the Basic Multilingual Plane, bytes that are no UTF-8, very long runs), integers and
// 32-bit floats from the everyday to the extremes. A case is replayed by its seed: HV_SEED=<n> runs that one seed only.
#include <QString>
#include <QStringList>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

class RandomValues {
public:
    explicit RandomValues(uint64_t seed) : m_engine(seed) {}

    // A whole number in [low, high].
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_engine); }
    // True with the given probability.
    bool chance(double probability) { return std::bernoulli_distribution(probability)(m_engine); }
    template<class T>
    T pick(const std::vector<T>& values)
    {
        return values[size_t(between(0, int(values.size()) - 1))];
    }

    // Mostly small numbers, sometimes the ends of the 32-bit range.
    int anyInt()
    {
        switch (between(0, 5)) {
        case 0: return std::numeric_limits<int>::min();
        case 1: return std::numeric_limits<int>::max();
        case 2: return int(uint32_t(m_engine()));
        default: return between(-1000, 1000);
        }
    }

    // A finite 32-bit float: everyday values, the largest and smallest finite ones, denormals,
    // a negative zero, the ends of the fixed notation (1E-5, 1E15), or any finite bit pattern.
    float anyFloat()
    {
        switch (between(0, 9)) {
        case 0: return pick<float>({ std::numeric_limits<float>::max(), -std::numeric_limits<float>::max() });
        case 1:
            return pick<float>({ std::numeric_limits<float>::min(), std::numeric_limits<float>::denorm_min(),
                                 -std::numeric_limits<float>::denorm_min() });
        case 2: return pick<float>({ -0.f, 1e-5f, 9.99999e-6f, 1e15f, 9.99999e14f, 1e-6f, 0.1f });
        case 3: {
            for (;;) {
                const uint32_t bits = uint32_t(m_engine());
                float value;
                std::memcpy(&value, &bits, sizeof value);
                if (std::isfinite(value))
                    return value;
            }
        }
        default: return float(std::uniform_real_distribution<double>(-50., 50.)(m_engine));
        }
    }

    // A value a float cannot be written as: NaN or an infinity.
    float nonFinite()
    {
        return pick<float>({ std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity() });
    }

    // Text of up to maxPieces pieces, each a run of one kind of character or one of the marks the
    // files use. Line breaks only when lineBreaks is set.
    QString text(int maxPieces, bool lineBreaks = true)
    {
        static const std::vector<QString> marks {
            QStringLiteral("-icon"),
            QStringLiteral("-objtitle"),
            QStringLiteral("398"),
            QStringLiteral("="),
            QStringLiteral("."),
            QStringLiteral(" "),
            QStringLiteral("\t"),
            QStringLiteral("TGLCube"),
            QStringLiteral("NAN"),
            QStringLiteral("INF"),
            QStringLiteral("1e39"),
            QStringLiteral("~/"),
            QStringLiteral("/"),
            QStringLiteral("\\"),
            QStringLiteral("\""),
            QStringLiteral("%1"),
            QString(QChar(0xFEFF)),
            QString(QChar(0xFFFD)),
            QString(QChar(0x2028)),
            QString(QChar(0x0085)),
            QString(QChar(0x00A0)),
            QString::fromUtf8("\xF0\x9F\x98\x80"),
            QString::fromUtf8("e\xCC\x81"),
            QStringLiteral("caf") + QChar(0xDCE9), // a byte that is no UTF-8, as read from a file name
        };
        static const std::vector<QString> breaks { QStringLiteral("\n"), QStringLiteral("\r"), QStringLiteral("\r\n") };
        // Character ranges: ASCII letters and digits, Latin-1, Greek, Hebrew, Arabic, CJK, control characters.
        static const std::vector<std::pair<char32_t, char32_t>> ranges {
            { U'a', U'z' },   { U'0', U'9' },     { 0xC0, 0xFF }, { 0x391, 0x3C9 },     { 0x5D0, 0x5EA },
            { 0x627, 0x64A }, { 0x4E00, 0x4FFF }, { 0x1, 0x8 },   { 0x1F300, 0x1F64F },
        };
        QString result;
        const int pieces = between(0, maxPieces);
        for (int i = 0; i < pieces; ++i) {
            const int kind = between(0, 9);
            if (kind == 0 && lineBreaks) {
                result += pick(breaks);
            } else if (kind <= 3) {
                result += pick(marks);
            } else {
                const auto& [low, high] = pick(ranges);
                const int run = between(1, chance(0.05) ? 400 : 6);
                for (int c = 0; c < run; ++c) {
                    const char32_t code = char32_t(between(int(low), int(high)));
                    result += QString::fromUcs4(&code, 1);
                }
            }
        }
        return result;
    }

private:
    std::mt19937_64 m_engine;
};

// The seeds a property test runs: count seeds from a fixed start, or only HV_SEED when it is set.
inline std::vector<uint64_t> PropertySeeds(int count)
{
    if (const char* replay = std::getenv("HV_SEED"))
        return { std::strtoull(replay, nullptr, 10) };
    std::vector<uint64_t> seeds;
    for (int i = 0; i < count; ++i)
        seeds.push_back(20240000u + uint64_t(i));
    return seeds;
}

// What a failure says so that the case can be run again.
inline std::string ReplayHint(uint64_t seed)
{
    return "seed " + std::to_string(seed) + " (run this case alone with HV_SEED=" + std::to_string(seed) + ")";
}
