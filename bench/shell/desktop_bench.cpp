// Saving and loading desktops of 100, 1000 and 10000 icons, titles included.
// Run from build/bench/ on an X display: ./shell_desktop_bench --benchmark_repetitions=3
#include "common/atomic_file.h"
#include "engine/sceneobject.h"
#include "platform/display_modes.h"
#include "platform/fake_window_system.h"
#include "shell/model/scene/desktop_scene.h"
#include "shell/ui/main_window.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Each benchmark builds a Desktop, a main form in a temporary folder with fake windows and display
// modes, filled with the requested number of icons, and then times one operation on it. Building
// happens before the timed loop and is not measured. Saving and loading go through the form and
// file(), while the record and formatting cases work on the form's model without a file.
struct Desktop {
    QTemporaryDir dir;
    platform::FakeWindowSystem windows;
    platform::FakeDisplayModes modes;
    // Declared last so that it is destroyed first, while the folder and the fakes its services
    // point to still exist.
    std::unique_ptr<halvorn3d::TForm1> form;

    explicit Desktop(int icons)
    {
        WriteTextLines(dir.filePath("settings.dat"), { "1=0", "2=-1", "3=0", "4=", "5=", "6=", "7=" });
        ShellServices services;
        services.programFolder = dir.path() + u'/';
        services.windows = &windows;
        services.displayModes = &modes;
        form = std::make_unique<halvorn3d::TForm1>(services);
        form->FormCreate();
        for (int i = 0; i < icons; ++i) {
            form->Model().Titles.cut = true;
            // Kinds cycle through 0 to 3, and the icons stand in rows of 70, 0.1 apart. Icon 75
            // gets x = 5 / 10 - 3.5 = -3.0 and, as 75 / 70 is a whole-number division giving 1, z
            // = -0.1.
            form->Model().CreateIcon(i % 4, QStringLiteral("Document %1").arg(i),
                                     QStringLiteral("/home/user/file%1").arg(i),
                                     { float(i % 70) / 10.f - 3.5f, 0.25f, -float(i / 70) / 10.f }, 0.25f);
        }
        form->Model().Titles.cut = false;
    }
    QString file() const { return dir.filePath("bench-desktop"); }
};

void SaveDesktop(benchmark::State& state)
{
    Desktop desktop(int(state.range(0)));
    for (auto _ : state)
        desktop.form->SaveDesktop(desktop.file());
    state.SetComplexityN(state.range(0));
}
// A fixed iteration count keeps the library from calling the function again with growing counts,
// which would rebuild the whole desktop each time.
BENCHMARK(SaveDesktop)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The parts of a save: the model's record of the desktop (on the interface thread), and its lines
// as the file holds them.
void CurrentDesktop(benchmark::State& state)
{
    Desktop desktop(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(desktop.form->Model().CurrentDesktop());
}
BENCHMARK(CurrentDesktop)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// What an autosave reads after a click: one icon moved, or one retitled, since the last read.
void CurrentDesktopAfterOneChange(benchmark::State& state)
{
    Desktop desktop(int(state.range(0)));
    DesktopScene& scene = desktop.form->Model();
    // Takes an icon from the middle: Icon5000 of 10000.
    engine::TGLBaseSceneObject* icon = scene.FindObject(QStringLiteral("Icon%1").arg(state.range(0) / 2));
    // The first full read is done outside the timing, so each timed read follows exactly one
    // change.
    benchmark::DoNotOptimize(scene.CurrentDesktop());
    int n = 0;
    for (auto _ : state) {
        // The counter makes each pass set a value different from the one before: x goes 0.1, 0.2
        // and so on, titles "Title 1", "Title 2".
        ++n;
        if (state.range(1) == 0)
            icon->SetPosition(float(n % 7) / 10.f, 0.25f, -1.f);
        else
            scene.Records.SetTitle(icon->Name(), QStringLiteral("Title %1").arg(n));
        benchmark::DoNotOptimize(scene.CurrentDesktop());
    }
}
BENCHMARK(CurrentDesktopAfterOneChange)
    ->ArgNames({ "icons", "retitled" })
    ->ArgsProduct({ { 10000, 100000 }, { 0, 1 } })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The record is taken once before the loop, so only turning it into lines is timed.
void FormatDesktop(benchmark::State& state)
{
    Desktop desktop(int(state.range(0)));
    const DesktopFile file = desktop.form->Model().CurrentDesktop();
    for (auto _ : state)
        benchmark::DoNotOptimize(FormatDesktopFile(file));
}
BENCHMARK(FormatDesktop)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The file is saved first from the same form, so every timed load goes into a form already filled
// with icons.
void LoadDesktop(benchmark::State& state)
{
    Desktop desktop(int(state.range(0)));
    desktop.form->SaveDesktop(desktop.file());
    for (auto _ : state)
        desktop.form->LoadDesktop(desktop.file());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(LoadDesktop)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
