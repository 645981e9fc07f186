// One frame of the runtime with many behaviours that have an empty Update: the cost of walking the
// call list, a virtual call and a cache miss a behaviour.
#include <benchmark/benchmark.h>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/runtime/runtime.h"

namespace {

class Idle final : public engine::Behaviour {
protected:
    void Update() override { benchmark::ClobberMemory(); }
};

void BM_FrameDispatch(benchmark::State& state) {
    engine::Runtime runtime;
    const auto count = static_cast<int>(state.range(0));
    // Ten behaviours an object, as on a train car, so objects and components interleave in memory.
    for (int i = 0; i < count / 10; ++i) {
        auto* object = engine::GameObject::Create("o");
        for (int j = 0; j < 10; ++j) object->AddComponent<Idle>();
    }
    runtime.RunFrames(2, 1.0 / 60.0);  // Starts done; the Transforms have left the Update list
    for (auto _ : state) runtime.Frame(1.0 / 60.0);
    state.SetItemsProcessed(state.iterations() * count);
}

}  // namespace

BENCHMARK(BM_FrameDispatch)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
