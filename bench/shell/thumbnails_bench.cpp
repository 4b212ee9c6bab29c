// The This Computer browser over a folder of 2000 small pictures: how long the switch to
// "Thumbnails" itself takes, how soon the window answers after it (a posted event's wait), the longest wait of such an event
// while the tiles are built, and the time until every tile and picture is shown.
// Also: entering a folder of 10,000 files on the Files page.
// Run from build/bench/ on an X display:
//   ./shell_thumbnails_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only
#include "common/atomic_file.h"
#include "shell/ui/accessories/this_comp_dialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <ctime>

namespace {

// The user-interface thread's own processor time, in ms: the wall clock also counts the time
// other programs of a busy machine take from it.
double threadMs()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

constexpr int pictureCount = 2000;

struct PictureFolder {
    QTemporaryDir program, pictures;
    PictureFolder()
    {
        WriteTextLines(program.filePath(PictureExtensionsFile), { ".png", ".jpg" });
        for (int i = 0; i < pictureCount; ++i) {
            QImage image(160, 120, QImage::Format_RGB32);
            image.fill(QColor::fromHsv(i % 360, 180, 220));
            const bool jpeg = i % 2;
            image.save(pictures.filePath(QStringLiteral("picture%1.%2").arg(i).arg(jpeg ? "jpg" : "png")),
                       jpeg ? "JPEG" : "PNG");
        }
    }
};

void ThumbnailsOf2000Pictures(benchmark::State& state)
{
    static PictureFolder folder;
    double switching = 0, firstAnswer = 0, longestWait = 0, allShown = 0, firstAnswerCpu = 0, longestWaitCpu = 0;
    for (auto _ : state) {
        TFormTC form(folder.program.path() + u'/', ThisComputerPort {}, folder.pictures.path());
        form.show();
        QCoreApplication::processEvents();

        QElapsedTimer clock;
        clock.start();
        const double cpuStart = threadMs();
        form.SetPage(BrowserPage::Thumbnails);
        switching += double(clock.nsecsElapsed()) / 1e6;
        // A posted call stands for the pointer's next event: it runs when the window answers.
        qint64 answered = -1;
        double answeredCpu = 0;
        QTimer::singleShot(0, &form, [&] {
            answered = clock.elapsed();
            answeredCpu = threadMs() - cpuStart;
        });
        qint64 worst = 0;
        double worstCpu = 0;
        while (!form.ThumbnailsComplete() || answered < 0) {
            QElapsedTimer wait;
            wait.start();
            const double waitCpu = threadMs();
            bool ran = false;
            QTimer::singleShot(0, &form, [&] { ran = true; });
            while (!ran)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            worst = std::max(worst, wait.elapsed());
            worstCpu = std::max(worstCpu, threadMs() - waitCpu);
        }
        allShown += double(clock.elapsed());
        firstAnswer += double(answered);
        longestWait += double(worst);
        firstAnswerCpu += answeredCpu;
        longestWaitCpu += worstCpu;
    }
    const double n = double(state.iterations());
    state.counters["switch_ms"] = switching / n;
    state.counters["first_answer_ms"] = firstAnswer / n;
    state.counters["longest_wait_ms"] = longestWait / n;
    state.counters["all_shown_ms"] = allShown / n;
    state.counters["first_answer_cpu_ms"] = firstAnswerCpu / n;
    state.counters["longest_wait_cpu_ms"] = longestWaitCpu / n;
}
BENCHMARK(ThumbnailsOf2000Pictures)->Unit(benchmark::kMillisecond)->Iterations(1);

// Entering a folder of 10,000 files on the Files page (Icons view), until the window has drawn
// the list and answers again.
void EnterFolderOf10000Files(benchmark::State& state)
{
    static QTemporaryDir program, root;
    static bool made = false;
    if (!made) {
        WriteTextLines(program.filePath(PictureExtensionsFile), { ".png", ".jpg" });
        QDir(root.path()).mkdir("many");
        for (int i = 0; i < 10000; ++i) {
            QFile file(root.filePath(QStringLiteral("many/file%1.%2").arg(i).arg(i % 3 ? "txt" : "dat")));
            file.open(QIODevice::WriteOnly);
            file.write("some bytes of text");
        }
        made = true;
    }
    double entering = 0, answered = 0;
    for (auto _ : state) {
        TFormTC form(program.path() + u'/', ThisComputerPort {}, root.path());
        form.show();
        QCoreApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        form.ShowFolder(root.filePath("many"));
        entering += double(clock.nsecsElapsed()) / 1e6;
        bool ran = false;
        QTimer::singleShot(0, &form, [&] { ran = true; });
        while (!ran)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        form.repaint();
        answered += double(clock.nsecsElapsed()) / 1e6;
    }
    state.counters["show_folder_ms"] = entering / double(state.iterations());
    state.counters["drawn_and_answering_ms"] = answered / double(state.iterations());
}
BENCHMARK(EnterFolderOf10000Files)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
