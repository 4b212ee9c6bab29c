#pragma once
// Form: a window whose components are created in a fixed order, carry names and class names,
// and are found by name without regard to letter case. The creation order is the order in
// which form-state files are written.
#include "common/form_state.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>

class Component;

// A handler of a component event ("OnClick", "OnChange"); empty when none is assigned.
using Handler = std::function<void()>;

// Runs a handler that the user's input started. An error it raises goes to the application's
// error handler instead of into Qt's event loop.
void RunGuarded(const Handler& handler);

// Sets where errors of handlers started by the user go. By default a message box shows them.
void SetApplicationErrorHandler(std::function<void(const QString& message)> handler);

// Reports an error to the application's error handler (as RunGuarded does for a failing handler).
void ReportApplicationError(const QString& message);

// Makes the font names of the forms' design ("MS Sans Serif") fall back to the system's sans serif.
void InstallFontSubstitutions();

class Form : public QWidget, public StateForm {
public:
    explicit Form(QWidget* parent = nullptr);
    ~Form() override;

    // Makes this form a window owned by `owner`: it stays above its owner, and task lists do not
    // count it as a program of its own (on X11 it names the owner in WM_TRANSIENT_FOR). The owner
    // deletes it when it is deleted first.
    void SetOwnerWindow(QWidget* owner);

    // The window's name (as a component name of the program, e.g. "Form1").
    QString Name;

    // Creates a component of type T owned by this form, with parent widget `parent` (the form
    // when null) at the given place; it is appended to the form's component order.
    template<class T>
    T* add(const QString& name, QWidget* parent, QRect geometry)
    {
        T* component = new T(parent ? parent : this);
        registerComponent(component, name, geometry);
        return component;
    }

    // The first component of this name, ignoring letter case, or null.
    Component* FindComponent(const QString& name) const;

    // The components the form owns, in creation order.
    const QList<Component*>& Components() const { return m_components; }
    QList<StateComponent*> stateComponents() const override;

    // Sets the window's outer size the way the form was designed (border and caption
    // included), giving a client area of width - 8 by height - 27.
    void SetOuterSize(int width, int height);

    // Sets the form's font to the design's font, in pixels, with the sans-serif fallback.
    void SetDesignFont(const QString& family, int pixelSize);

    // Runs when the window is about to close, by any way; the window closes afterwards.
    Handler OnClose;

protected:
    void closeEvent(QCloseEvent* event) override;
    // Each show names the controls that have no accessible name yet (see accessible_names.h).
    bool event(QEvent* event) override;

private:
    void registerComponent(Component* component, const QString& name, QRect geometry);

    QList<Component*> m_components;
};
