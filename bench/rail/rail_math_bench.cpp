// Track sampling against the bare cost of walking its cubics, and one frame of following for many
// trains. See docs/performance-rail.md for the figures and how they were taken.
#include <cmath>
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>
#include <glm/gtc/quaternion.hpp>

#include "game/rail/follower_math.h"
#include "game/rail/spline_math.h"

namespace {

constexpr float kResolution = 10.0f;

// A piece's arrays, owned.
struct Chain {
    std::vector<glm::vec3> positions;
    std::vector<glm::quat> rotations;
    std::vector<glm::vec3> normals;

    rail::SplineShape Shape() const { return rail::SplineShape{positions, rotations, normals, {}}; }
};

// `curves` smooth cubics of about `length` metres each, winding left and right and up and down. A
// banked chain rolls by up to 3 degrees at its nodes and tilts its normals with the roll, so that
// every sample blends four control rotations and two normals; a flat one has neither, as most
// track has.
Chain MakeChain(int curves, float length, bool banked, glm::vec3 start = glm::vec3(0.0f), float heading = 0.0f,
                int seed = 0) {
    Chain chain;
    auto rollAt = [&](int node) { return banked ? 0.052f * std::sin(0.7f * static_cast<float>(node + seed)) : 0.0f; };
    auto direction = [](float h) { return glm::vec3(std::sin(h), 0.0f, std::cos(h)); };
    glm::vec3 p = start;
    chain.positions.push_back(p);
    for (int k = 0; k < curves; ++k) {
        const float turn = 0.06f * static_cast<float>((k + seed) % 7 - 3);  // up to 10 degrees a curve
        const glm::vec3 d0 = direction(heading);
        const glm::vec3 d1 = direction(heading + turn);
        const glm::vec3 rise(0.0f, 1.5f * std::sin(0.9f * static_cast<float>(k + seed)), 0.0f);
        const glm::vec3 end = p + glm::normalize(d0 + d1) * length + rise;
        chain.positions.push_back(p + d0 * (length / 3.0f));
        chain.positions.push_back(end - d1 * (length / 3.0f));
        chain.positions.push_back(end);
        p = end;
        heading += turn;
    }
    for (int i = 0; i < static_cast<int>(chain.positions.size()); ++i) {
        const int node = (i + 1) / 3;
        chain.rotations.push_back(glm::angleAxis(rollAt(node), glm::vec3(0.0f, 0.0f, 1.0f)));
    }
    for (int node = 0; node <= curves; ++node) {
        chain.normals.push_back(glm::vec3(-std::sin(rollAt(node)), std::cos(rollAt(node)), 0.0f));
    }
    return chain;
}

// The parameter steps the sampler takes on every curve of the chain.
std::int64_t SubSteps(const Chain& chain) {
    std::int64_t steps = 0;
    const auto& p = chain.positions;
    for (std::size_t i = 0; i + 3 < p.size(); i += 3) {
        const float estimate =
            glm::length(p[i] - p[i + 3]) +
            (glm::length(p[i] - p[i + 1]) + glm::length(p[i + 1] - p[i + 2]) + glm::length(p[i + 2] - p[i + 3])) * 0.5f;
        const float step = 1.0f / (estimate * kResolution);
        float t = 0.0f;
        do {
            t += step;
            ++steps;
        } while (t <= 1.0f);
    }
    return steps;
}

// 100 curves of about 100 m, sampled at spacing 1 with their rotations.
void SampleChain(benchmark::State& state, bool banked) {
    const Chain chain = MakeChain(100, 100.0f, banked);
    const rail::SplineShape shape = chain.Shape();
    std::size_t samples = 0;
    for (auto _ : state) {
        std::vector<OrientedPoint> points = rail::CalculateOrientedPoints(shape, 1.0f, kResolution);
        samples = points.size();
        benchmark::DoNotOptimize(points.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * SubSteps(chain));
    state.counters["samples"] = static_cast<double>(samples);
}
void BM_SampleChain(benchmark::State& state) { SampleChain(state, false); }
BENCHMARK(BM_SampleChain)->Unit(benchmark::kMicrosecond);

// The same with banking: every sample blends four control rotations and two normals.
void BM_SampleChainBanked(benchmark::State& state) { SampleChain(state, true); }
BENCHMARK(BM_SampleChainBanked)->Unit(benchmark::kMicrosecond);

// The floor under sampling: the same cubics evaluated at the same parameters (about their first
// points, as the sampler does), their chords summed; no rotations, no samples.
void BM_BezierLowerBound(benchmark::State& state) {
    const Chain chain = MakeChain(100, 100.0f, false);
    const auto& p = chain.positions;
    for (auto _ : state) {
        float total = 0.0f;
        for (std::size_t i = 0; i + 3 < p.size(); i += 3) {
            const glm::vec3 a = p[i + 1] - p[i], b = p[i + 2] - p[i], c = p[i + 3] - p[i];
            const float estimate =
                glm::length(p[i] - p[i + 3]) +
                (glm::length(p[i] - p[i + 1]) + glm::length(p[i + 1] - p[i + 2]) + glm::length(p[i + 2] - p[i + 3])) *
                    0.5f;
            const float step = 1.0f / (estimate * kResolution);
            glm::vec3 previous(0.0f);
            float t = 0.0f;
            do {
                t += step;
                const float at = t < 1.0f ? t : 1.0f;
                const float u = 1.0f - at;
                const glm::vec3 q = (3.0f * u * u * at) * a + (3.0f * u * at * at) * b + (at * at * at) * c;
                total += glm::length(previous - q);
                previous = q;
            } while (t <= 1.0f);
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * SubSteps(chain));
}
BENCHMARK(BM_BezierLowerBound)->Unit(benchmark::kMicrosecond);

// Prepared routes, as route preparation leaves them: the pieces' samples at the follower spacing
// and their real lengths.
struct Route {
    std::vector<rail::PieceSamples> pieces;
    std::vector<float> lengths;
};

Route PrepareRoute(int seed) {
    Route route;
    glm::vec3 start(static_cast<float>(seed) * 500.0f, 0.0f, 0.0f);
    float heading = 0.3f * static_cast<float>(seed);
    for (int piece = 0; piece < 3; ++piece) {
        const Chain chain = MakeChain(2, 100.0f, seed % 2 == 1, start, heading, seed * 3 + piece);
        const rail::SplineShape shape = chain.Shape();
        const float length = rail::RealLength(rail::CalculateOrientedPoints(shape, 1.0f, kResolution));
        route.lengths.push_back(length);
        route.pieces.push_back(rail::CalculateOrientedPoints(shape, rail::FollowerSpacing(length), kResolution));
        start = chain.positions.back();
        heading = std::atan2(chain.positions.back().x - chain.positions[chain.positions.size() - 2].x,
                             chain.positions.back().z - chain.positions[chain.positions.size() - 2].z);
    }
    return route;
}

constexpr int kWagonsPerTrain = 20;
constexpr int kRoutes = 4;

struct Train {
    rail::FollowerSettings settings;
    rail::FollowerState state;
    int route = 0;
};

// One frame for every train: the locomotive's step along its route, then its 20 wagons placed
// behind it, their poses written out as the behaviours would hand them to their objects.
void BM_FollowerStep(benchmark::State& state) {
    const int trainCount = static_cast<int>(state.range(0));
    std::vector<Route> routes;
    for (int r = 0; r < kRoutes; ++r) routes.push_back(PrepareRoute(r));
    std::vector<rail::StaticTrack> tracks;
    for (const Route& route : routes) tracks.push_back(rail::StaticTrack{route.pieces, route.lengths});

    const std::vector<float> coachLengths(kWagonsPerTrain, 14.0f);
    const std::vector<float> offsets = rail::LinkedOffsets(3.0f, coachLengths);
    std::vector<Train> trains(trainCount);
    std::vector<rail::LinkedFollowerState> wagons(static_cast<std::size_t>(trainCount) * kWagonsPerTrain);
    std::vector<rail::Pose> poses(wagons.size());
    for (int i = 0; i < trainCount; ++i) {
        Train& train = trains[i];
        train.route = i % kRoutes;
        train.settings.speed = 15.0f + static_cast<float>(i % 16);  // metres per second
        train.settings.followerBehaviour = SplineFollowerBehaviour::Loop;
        train.settings.customStartPosition = static_cast<float>((i * 37) % 100);
        rail::Initialise(train.settings, train.state, tracks[train.route]);
    }
    const float deltaTime = 1.0f / 60.0f;
    auto frame = [&] {
        for (int i = 0; i < trainCount; ++i) {
            Train& train = trains[i];
            rail::StaticTrack& track = tracks[train.route];
            if (!rail::Update(train.settings, train.state, track, deltaTime)) continue;
            const rail::MasterPlacement master = rail::PlacementOf(
                train.settings, train.state, train.state._currentPosition, train.state._currentRotation);
            const std::size_t first = static_cast<std::size_t>(i) * kWagonsPerTrain;
            const std::span<const rail::PieceSamples> pieces = routes[train.route].pieces;
            for (int k = 0; k < kWagonsPerTrain; ++k) {
                rail::FollowMaster(wagons[first + k], master, pieces, offsets[k], poses[first + k]);
            }
        }
    };
    for (int warmUp = 0; warmUp < 10; ++warmUp) frame();
    for (auto _ : state) {
        frame();
        benchmark::DoNotOptimize(poses.data());
        benchmark::ClobberMemory();
    }
    const std::int64_t vehicles = static_cast<std::int64_t>(trainCount) * (kWagonsPerTrain + 1);
    state.SetItemsProcessed(state.iterations() * vehicles);
    state.counters["per_vehicle"] = benchmark::Counter(
        static_cast<double>(vehicles), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FollowerStep)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
