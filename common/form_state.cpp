/*
 * Maps each control kind to its key suffixes and value types; TCVSaver uses the same table for
 * writing and restoring, so a change here alters both.
 */
#include "common/form_state.h"

QList<StateKey> StateKeysOf(StateKind kind)
{
    using T = StateValueType;
    // Adding a key affects existing files: where it is absent, a Text key restores as empty, but a
    // key of another type makes LoadForm stop with an error.
    switch (kind) {
    case StateKind::Label:
        return { { ".caption", T::Text },  { ".left", T::Integer },     { ".top", T::Integer },
                 { ".fontname", T::Text }, { ".fontsize", T::Integer }, { ".fontcolor", T::Colour } };
    case StateKind::Edit:
        return { { ".left", T::Integer }, { ".top", T::Integer }, { ".text", T::Text }, { ".color", T::Colour } };
    case StateKind::CheckBox:
    case StateKind::RadioButton: return { { ".checked", T::Boolean }, { ".left", T::Integer }, { ".top", T::Integer } };
    case StateKind::Panel:
        return { { ".width", T::Integer },
                 { ".height", T::Integer },
                 { ".left", T::Integer },
                 { ".top", T::Integer },
                 { ".color", T::Colour } };
    case StateKind::TrackBar: return { { ".position", T::Integer } };
    case StateKind::SpinEdit: return { { ".value", T::Integer } };
    // Float, unlike SpinEdit: "2.5" restores here but would be refused there.
    case StateKind::RxSpinEdit: return { { ".value", T::Float } };
    case StateKind::ComboBox:
    case StateKind::ListBox: return { { ".itemindex", T::Integer } };
    case StateKind::RxLabel: return { { ".caption", T::Text } };
    case StateKind::SpeedButton: return { { ".down", T::Boolean } };
    case StateKind::FilenameEdit: return { { ".filename", T::Text } };
    case StateKind::None: break;
    }
    return {};
}
