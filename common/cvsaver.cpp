/*
 * Keeps an ordered list of text lines that serves both as a key=value store and as the carrier of
 * a form's state. LoadForm fills the list from a file, matches lines to components and pushes
 * decoded values into them; ReadForm rebuilds the list from the components, and SaveForm then
 * writes it out. Both directions take their keys from StateKeysOf and leave out the classes given
 * to SkipClass, which therefore has to be called beforehand.
 */
#include "common/cvsaver.h"

#include "common/atomic_file.h"
#include "common/conversions.h"
#include "common/errors.h"
#include "common/form_state.h"
#include "common/key_lines.h"

#include <QHash>
#include <QSet>
#include <QVariant>
#include <array>
#include <vector>

namespace {

// Empty text, which is also what a missing key yields, raises ConvertError for every type but
// Text, where it is a valid empty value.
QVariant decodeValue(StateValueType type, const QString& text)
{
    switch (type) {
    case StateValueType::Integer:
    case StateValueType::Colour: return StrToInt(text);
    case StateValueType::Boolean: return StrToBool(text);
    case StateValueType::Float: return StrToFloat(text);
    case StateValueType::Text: break;
    }
    return text;
}

// The name with each character case-folded as QString::compare(Qt::CaseInsensitive) folds it, so
// that names equal ignoring case have equal folded names.
QString foldedName(const QString& name)
{
    QString folded;
    folded.reserve(name.size());
    // Goes by whole code points, because a letter outside the BMP is two QChars that cannot be
    // folded separately.
    for (const char32_t c : name.toUcs4())
        folded += QString::fromUcs4(std::array<char32_t, 1> { QChar::toCaseFolded(c) }.data(), 1);
    return folded;
}

// Colours are written as signed decimals, so clBtnFace becomes "-16777201", which StrToInt reads
// back.
QString encodeValue(StateValueType type, const QVariant& value)
{
    switch (type) {
    case StateValueType::Integer:
    case StateValueType::Colour: return IntToStr(value.toLongLong());
    case StateValueType::Boolean: return BoolToStr(value.toBool());
    case StateValueType::Float: return FloatToStr(value.toDouble());
    case StateValueType::Text: break;
    }
    return value.toString();
}

} // namespace

void TCVSaver::LoadIfExists(const QString& fileName)
{
    if (auto lines = ReadTextLines(fileName))
        m_lines = std::move(*lines);
}

QString TCVSaver::ReadValue(const QString& key) const
{
    for (const QString& line : m_lines)
        if (const qsizetype value = ValueStartFor(line, key); value >= 0)
            return line.mid(value);
    return QString();
}

int TCVSaver::LineOfKey(const QString& key) const
{
    for (int i = 0; i < m_lines.size(); ++i)
        if (ValueStartFor(m_lines[i], key) >= 0)
            return i;
    return -1;
}

bool TCVSaver::WriteValue(const QString& key, const QString& value)
{
    // The whole line is compared, not the key: after "a=1", writing "a=2" appends a second line,
    // and ReadValue("a") still returns "1".
    const QString line = key + u'=' + value;
    if (IndexOf(line) >= 0)
        return false;
    m_lines.append(line);
    return true;
}

void TCVSaver::SaveFile(const QString& fileName) const
{
    WriteTextLines(fileName, m_lines);
}

void TCVSaver::SkipClass(const QString& className)
{
    m_skip.append(className);
}

