// Frame time and pick time with many textured cubes on the default desktop view (1006 x 681), and
// the frame time of the scene effects (sky dome, fire and fireworks particles) at 1280 x 1024.
// The frame benchmarks report wall time and the CPU time of all threads (llvmpipe rasterises on
// worker threads), so a busy machine shows as wall time above CPU time / cores.
// Run on an X display (or QT_QPA_PLATFORM=offscreen for the pick benchmarks alone):
//   build/bench/engine_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "engine/camera.h"
#include "engine/offscreen.h"
#include "engine/picking.h"
#include "engine/scene.h"
#include "engine/shapes.h"
#include "engine/skydome.h"

#include <QGuiApplication>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <random>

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

        const int columns = std::max(1, int(std::ceil(std::sqrt(count * 7.0 / 8.8))));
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
    ->ArgsProduct({ { 10, 100, 1000, 5000 }, { 1 } })
    ->Args({ 1000, 0 })
    ->ArgNames({ "cubes", "ownTextures" })
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime() // llvmpipe draws on worker threads: count their work too
    ->UseRealTime();

// The shell's 1000-icon desktop as the orbit benchmark builds it: spheres, cubes, cylinders and
// cones of size 0.12 in rows of 35, each with a title picture of its own, at 1280 x 1024 (or at
// a quarter of each side, which keeps the vertex work and cuts the pixels to 1/16).
// aa: 0 none, 2 the shell's default 2x.
void BM_IconsFrame(benchmark::State& state)
{
    Desktop desktop(0, true);
    QImage picture(63, 25, QImage::Format_RGB32);
    for (int i = 0; i < 1000; ++i) {
        TGLBaseSceneObject* icon = nullptr;
        const float size = 0.12f;
        switch (i % 4) {
        case 0: {
            auto* sphere = new TGLSphere(desktop.scene.root());
            sphere->SetRadius(size);
            sphere->SetSlices(7);
            sphere->SetStacks(7);
            icon = sphere;
            break;
        }
        case 1: {
            auto* cube = new TGLCube(desktop.scene.root());
            cube->SetWidth(size);
            cube->SetHeight(size);
            cube->SetDepth(size);
            icon = cube;
            break;
        }
        case 2: {
            auto* cylinder = new TGLCylinder(desktop.scene.root());
            cylinder->SetTopRadius(size);
            cylinder->SetBottomRadius(size);
            cylinder->SetHeight(size);
            icon = cylinder;
            break;
        }
        default: {
            auto* cone = new TGLCone(desktop.scene.root());
            cone->SetBottomRadius(size);
            cone->SetHeight(size);
            icon = cone;
            break;
        }
        }
        icon->SetPosition(float(i % 35) / 5.f - 3.5f, 0.1f, -float(i / 35) / 3.5f);
        icon->SetTag(86);
        TGLTexture& texture = icon->Material().Texture();
        texture.SetEnabled(true);
        texture.SetTextureMode(tmModulate);
        picture.fill(QColor::fromHsv(i * 37 % 360, 200, 255));
        QPainter painter(&picture);
        painter.drawText(1, 18, QStringLiteral("Doc %1").arg(i));
        painter.end();
        texture.SetImage(picture);
    }
    const QSize view = state.range(0) ? QSize(1280, 1024) : QSize(320, 256);
    TGLSceneBuffer buffer;
    buffer.BackgroundColor = TGLColor::fromRgb(58, 110, 165);
    buffer.AntiAliasing = state.range(1) ? aa2x : aaNone;
    renderer()->renderFrame(desktop.scene, desktop.camera, buffer, view);
    for (auto _ : state) {
        // A turned camera each frame, as in an orbit: every frame is drawn whole.
        desktop.camera->MoveAroundTarget(0, 0.5f);
        renderer()->renderFrame(desktop.scene, desktop.camera, buffer, view);
    }
    state.counters["draws"] = renderer()->renderer().lastDrawCalls();
}
BENCHMARK(BM_IconsFrame)
    ->ArgsProduct({ { 1, 0 }, { 0, 2 } })
    ->ArgNames({ "full1280", "aa" })
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// Particles like the fire pit's flames, the fireworks' trail behind the rising rocket, or its
// burst; Advance moves them on, as an effect would each frame.
class Flames : public TGLObjectEffect {
public:
    enum Kind { Fire, Trail, Burst };
    Flames(TGLBaseSceneObject* owner, int count, Kind kind) : TGLObjectEffect(owner), m_kind(kind)
    {
        std::mt19937 random(1 + kind);
        auto unit = [&] { return float(random()) / 4294967296.f; };
        for (int i = 0; i < count; ++i) {
            Seed seed { unit(), 6.2832f * unit(), unit(), unit() };
            m_seeds.push_back(seed);
        }
        m_particles.resize(m_seeds.size());
        Advance(0);
    }
    void DoProgress(double) override {}
    void CollectParticles(std::vector<TGLParticle>& out) const override
    {
        out.insert(out.end(), m_particles.begin(), m_particles.end());
    }
    void Advance(float time)
    {
        for (size_t i = 0; i < m_seeds.size(); ++i) {
            const Seed& s = m_seeds[i];
            const float life = std::fmod(s.life + time, 1.f);
            TGLParticle& p = m_particles[i];
            if (m_kind == Burst) {
                // A shell of sparks around a point above the floor, growing with its life.
                const float up = 2 * s.up - 1, across = std::sqrt(1 - up * up), r = 0.5f + 2.5f * life;
                p.position = QVector3D(r * across * std::cos(s.angle), 3.5f + r * up,
                                       -4.3f + r * across * std::sin(s.angle));
                p.color = TGLColor(0.9f, 0.8f, 1.f, 0.6f * (1 - life));
                p.size = 0.5f * (1 - 0.5f * life);
            } else if (m_kind == Trail) {
                // Left behind the rocket as it climbs from 2 to 9 units, spreading a little.
                const float rocket = 2.f + 7.f * std::fmod(time * 0.5f, 1.f), back = 3.f * life;
                const float radius = 0.5f * life * s.spread;
                p.position = QVector3D(radius * std::cos(s.angle), std::max(0.f, rocket - back),
                                       -4.3f + radius * std::sin(s.angle));
                p.color = TGLColor(0.22f, 0.69f, 0.87f, 0.6f * (1 - life));
                p.size = 0.5f * (1 - 0.5f * life);
            } else {
                const float radius = 0.3f * (1 - life) * s.spread;
                p.position = QVector3D(radius * std::cos(s.angle), 0.25f + 1.8f * life,
                                       -4.3f + radius * std::sin(s.angle));
                p.color = TGLColor(1, 0.45f + 0.4f * (1 - life), 0.15f, 0.35f * (1 - life));
                p.size = 0.35f * (1 - 0.5f * life);
            }
        }
        OwnerBaseSceneObject()->Scene()->NotifyChange();
    }

private:
    struct Seed {
        float life, angle, spread, up;
    };
    std::vector<Seed> m_seeds;
    std::vector<TGLParticle> m_particles;
    Kind m_kind;
};

