#include "shell/ui/frame_tally.h"

#include "engine/viewer.h"

#include <QFile>
#include <QObject>
#include <memory>

void TallyFramesWhenAsked(std::initializer_list<engine::TGLSceneViewer*> views)
{
    const QString file = qEnvironmentVariable("HV3D_FRAME_TALLY");
    if (file.isEmpty())
        return;
    // One count for every view told, also those made later (the other monitors' views); shared
    // by the views' connections, which last as long as the views.
    static const auto count = std::make_shared<quint64>(0);
    static bool started = false;
    const auto write = [file] {
        QFile out(file);
        // Rewritten in place, not replaced: a reader sees the old number or the new one.
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            out.write(QByteArray::number(*count) + '\n');
    };
    if (!started)
        write();
    started = true;
    for (engine::TGLSceneViewer* view : views)
        if (view)
            QObject::connect(view, &engine::TGLSceneViewer::framePresented, view, [write] {
                ++*count;
                write();
            });
}
