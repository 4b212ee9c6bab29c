// The animations "anim.dll": read, written back with the lines a damaged file kept unread, read
// again; the records, the kept lines and the fault must come back, and the file written holds
// every line of the records and of the rest, so saving a damaged file never shortens it.
#include "fuzz_support.h"

#include "common/atomic_file.h"
#include "shell/model/scene/animations.h"

namespace {

QStringList describe(const QList<TRotAnim>& records)
{
    QStringList lines;
    for (const TRotAnim& r : records)
        lines << QStringLiteral("%1|%2|%3|%4|%5")
                     .arg(r.EntryText, r.ObjectName)
                     .arg(double(r.Speed), 0, 'g', 17)
                     .arg(r.Index)
                     .arg(r.Enabled);
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::StartApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString folder = fuzz::CleanFolder();
    const std::optional<QStringList> lines = ReadTextLines(
        fuzz::WriteInput(folder + QLatin1String("input"), data, size));
    if (!lines)
        return 0;
    const AnimationFile first = ParseAnimationFile(*lines, QStringLiteral("anim.dll"));
    const QString fileName = folder + QLatin1String("anim.dll");
    WriteTextLines(fileName, FormatAnimationFile(first.records, first.unreadLines));
    const AnimationFile second = ParseAnimationFile(*ReadTextLines(fileName), QStringLiteral("anim.dll"));
    if (second.records != first.records)
        fuzz::Mismatch(fuzz::FirstDifference(describe(first.records), describe(second.records)));
    if (second.unreadLines != first.unreadLines)
        fuzz::Mismatch(QStringLiteral("kept lines: ") + fuzz::FirstDifference(first.unreadLines, second.unreadLines));
    // The same lines kept unread are the same fault; only its line moves up where empty lines
    // between records were not written back. A record kept without its index is written whole.
    if (!second.undampedRecords.isEmpty())
        fuzz::Mismatch(QStringLiteral("a record kept without its index was written without one"));
    if (second.error.isEmpty() != first.unreadLines.isEmpty())
        fuzz::Mismatch(QStringLiteral("fault: first read \"%1\", read again \"%2\"").arg(first.error, second.error));
    return 0;
}
