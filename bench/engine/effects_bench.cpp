// The effects' step without drawing: a fire pit of 768 particles and a fireworks burst of 1536,
// aged and moved by one cadencer step, and a lightning of 96 points drawn anew. No display needed:
//   QT_QPA_PLATFORM=offscreen build/bench/effects_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "engine/cadencer.h"
#include "engine/fire_fx.h"
#include "engine/scene.h"
#include "engine/shapes.h"
#include "engine/thor_fx.h"

#include <benchmark/benchmark.h>

using namespace engine;

namespace {

// The step of the full effects: every particle place taken, lives long enough to outlast the run.
void BM_ParticleStep(benchmark::State& state)
{
    TGLScene scene;
    auto* ring = new TGLAnnulus(scene.root());
    auto* rocket = new TGLSphere(scene.root());
    rocket->SetPosition(0, 10, 0);
    TGLCadencer cadencer;
    cadencer.SetScene(&scene);
    TGLFireFXManager pit, fireworks;
    pit.SetMaxParticles(768);
    pit.SetParticleLife(1e6f);
    pit.SetParticleInterval(0.05);
    fireworks.SetMaxParticles(1536);
    fireworks.SetParticleLife(1e6f);
    fireworks.SetFireDir({ 0, 0, 0 });
    for (TGLFireFXManager* m : { &pit, &fireworks })
        m->SetCadencer(&cadencer);
    ring->AddNewEffect<TGLBFireFX>(&pit);
    rocket->AddNewEffect<TGLBFireFX>(&fireworks);
    pit.SetUseInterval(false);
    for (int i = 0; i < 768; ++i)
        scene.Progress(0.001);
    fireworks.IsotropicExplosion(8, 10, 5);
    fireworks.SetEnabled(false);
    TGLThorFXManager thor;
    thor.SetMaxpoints(96);
    thor.SetCadencer(&cadencer);
    ring->AddNewEffect<TGLBThorFX>(&thor);
    std::vector<TGLParticle> drawn;
    for (auto _ : state) {
        cadencer.Progress(1.0 / 60);
        drawn.clear();
        for (TGLBaseSceneObject* o :
             { static_cast<TGLBaseSceneObject*>(ring), static_cast<TGLBaseSceneObject*>(rocket) })
            for (const auto& effect : o->Effects())
                effect->CollectParticles(drawn);
        benchmark::DoNotOptimize(drawn.data());
    }
    state.counters["particles"] = double(drawn.size());
}
BENCHMARK(BM_ParticleStep)->Unit(benchmark::kMicrosecond);

} // namespace
