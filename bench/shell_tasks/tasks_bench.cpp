// The running programs' two costs that recur: one poll tick when nothing changed (every 2 s for
// the whole run) and one rebuild of the task cubes with their titles (whenever a program opens
// or closes). Over the fake window system they measure the shell's own work; with $DISPLAY set
// (Xvfb + openbox) the tick is also measured over the real window system, listing included.
#include "engine/scene.h"
#include "engine/shapes.h"
#include "platform/fake_window_system.h"
#include "platform/x11_window_system.h"
#include "shell/model/tasks/running_programs.h"
#include "shell/model/tasks/task_cubes.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

namespace {

constexpr int WindowCount = 50;

void fillWindows(platform::FakeWindowSystem& windows)
{
    for (int i = 0; i < WindowCount; ++i)
        windows.addApplicationWindow(QStringLiteral("Program window number %1 - a document.txt").arg(i), 1000 + i);
}

void BM_PollUnchanged(benchmark::State& state)
{
    platform::FakeWindowSystem windows;
    fillWindows(windows);
    RunningPrograms programs(windows);
    programs.RefreshTaskLists();
    for (auto _ : state) {
        const PollResult result = programs.Poll();
        benchmark::DoNotOptimize(result);
        if (result != PollResult::Unchanged)
            state.SkipWithError("the tick saw a change");
    }
}
BENCHMARK(BM_PollUnchanged)->Unit(benchmark::kMicrosecond);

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
    TaskCubes cubes(titles, records, fixedObjects);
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

// The tick over X11: 50 windows of our test client, listed by the window manager.
void BM_PollUnchangedX11(benchmark::State& state)
{
    QProcess client;
    client.start(QStringLiteral(HV_TEST_CLIENT),
                 { QStringLiteral("--caption"), QStringLiteral("Program window - a document.txt"),
                   QStringLiteral("--count"), QString::number(WindowCount) });
    std::unique_ptr<platform::X11WindowSystem> windows = platform::X11WindowSystem::connect();
    if (!client.waitForStarted(3000) || !windows) {
        state.SkipWithError("no test client or no display");
        return;
    }
    RunningPrograms programs(*windows);
    QElapsedTimer clock;
    clock.start();
    do {
        QThread::msleep(20);
        programs.RefreshTaskLists();
    } while (programs.KnownTasks().size() < WindowCount && clock.elapsed() < 5000);
    // Let the window manager finish with the new windows before measuring.
    for (int settled = 0; settled < 5 && clock.elapsed() < 10000;) {
        QThread::msleep(20);
        settled = programs.Poll() == PollResult::Unchanged ? settled + 1 : 0;
    }
    for (auto _ : state) {
        const PollResult result = programs.Poll();
        benchmark::DoNotOptimize(result);
        if (result != PollResult::Unchanged) {
            state.SkipWithError(qPrintable(QStringLiteral("the tick saw a change: %1 windows, then %2")
                                               .arg(programs.KnownTasks().size())
                                               .arg(programs.FreshTasks().size())));
            break;
        }
    }
    state.counters["windows"] = double(programs.KnownTasks().size());
    client.kill();
    client.waitForFinished(2000);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // fonts for the titles
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        benchmark::RegisterBenchmark("BM_PollUnchangedX11", BM_PollUnchangedX11)->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