// A frame of the default-like desktop (ten icons) at 1280 x 1024 under the night sky with 1024
// stars and particles moving every frame. particles 0: none; 1: the fire pit's 768; 2: those and
// the 1536 of the fireworks' trail behind the rising rocket; 3: the fire pit's and the fireworks'
// burst, spread over much of the view. Whole frames (partial 0), or frames that draw only what
// the particles changed (partial 1).
void BM_EffectsFrame(benchmark::State& state)
{
    const QSize view(1280, 1024);
    Desktop desktop(10, true);
    auto* sky = new TGLSkyDome(desktop.scene.root());
    sky->MoveFirst();
    TGLSkyDomeBand& band = sky->Bands()[0];
    band.SetStartAngle(0);
    band.SetStopAngle(90);
    band.SetStartColor(TGLColor::fromRgb(0, 0, 128));
    band.SetStopColor(TGLColor::fromRgb(0, 0, 0));
    band.SetSlices(12);
    band.SetStacks(1);
    sky->Bands()[1].SetStartAngle(90);
    sky->SetPitchAngle(90);
    std::mt19937 random(1);
    sky->Stars().AddRandomStars(1024, TGLColor(1, 1, 1), true, random);
    auto* ring = new TGLAnnulus(desktop.scene.root());
    ring->SetPosition(0, 0.25f, -4.3f);
    ring->SetBottomInnerRadius(0.4f);
    ring->SetTopInnerRadius(0.4f);
    ring->SetHeight(0.5f);
    const int64_t particles = state.range(1);
    auto* fire = ring->AddNewEffect<Flames>(particles > 0 ? 768 : 0, Flames::Fire);
    Flames* fireworks = nullptr;
    if (particles >= 2)
        fireworks = (new TGLDummyCube(desktop.scene.root()))
                        ->AddNewEffect<Flames>(1536, particles == 2 ? Flames::Trail : Flames::Burst);

    TGLSceneBuffer buffer;
    buffer.AntiAliasing = aaNone;
    const bool partial = state.range(0) != 0;
    renderer()->renderFrame(desktop.scene, desktop.camera, buffer, view);
    float time = 0;
    for (auto _ : state) {
        time += 0.013f;
        fire->Advance(time);
        if (fireworks)
            fireworks->Advance(time);
        renderer()->renderFrame(desktop.scene, desktop.camera, buffer, view, partial);
    }
    state.counters["draws"] = renderer()->renderer().lastDrawCalls();
}
BENCHMARK(BM_EffectsFrame)
    ->ArgsProduct({ { 0, 1 }, { 0, 1, 2, 3 } })
    ->ArgNames({ "partial", "particles" })
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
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
