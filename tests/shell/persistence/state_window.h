#pragma once
// A window holding the main window's saved controls (the settings panel) and one control of every
// other kind that form-state files keep: what the form-state round trips and the form-state
// reader's fuzz target load and save.
#include "shell/ui/effects/settings_panel_controls.h"
#include "toolkit/components.h"
#include "toolkit/form.h"

#include <QMap>
#include <QVariant>

class StateWindow : public Form {
public:
    StateWindow()
    {
        Panel = SettingsPanelControls::Create(*this);
        // Names the panel does not use: a file's key finds the first control of its name, so a
        // second "ComboBox1" would never be restored.
        add<TCheckBox>(QStringLiteral("CheckBox901"), this, { 8, 8, 100, 17 });
        add<TTrackBar>(QStringLiteral("TrackBar901"), this, { 8, 30, 100, 20 });
        add<TSpinEdit>(QStringLiteral("SpinEdit901"), this, { 8, 60, 80, 21 });
        add<TRxSpinEdit>(QStringLiteral("RxSpinEdit901"), this, { 8, 90, 80, 21 });
        add<TComboBox>(QStringLiteral("ComboBox901"), this, { 8, 120, 80, 21 })->addItems({ "a", "b", "c" });
        add<TListBox>(QStringLiteral("ListBox901"), this, { 8, 150, 80, 60 })->addItems({ "a", "b", "c", "d" });
        add<TRxLabel>(QStringLiteral("RxLabel901"), this, { 8, 220, 80, 13 });
        add<TLabel>(QStringLiteral("Label901"), this, { 8, 240, 80, 13 });
    }

    // Whether the programs leave the control out of their form-state files (they skip "TLabel").
    static bool Skipped(const StateComponent* component) { return component->className() == QLatin1String("TLabel"); }

    // Every state value of every control the files restore, by "<name><suffix>".
    QMap<QString, QVariant> State() const
    {
        QMap<QString, QVariant> values;
        for (const StateComponent* component : stateComponents())
            if (!Skipped(component))
                for (const StateKey& key : StateKeysOf(component->stateKind()))
                    values.insert(component->componentName() + QLatin1String(key.suffix),
                                  component->stateValue(key.suffix));
        return values;
    }

    // The values of `written` that `read` holds otherwise, one line each.
    static QString Differences(const QMap<QString, QVariant>& written, const QMap<QString, QVariant>& read)
    {
        QString text;
        for (auto it = written.begin(); it != written.end(); ++it)
            if (read.value(it.key()) != it.value())
                text += QStringLiteral("%1: \"%2\" came back as \"%3\"\n")
                            .arg(it.key(), it.value().toString(), read.value(it.key()).toString());
        return text;
    }

    SettingsPanelControls Panel;
};
