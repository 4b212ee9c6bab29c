/*
 * Works out the view and projection matrices afresh from the camera's position, target and lens
 * settings on each call. RayThroughPixel inverts the product of the two and WorldToScreen applies
 * them forwards, so both agree for the same viewport size. ViewDirection feeds the view matrix and
 * panning alike, while orbiting and zooming rewrite the eye's position relative to TargetPoint.
 */
#include "engine/camera.h"

#include "engine/scene.h"

#include <QtMath>
#include <algorithm>
#include <cmath>

namespace engine {

TGLCamera::TGLCamera(TGLBaseSceneObject* parent) : TGLBaseSceneObject(parent)
{
    // The destructor takes the camera off this list again; under a parent without a scene it is
    // never listed.
    if (Scene())
        Scene()->m_cameraList.push_back(this);
}

TGLCamera::~TGLCamera()
{
    if (Scene())
        std::erase(Scene()->m_cameraList, this);
}

float TGLCamera::FieldOfView() const
{
    // Zero would divide by zero below and a negative value would give a negative angle. The
    // default length 50 at scale 1 gives 2 * atan(60 / 50), about 100.4 degrees.
    const float f = m_focalLength > 0 ? m_focalLength : 1.f;
    const float s = m_sceneScale > 0 ? m_sceneScale : 1.f;
    return qRadiansToDegrees(2.f * std::atan(ImageHeight * 0.5f / (f * s)));
}

float TGLCamera::NearPlane() const
{
    return std::max(1e-4f, 0.05f * m_nearPlaneBias);
}

QVector3D TGLCamera::TargetPoint() const
{
    return m_target ? m_target->AbsolutePosition() : QVector3D(0, 0, 0);
}

QVector3D TGLCamera::ViewDirection() const
{
    if (m_target) {
        const QVector3D d = TargetPoint() - EyePosition();
        // An eye within a millionth of a unit of the target has no usable line to it, so Direction
        // decides instead.
        if (d.lengthSquared() > 1e-12f)
            return d.normalized();
    }
    return AbsoluteMatrix().mapVector(Direction()).normalized();
}

QVector3D TGLCamera::upHint() const
{
    const QVector3D up = AbsoluteMatrix().mapVector(Up()).normalized();
    // Looking at a target the horizon stays level: world up, unless looking straight up or down.
    const QVector3D d = ViewDirection();
    // The bound lies about 0.8 degrees from vertical, where world up is nearly parallel to the
    // view and lookAt loses its sideways axis. At the orbit limit of 89.5 degrees the sine is
    // 0.99996, so the camera's own up takes over.
    if (m_target && std::abs(d.y()) < 0.9999f)
        return { 0, 1, 0 };
    if (QVector3D::crossProduct(up, d).lengthSquared() > 1e-8f)
        return up;
    return std::abs(d.z()) < 0.9f ? QVector3D(0, 0, 1) : QVector3D(1, 0, 0);
}

QMatrix4x4 TGLCamera::ViewMatrix() const
{
    QMatrix4x4 m;
    const QVector3D eye = EyePosition();
    m.lookAt(eye, eye + ViewDirection(), upHint());
    return m;
}

QMatrix4x4 TGLCamera::ProjectionMatrix(QSize viewport) const
{
    const float aspect = viewport.height() > 0 ? float(viewport.width()) / float(viewport.height()) : 1.f;
    // A view narrower than the design's 1006 x 681 keeps the design's horizontal field and shows
    // more above and below, so the floor's sides stay in view on 4:3 and 5:4 screens.
    float halfTan = std::tan(qDegreesToRadians(FieldOfView() * 0.5f));
    // At 4:3 the factor is 1.477 / 1.333, about 1.108: a half tangent of 0.5 becomes 0.554, and
    // 0.554 * 1.333 is again the design's 0.739 to each side.
    if (aspect < DesignAspect)
        halfTan *= DesignAspect / aspect;
    if (m_minimumHorizontalTan > 0.f && halfTan * aspect < m_minimumHorizontalTan)
        halfTan = m_minimumHorizontalTan / aspect;
    // Comes last and can only raise the value, so the horizontal minimum reached above still
    // holds.
    halfTan = std::max(halfTan, m_minimumVerticalTan);
    QMatrix4x4 m;
    const float nearPlane = NearPlane();
    const float farPlane = std::max(m_depthOfView, nearPlane * 2);
    if (m_style == csOrthogonal) {
        // Shows the height a perspective view would show at the target: at distance 10 and half
        // tangent 0.5, 5 units up and down.
        const float halfHeight = DistanceToTarget() * halfTan;
        m.ortho(-halfHeight * aspect, halfHeight * aspect, -halfHeight, halfHeight, nearPlane, farPlane);
    } else {
        m.perspective(qRadiansToDegrees(2.f * std::atan(halfTan)), aspect, nearPlane, farPlane);
    }
    return m;
}

float TGLCamera::DistanceToTarget() const
{
    return (TargetPoint() - EyePosition()).length();
}

void TGLCamera::MoveAroundTarget(float pitchDelta, float turnDelta)
{
    const QVector3D target = TargetPoint();
    const QVector3D v = EyePosition() - target;
    const float distance = v.length();
    if (distance < 1e-6f)
        return;
    // Rounding can push the ratio just past 1, where asin gives NaN.
    const float elevation = std::asin(std::clamp(v.y() / distance, -1.f, 1.f));
    const float azimuth = std::atan2(v.x(), v.z());
    const float limit = qDegreesToRadians(89.5f);
    const float newElevation = std::clamp(elevation + qDegreesToRadians(pitchDelta), -limit, limit);
    const float newAzimuth = azimuth + qDegreesToRadians(turnDelta);
    const QVector3D nv(std::cos(newElevation) * std::sin(newAzimuth), std::sin(newElevation),
                       std::cos(newElevation) * std::cos(newAzimuth));
    SetAbsolutePosition(target + nv * distance);
    SetDirection(-nv);
}

void TGLCamera::AdjustDistanceToTarget(float ratio)
{
    if (!std::isfinite(ratio) || ratio <= 0.f)
        return;
    const QVector3D target = TargetPoint();
    const QVector3D offset = EyePosition() - target;
    const float distance = offset.length();
    // Written as a negated test so that a NaN distance is turned away too.
    if (!(distance > 0.f) || !std::isfinite(distance))
        return;
    const float wanted = std::clamp(distance * ratio, MinimumDistance, MaximumDistance);
    SetAbsolutePosition(target + offset * (wanted / distance));
}

QVector3D TGLCamera::ScreenDeltaToVectorXZ(float dx, float dy, float ratio) const
{
    QVector3D forward = ViewDirection();
    forward.setY(0);
    if (forward.lengthSquared() < 1e-12f) // looking straight down: the view's up is "forward"
        forward = AbsoluteMatrix().mapVector(Up()) * QVector3D(1, 0, 1);
    if (forward.lengthSquared() < 1e-12f)
        return {};
    forward.normalize();
    // This order of factors gives the right-hand side: a view along -z yields +x.
    const QVector3D right = QVector3D::crossProduct(forward, QVector3D(0, 1, 0));
    return (right * dx + forward * dy) * ratio;
}

TGLRay TGLCamera::RayThroughPixel(QSize viewport, QPointF pixel) const
{
    const float w = std::max(1, viewport.width()), h = std::max(1, viewport.height());
    const float ndcX = float(2.0 * pixel.x() / w - 1.0);
    const float ndcY = float(1.0 - 2.0 * pixel.y() / h);
    const QMatrix4x4 inv = (ProjectionMatrix(viewport) * ViewMatrix()).inverted();
    const QVector3D nearPoint = inv.map(QVector3D(ndcX, ndcY, -1.f));
    const QVector3D farPoint = inv.map(QVector3D(ndcX, ndcY, 1.f));
    // Orthographic sight lines are parallel, so this one starts on the near plane above its pixel
    // and not at the eye.
    if (m_style == csOrthogonal)
        return { nearPoint, (farPoint - nearPoint).normalized() };
    const QVector3D eye = EyePosition();
    return { eye, (farPoint - eye).normalized() };
}

std::optional<QPointF> TGLCamera::WorldToScreen(QSize viewport, const QVector3D& world, float* depth) const
{
    const QVector4D eye = ViewMatrix() * QVector4D(world, 1.f);
    // Eye space looks down -z, so points ahead have negative z. At or behind the eye the
    // perspective divide would fail or mirror the point; orthographic w stays 1, so that style
    // goes on. The caller's depth is left unwritten on this return.
    if (eye.z() >= -1e-6f && m_style == csPerspective)
        return std::nullopt;
    const QVector4D clip = ProjectionMatrix(viewport) * eye;
    if (depth)
        *depth = -eye.z();
    const float x = clip.x() / clip.w(), y = clip.y() / clip.w();
    return QPointF((x + 1.0) * 0.5 * viewport.width(), (1.0 - y) * 0.5 * viewport.height());
}

std::optional<QVector3D> TGLCamera::IntersectHorizontalPlane(QSize viewport, QPointF pixel, float height) const
{
    const TGLRay ray = RayThroughPixel(viewport, pixel);
    if (std::abs(ray.direction.y()) < 1e-9f)
        return std::nullopt;
    const float t = (height - ray.origin.y()) / ray.direction.y();
    if (t < 0)
        return std::nullopt;
    QVector3D p = ray.at(t);
    // Removes the rounding error of the ray, so callers get exactly the height they asked for.
    p.setY(height);
    return p;
}

} // namespace engine
