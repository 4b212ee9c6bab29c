// The drawable shapes, the dummy cube and the light source. Sizes are the product's parameters,
// in the object's own units before Scale; each shape draws a shared mesh and picks against its
// exact surface (a sphere is a sphere however few slices draw it).
#pragma once

#include "engine/sceneobject.h"

namespace engine {

// A named place and parent for other objects. Never drawn and never picked at run time.
class TGLDummyCube : public TGLBaseSceneObject {
    Q_GADGET
    Q_PROPERTY(float CubeSize READ CubeSize WRITE SetCubeSize)
    Q_CLASSINFO("Range CubeSize", "0..")

public:
    using TGLBaseSceneObject::TGLBaseSceneObject;
    const QMetaObject* PropertyTable() const override { return &staticMetaObject; }
    const char* ClassName() const override { return "TGLDummyCube"; }
    float CubeSize() const { return m_cubeSize; }
    void SetCubeSize(float size) { m_cubeSize = size; }

private:
    float m_cubeSize = 1.f;
};

// Box centred on the position: Width along X, Height along Y, Depth along Z.
class TGLCube : public TGLBaseSceneObject {
    Q_GADGET
    Q_PROPERTY(float Width READ Width WRITE SetWidth)
    Q_PROPERTY(float Height READ Height WRITE SetHeight)
    Q_PROPERTY(float Depth READ Depth WRITE SetDepth)
    Q_CLASSINFO("Range Width", "0.05..20")
    Q_CLASSINFO("Range Height", "0.05..20")
    Q_CLASSINFO("Range Depth", "0.05..20")

public:
    using TGLBaseSceneObject::TGLBaseSceneObject;
    const QMetaObject* PropertyTable() const override { return &staticMetaObject; }
    const char* ClassName() const override { return "TGLCube"; }
    float Width() const { return m_size.x(); }
    void SetWidth(float w);
    float Height() const { return m_size.y(); }
    void SetHeight(float h);
    float Depth() const { return m_size.z(); }
    void SetDepth(float d);

    TGLMeshPtr Mesh() const override;
    QVector3D MeshScale() const override { return m_size; }
    TGLAabb LocalExtent() const override { return { -m_size * 0.5f, m_size * 0.5f }; }
    bool RayCastLocal(const TGLRay& ray, float& t) const override;
    bool IsPickable() const override { return true; }

private:
    QVector3D m_size { 1, 1, 1 };
};

// Sphere about the position, the band from BottomAngle to TopAngle degrees of latitude.
class TGLSphere : public TGLBaseSceneObject {
    Q_GADGET
    Q_PROPERTY(float Radius READ Radius WRITE SetRadius)
    Q_PROPERTY(int Slices READ Slices WRITE SetSlices)
    Q_PROPERTY(int Stacks READ Stacks WRITE SetStacks)
    Q_PROPERTY(int BottomAngle READ BottomAngle WRITE SetBottomAngle)
    Q_PROPERTY(int TopAngle READ TopAngle WRITE SetTopAngle)
    // The ranges the mesh is drawn with (meshes::sphere); values outside would be clamped unseen.
    Q_CLASSINFO("Range Radius", "0.05..20")
    Q_CLASSINFO("Range Slices", "3..256")
    Q_CLASSINFO("Range Stacks", "2..256")
    Q_CLASSINFO("Range BottomAngle", "-90..90")
    Q_CLASSINFO("Range TopAngle", "-90..90")

public:
    using TGLBaseSceneObject::TGLBaseSceneObject;
    const QMetaObject* PropertyTable() const override { return &staticMetaObject; }
    const char* ClassName() const override { return "TGLSphere"; }
    float Radius() const { return m_radius; }
    void SetRadius(float r);
    int Slices() const { return m_slices; }
    void SetSlices(int n);
    int Stacks() const { return m_stacks; }
    void SetStacks(int n);
    // Latitudes in whole degrees, -90 to 90; values outside are clamped.
    int BottomAngle() const { return m_bottom; }
    void SetBottomAngle(int degrees);
    int TopAngle() const { return m_top; }
    void SetTopAngle(int degrees);

