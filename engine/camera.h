// The camera: a scene object that looks along its Direction, or at its TargetObject when it has
// one. It owns the projection (field of view from FocalLength) and the orbit and pan moves the
// pointer handlers use. Pure maths: the renderer and picking ask it for matrices and rays.
//
// Field of view: the camera is a pinhole camera with an image 120 units tall, so
//     vertical field of view = 2 * atan(60 / (FocalLength * SceneScale)),
// independent of the window's pixel size (a wider window sees more at the sides, not less above
// and below). FocalLength 120 gives 53.13 degrees; see docs/engine.md for why.
#pragma once

#include "engine/sceneobject.h"

#include <QPointF>
#include <QSize>
#include <optional>

namespace engine {

class TGLCamera : public TGLBaseSceneObject {
public:
    // The image height the focal length is measured against (see above).
    static constexpr float ImageHeight = 120.f;
    // The width : height of the view the desktop was designed in (1006 x 681). Narrower views
    // keep its horizontal field (see ProjectionMatrix).
    static constexpr float DesignAspect = 1006.f / 681.f;

    // Creates the camera as the last child of parent; usually parent is scene.cameras().
    explicit TGLCamera(TGLBaseSceneObject* parent);
    ~TGLCamera() override;
    const char* ClassName() const override { return "TGLCamera"; }

    TGLCameraStyle CameraStyle() const { return m_style; }
    void SetCameraStyle(TGLCameraStyle s)
    {
        m_style = s;
        NotifyChange();
    }
    // Focal length in units of ImageHeight/120; larger sees a narrower field. Values <= 0 are
    // treated as 1.
    float FocalLength() const { return m_focalLength; }
    void SetFocalLength(float f)
    {
        m_focalLength = f;
        NotifyChange();
    }
    // Multiplies the near clipping distance (NearPlane = 0.05 * bias).
    float NearPlaneBias() const { return m_nearPlaneBias; }
    void SetNearPlaneBias(float b)
    {
        m_nearPlaneBias = b;
        NotifyChange();
    }
    // Magnification of the image: 2 shows everything twice as large.
    float SceneScale() const { return m_sceneScale; }
    void SetSceneScale(float s)
    {
        m_sceneScale = s;
        NotifyChange();
    }
    // Far clipping distance.
    float DepthOfView() const { return m_depthOfView; }
    void SetDepthOfView(float d)
    {
        m_depthOfView = d;
        NotifyChange();
    }
    // The object the camera looks at, or null (then it looks along Direction). Cleared
    // automatically when that object is freed.
    TGLBaseSceneObject* TargetObject() const { return m_target; }
    void SetTargetObject(TGLBaseSceneObject* target)
    {
        m_target = target;
        NotifyChange();
    }

    // Vertical field of view in degrees, from the formula above.
    float FieldOfView() const;
    // Near clipping distance, 0.05 * NearPlaneBias (at least 1e-4).
    float NearPlane() const;

    // World position of the eye.
    QVector3D EyePosition() const { return AbsolutePosition(); }
    // World point looked at: the target's position, else the world origin.
    QVector3D TargetPoint() const;
    // Unit vector from the eye in the direction of view.
    QVector3D ViewDirection() const;
    // World to eye coordinates.
    QMatrix4x4 ViewMatrix() const;
    // Eye to clip coordinates for a viewport of that size in pixels.
    QMatrix4x4 ProjectionMatrix(QSize viewport) const;
    // The least tangent of half the horizontal field: a view too narrow for it widens its
    // vertical field instead, so what must stay in view at the sides does (0: no least field).
    float MinimumHorizontalTan() const { return m_minimumHorizontalTan; }
    void SetMinimumHorizontalTan(float tangent)
    {
        m_minimumHorizontalTan = tangent;
        NotifyChange();
    }
    // The least tangent of half the vertical field, whatever the view's shape: a view wider than
    // the design keeps what lies above and below the centre in view (0: no least field).
    float MinimumVerticalTan() const { return m_minimumVerticalTan; }
    void SetMinimumVerticalTan(float tangent)
    {
        m_minimumVerticalTan = tangent;
        NotifyChange();
    }

    // Distance from the eye to TargetPoint().
    float DistanceToTarget() const;
    // Orbits the eye around TargetPoint(): turnDelta degrees about the vertical (positive moves
    // the eye counter-clockwise seen from above), pitchDelta degrees up (positive raises the eye),
    // keeping the distance. The elevation stops 0.5 degrees short of straight above or below.
    void MoveAroundTarget(float pitchDelta, float turnDelta);
    // Moves the eye along the line to the target so that the distance becomes old * ratio, kept
    // between MinimumDistance and MaximumDistance: nearer the view loses its direction, further
    // the numbers run out of range. A ratio that is not a positive finite number does nothing.
    void AdjustDistanceToTarget(float ratio);
    static constexpr float MinimumDistance = 0.01f;
    static constexpr float MaximumDistance = 10000.f;
    // A pointer movement turned into a horizontal world vector: dx along the view's right,
    // dy along the horizontal direction of view, both times ratio. The pointer handlers pass
    // (previous x - x, y - previous y), so moving the result's way drags the floor with the pointer.
    QVector3D ScreenDeltaToVectorXZ(float dx, float dy, float ratio) const;

    // The sight line through a pixel (Qt coordinates: origin top left, y down; pixel centres at
    // +0.5), starting at the eye, direction normalised.
    TGLRay RayThroughPixel(QSize viewport, QPointF pixel) const;
    // Where a world point appears (Qt pixel coordinates) and its distance along the view, or
    // nothing when it lies behind the eye.
    std::optional<QPointF> WorldToScreen(QSize viewport, const QVector3D& world, float* depth = nullptr) const;
    // The point where the sight line through a pixel meets the horizontal plane y = height, or
    // nothing when the line runs parallel to it or meets it behind the eye.
    std::optional<QVector3D> IntersectHorizontalPlane(QSize viewport, QPointF pixel, float height) const;

private:
    QVector3D upHint() const;

    TGLCameraStyle m_style = csPerspective;
    float m_focalLength = 50.f;
    float m_nearPlaneBias = 1.f;
    float m_sceneScale = 1.f;
    float m_minimumHorizontalTan = 0.f;
    float m_minimumVerticalTan = 0.f;
    float m_depthOfView = 100.f;
    TGLBaseSceneObject* m_target = nullptr;

    friend class TGLScene;
};

} // namespace engine
