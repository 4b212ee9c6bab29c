// Loading form-state files of 2,000 and 20,000 lines into a form of edit fields (four keys each),
// without widgets. Run from build/bench/: ./common_form_state_bench
#include "common/atomic_file.h"
#include "common/cvsaver.h"
#include "common/form_state.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

// The benchmark writes a form-state file, builds a form whose field names match the file's keys,
// and times TCVSaver::LoadForm() on the two. Fields owns the Field objects and hands them out as
// components; each Field reports a name, a class and a state kind, and keeps the last value
// applied to it. File and form are ready before the timed loop, so their cost stays out of the
// result.
class Field : public StateComponent {
public:
    explicit Field(QString name) : m_name(std::move(name)) {}
    QString componentName() const override { return m_name; }
    QString className() const override { return QStringLiteral("TEdit"); }
    StateKind stateKind() const override { return StateKind::Edit; }
    QVariant stateValue(const char*) const override { return {}; }
    void applyStateValue(const char*, const QVariant& value) override { m_last = value; }

private:
    QString m_name;
    QVariant m_last;
};

class Fields : public StateForm {
public:
    explicit Fields(int count)
    {
        // Numbering starts at 1, as in the keys LoadForm() writes, so "Edit1.text" has a field to
        // go to.
        for (int i = 0; i < count; ++i)
            m_fields.push_back(std::make_unique<Field>(QStringLiteral("Edit%1").arg(i + 1)));
    }
    // The pointers are borrowed: m_fields keeps ownership, so they are valid only while this form
    // lives.
    QList<StateComponent*> stateComponents() const override
    {
        QList<StateComponent*> list;
        for (const auto& field : m_fields)
            list << field.get();
        return list;
    }

private:
    std::vector<std::unique_ptr<Field>> m_fields;
};

void LoadForm(benchmark::State& state)
{
    // Four lines go to each field: 2000 lines make 500 fields, 20000 make 5000.
    const int fields = int(state.range(0)) / 4;
    QStringList lines;
    for (int i = 1; i <= fields; ++i)
        lines << QStringLiteral("Edit%1.left=%1").arg(i) << QStringLiteral("Edit%1.top=%1").arg(i)
              << QStringLiteral("Edit%1.text=text %1").arg(i) << QStringLiteral("Edit%1.color=-16777201").arg(i);
    QTemporaryDir dir;
    const QString file = dir.filePath("form.dll");
    WriteTextLines(file, lines);
    Fields form(fields);
    for (auto _ : state) {
        TCVSaver store;
        store.LoadForm(form, file);
    }
    state.counters["lines"] = double(lines.size());
}

} // namespace

BENCHMARK(LoadForm)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);
