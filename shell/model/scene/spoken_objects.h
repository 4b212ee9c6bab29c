#pragma once
// What a screen reader says about an object of the desk: its title and what kind of thing it is,
// worked out from the model alone, so every way of moving the highlight says the same.
#include <QString>

namespace engine {
class TGLBaseSceneObject;
}
class DesktopScene;

struct SpokenObject {
    QString title; // as the title strip shows it (a missing model's notice included)
    QString kind;  // "folder", "picture", "launcher", "file", "web address", "This Computer",
                   // "program", "start button", "start panel", "other programs"; empty for none
    // "title, kind", or only one of them when the other is empty.
    QString Text() const;
    bool operator==(const SpokenObject&) const = default;
};

// The title and kind of a desk object; both empty for none and for objects a user does not
// point at as things (the floor, the sky, effects). An icon's kind comes from its target: a
// folder, a picture by its suffix, a launcher (".desktop" or an executable file), an address,
// else a file (also when the target is missing).
SpokenObject DescribeForSpeech(const DesktopScene& scene, const engine::TGLBaseSceneObject* object);
