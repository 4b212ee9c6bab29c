// The title records "stcEng.dll": read, written back, read again; the lines and every object's
// title, picture, colour, model and maximum length must come back, before and after the
// start-up's purge of title records; the check for damage reads any lines.
#include "fuzz_support.h"

#include "shell/model/scene/title_records.h"

namespace {

// Flattens the title records into one string per record, so that two objects can be compared field
// by field. Names are taken from the lines themselves, so a name that occurs in two records is
// listed twice.
QStringList fieldsOf(const ObjectRecords& records)
{
    QStringList fields;
    const QStringList& lines = records.Lines();
    // The bound i + 1 leaves out a mark on the last line, which has no name after it, and makes an
    // empty list run zero times.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i] != QLatin1String(TitleRecordMark))
            continue;
        const QString& name = lines[i + 1];
        fields << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                      .arg(name, records.GetTitle(name), records.GetPicture(name))
                      .arg(records.GetColour(name))
                      .arg(records.GetModel(name))
                      .arg(records.GetMaxTitle(name))
                      .arg(records.Has(name));
    }
    return fields;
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
    ObjectRecords first;
    first.LoadFromFile(fuzz::WriteInput(folder + QLatin1String("input"), data, size));
    first.SaveToFile(folder + QLatin1String("stcEng.dll"));
    ObjectRecords second;
    second.LoadFromFile(folder + QLatin1String("stcEng.dll"));
    const QString fault = FindTitleRecordsFault(second.Lines(), QStringLiteral("stcEng.dll"));
    if (!fault.isEmpty() && !fault.startsWith(QLatin1String("stcEng.dll, line ")))
        fuzz::Mismatch(QStringLiteral("a fault without its line: ") + fault);
    if (first.Lines() != second.Lines())
        fuzz::Mismatch(fuzz::FirstDifference(first.Lines(), second.Lines()));
    if (fieldsOf(first) != fieldsOf(second))
        fuzz::Mismatch(fuzz::FirstDifference(fieldsOf(first), fieldsOf(second)));
    first.PurgeTitleRecords();
    second.PurgeTitleRecords();
    if (first.Lines() != second.Lines())
        fuzz::Mismatch(QStringLiteral("after the purge: ") + fuzz::FirstDifference(first.Lines(), second.Lines()));
    return 0;
}
