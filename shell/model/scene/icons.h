#pragma once
// Facts about desktop icons that saving, sizing and re-shaping them need.
namespace engine {
class TGLBaseSceneObject;
}

// 0 sphere, 1 cube, 2 cylinder, 3 cone, 4 free form, by class; any other class 0.
int IconShapeOf(const engine::TGLBaseSceneObject* object);

// One size number of an icon, computed in 32-bit floats: s = the mean scale factor, at least 1;
// cube: mean of its sides x s; sphere: radius x s; cylinder: (height + bottom radius) x s;
// cone: height x s; free form: mean extent x s. 0 for non-icons and for none.
float IconSize(const engine::TGLBaseSceneObject* object);

// False for cameras, lights, lines, sky domes, particle renderers, dummy cubes, shadow volumes
// and lens flares: objects a desktop file never holds.
bool IsSavableObject(const engine::TGLBaseSceneObject* object);

class QString;
// The file, folder or address an icon's target names; a leading "~/" (as in the shipped desktops)
// stands for the user's home folder.
QString TargetPath(const QString& target);
