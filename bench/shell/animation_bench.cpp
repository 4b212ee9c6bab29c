// The animations' share of a frame with 1000 animated icons: the hovered icon's rotation and
// scale steps (the record look-ups over the whole list), and a whole frame step of the clock
// with every icon coasting under its inertia.
// Run from build/bench/: QT_QPA_PLATFORM=offscreen ./shell_animation_bench --benchmark_repetitions=5
#include "engine/behaviours.h"
#include "engine/cadencer.h"
#include "engine/scene.h"
#include "shell/model/scene/animations.h"
#include "shell/model/scene/desktop_scene.h"
#include "shell/model/scene/icon_shapes.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Icons on the floor, each with a rotation and a scale animation; the last one is hovered, so
// that every look-up walks the whole list.
struct AnimatedDesktop {
    QTemporaryDir dir;
    DesktopScene scene { dir.path() + u'/' };
    ObjectAnimations animations { scene };
    engine::TGLCadencer cadencer;
    engine::TGLBaseSceneObject* hovered = nullptr;

    explicit AnimatedDesktop(int icons)
    {
        scene.BuildCameraAndLight();
        scene.BuildFloor();
        for (int i = 0; i < icons; ++i) {
            engine::TGLBaseSceneObject* icon = scene.CreateIcon(
                ShapeCube, QString(), QStringLiteral("/home/user/file%1").arg(i),
                { float(i % 70) / 10.f - 3.5f, 0.25f, -float(i / 70) / 10.f }, 0.25f);
            animations.AddRotation(*icon, icon->Name() + QStringLiteral("_Rot-Anim1"));
            TScaleAnim& scale = animations.AddScale(*icon, icon->Name() + QStringLiteral("_Scale-Anim2"));
            scale.Style = ScaleStyleX; // pulses: the scale stays near 1.5
            hovered = icon;
        }
        cadencer.SetScene(scene.GLD);
        cadencer.SetMode(engine::cmManual);
        cadencer.OnProgress = [this](double dt, double) { animations.RotationStep(hovered, dt); };
    }
};

// What the animations add to one frame: the rotation step in the frame clock and the scale step
// of the pointer's move over the hovered icon.
void RotationAndScaleStep(benchmark::State& state)
{
    AnimatedDesktop desktop(int(state.range(0)));
    for (auto _ : state) {
        desktop.animations.RotationStep(desktop.hovered, 1 / 60.);
        desktop.animations.ScaleStep(desktop.hovered);
    }
}
BENCHMARK(RotationAndScaleStep)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A whole frame step with every icon turning down under its damping.
void FrameStepWithCoastingIcons(benchmark::State& state)
{
    AnimatedDesktop desktop(int(state.range(0)));
    for (engine::TGLBaseSceneObject* child : desktop.scene.SceneRoot()->children())
        if (auto* inertia = child->FindBehaviour<engine::TGLBInertia>())
            inertia->SetTurnSpeed(100.0); // the added damping slows it without ever stopping it
    for (auto _ : state) {
        desktop.cadencer.Progress(1 / 60.);
        desktop.animations.ScaleStep(desktop.hovered);
    }
}
BENCHMARK(FrameStepWithCoastingIcons)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