    TGLMeshPtr Mesh() const override;
    QVector3D MeshScale() const override { return { m_radius, m_radius, m_radius }; }
    TGLAabb LocalExtent() const override;
    bool RayCastLocal(const TGLRay& ray, float& t) const override;
    bool IsPickable() const override { return true; }

private:
    float m_radius = 0.5f;
    int m_slices = 16, m_stacks = 16;
    int m_bottom = -90, m_top = 90;
    mutable TGLMeshPtr m_mesh;
};

// Common part of cylinders and cones: a frustum along Y centred on the position.
class TGLCylinderBase : public TGLBaseSceneObject {
    Q_GADGET
    Q_PROPERTY(float BottomRadius READ BottomRadius WRITE SetBottomRadius)
    Q_PROPERTY(float Height READ Height WRITE SetHeight)
    Q_PROPERTY(int Slices READ Slices WRITE SetSlices)
    Q_PROPERTY(int Stacks READ Stacks WRITE SetStacks)
    Q_PROPERTY(int Loops READ Loops WRITE SetLoops)
    // The ranges the mesh is drawn with (meshes::frustum).
    Q_CLASSINFO("Range BottomRadius", "0.05..20")
    Q_CLASSINFO("Range Height", "0.05..20")
    Q_CLASSINFO("Range Slices", "3..256")
    Q_CLASSINFO("Range Stacks", "1..256")
    Q_CLASSINFO("Range Loops", "1..256")

public:
    using TGLBaseSceneObject::TGLBaseSceneObject;
    const QMetaObject* PropertyTable() const override { return &staticMetaObject; }
    float BottomRadius() const { return m_bottomRadius; }
    void SetBottomRadius(float r);
    float Height() const { return m_height; }
    void SetHeight(float h);
    int Slices() const { return m_slices; }
    void SetSlices(int n);
    int Stacks() const { return m_stacks; }
    void SetStacks(int n);
    int Loops() const { return m_loops; }
    void SetLoops(int n);

    TGLMeshPtr Mesh() const override;
    TGLAabb LocalExtent() const override;
    bool RayCastLocal(const TGLRay& ray, float& t) const override;
    bool IsPickable() const override { return true; }

protected:
    virtual float topRadius() const = 0;
    void meshChanged();

    float m_bottomRadius = 0.5f;
    float m_height = 1.f;
    int m_slices = 16, m_stacks = 4, m_loops = 1;
    mutable TGLMeshPtr m_mesh;
};

// Cylinder (or truncated cone) with both ends closed.
class TGLCylinder : public TGLCylinderBase {
    Q_GADGET
    Q_PROPERTY(float TopRadius READ TopRadius WRITE SetTopRadius)
    Q_CLASSINFO("Range TopRadius", "0..20")

public:
    using TGLCylinderBase::TGLCylinderBase;
    const QMetaObject* PropertyTable() const override { return &staticMetaObject; }
    const char* ClassName() const override { return "TGLCylinder"; }
    float TopRadius() const { return m_topRadius; }
    void SetTopRadius(float r);

protected:
    float topRadius() const override { return m_topRadius; }

private:
    float m_topRadius = 0.5f;
};

// Cone standing on its base: the apex at Height/2 above the position, the closed base below.
class TGLCone : public TGLCylinderBase {
    Q_GADGET

public:
    using TGLCylinderBase::TGLCylinderBase;
    const QMetaObject* PropertyTable() const override { return &staticMetaObject; }
    const char* ClassName() const override { return "TGLCone"; }

protected:
    float topRadius() const override { return 0.f; }
};

// Tube along Y with closed ring ends: outer and inner radii at the bottom and the top.
class TGLAnnulus : public TGLBaseSceneObject {
    Q_GADGET
    Q_PROPERTY(float BottomRadius READ BottomRadius WRITE SetBottomRadius)
    Q_PROPERTY(float BottomInnerRadius READ BottomInnerRadius WRITE SetBottomInnerRadius)
    Q_PROPERTY(float TopRadius READ TopRadius WRITE SetTopRadius)
    Q_PROPERTY(float TopInnerRadius READ TopInnerRadius WRITE SetTopInnerRadius)
    Q_PROPERTY(float Height READ Height WRITE SetHeight)
    Q_PROPERTY(int Slices READ Slices WRITE SetSlices)
    Q_CLASSINFO("Range BottomRadius", "0..")
    Q_CLASSINFO("Range BottomInnerRadius", "0..")
    Q_CLASSINFO("Range TopRadius", "0..")
    Q_CLASSINFO("Range TopInnerRadius", "0..")
    Q_CLASSINFO("Range Height", "0..")
    Q_CLASSINFO("Range Slices", "3..256")

public:
    using TGLBaseSceneObject::TGLBaseSceneObject;
    const QMetaObject* PropertyTable() const override { return &staticMetaObject; }
    const char* ClassName() const override { return "TGLAnnulus"; }
    float BottomRadius() const { return m_bottomRadius; }
    void SetBottomRadius(float r);
    float BottomInnerRadius() const { return m_bottomInner; }
    void SetBottomInnerRadius(float r);
    float TopRadius() const { return m_topRadius; }
    void SetTopRadius(float r);
    float TopInnerRadius() const { return m_topInner; }
    void SetTopInnerRadius(float r);
    float Height() const { return m_height; }
    void SetHeight(float h);
    int Slices() const { return m_slices; }
    void SetSlices(int n);

