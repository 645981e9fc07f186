// A full runtime frame of trains as the game builds them: composed from the shipped vehicle
// templates (every collider, coupler volume, wheel set, lamp and source they carry), on a
// generated route, with the fixed steps of the trigger physics included. See docs/performance.md.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/content/asset_database.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics_scene.h"
#include "engine/runtime/runtime.h"
#include "game/modes/train_composition.h"
#include "game/rail/Route.h"
#include "game/rail/Spline.h"
#include "game/rail/SplineBasedLocomotive.h"
#include "game/rail/route_holder.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr float kLoopSide = 600.0f, kLoopRadius = 150.0f;
constexpr float kLoopLength = 4.0f * kLoopSide + 2.0f * 3.1415927f * kLoopRadius;  // about 3.3 km

// A closed loop of four straights and four quarter curves, `height` above the others, so that the
// trains on it run for ever at their top speed and never meet the trains of another loop.
std::vector<Spline*> MakeLoop(float height) {
    std::vector<Spline*> pieces;
    const float side = kLoopSide, r = kLoopRadius;
    const glm::vec3 up(0.0f, height, 0.0f);
    auto straight = [&](glm::vec3 a, glm::vec3 b) {
        a += up;
        b += up;
        auto* piece = engine::GameObject::Create("Straight")->AddComponent<Spline>();
        piece->SetControlPoints({a, a + (b - a) / 3.0f, a + (b - a) * (2.0f / 3.0f), b});
        pieces.push_back(piece);
    };
    auto quarter = [&](glm::vec3 centre, float from) {
        const float sweep = 1.5707964f;
        const float h = 4.0f / 3.0f * std::tan(sweep / 4.0f) * r;
        auto at = [&](float a) { return centre + up + r * glm::vec3(std::cos(a), 0.0f, std::sin(a)); };
        auto tangent = [](float a) { return glm::vec3(-std::sin(a), 0.0f, std::cos(a)); };
        auto* piece = engine::GameObject::Create("Curve")->AddComponent<Spline>();
        piece->SetControlPoints(
            {at(from), at(from) + tangent(from) * h, at(from + sweep) - tangent(from + sweep) * h, at(from + sweep)});
        pieces.push_back(piece);
    };
    straight({0, 0, -r}, {side, 0, -r});
    quarter({side, 0, 0}, -1.5707964f);
    straight({side + r, 0, 0}, {side + r, 0, side});
    quarter({side, 0, side}, 0.0f);
    straight({side, 0, side + r}, {0, 0, side + r});
    quarter({0, 0, side}, 1.5707964f);
    straight({-r, 0, side}, {-r, 0, 0});
    quarter({0, 0, 0}, 3.1415927f);
    return pieces;
}

// `trains` trains of the shipped locomotive and `coaches` shipped passenger coaches, composed as
// the game composes them, several to a loop with room between them, run to their top speed.
struct ComposedTraffic {
    std::unique_ptr<engine::Runtime> runtime = std::make_unique<engine::Runtime>();
    std::vector<engine::Ref<SplineBasedLocomotive>> locomotives;
    std::string error;

    ComposedTraffic(int trains, int coaches) {
        engine::LoadResult result;
        engine::GameObject* locomotive = runtime->assets().LoadTemplate("templates/vehicles/locomotive.json", result);
        engine::GameObject* coach = runtime->assets().LoadTemplate("templates/vehicles/passenger_coach.json", result);
        if (!locomotive || !coach) {
            error = "the vehicle templates do not load: " + result.error;
            return;
        }
        TrainTemplates templates = TrainTemplates::FromLocomotive(locomotive, {});
        templates.wagonTemplates.assign(static_cast<std::size_t>(coaches), coach);

        // A train is about 23 m a vehicle; leave as much again free behind each.
        const float trainLength = 23.0f * static_cast<float>(coaches + 1);
        const int perLoop = std::max(1, static_cast<int>(kLoopLength / (2.0f * trainLength)));
        Route route("Loop");
        for (int t = 0; t < trains; ++t) {
            const int slot = t % perLoop;
            if (slot == 0) {
                const std::vector<Spline*> pieces = MakeLoop(10.0f * static_cast<float>(t / perLoop));
                route = Route("Loop");
                route.SetSplines(std::vector<engine::Ref<Spline>>(pieces.begin(), pieces.end()));
                RouteHolder::NormalizeRoute(route);
            }
            CompositionOptions options;
            options.makeTargets = false;
            const float start = (static_cast<float>(slot) + 0.5f) / static_cast<float>(perLoop);
            options.applyRoute = [&](SplineBasedLocomotive& loco) {
                loco.followerBehaviour = SplineFollowerBehaviour::Loop;
                loco.AssignRoute(route, start);
            };
            ComposedTrain train = ConvertToTrainTemplate(templates, options);
            if (!train.ok()) {
                error = train.error;
                return;
            }
            train.locomotive->SetEnginesOn(true);
            train.locomotive->SetAcceleration(1.0f);
            locomotives.emplace_back(train.locomotive);
        }
        // 20 s: every train at its top speed, its couplers coupled and every effect running.
        runtime->RunFrames(1200, kFrame);
    }
};

// Arguments: trains, coaches per train.
void BM_SceneFrame(benchmark::State& state) {
    const engine::LogRecorder quiet;
    const int trains = static_cast<int>(state.range(0));
    const int coaches = static_cast<int>(state.range(1));
    ComposedTraffic traffic(trains, coaches);
    if (!traffic.error.empty()) return state.SkipWithError(traffic.error.c_str());
    for (auto _ : state) traffic.runtime->Frame(kFrame);
    const auto& stats = traffic.runtime->physics().world().LastStepStats();
    const std::int64_t vehicles = static_cast<std::int64_t>(trains) * (coaches + 1);
    state.SetItemsProcessed(state.iterations() * vehicles);
    state.counters["vehicles"] = static_cast<double>(vehicles);
    state.counters["colliders"] = static_cast<double>(traffic.runtime->physics().colliders().size());
    state.counters["contacts"] = static_cast<double>(stats.contacts);
    state.counters["events"] = static_cast<double>(stats.events);
    state.counters["kph"] = traffic.locomotives.front() ? traffic.locomotives.front()->Speed_KPH() : 0.0;
}
BENCHMARK(BM_SceneFrame)
    ->Args({1, 20})
    ->Args({10, 20})
    ->Args({100, 20})
    ->Args({1000, 4})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
