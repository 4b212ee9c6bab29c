#pragma once
// What form-state files need of a window and its components. The toolkit's Form and components
// implement these; TCVSaver reads and writes them without knowing any widget.
#include <QList>
#include <QString>
#include <QVariant>

// The control kinds that form-state files cover. Each writes fixed keys in a fixed order.
enum class StateKind {
    None, // buttons, group boxes, pages, images, menus: nothing is written or restored
    Label,
    Edit,
    CheckBox,
    RadioButton,
    Panel,
    TrackBar,
    SpinEdit,
    RxSpinEdit,
    ComboBox,
    ListBox,
    RxLabel,
    SpeedButton,
    FilenameEdit,
};

// How a key's value is encoded in the file.
enum class StateValueType { Integer, Colour, Boolean, Float, Text };

struct StateKey {
    const char* suffix; // ".caption", ".left", ...
    StateValueType type;
};

// The keys of a kind, in the order they are written and restored.
QList<StateKey> StateKeysOf(StateKind kind);

// One component as form-state files see it.
class StateComponent {
public:
    virtual ~StateComponent() = default;
    // The component's name as it bears it (may be empty).
    virtual QString componentName() const = 0;
    // The class name, such as "TCheckBox" or "TJvSpeedButton"; the skip list compares it.
    virtual QString className() const = 0;
    virtual StateKind stateKind() const = 0;
    // The components this one owns (parts of compound controls), in order.
    virtual QList<StateComponent*> ownedComponents() const { return {}; }
    // The current value for a key suffix of this component's kind: int (Integer, Colour),
    // bool, double or QString by the key's type.
    virtual QVariant stateValue(const char* suffix) const = 0;
    // Applies a value through the control's ordinary property, with its usual side effects
    // (handlers run as the control's rules say).
    virtual void applyStateValue(const char* suffix, const QVariant& value) = 0;
    // Called by the store after it restored all keys of this component; a drop-down list runs
    // its change handler here.
    virtual void restoredFromStore() {}
};

// A window: the components it owns directly, in creation order.
class StateForm {
public:
    virtual ~StateForm() = default;
    virtual QList<StateComponent*> stateComponents() const = 0;
};
