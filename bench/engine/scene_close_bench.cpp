// Closing a scene of N root objects: linear in N (each object is unlinked without a search
// through the ones still open).
#include <memory>

#include <benchmark/benchmark.h>

#include "engine/core/game_object.h"
#include "engine/runtime/runtime.h"

namespace {

void BM_CloseScene(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto runtime = std::make_unique<engine::Runtime>();
        for (int i = 0; i < count; ++i) engine::GameObject::Create("o");
        runtime->RunFrames(1, 1.0 / 60.0);
        state.ResumeTiming();
        runtime->ReplaceActiveScene("next", "", -1);
        state.PauseTiming();  // the runtime's own end is not part of the close
        runtime.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(count);
    state.SetItemsProcessed(state.iterations() * count);
}

}  // namespace

BENCHMARK(BM_CloseScene)->Arg(100000)->Arg(200000)->Arg(400000)->Unit(benchmark::kMillisecond)->Complexity();
