// A burst of files copied into the watched desktop folder at once: the time until every file has
// its icon, and the longest the main window's event loop went without a turn meanwhile (what a
// user feels as a freeze). Run from build/bench/ on an X display:
//   ./shell_desktop_folder_bench --benchmark_repetitions=3
#include "common/atomic_file.h"
#include "engine/scene.h"
#include "platform/display_modes.h"
#include "platform/fake_window_system.h"
#include "shell/model/scene/desktop_scene.h"
#include "shell/model/scene/titles.h"
#include "shell/ui/accessories/preferences.h"
#include "shell/ui/main_window.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

int iconCount(halvorn3d::TForm1& form)
{
    int count = 0;
    for (const engine::TGLBaseSceneObject* object : form.Model().SceneRoot()->children())
        count += object->Tag() == TagIcon;
    return count;
}

void FilesCopiedIntoTheDesktopFolder(benchmark::State& state)
{
    const int files = int(state.range(0));
    double longestStall = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir program, desk;
        qputenv("XDG_DESKTOP_DIR", QFile::encodeName(desk.path()));
        WriteTextLines(program.filePath("ld"), {}); // not a first start: no import
        WriteTextLines(program.filePath("settings.dat"), { "1=0", "2=-1", "3=0", "4=", "5=", "6=", "7=" });
        platform::FakeWindowSystem windows;
        platform::FakeDisplayModes modes;
        ShellServices services;
        services.programFolder = program.path() + u'/';
        services.windows = &windows;
        services.displayModes = &modes;
        auto form = std::make_unique<halvorn3d::TForm1>(services);
        form->FormCreate();
        form->show();
        form->PreferencesCommands().setDesktopFolderWatched(true);
        const int before = iconCount(*form);
        state.ResumeTiming();

        for (int i = 0; i < files; ++i)
            WriteTextLines(desk.filePath(QStringLiteral("copied %1.txt").arg(i)), { QStringLiteral("line %1").arg(i) });
        // A turn of the event loop every millisecond at most: the gaps between them are the stalls.
        QElapsedTimer clock;
        clock.start();
        qint64 lastTurn = 0, stall = 0;
        while (iconCount(*form) < before + files && clock.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            const qint64 now = clock.elapsed();
            stall = std::max(stall, now - lastTurn);
            lastTurn = now;
        }
        longestStall = std::max(longestStall, double(stall));
        state.PauseTiming();
        if (iconCount(*form) < before + files)
            state.SkipWithError("not every file got its icon within a minute");
        form.reset();
        qunsetenv("XDG_DESKTOP_DIR");
        state.ResumeTiming();
    }
    state.counters["longest_stall_ms"] = longestStall;
}
BENCHMARK(FilesCopiedIntoTheDesktopFolder)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace
