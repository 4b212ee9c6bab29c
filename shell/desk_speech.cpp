#include "shell/desk_speech.h"

#include "engine/sceneobject.h"
#include "shell/scene/desktop_scene.h"
#include "shell/scene/pointer_input.h"
#include "shell/scene/spoken_objects.h"

#include <QAccessible>
#include <QVariant>
#include <QWidget>

namespace {
// The view's property holding the name of the object last told (empty: none).
constexpr const char* ToldObject = "hvSpokenObject";
} // namespace

void NameDeskView(QWidget* view)
{
    view->setAccessibleName(QStringLiteral("Desktop"));
    view->setAccessibleDescription(QString());
    view->setProperty(ToldObject, QString());
}

void AnnounceDeskHighlight(QWidget* view, const DesktopScene& scene, const PointerResult& step)
{
    if (!view)
        return;
    // The pointer left every object: the model keeps its last HoverObject, but nothing is lit.
    const engine::TGLBaseSceneObject* object = step.title == PointerResult::Title::Clear ? nullptr : scene.HoverObject;
    const QString spoken = DescribeForSpeech(scene, object).Text();
    // Objects without words (the floor, the sky) count as none: the desk itself is highlighted.
    const QString name = spoken.isEmpty() ? QString() : object->Name();
    if (name == view->property(ToldObject).toString() && spoken == view->accessibleDescription())
        return;
    view->setProperty(ToldObject, name);
    if (spoken != view->accessibleDescription()) {
        view->setAccessibleDescription(spoken); // sends DescriptionChanged itself
        return;
    }
    // Another object that reads the same: the words are told again.
    QAccessibleEvent changed(view, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
}
