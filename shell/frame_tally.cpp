#include "shell/frame_tally.h"

#include "engine/viewer.h"

#include <QFile>
#include <QObject>
#include <memory>

void TallyFramesWhenAsked(std::initializer_list<engine::TGLSceneViewer*> views)
{
    const QString file = qEnvironmentVariable("HV3D_FRAME_TALLY");
    if (file.isEmpty())
        return;
    // Shared by the views' connections, which last as long as the views.
    auto count = std::make_shared<quint64>(0);
    const auto write = [file, count] {
        QFile out(file);
        // Rewritten in place, not replaced: a reader sees the old number or the new one.
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            out.write(QByteArray::number(*count) + '\n');
    };
    write();
    for (engine::TGLSceneViewer* view : views)
        if (view)
            QObject::connect(view, &engine::TGLSceneViewer::framePresented, view, [count, write] {
                ++*count;
                write();
            });
}
