// The real main window on the X display (1280 x 1024), its view orbiting the camera around the
// target one degree a frame: presented frames a second and the CPU time of the whole process
// (llvmpipe's threads included) per frame, for the default desktop and for one with 1000 icons.
// Each case runs rounds times for seconds; medians are printed.
//   build/bench/shell_orbit_bench [seconds=5] [rounds=3]
#include "common/atomic_file.h"
#include "engine/camera.h"
#include "engine/viewer.h"
#include "platform/display_modes.h"
#include "platform/fake_window_system.h"
#include "shell/model/scene/desktop_scene.h"
#include "shell/ui/main_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <vector>

#if __has_include("engine/frame_damage.h")
#define HV_FRAME_SIGNAL &engine::TGLSceneViewer::framePresented
// Both branches define the same two names, so orbit() compiles unchanged with either viewer: one
// names the signal that ends a frame, the other the call that requests the next.
#define HV_ASK_FRAME(view) (view)->Invalidate()
#else // the widget viewer this benchmark is compared with
#define HV_FRAME_SIGNAL &QOpenGLWidget::frameSwapped
#define HV_ASK_FRAME(view) (view)->update()
#endif

namespace {

// User and system time are summed over all threads of the process since it began, so only the
// difference between two calls measures a run.
double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Result {
    double framesPerSecond, cpuMsPerFrame;
};

// Frames drive themselves: each presented frame turns the camera one degree and requests the next,
// so the rate is what the viewer can sustain, not that of a timer.
Result orbit(int icons, double seconds)
{
    QTemporaryDir dir;
    WriteTextLines(dir.filePath("settings.dat"), { "1=0", "2=-1", "3=0", "4=", "5=", "6=", "7=" });
    platform::FakeWindowSystem windows;
    windows.setScreenSize(QSize(1280, 1024));
    platform::FakeDisplayModes modes;
    ShellServices services;
    services.programFolder = dir.path() + u'/';
    services.windows = &windows;
    services.displayModes = &modes;
    halvorn3d::TForm1 form(services);
    form.FormCreate();
    form.LoadDesktop(QStringLiteral(HV_DEFAULT_DESKTOP));
    for (int i = 0; i < icons; ++i) {
        form.Model().Titles.cut = true;
        // Rows hold 35 icons. Icon 36 has column 1 and, by integer division, row 1: x = 0.2 - 3.5
        // = -3.3, z = -1 / 3.5, about -0.29. Icon 999 falls in row 28, at z = -8.
        form.Model().CreateIcon(i % 4, QStringLiteral("Document %1").arg(i), QStringLiteral("/home/user/file%1").arg(i),
                                { float(i % 35) / 5.f - 3.5f, 0.1f, -float(i / 35) / 3.5f }, 0.12f);
    }
    form.Model().Titles.cut = false;
    form.setWindowFlags(Qt::FramelessWindowHint);
    form.setGeometry(0, 0, 1280, 1024);
    form.show();
    QTest::qWaitForWindowExposed(&form);
    QTest::qWait(500);

    engine::TGLSceneViewer* view = form.view;
    engine::TGLCamera* camera = form.Model().ScnCamera;
    long frames = 0;
    bool running = false;
    QObject::connect(view, HV_FRAME_SIGNAL, view, [&] {
        // Once running is false a frame is neither counted nor followed by a request, which ends
        // the chain.
        if (!running)
            return;
        ++frames;
        camera->MoveAroundTarget(0, 1.f);
        HV_ASK_FRAME(view);
    });
    running = true;
    camera->MoveAroundTarget(0, 1.f);
    // The first request has to come from here, since the handler asks only after a frame was
    // presented.
    HV_ASK_FRAME(view);
    QElapsedTimer wall;
    wall.start();
    const double cpu0 = cpuSeconds();
    while (wall.elapsed() < seconds * 1000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const double cpu = cpuSeconds() - cpu0;
    // The loop can run past the requested seconds, so the rate is divided by the time really
    // taken.
    const double elapsed = wall.elapsed() / 1000.0;
    running = false;
    // 300 frames in 5 s with 6 s of CPU time give 60 frames a second and 20 ms a frame; no frames
    // give 0 instead of a division by zero.
    return { frames / elapsed, frames ? cpu * 1000 / frames : 0.0 };
}

// Sorts its own copy; an even count averages the middle two, so 10, 20, 30, 40 give 25.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : (v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Text that is no number reads as 0 and is raised to 1 second, not to the default of 5.
    const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 5.0;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    std::printf("%-28s %14s %18s\n", "camera orbit, 1280x1024", "frames / s", "CPU ms / frame");
    for (int icons : { 0, 1000 }) {
        std::vector<double> fps, cpu;
        for (int r = 0; r < rounds; ++r) {
            const Result result = orbit(icons, seconds);
            fps.push_back(result.framesPerSecond);
            cpu.push_back(result.cpuMsPerFrame);
        }
        std::printf("%-28s %14.1f %18.2f\n", icons ? "default desktop + 1000 icons" : "default desktop", median(fps),
                    median(cpu));
        std::fflush(stdout);
    }
    return 0;
}
