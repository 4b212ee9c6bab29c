#include "toolkit/form.h"

#include "common/errors.h"
#include "toolkit/accessible_names.h"
#include "toolkit/components.h"

#include <QCloseEvent>
#include <QFont>
#include <QMessageBox>

namespace {
std::function<void(const QString&)>& errorHandler()
{
    // A function-local static is built on first use, so a handler can be installed even during
    // static initialization.
    static std::function<void(const QString&)> handler;
    return handler;
}
} // namespace

void SetApplicationErrorHandler(std::function<void(const QString&)> handler)
{
    errorHandler() = std::move(handler);
}

void ReportApplicationError(const QString& message)
{
    if (errorHandler()) {
        errorHandler()(message);
        return;
    }
    QMessageBox::critical(nullptr, QString(), message);
}

void RunGuarded(const Handler& handler)
{
    // Calling an empty std::function would throw, so an unassigned event ends here.
    if (!handler)
        return;
    try {
        handler();
    } catch (const Error& error) {
        ReportApplicationError(error.message());
    } catch (const std::exception& error) {
        ReportApplicationError(QString::fromLocal8Bit(error.what()));
    }
}

void InstallFontSubstitutions()
{
    // The design's fonts are not on Linux; these are the closest metrics, then any sans serif.
    const QStringList fallbacks { QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                                  QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif") };
    // Qt consults substitutions only when the requested family is missing, so an installed Arial
    // is still used.
    for (const char* family : { "MS Sans Serif", "MS Shell Dlg", "Tahoma", "Arial" })
        QFont::insertSubstitutions(QLatin1String(family), fallbacks);
}

Form::Form(QWidget* parent) : QWidget(parent) {}

Form::~Form() = default;

void Form::SetOwnerWindow(QWidget* owner)
{
    // Qt names the owner in WM_TRANSIENT_FOR only for dialog-like windows; the buttons of a
    // normal window are kept.
    setParent(owner, (windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog | Qt::WindowTitleHint
                         | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
}

void Form::registerComponent(Component* component, const QString& name, QRect geometry)
{
    // The name is set before the component joins the list, because FindComponent compares names
    // there. Duplicates are not rejected; the first registered wins.
    component->Name = name;
    component->setOwnerForm(this);
    QWidget* widget = component->Widget();
    widget->setObjectName(name);
    // A QRect with zero width or height is invalid: (10, 20, 0, 0) only moves the widget to (10,
    // 20) and leaves its size alone.
    if (geometry.isValid())
        widget->setGeometry(geometry);
    else
        widget->move(geometry.topLeft());
    m_components.append(component);
}

Component* Form::FindComponent(const QString& name) const
{
    for (Component* component : m_components)
        if (component->Name.compare(name, Qt::CaseInsensitive) == 0)
            return component;
    return nullptr;
}

QList<StateComponent*> Form::stateComponents() const
{
    // QList<Component*> does not convert to a list of base pointers, so each pointer is converted
    // singly, keeping creation order.
    QList<StateComponent*> result;
    result.reserve(m_components.size());
    for (Component* component : m_components)
        result.append(component);
    return result;
}

void Form::SetOuterSize(int width, int height)
{
    resize(width - 8, height - 27);
}

void Form::SetDesignFont(const QString& family, int pixelSize)
{
    InstallFontSubstitutions();
    QFont designFont(family);
    designFont.setPixelSize(pixelSize);
    setFont(designFont);
}

bool Form::event(QEvent* event)
{
    // Before the window maps, so a screen reader finds the names when it first looks.
    if (event->type() == QEvent::Show)
        NameControlsForAccessibility(this);
    return QWidget::event(event);
}

void Form::closeEvent(QCloseEvent* event)
{
    // A close handler that fails keeps the window open, so nothing the user set is lost unseen.
    bool failed = false;
    // RunGuarded swallows the error after reporting it, so the inner catch records the failure
    // first and rethrows to keep the report.
    RunGuarded([&] {
        try {
            if (OnClose)
                OnClose();
        } catch (...) {
            failed = true;
            throw;
        }
    });
    if (failed)
        event->ignore();
    else
        event->accept();
}
