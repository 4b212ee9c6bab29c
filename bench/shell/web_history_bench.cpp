// Reading the web browser's address history ("web_history.txt") of 10,000 and 40,000 lines and
// of 100 MB of distinct addresses, as the window reads it when it first shows.
// Run from build/bench/:
//   ./shell_web_history_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only
#include "shell/model/accessories/web_addresses.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// A history file of distinct addresses, written once per size.
QString historyFile(QTemporaryDir& dir, qint64 lines, qint64 bytes)
{
    const QString name = dir.filePath(QStringLiteral("web_history.txt"));
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly))
        return name;
    QByteArray chunk;
    qint64 written = 0;
    for (qint64 i = 0; (lines > 0 && i < lines) || (bytes > 0 && written < bytes); ++i) {
        const QByteArray line = "https://www.site" + QByteArray::number(i) + ".example/some/page.html\r\n";
        chunk += line;
        written += line.size();
        if (chunk.size() > (1 << 20)) {
            file.write(chunk);
            chunk.clear();
        }
    }
    file.write(chunk);
    return name;
}

void readHistory(benchmark::State& state, qint64 lines, qint64 bytes)
{
    QTemporaryDir dir;
    const QString name = historyFile(dir, lines, bytes);
    for (auto _ : state) {
        const QStringList history = ReadWebHistory(name);
        benchmark::DoNotOptimize(history);
    }
}

void BM_ReadHistory10000Lines(benchmark::State& state)
{
    readHistory(state, 10000, 0);
}
void BM_ReadHistory40000Lines(benchmark::State& state)
{
    readHistory(state, 40000, 0);
}
void BM_ReadHistory100MB(benchmark::State& state)
{
    readHistory(state, 0, 100LL * 1024 * 1024);
}

} // namespace

BENCHMARK(BM_ReadHistory10000Lines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadHistory40000Lines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadHistory100MB)->Unit(benchmark::kMillisecond);