int TCVSaver::IndexOf(const QString& line) const
{
    for (int i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].compare(line, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool TCVSaver::isSkipped(const QString& className) const
{
    return m_skip.contains(className, Qt::CaseInsensitive);
}

void TCVSaver::LoadForm(StateForm& form, const QString& fileName)
{
    // Checked before loading, so a file refused for its size leaves the present lines untouched.
    if (const std::optional<QString> problem = OversizedFileProblem(fileName))
        throw FileFormatError(*problem);
    LoadIfExists(fileName);
    const QList<StateComponent*> components = form.stateComponents();
    // A restore runs handlers, and a handler may change the store's lines; walk a copy.
    const QStringList lines = m_lines;

    // The component each line names (the text before its first "."), found once per name, and
    // every key those components read: the file is then read once for all of them. Components
    // are looked for among those whose names fold to the same letters, in their order.
    QHash<QString, QList<StateComponent*>> byFoldedName;
    // Each list keeps the form's order, so among components with equal names the first one wins.
    for (StateComponent* component : components)
        byFoldedName[foldedName(component->componentName())] << component;
    // Keyed by the exact spelling in the file; "Edit1" and "edit1" get separate entries that lead
    // to the same component.
    QHash<QString, StateComponent*> componentOf;
    std::vector<StateComponent*> named(size_t(lines.size()), nullptr);
    QSet<StateComponent*> keyed;
    QStringList keys;
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const qsizetype dot = lines[index].indexOf(u'.');
        const QString name = dot < 0 ? QString() : lines[index].left(dot);
        auto known = componentOf.constFind(name);
        if (known == componentOf.constEnd()) {
            StateComponent* found = nullptr;
            for (StateComponent* candidate : byFoldedName.value(foldedName(name))) {
                if (candidate->componentName().compare(name, Qt::CaseInsensitive) == 0) {
                    found = candidate;
                    break;
                }
            }
            // A name without a component is stored as nullptr, so it too is searched for only
            // once.
            known = componentOf.insert(name, found);
        }
        StateComponent* component = *known;
        if (!component || isSkipped(component->className()))
            continue;
        // Recorded for every line, while the keys are gathered once per component: a check box
        // with three lines adds three keys but is restored three times below.
        named[size_t(index)] = component;
        if (!keyed.contains(component)) {
            keyed.insert(component);
            for (const StateKey& key : StateKeysOf(component->stateKind()))
                keys << component->componentName() + QLatin1String(key.suffix);
        }
    }
    // Built from the copy, so the positions it returns index `lines` even after a handler has
    // changed m_lines.
    const KeyLines keyLines(lines, keys);

    // Each line of a component restores all its keys, as ReadValue finds them.
    for (qsizetype index = 0; index < lines.size(); ++index) {
        StateComponent* component = named[size_t(index)];
        if (!component)
            continue;
        const QString ownName = component->componentName();
        for (const StateKey& key : StateKeysOf(component->stateKind())) {
            // Uses the component's own spelling, and key lookup heeds letter case: a line
            // "edit1.left=5" selects Edit1 but does not supply "Edit1.left".
            const QString keyText = ownName + QLatin1String(key.suffix);
            const qsizetype at = keyLines.LineOf(keyText);
            const QString text = at < 0 ? QString() : lines[at].mid(ValueStartFor(lines[at], keyText));
            try {
                // Takes effect at once; when a later value fails to convert, the values applied
                // before it stay applied.
                component->applyStateValue(key.suffix, decodeValue(key.type, text));
            } catch (const ConvertError& error) {
                // The line the value was read from; for a key with no line, the component's line.
                throw FileFormatError(QStringLiteral("%1, line %2: %3 (%4)")
                                          .arg(fileName)
                                          .arg((at < 0 ? index : at) + 1)
                                          .arg(error.message(), keyText));
            }
        }
        component->restoredFromStore();
    }
}

void TCVSaver::SaveForm(const StateForm& form, const QString& fileName)
{
    ReadForm(form);
    SaveFile(fileName);
}

void TCVSaver::ReadForm(const StateForm& form)
{
    // Drops whatever was loaded or added before, including lines that belong to no component.
    m_lines.clear();
    // The lambda receives itself as `self`, since it cannot refer to itself by name while being
    // defined.
    const auto visit = [this](const auto& self, const StateComponent* component) -> void {
        // Skipping a class leaves out only that component's keys; the components it owns are still
        // visited.
        if (!isSkipped(component->className())) {
            for (const StateKey& key : StateKeysOf(component->stateKind()))
                WriteValue(component->componentName() + QLatin1String(key.suffix),
                           encodeValue(key.type, component->stateValue(key.suffix)));
        }
        for (const StateComponent* owned : component->ownedComponents())
            self(self, owned);
    };
    for (const StateComponent* component : form.stateComponents())
        visit(visit, component);
}
