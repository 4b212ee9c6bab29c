// Picking by geometry: sight lines through pixels against the exact surfaces of the shapes.
// Hidden objects (and everything below them), dummy cubes, cameras and lights are never picked.
// Pixels are in Qt coordinates: origin at the top left of the view, y down.
#pragma once

#include "engine/types.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>
#include <vector>

namespace engine {

class TGLBaseSceneObject;
class TGLCamera;
class TGLScene;

struct TGLPickHit {
    TGLBaseSceneObject* object = nullptr;
    // World distance from the eye: along the ray for a ray hit, to the extent's centre for a
    // rectangle pick.
    float distance = 0.f;
};

// The nearest object a world ray (direction normalised) meets, up to maxDistance.
std::optional<TGLPickHit> RayCastScene(const TGLScene& scene, const TGLRay& ray,
                                       float maxDistance = std::numeric_limits<float>::max());

// The nearest object under any pixel of the 3 x 3 box centred on pixel, or null.
TGLBaseSceneObject* PickObjectAt(const TGLScene& scene, const TGLCamera& camera, QSize viewport, QPoint pixel);

// The objects whose drawn extent (the screen box of their projected extent box) meets rect
// (corners in any order, edges included), nearest first, at most maxCount.
std::vector<TGLPickHit> PickObjectsInRect(const TGLScene& scene, const TGLCamera& camera, QSize viewport, QRect rect,
                                          int maxCount = 64);

} // namespace engine
