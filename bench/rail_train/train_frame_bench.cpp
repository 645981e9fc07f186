// One runtime frame of many trains: speed model, sounds, effects, wheels, following and wagon
// placement, as a gameplay scene with traffic runs them. See docs/performance-train.md.
#include <cmath>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/media/media.h"
#include "engine/physics/colliders.h"
#include "engine/runtime/runtime.h"
#include "game/rail/Route.h"
#include "game/rail/Spline.h"
#include "game/rail/SplineBasedLocomotive.h"
#include "game/rail/SplineBasedTrainCarCoupler.h"
#include "game/rail/SplineBasedWagon.h"
#include "game/rail/TrainWheel.h"
#include "game/rail/route_holder.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// A closed loop of four straights and four quarter curves (about 3.3 km), so that a train runs for
// ever at its top speed without reaching an end. Each train has a loop of its own, `height` above
// the others, so that trains never run through each other.
std::vector<Spline*> MakeLoop(float height) {
    std::vector<Spline*> pieces;
    const float side = 600.0f, r = 150.0f;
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
    // Counter-clockwise seen from above: +X, curve, +Z, curve, -X, curve, -Z, curve.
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

engine::AudioSource* Source(engine::GameObject* owner, const char* clip) {
    auto* source = engine::GameObject::Create(clip, owner->transform())->AddComponent<engine::AudioSource>();
    source->clip = clip;
    source->loop = true;
    return source;
}

std::vector<engine::Ref<TrainWheel>> Wheels(engine::GameObject* owner, float halfLength, int count) {
    std::vector<engine::Ref<TrainWheel>> wheels;
    for (int i = 0; i < count; ++i) {
        auto* object = engine::GameObject::Create("Wheelset", owner->transform());
        object->transform()->localPosition = {0.0f, 0.8f, halfLength * (0.75f - 0.5f * static_cast<float>(i))};
        auto* wheel = object->AddComponent<TrainWheel>();
        wheel->radius = 0.48f;
        wheels.emplace_back(wheel);
    }
    return wheels;
}

engine::Rigidbody* Coupler(engine::GameObject* owner, float z, CarCouplerType type, bool volumes) {
    auto* object = engine::GameObject::Create("Coupler", owner->transform());
    object->transform()->localPosition = {0.0f, 1.05f, z};
    auto* joint = object->AddComponent<engine::Rigidbody>();
    joint->isKinematic = true;
    if (volumes) {
        auto* box = object->AddComponent<engine::BoxCollider>();
        box->isTrigger = true;
        box->size = glm::vec3(0.8f);
        object->AddComponent<SplineBasedTrainCarCoupler>()->couplerType = type;
    }
    return joint;
}

SplineBasedLocomotive* MakeLocomotive(bool volumes, int wheels) {
    auto* object = engine::GameObject::Create("Locomotive");
    object->tag = "Train";
    auto* loco = object->AddComponent<SplineBasedLocomotive>();
    loco->SetFrontJoint(Coupler(object, 9.0f, CarCouplerType::FrontCoupler, volumes));
    loco->SetBackJoint(Coupler(object, -9.0f, CarCouplerType::BackCoupler, volumes));
    loco->SetEngineSFX(Source(object, "engine_diesel"));
    loco->SetWheelsSFX(Source(object, "wheels"));
    loco->SetBrakesSFX(Source(object, "brakes"));
    loco->SetHornSFX(Source(object, "horn"));
    loco->SetBellSFX(Source(object, "bell"));
    loco->SetSmokeParticles(
        engine::GameObject::Create("Smoke", object->transform())->AddComponent<engine::ParticleSystem>());
    std::vector<engine::Ref<engine::ParticleSystem>> sparks;
    for (int i = 0; i < 2; ++i)
        sparks.emplace_back(
            engine::GameObject::Create("Sparks", object->transform())->AddComponent<engine::ParticleSystem>());
    loco->SetBrakingSparksParticles(sparks);
    loco->SetExternalLights({engine::Ref<engine::Light>(
        engine::GameObject::Create("HeadLamp", object->transform())->AddComponent<engine::Light>())});
    loco->SetWheels(Wheels(object, 9.0f, wheels));
    loco->SetEnginesOn(true);
    loco->followerBehaviour = SplineFollowerBehaviour::Loop;
    return loco;
}

engine::GameObject* MakeWagon(bool volumes, int wheels) {
    auto* object = engine::GameObject::Create("Coach");
    object->tag = "Coach";
    auto* wagon = object->AddComponent<SplineBasedWagon>();
    wagon->SetFrontJoint(Coupler(object, 11.0f, CarCouplerType::FrontCoupler, volumes));
    wagon->SetBackJoint(Coupler(object, -11.0f, CarCouplerType::BackCoupler, volumes));
    wagon->SetWheelsSFX(Source(object, "wheels"));
    auto* clank = engine::GameObject::Create("Clank", object->transform())->AddComponent<engine::AudioSource>();
    clank->clip = "coupling_clank";
    wagon->SetWagonConnectionSFX(clank);
    wagon->SetExternalLights({engine::Ref<engine::Light>(
        engine::GameObject::Create("TailLamp", object->transform())->AddComponent<engine::Light>())});
    wagon->SetWheels(Wheels(object, 11.0f, wheels));
    return object;
}

// `trains` trains of `wagons` coaches each, spread evenly round the loop and running at their top
// speed (a steady frame: throttle held, speed capped, sounds and smoke running).
struct Traffic {
    engine::Runtime runtime;
    std::vector<SplineBasedLocomotive*> locomotives;

    Traffic(int trains, int wagons, int wheels, bool volumes) {
        for (int t = 0; t < trains; ++t) {
            const std::vector<Spline*> pieces = MakeLoop(10.0f * static_cast<float>(t));
            Route route("Loop");
            route.SetSplines(std::vector<engine::Ref<Spline>>(pieces.begin(), pieces.end()));
            RouteHolder::NormalizeRoute(route);
            SplineBasedLocomotive* loco = MakeLocomotive(volumes, wheels);
            std::vector<engine::GameObject*> coaches;
            for (int w = 0; w < wagons; ++w) coaches.push_back(MakeWagon(volumes, wheels));
            // As train composition does it; the wagons reach back round the last curve.
            loco->AssignRoute(route, 0.5f);
            loco->RemoveAllWagons();
            loco->AddWagons(coaches);
            loco->CalculateWagonsPositions();
            loco->SetAcceleration(1.0f);
            locomotives.push_back(loco);
        }
        // 20 s: every train at its top speed, every source and effect in its running state.
        runtime.RunFrames(1200, kFrame);
    }
};

void RunTrainFrame(benchmark::State& state, bool volumes) {
    const int trains = static_cast<int>(state.range(0));
    const int wagons = static_cast<int>(state.range(1));
    const int wheels = static_cast<int>(state.range(2));
    Traffic traffic(trains, wagons, wheels, volumes);
    for (auto _ : state) {
        traffic.runtime.Frame(kFrame);
    }
    benchmark::DoNotOptimize(traffic.locomotives.front()->transform()->position());
    const std::int64_t vehicles = static_cast<std::int64_t>(trains) * (wagons + 1);
    state.SetItemsProcessed(state.iterations() * vehicles);
    state.counters["vehicles"] = static_cast<double>(vehicles);
    state.counters["kph"] = traffic.locomotives.front()->Speed_KPH();
}

// The rail kit's own work: vehicles without trigger volumes on their couplers. Arguments: trains,
// wagons per train, wheel sets per vehicle (the templates have four).
void BM_TrainFrame(benchmark::State& state) { RunTrainFrame(state, false); }
BENCHMARK(BM_TrainFrame)
    ->Args({100, 20, 4})
    ->Args({100, 20, 0})
    ->Args({10, 20, 4})
    ->Args({100, 0, 4})
    ->Unit(benchmark::kMicrosecond);

// The same frame with the couplers' trigger volumes, as the templates carry them: every touching
// pair gets its stay callbacks on each physics step.
void BM_TrainFrameWithCouplerVolumes(benchmark::State& state) { RunTrainFrame(state, true); }
BENCHMARK(BM_TrainFrameWithCouplerVolumes)->Args({100, 20, 4})->Unit(benchmark::kMicrosecond);

}  // namespace
