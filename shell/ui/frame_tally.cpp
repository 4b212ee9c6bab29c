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
    // Held open and written at its start: the count only grows, so each number covers the one
    // before, and a frame costs one write, not an open, a truncation and a close (the benchmark
    // measures the shell's CPU at rest with the counting on).
    static QFile* out = nullptr;
    const auto write = [] {
        if (out->isOpen() && out->seek(0))
            out->write(QByteArray::number(*count) + '\n');
    };
    if (!out) {
        out = new QFile(file); // kept to the end of the run, as the count
        if (!out->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
            qWarning("%s: cannot be written for the frame count: %s", qPrintable(file), qPrintable(out->errorString()));
        write();
    }
    for (engine::TGLSceneViewer* view : views)
        if (view)
            QObject::connect(view, &engine::TGLSceneViewer::framePresented, view, [write] {
                ++*count;
                write();
            });
}
