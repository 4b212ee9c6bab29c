#include "common/cvsaver.h"

#include "common/atomic_file.h"
#include "common/conversions.h"
#include "common/errors.h"
#include "common/form_state.h"

#include <QVariant>

namespace {

QVariant decodeValue(StateValueType type, const QString& text)
{
    switch (type) {
    case StateValueType::Integer:
    case StateValueType::Colour:
        return StrToInt(text);
    case StateValueType::Boolean:
        return StrToBool(text);
    case StateValueType::Float:
        return StrToFloat(text);
    case StateValueType::Text:
        break;
    }
    return text;
}

QString encodeValue(StateValueType type, const QVariant& value)
{
    switch (type) {
    case StateValueType::Integer:
    case StateValueType::Colour:
        return IntToStr(value.toLongLong());
    case StateValueType::Boolean:
        return BoolToStr(value.toBool());
    case StateValueType::Float:
        return FloatToStr(value.toDouble());
    case StateValueType::Text:
        break;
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
    for (const QString& line : m_lines) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            continue;
        const qsizetype at = line.indexOf(key);
        if (at >= 0 && at < equals)
            return line.mid(equals + 1);
    }
    return QString();
}

bool TCVSaver::WriteValue(const QString& key, const QString& value)
{
    const QString line = key + u'=' + value;
    if (IndexOf(line) >= 0)
        return false;
    m_lines.append(line);
    return true;
}

void TCVSaver::SaveFile(const QString& fileName) const { WriteTextLines(fileName, m_lines); }

void TCVSaver::SkipClass(const QString& className) { m_skip.append(className); }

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
    LoadIfExists(fileName);
    const QList<StateComponent*> components = form.stateComponents();
    // A restore runs handlers, and a handler may change the store's lines; walk a copy.
    const QStringList lines = m_lines;
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const QString& line = lines[index];
        const qsizetype dot = line.indexOf(u'.');
        const QString name = dot < 0 ? QString() : line.left(dot);
        StateComponent* component = nullptr;
        for (StateComponent* candidate : components) {
            if (candidate->componentName().compare(name, Qt::CaseInsensitive) == 0) {
                component = candidate;
                break;
            }
        }
        if (!component || isSkipped(component->className()))
            continue;
        const QString ownName = component->componentName();
        for (const StateKey& key : StateKeysOf(component->stateKind())) {
            const QString text = ReadValue(ownName + QLatin1String(key.suffix));
            try {
                component->applyStateValue(key.suffix, decodeValue(key.type, text));
            } catch (const ConvertError& error) {
                // The file and the line of the component the value belongs to.
                const QString keyText = ownName + QLatin1String(key.suffix);
                qsizetype at = index;
                for (qsizetype i = 0; i < lines.size(); ++i) { // the line ReadValue took the value from
                    const qsizetype equals = lines[i].indexOf(u'=');
                    const qsizetype found = equals < 0 ? -1 : lines[i].indexOf(keyText);
                    if (found >= 0 && found < equals) {
                        at = i;
                        break;
                    }
                }
                throw FileFormatError(QStringLiteral("%1, line %2: %3 (%4)")
                                          .arg(fileName).arg(at + 1).arg(error.message(), keyText));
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
    m_lines.clear();
    const auto visit = [this](const auto& self, const StateComponent* component) -> void {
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
