#include "shell/ui/desk_speech.h"

#include "engine/sceneobject.h"
#include "shell/model/scene/desktop_scene.h"
#include "shell/model/scene/pointer_input.h"
#include "shell/model/scene/spoken_objects.h"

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
    // The pointer left every object: the model keeps its last HoverObject, but nothing is lit
    // (the strip is cleared, or shows the first start's hint instead).
    const bool nothingLit = step.title == PointerResult::Title::Clear || step.titleIsHint;
    const engine::TGLBaseSceneObject* object = nothingLit ? nullptr : scene.HoverObject;
    // Only a change of object is told, and only then is the target looked at (a file system
    // question per pointer move would be one too many).
    const QString name = object ? object->Name() : QString();
    if (name == view->property(ToldObject).toString())
        return;
    view->setProperty(ToldObject, name);
    const QString spoken = DescribeForSpeech(scene, object).Text();
    if (spoken != view->accessibleDescription()) {
        view->setAccessibleDescription(spoken); // sends DescriptionChanged itself
        return;
    }
    if (spoken.isEmpty())
        return; // from the floor to the sky: still nothing to say
    // Another object that reads the same: the words are told again.
    QAccessibleEvent changed(view, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
}
