// Reading 100 MB files, and files of 4 MB (the most such a file may hold), where small state
// files belong: the camera bookmarks ("EngPersp.dll" and "cm_bmrk.dll") and the preferences'
// form-state file ("prfdat.dll"), of the shortest lines (the most lines per byte) or of one
// line naming the same control again and again. Each case reports the time of one read and the
// process's peak resident size after it (run one case per process to see each case's own
// peak). Run from build/bench/:
//   QT_QPA_PLATFORM=offscreen ./shell_data_files_bench --benchmark_filter=Bookmarks
#include "common/atomic_file.h"
#include "common/errors.h"
#include "shell/model/editors/camera_bookmarks.h"
#include "shell/ui/accessories/preferences.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

constexpr qint64 FileBytes = 100 << 20;
constexpr qint64 LimitBytes = 4 << 20;

// A file of at most `bytes` made of `line` again and again (each followed by CR LF).
void writeRepeated(const QString& fileName, const QByteArray& line, qint64 bytes)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return;
    const QByteArray one = line + "\r\n";
    QByteArray block;
    while (block.size() + one.size() <= (1 << 20))
        block += one;
    qint64 written = 0;
    for (; written + block.size() <= bytes; written += block.size())
        file.write(block);
    for (; written + one.size() <= bytes; written += one.size())
        file.write(one);
}

double peakResidentMegabytes()
{
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void BookmarkTitles(benchmark::State& state)
{
    QTemporaryDir dir;
    writeRepeated(dir.filePath("cm_bmrk.dll"), "a", state.range(0));
    for (auto _ : state) {
        CameraBookmarks bookmarks;
        bookmarks.Load(dir.filePath("EngPersp.dll"), dir.filePath("cm_bmrk.dll"));
        benchmark::DoNotOptimize(bookmarks.Titles.size());
    }
    state.counters["peak_MB"] = peakResidentMegabytes();
}
BENCHMARK(BookmarkTitles)->Arg(FileBytes)->Arg(LimitBytes)->Unit(benchmark::kMillisecond)->Iterations(1);

void BookmarkPositions(benchmark::State& state)
{
    QTemporaryDir dir;
    writeRepeated(dir.filePath("EngPersp.dll"), "v\r\n1\r\n2\r\n3", state.range(0));
    for (auto _ : state) {
        CameraBookmarks bookmarks;
        bookmarks.Load(dir.filePath("EngPersp.dll"), dir.filePath("cm_bmrk.dll"));
        benchmark::DoNotOptimize(bookmarks.Lines.size());
    }
    state.counters["peak_MB"] = peakResidentMegabytes();
}
BENCHMARK(BookmarkPositions)->Arg(FileBytes)->Arg(LimitBytes)->Unit(benchmark::kMillisecond)->Iterations(1);

void Preferences(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    writeRepeated(dir.filePath("prfdat.dll"), "SpinEdit1.value=250", state.range(0));
    for (auto _ : state) {
        TFormPref preferences(folder, folder, PreferencesPort {});
        try {
            preferences.LoadPreferences();
        } catch (const Error&) {
            // refused: too large
        }
    }
    state.counters["peak_MB"] = peakResidentMegabytes();
}
BENCHMARK(Preferences)->Arg(FileBytes)->Arg(LimitBytes)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
