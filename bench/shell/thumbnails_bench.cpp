// The This Computer browser over a folder of 2000 small pictures: how soon the window answers
// after switching to "Thumbnails" (a posted event's wait), the longest wait of such an event
// while the tiles are built, and the time until every tile and picture is shown.
// Run from build/bench/ on an X display:
//   ./shell_thumbnails_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only
#include "common/atomic_file.h"
#include "shell/accessories/this_comp_dialog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

namespace {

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
    double firstAnswer = 0, longestWait = 0, allShown = 0;
    for (auto _ : state) {
        TFormTC form(folder.program.path() + u'/', ThisComputerPort {}, folder.pictures.path());
        form.show();
        QCoreApplication::processEvents();

        QElapsedTimer clock;
        clock.start();
        form.SetPage(BrowserPage::Thumbnails);
        // A posted call stands for the pointer's next event: it runs when the window answers.
        qint64 answered = -1;
        QTimer::singleShot(0, &form, [&] { answered = clock.elapsed(); });
        qint64 worst = 0;
        while (!form.ThumbnailsComplete() || answered < 0) {
            QElapsedTimer wait;
            wait.start();
            bool ran = false;
            QTimer::singleShot(0, &form, [&] { ran = true; });
            while (!ran)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            worst = std::max(worst, wait.elapsed());
        }
        allShown += double(clock.elapsed());
        firstAnswer += double(answered);
        longestWait += double(worst);
    }
    const double n = double(state.iterations());
    state.counters["first_answer_ms"] = firstAnswer / n;
    state.counters["longest_wait_ms"] = longestWait / n;
    state.counters["all_shown_ms"] = allShown / n;
}
BENCHMARK(ThumbnailsOf2000Pictures)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
