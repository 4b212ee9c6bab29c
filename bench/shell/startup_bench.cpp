// Start-up time of the shell, without a working desktop "ld":
//   StartupToFirstFrame: main window made, start-up sequence run, shown, until its first frame
//                        is drawn (in this process, over the fake window system).
//   LaunchToWindow:      the program launched from a copy of its folder until its window is
//                        mapped on the X display (needs DISPLAY and xdotool).
// Run from build/bench/ on an X display: ./shell_startup_bench --benchmark_repetitions=7
#include "common/atomic_file.h"
#include "engine/viewer.h"
#include "platform/display_modes.h"
#include "platform/fake_window_system.h"
#include "shell/model/scene/pointer_input.h"
#include "shell/ui/main_window.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

void StartupToFirstFrame(benchmark::State& state)
{
    for (auto _ : state) {
        QTemporaryDir dir;
        WriteTextLines(dir.filePath("settings.dat"), { "1=0", "2=-1", "3=0", "4=", "5=", "6=", "7=" });
        platform::FakeWindowSystem windows;
        windows.setScreenSize({ 1280, 1024 });
        platform::FakeDisplayModes modes;
        ShellServices services;
        services.programFolder = dir.path() + u'/';
        services.windows = &windows;
        services.displayModes = &modes;

        QElapsedTimer clock;
        clock.start();
        auto form = std::make_unique<halvorn3d::TForm1>(services);
        form->FormCreate();
        form->show();
        while (form->view->FramesPresented() == 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        form->hide();
        form.reset();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(StartupToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void LaunchToWindow(benchmark::State& state)
{
    QTemporaryDir dir;
    const QDir bin = QFileInfo(QStringLiteral(HV_SHELL_EXE)).dir();
    for (const QFileInfo& entry : bin.entryInfoList(QDir::Files))
        QFile::copy(entry.filePath(), dir.filePath(entry.fileName()));
    WriteTextLines(dir.filePath("settings.dat"), { "1=0", "2=-1", "3=0", "4=", "5=", "6=", "7=" });
    for (auto _ : state) {
        QFile::remove(dir.filePath("ld"));
        QProcess shell;
        QElapsedTimer clock;
        clock.start();
        shell.start(dir.filePath("halvorn3d"), {});
        // Poll for the mapped window (xdotool's own --sync waits in half-second steps).
        const QStringList query = { "search", "--onlyvisible", "--limit",
                                    "1",      "--pid",         QString::number(shell.processId()) };
        while (clock.elapsed() < 20000 && QProcess::execute("xdotool", query) != 0)
            QThread::msleep(5);
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        shell.terminate();
        shell.waitForFinished(10000);
    }
}
BENCHMARK(LaunchToWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
