// How a viewer draws: background, culling, antialiasing, fog, scene ambient light. Plain data,
// shared by the window viewer, the full-screen viewer and offscreen rendering.
#pragma once

#include "engine/types.h"

#include <algorithm>
#include <cmath>

namespace engine {

struct TGLFogEnvironment {
    // The colour's alpha is the density of the exponential modes.
    TGLColor FogColor { 0.5f, 0.5f, 0.5f, 1.f };
    float FogStart = 10.f;
    float FogEnd = 1000.f;
    TGLFogMode FogMode = fmLinear;
    TGLFogDistance FogDistance = fdDefault;
    float density() const { return FogColor.alpha; }
    // The share of its own colour that a point at eye coordinates keeps through the fog (1 near,
    // towards 0 far); the rest is fog. The shaders compute the same per pixel.
    float factor(const QVector3D& eye) const
    {
        const float z = FogDistance == fdEyeRadial ? eye.length() : -eye.z();
        float f;
        if (FogMode == fmLinear)
            f = (FogEnd - z) / std::max(FogEnd - FogStart, 1e-6f);
        else if (FogMode == fmExp)
            f = std::exp(-density() * z);
        else
            f = std::exp(-(density() * z) * (density() * z));
        return std::clamp(f, 0.f, 1.f);
    }
};

struct TGLSceneBuffer {
    TGLColor BackgroundColor { 0.f, 0.f, 0.f, 1.f };
    // Cull back faces of materials that leave culling to the viewer.
    bool FaceCulling = true;
    TGLAntiAliasing AntiAliasing = aaDefault;
    bool FogEnable = false;
    TGLFogEnvironment FogEnvironment;
    // Light every lit surface gets besides the light sources.
    TGLColor AmbientColor { 0.2f, 0.2f, 0.2f, 1.f };

    // Multisample count for the antialiasing setting (0 = none).
    int samples() const
    {
        switch (AntiAliasing) {
        case aa2x:
        case aa2xHQ: return 2;
        case aa4x:
        case aa4xHQ: return 4;
        default: return 0;
        }
    }
    // The HQ settings shade every sample, not only every pixel.
    bool sampleShading() const { return AntiAliasing == aa2xHQ || AntiAliasing == aa4xHQ; }
};

} // namespace engine
