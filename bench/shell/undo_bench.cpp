// Undo over desktops of 1000 to 100,000 icons: one icon deleted and brought back (a step keeps
// one record, the walk to find its place is the cost), and every icon deleted and brought back
// (a step keeps one record per icon).
// Run from build/bench/: QT_QPA_PLATFORM=offscreen ./shell_undo_bench
#include "engine/scene.h"
#include "shell/model/scene/desktop_scene.h"
#include "shell/model/scene/icon_shapes.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

struct Desktop {
    QTemporaryDir dir;
    DesktopScene scene { dir.path() + u'/' };

    explicit Desktop(int icons)
    {
        scene.BuildCameraAndLight();
        scene.BuildStartPanel();
        scene.BuildFloor();
        scene.BuildThisComputer();
        // Untitled: a title bitmap each would make the setting up, not the undo, the measure.
        for (int i = 0; i < icons; ++i)
            scene.CreateIcon(i % 4, QString(), QStringLiteral("/home/user/file%1").arg(i),
                             { float(i % 70) / 10.f - 3.5f, 0.25f, -float(i / 70) / 10.f }, 0.25f);
    }
    engine::TGLBaseSceneObject* middleIcon() const
    {
        const auto& children = scene.SceneRoot()->children();
        return children[children.size() / 2];
    }
};

void DeleteOneIconAndUndo(benchmark::State& state)
{
    Desktop desktop(int(state.range(0)));
    for (auto _ : state) {
        desktop.scene.DeleteIcon(desktop.middleIcon());
        desktop.scene.Undo();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(DeleteOneIconAndUndo)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void DeleteAllIconsAndUndo(benchmark::State& state)
{
    Desktop desktop(int(state.range(0)));
    for (auto _ : state) {
        desktop.scene.DeleteAllIcons();
        desktop.scene.Undo();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(DeleteAllIconsAndUndo)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

void SortAndUndo(benchmark::State& state)
{
    Desktop desktop(int(state.range(0)));
    for (auto _ : state) {
        desktop.scene.ArrangeIcons();
        desktop.scene.Undo();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(SortAndUndo)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
