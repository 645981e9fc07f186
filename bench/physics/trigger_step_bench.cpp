// One fixed step of the trigger physics with many trains on a long line of trackside volumes.
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/physics/physics_world.h"

namespace {

using namespace engine::physics;

constexpr int kVolumes = 10000;
constexpr float kVolumeSpacing = 10.0f;  // a trackside volume every 10 m: 100 km of line
constexpr float kLineLength = kVolumes * kVolumeSpacing;
constexpr float kFixedStep = 0.02f;

// Cars (12 m x 3 m) on three tracks 5 m apart; the volumes stand across the middle one, so
// about a third of the cars pass through them and the others only come near.
struct LineScene {
    PhysicsWorld world;
    std::vector<ProxyHandle> cars;
    std::vector<float> along, speed, track;
    std::vector<glm::quat> heading;

    explicit LineScene(int carCount) {
        std::mt19937 rng(1234);
        std::uniform_real_distribution<float> u(0.0f, 1.0f);
        for (int i = 0; i < kVolumes; ++i) {
            world.Add({.shape = OrientedBox{{float(i) * kVolumeSpacing, 2.0f, 0.0f}, {2.0f, 3.0f, 3.0f}},
                       .isTrigger = true,
                       .userId = std::uint64_t(i)});
        }
        for (int i = 0; i < carCount; ++i) {
            along.push_back(u(rng) * kLineLength);
            speed.push_back(10.0f + 30.0f * u(rng));           // 36 to 144 km/h
            track.push_back(5.0f * float(int(rng() % 3) - 1));  // -5, 0 or 5
            // A few degrees either way, as on the line's gentle curves.
            heading.push_back(glm::angleAxis(glm::radians(6.0f * u(rng) - 3.0f), glm::vec3(0, 1, 0)));
            cars.push_back(world.Add({.shape = CarShape(i), .userId = std::uint64_t(kVolumes + i)}));
        }
        for (int i = 0; i < 3; ++i) Drive();  // the volumes settle into the resting grid
    }

    OrientedBox CarShape(int i) const {
        return {{along[i], 2.0f, track[i]}, {6.0f, 2.0f, 1.5f}, heading[i]};
    }

    const std::vector<TriggerEvent>& Drive() {
        for (std::size_t i = 0; i < cars.size(); ++i) {
            along[i] += speed[i] * kFixedStep;
            if (along[i] > kLineLength) along[i] -= kLineLength;
            world.SetShape(cars[i], CarShape(int(i)));
        }
        return world.Step();
    }
};

// Moving every car (as the collider components do from their transforms) and one Step: broad
// phase, narrow phase and the Enter/Stay/Exit list.
void BM_TriggerStep(benchmark::State& state) {
    LineScene scene(int(state.range(0)));
    std::size_t events = 0;
    for (auto _ : state) {
        const auto& list = scene.Drive();
        events += list.size();
        benchmark::DoNotOptimize(list.data());
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * state.range(0));
    state.counters["events/step"] = double(events) / double(state.iterations());
    state.counters["contacts"] = double(scene.world.ContactCount());
    state.counters["tests/step"] = double(scene.world.LastStepStats().narrowPhaseTests);
    state.counters["cell_m"] = scene.world.LastStepStats().cellSize;
}
BENCHMARK(BM_TriggerStep)->Arg(1000)->Arg(2000)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMicrosecond);

}  // namespace
