// The desktop file "ld" as the shell reads it at start-up: into the desktop model, every shape's
// mesh made as the first frame would. What is accepted is saved, read again and saved again; both
// saves must be the same file.
#include "fuzz_support.h"

#include "common/errors.h"
#include "engine/sceneobject.h"
#include "shell/model/scene/desktop_file.h"
#include "shell/model/scene/desktop_scene.h"

namespace {

struct Desktop {
    explicit Desktop(const QString& folder) : scene(folder)
    {
        scene.BuildCameraAndLight();
        scene.Titles.quality = 15; // small title bitmaps: more inputs a second
        scene.Titles.heightDivisor = 14;
        // The icons' type pictures come from the icon theme, not from the file: left out here.
        scene.Titles.iconPicture = nullptr;
        scene.BuildStartPanel();
        scene.BuildFloor();
        scene.BuildThisComputer();
    }
    DesktopScene scene;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::StartApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString folder = fuzz::CleanFolder();
    const QString input = fuzz::WriteInput(folder + QLatin1String("input"), data, size);
    Desktop first(folder);
    try {
        first.scene.LoadDesktopFile(input);
    } catch (const FileFormatError&) {
        return 0; // refused with the file and line: what a reader should do
    }
    for (const engine::TGLBaseSceneObject* object : first.scene.SceneRoot()->children())
        object->Mesh();
    const QStringList written = FormatDesktopFile(first.scene.CurrentDesktop());
    first.scene.SaveDesktopFile(folder + QLatin1String("ld"));

    Desktop second(folder);
    try {
        second.scene.LoadDesktopFile(folder + QLatin1String("ld"));
    } catch (const Error& error) {
        fuzz::Mismatch(QStringLiteral("the shell refuses the desktop it wrote: %1").arg(error.message()));
    }
    const QStringList writtenAgain = FormatDesktopFile(second.scene.CurrentDesktop());
    if (written != writtenAgain)
        fuzz::Mismatch(fuzz::FirstDifference(written, writtenAgain));
    return 0;
}