    TGLMeshPtr Mesh() const override;
    TGLAabb LocalExtent() const override;
    bool RayCastLocal(const TGLRay& ray, float& t) const override;
    bool IsPickable() const override { return true; }

private:
    void meshChanged();
    float m_bottomRadius = 0.5f, m_bottomInner = 0.3f, m_topRadius = 0.5f, m_topInner = 0.3f;
    float m_height = 1.f;
    int m_slices = 16;
    mutable TGLMeshPtr m_mesh;
};

// Flat rectangle in the object's XY plane facing its +Z: Width along X, Height along Y.
// Pitch it by 90 degrees to lay it on the floor facing up.
class TGLPlane : public TGLBaseSceneObject {
    Q_GADGET
    Q_PROPERTY(float Width READ Width WRITE SetWidth)
    Q_PROPERTY(float Height READ Height WRITE SetHeight)
    Q_CLASSINFO("Range Width", "0..")
    Q_CLASSINFO("Range Height", "0..")

public:
    using TGLBaseSceneObject::TGLBaseSceneObject;
    const QMetaObject* PropertyTable() const override { return &staticMetaObject; }
    const char* ClassName() const override { return "TGLPlane"; }
    float Width() const { return m_width; }
    void SetWidth(float w);
    float Height() const { return m_height; }
    void SetHeight(float h);

    TGLMeshPtr Mesh() const override;
    QVector3D MeshScale() const override { return { m_width, m_height, 1 }; }
    TGLAabb LocalExtent() const override;
    bool RayCastLocal(const TGLRay& ray, float& t) const override;
    bool IsPickable() const override { return true; }

private:
    float m_width = 1.f, m_height = 1.f;
};

// A light at the object's position (omni, spot) or shining along its direction (parallel).
// Lights anywhere in the tree light the whole scene while Shining and visible.
class TGLLightSource : public TGLBaseSceneObject {
    Q_GADGET
    Q_PROPERTY(float ConstAttenuation READ ConstAttenuation WRITE SetConstAttenuation)
    Q_PROPERTY(float LinearAttenuation READ LinearAttenuation WRITE SetLinearAttenuation)
    Q_PROPERTY(float QuadraticAttenuation READ QuadraticAttenuation WRITE SetQuadraticAttenuation)
    Q_PROPERTY(bool Shining READ Shining WRITE SetShining)
    Q_PROPERTY(float SpotCutOff READ SpotCutOff WRITE SetSpotCutOff)
    Q_PROPERTY(float SpotExponent READ SpotExponent WRITE SetSpotExponent)
    Q_CLASSINFO("Range ConstAttenuation", "0..")
    Q_CLASSINFO("Range LinearAttenuation", "0..")
    Q_CLASSINFO("Range QuadraticAttenuation", "0..")
    Q_CLASSINFO("Range SpotCutOff", "0..180")
    Q_CLASSINFO("Range SpotExponent", "0..128")

public:
    using TGLBaseSceneObject::TGLBaseSceneObject;
    const QMetaObject* PropertyTable() const override { return &staticMetaObject; }
    const char* ClassName() const override { return "TGLLightSource"; }

    TGLLightStyle LightStyle() const { return m_style; }
    void SetLightStyle(TGLLightStyle s)
    {
        m_style = s;
        NotifyChange();
    }
    const TGLColor& Ambient() const { return m_ambient; }
    void SetAmbient(const TGLColor& c)
    {
        m_ambient = c;
        NotifyChange();
    }
    const TGLColor& Diffuse() const { return m_diffuse; }
    void SetDiffuse(const TGLColor& c)
    {
        m_diffuse = c;
        NotifyChange();
    }
    const TGLColor& Specular() const { return m_specular; }
    void SetSpecular(const TGLColor& c)
    {
        m_specular = c;
        NotifyChange();
    }
    float ConstAttenuation() const { return m_constAtt; }
    void SetConstAttenuation(float v)
    {
        m_constAtt = v;
        NotifyChange();
    }
    float LinearAttenuation() const { return m_linearAtt; }
    void SetLinearAttenuation(float v)
    {
        m_linearAtt = v;
        NotifyChange();
    }
    float QuadraticAttenuation() const { return m_quadraticAtt; }
    void SetQuadraticAttenuation(float v)
    {
        m_quadraticAtt = v;
        NotifyChange();
    }
    bool Shining() const { return m_shining; }
    void SetShining(bool on)
    {
        m_shining = on;
        NotifyChange();
    }
    // Spot cone half angle in degrees; 180 lights all round.
    float SpotCutOff() const { return m_spotCutOff; }
    void SetSpotCutOff(float degrees)
    {
        m_spotCutOff = degrees;
        NotifyChange();
    }
    // In the light's own coordinates.
    const QVector3D& SpotDirection() const { return m_spotDirection; }
    void SetSpotDirection(const QVector3D& d)
    {
        m_spotDirection = d;
        NotifyChange();
    }
    float SpotExponent() const { return m_spotExponent; }
    void SetSpotExponent(float e)
    {
        m_spotExponent = e;
        NotifyChange();
    }

private:
    TGLLightStyle m_style = lsOmni;
    TGLColor m_ambient { 0, 0, 0, 1 };
    TGLColor m_diffuse { 1, 1, 1, 1 };
    TGLColor m_specular { 1, 1, 1, 1 };
    float m_constAtt = 1.f, m_linearAtt = 0.f, m_quadraticAtt = 0.f;
    bool m_shining = true;
    float m_spotCutOff = 180.f;
    QVector3D m_spotDirection { 0, 0, -1 };
    float m_spotExponent = 0.f;
};

} // namespace engine
