// The running programs' two costs that recur: one poll tick when nothing changed (every 2 s for
// the whole run) and one rebuild of the task cubes with their titles (whenever a program opens
// or closes). Both over the fake window system, so they measure the shell's own work; the X11
// listing itself is measured by bench/platform/x11_listing_bench.
#include "engine/scene.h"
#include "engine/shapes.h"
#include "platform/fake_window_system.h"
#include "shell/tasks/running_programs.h"
#include "shell/tasks/task_cubes.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int WindowCount = 50;

void fillWindows(platform::FakeWindowSystem& windows)
{
    for (int i = 0; i < WindowCount; ++i)
        windows.addApplicationWindow(QStringLiteral("Program window number %1 - a document.txt").arg(i), 1000 + i);
}

void BM_Timer1TimerUnchanged(benchmark::State& state)
{
    platform::FakeWindowSystem windows;
    fillWindows(windows);
    RunningPrograms programs(windows);
    programs.RefreshTaskLists();
    for (auto _ : state) {
        const PollResult result = programs.Timer1Timer();
        benchmark::DoNotOptimize(result);
        if (result != PollResult::Unchanged)
            state.SkipWithError("the tick saw a change");
    }
}
BENCHMARK(BM_Timer1TimerUnchanged)->Unit(benchmark::kMicrosecond);

void BM_BuildTaskCubes(benchmark::State& state)
{
    QTemporaryDir folder;
    platform::FakeWindowSystem windows;
    fillWindows(windows);
    RunningPrograms programs(windows);
    programs.RefreshTaskLists();

    engine::TGLScene scene;
    auto* floor = scene.root()->AddNewChild<engine::TGLPlane>();
    floor->SetName(QStringLiteral("app_floor"));
    floor->SetWidth(7.f);
    floor->SetHeight(8.8f);
    floor->SetPosition(0.f, 0.f, -4.3f);
    TitleStyle titles;
    ObjectRecords records;
    QStringList fixedObjects;
    TaskCubes cubes(titles, records, fixedObjects, folder.path() + QLatin1Char('/'));
    for (auto _ : state) {
        cubes.BuildTaskCubes(scene.root(), programs.Tasks().Items(), 7.f, 0x00FFFF);
        // A long run keeps the records and fixed names of freed cubes; a benchmark should not.
        state.PauseTiming();
        records.Clear();
        fixedObjects.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildTaskCubes)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // fonts for the titles
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
