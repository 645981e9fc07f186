// One fixed step of the trigger physics with many trains on a long line of trackside volumes.
#include <array>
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
constexpr int kCarsPerTrain = 10;
constexpr float kCarPitch = 13.0f;  // 12 m cars, 1 m couplings

enum class Layout {
    Trains,     // cars created train by train, as the game composes them
    Scattered,  // every car on its own at a random place: no order in space among handles
};

// Cars (12 m x 3 m) on three tracks 5 m apart; the volumes stand across the middle one, so about
// a third of the cars pass through them and the others only come near.
struct LineScene {
    PhysicsWorld world;
    std::vector<ProxyHandle> cars;
    std::vector<float> along, speed, track;
    std::vector<glm::quat> heading;
    std::vector<ProxyHandle> couplers;  // two per car when asked for

    LineScene(int carCount, Layout layout, bool withCouplers = false) {
        std::mt19937 rng(1234);
        std::uniform_real_distribution<float> u(0.0f, 1.0f);
        for (int i = 0; i < kVolumes; ++i) {
            world.Add({.shape = OrientedBox{{float(i) * kVolumeSpacing, 2.0f, 0.0f}, {2.0f, 3.0f, 3.0f}},
                       .isTrigger = true,
                       .userId = std::uint64_t(i)});
        }
        float head = 0, trainSpeed = 0, trainTrack = 0;
        for (int i = 0; i < carCount; ++i) {
            if (layout == Layout::Scattered || i % kCarsPerTrain == 0) {
                head = u(rng) * kLineLength;
                trainSpeed = 10.0f + 30.0f * u(rng);            // 36 to 144 km/h
                trainTrack = 5.0f * float(int(rng() % 3) - 1);  // -5, 0 or 5
            }
            const int inTrain = layout == Layout::Scattered ? 0 : i % kCarsPerTrain;
            along.push_back(head - kCarPitch * float(inTrain));
            speed.push_back(trainSpeed);
            track.push_back(trainTrack);
            // A few degrees either way, as on the line's gentle curves.
            heading.push_back(glm::angleAxis(glm::radians(6.0f * u(rng) - 3.0f), glm::vec3(0, 1, 0)));
            cars.push_back(world.Add({.shape = CarShape(i), .userId = std::uint64_t(kVolumes + i)}));
            if (withCouplers) {
                for (const Sphere& s : CouplerShapes(i)) couplers.push_back(world.Add({.shape = s, .isTrigger = true}));
            }
        }
        for (int i = 0; i < 3; ++i) {  // the volumes come to rest in the grid
            MoveCars();
            world.Step();
        }
    }

    OrientedBox CarShape(int i) const { return {{along[i], 2.0f, track[i]}, {6.0f, 2.0f, 1.5f}, heading[i]}; }
    std::array<Sphere, 2> CouplerShapes(int i) const {
        const glm::vec3 centre(along[i], 1.0f, track[i]);
        const glm::vec3 ahead = heading[i] * glm::vec3(6.4f, 0, 0);
        return {Sphere{centre + ahead, 0.5f}, Sphere{centre - ahead, 0.5f}};
    }

    // What the collider components do every fixed step: hand each moved collider's world shape
    // to the physics.
    void MoveCars() {
        for (std::size_t i = 0; i < cars.size(); ++i) {
            along[i] += speed[i] * kFixedStep;
            if (along[i] > kLineLength) along[i] -= kLineLength;
            world.SetShape(cars[i], CarShape(int(i)));
            if (!couplers.empty()) {
                const auto shapes = CouplerShapes(int(i));
                world.SetShape(couplers[2 * i], shapes[0]);
                world.SetShape(couplers[2 * i + 1], shapes[1]);
            }
        }
    }
};

void Report(benchmark::State& state, const LineScene& scene, std::size_t events) {
    state.SetItemsProcessed(std::int64_t(state.iterations()) * state.range(0));
    state.counters["events/step"] = double(events) / double(state.iterations());
    state.counters["contacts"] = double(scene.world.ContactCount());
    state.counters["tests/step"] = double(scene.world.LastStepStats().narrowPhaseTests);
}

// The target: one Step (broad phase, narrow phase, the sorted Enter/Stay/Exit list) after every
// car has moved. Moving the cars is outside the timing; see BM_TriggerStepWithShapeSync.
void BM_TriggerStep(benchmark::State& state) {
    LineScene scene(int(state.range(0)), Layout::Trains);
    std::size_t events = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scene.MoveCars();
        state.ResumeTiming();
        const auto& list = scene.world.Step();
        events += list.size();
        benchmark::DoNotOptimize(list.data());
    }
    Report(state, scene, events);
}
BENCHMARK(BM_TriggerStep)->Arg(1000)->Arg(2000)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMicrosecond);

// The same with the shape updates of all cars inside the timing: the whole per-step cost of the
// trigger physics in the frame loop.
void BM_TriggerStepWithShapeSync(benchmark::State& state) {
    LineScene scene(int(state.range(0)), Layout::Trains);
    std::size_t events = 0;
    for (auto _ : state) {
        scene.MoveCars();
        const auto& list = scene.world.Step();
        events += list.size();
        benchmark::DoNotOptimize(list.data());
    }
    Report(state, scene, events);
}
BENCHMARK(BM_TriggerStepWithShapeSync)->Arg(1000)->Arg(20000)->Unit(benchmark::kMicrosecond);

// Cars in no spatial order by handle: every query lands somewhere else in the index, so the
// step is bound by cache misses. An upper bound for a scene built in a random order.
void BM_TriggerStepScatteredCars(benchmark::State& state) {
    LineScene scene(int(state.range(0)), Layout::Scattered);
    std::size_t events = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scene.MoveCars();
        state.ResumeTiming();
        const auto& list = scene.world.Step();
        events += list.size();
        benchmark::DoNotOptimize(list.data());
    }
    Report(state, scene, events);
}
BENCHMARK(BM_TriggerStepScatteredCars)->Arg(1000)->Arg(20000)->Unit(benchmark::kMicrosecond);

// Each car also carries a moving trigger sphere at either end, as the game's couplers do: the
// moving triggers are indexed afresh every step and meet the moving cars.
void BM_TriggerStepWithCouplers(benchmark::State& state) {
    LineScene scene(int(state.range(0)), Layout::Trains, true);
    std::size_t events = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scene.MoveCars();
        state.ResumeTiming();
        const auto& list = scene.world.Step();
        events += list.size();
        benchmark::DoNotOptimize(list.data());
    }
    Report(state, scene, events);
}
BENCHMARK(BM_TriggerStepWithCouplers)->Arg(1000)->Arg(20000)->Unit(benchmark::kMicrosecond);

}  // namespace
