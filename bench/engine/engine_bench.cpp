// Frame time and pick time with many textured cubes on the default desktop view (1006 x 681).
// The frame benchmarks report wall time and the CPU time of all threads (llvmpipe rasterises on
// worker threads), so a busy machine shows as wall time above CPU time / cores.
// Run on an X display (or QT_QPA_PLATFORM=offscreen for the pick benchmarks alone):
//   build/bench/engine_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "engine/camera.h"
#include "engine/offscreen.h"
#include "engine/picking.h"
#include "engine/scene.h"
#include "engine/shapes.h"

#include <QGuiApplication>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>

using namespace engine;

namespace {

const QSize View(1006, 681);

// The shell's default view over a floor, with count cubes in a grid on it, each with a title
// texture of its own (ownTextures) or all sharing one picture.
struct Desktop {
    TGLScene scene;
    TGLCamera* camera = nullptr;

    Desktop(int count, bool ownTextures)
    {
        auto* target = new TGLDummyCube(scene.root());
        target->SetPosition(-0.0426f, 0, -6.9302f);
        camera = new TGLCamera(scene.cameras());
        camera->SetFocalLength(120);
        camera->SetPosition(-0.1211f, 3.6882f, 3.8533f);
        camera->SetTargetObject(target);
        auto* light = new TGLLightSource(scene.root());
        light->SetPosition(9, 9, 9);
        auto* floor = new TGLPlane(scene.root());
        floor->SetWidth(7);
        floor->SetHeight(8.8f);
        floor->SetPosition(0, 0, -4.3f);
        floor->SetPitchAngle(90);
        floor->Material().SetFaceCulling(fcNoCull);

        const int columns = int(std::ceil(std::sqrt(count * 7.0 / 8.8)));
        const int rows = (count + columns - 1) / columns;
        const float spacing = std::min(7.f / columns, 8.8f / rows);
        const float side = std::min(0.5f, spacing * 0.7f);
        QImage picture(63, 25, QImage::Format_RGB32);
        for (int i = 0; i < count; ++i) {
            auto* cube = new TGLCube(scene.root());
            cube->SetWidth(side);
            cube->SetHeight(side);
            cube->SetDepth(side);
            cube->SetPosition(-3.5f + spacing * (i % columns + 0.5f), side / 2, 0.1f - spacing * (i / columns + 0.5f));
            cube->SetTag(86);
            TGLTexture& texture = cube->Material().Texture();
            texture.SetEnabled(true);
            texture.SetTextureMode(tmModulate);
            if (ownTextures || i == 0) {
                picture.fill(QColor::fromHsv(i * 37 % 360, 200, 255));
                QPainter painter(&picture);
                painter.drawText(1, 18, QStringLiteral("Ic%1").arg(i));
            }
            texture.SetImage(picture);
        }
    }
};

// One renderer for all frame benchmarks; main() frees it while the application still exists.
std::unique_ptr<TGLOffscreenRenderer> g_renderer;

TGLOffscreenRenderer* renderer()
{
    if (!g_renderer) {
        g_renderer = std::make_unique<TGLOffscreenRenderer>();
        if (!g_renderer->initialize())
            qFatal("%s", qPrintable(g_renderer->errorString()));
    }
    return g_renderer.get();
}

void BM_DrawFrame(benchmark::State& state)
{
    Desktop desktop(int(state.range(0)), state.range(1) != 0);
    TGLSceneBuffer buffer;
    buffer.BackgroundColor = TGLColor::fromRgb(58, 110, 165);
    buffer.AntiAliasing = aaNone;
    // The first frame uploads meshes and textures; measure the frames after it.
    renderer()->renderFrame(desktop.scene, desktop.camera, buffer, View);
    for (auto _ : state)
        renderer()->renderFrame(desktop.scene, desktop.camera, buffer, View);
    state.counters["draws"] = renderer()->renderer().lastDrawCalls();
}
BENCHMARK(BM_DrawFrame)
    ->ArgsProduct({{10, 100, 1000, 5000}, {1}})
    ->Args({1000, 0})
    ->ArgNames({"cubes", "ownTextures"})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime() // llvmpipe draws on worker threads: count their work too
    ->UseRealTime();

void BM_GetPickedObject(benchmark::State& state)
{
    Desktop desktop(int(state.range(0)), true);
    // Pointer positions over the floor and the icons, visited in turn.
    std::vector<QPoint> pixels;
    for (int i = 0; i < 64; ++i)
        pixels.emplace_back(40 + (i * 397) % 920, 300 + (i * 131) % 360);
    size_t next = 0;
    int hits = 0;
    for (auto _ : state) {
        TGLBaseSceneObject* picked = PickObjectAt(desktop.scene, *desktop.camera, View, pixels[next++ % pixels.size()]);
        hits += picked && picked->Tag() == 86;
        benchmark::DoNotOptimize(picked);
    }
    state.counters["iconHits%"] = 100.0 * hits / double(std::max<int64_t>(1, state.iterations()));
}
BENCHMARK(BM_GetPickedObject)->Arg(10)->Arg(100)->Arg(1000)->Arg(5000)->ArgName("cubes")->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_renderer.reset();
    return 0;
}
