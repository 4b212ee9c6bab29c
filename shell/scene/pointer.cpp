// The pointer over the 3D view. For now: the Start button, the exit request's timer and the
// first frame; hover, selection, dragging and the menus come with the pointer handling.
#include "engine/scene.h"
#include "engine/sceneobject.h"
#include "engine/viewer.h"
#include "shell/main_window.h"

#include <QMouseEvent>

void TForm1::ScnMouseDown(QMouseEvent*) { }

void TForm1::ScnMouseMove(QMouseEvent*)
{
    if (FirstFramePending)
        return; // nothing is drawn yet
}

void TForm1::ScnMouseUp(QMouseEvent* event)
{
    Timer2->SetEnabled(true);
    const QPoint at = event->position().toPoint();
    engine::TGLBaseSceneObject* picked = Scn->GetPickedObject(at.x(), at.y());
    if (event->button() == Qt::LeftButton && picked && picked->Name() == QLatin1String("SButton"))
        OpenStartMenu(at);
}

void TForm1::ScnPostRender(engine::TGLCanvas&)
{
    if (FirstFramePending) {
        FirstFramePending = false;
        SkyDomeFirst();
    }
}
