/*
 * Places vehicles in a straight line behind a locomotive and passes speed and brake on to wheels.
 * Neither function keeps anything between calls: placement works from the transforms and lengths
 * it is given, and the wheel pass shares one worked-out turn among the wheels of a single call.
 */
#include "game/rail/TrainPhysics.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "game/rail/IRailwayVehicle.h"
#include "game/rail/TrainWheel.h"

void TrainPhysics::CalculateWagonsPositions(engine::Transform* locomotive,
                                            const std::vector<IRailwayVehicle*>* vehicles,
                                            engine::Transform* rearCoupler) {
    if (!vehicles) {
        engine::Debug::LogError("Wagons list cannot be null");
        return;
    }
    if (!rearCoupler) {
        engine::Debug::LogError("Locomotive rear coupler cannot be null");
        return;
    }
    if (!locomotive) return;
    const glm::vec3 origin = locomotive->position();
    const glm::quat rotation = locomotive->rotation();
    float s = 0.0f;
    float previousLength = 0.0f;
    bool first = true;
    for (IRailwayVehicle* vehicle : *vehicles) {
        engine::GameObject* object = vehicle ? vehicle->GetSceneObject() : nullptr;
        // A vehicle without an object is passed over before s changes, so it leaves no gap in the
        // line.
        if (!object) continue;
        const float length = vehicle->CouplersDistance();
        // s is the centre of the vehicle along the locomotive's forward axis, negative behind it.
        // With the coupler at local z -5 and vehicles 10 and 12 long, the centres come to -5 - 5 =
        // -10 and -10 - 5 - 6 = -21.
        s -= first ? std::abs(rearCoupler->localPosition.z) + length / 2.0f : previousLength / 2.0f + length / 2.0f;
        first = false;
        previousLength = length;
        // Off while it is moved, so that nothing (a trigger, a follower) sees it half placed.
        object->SetActive(false);
        engine::Transform* t = object->transform();
        t->SetPositionAndRotation(origin, rotation);
        // The rotation has to be set before this, since forward() is read from the vehicle itself
        // and must already be the locomotive's direction.
        t->SetPosition(origin + t->forward() * s);
        // A vehicle that was inactive before the call also ends up active.
        object->SetActive(true);
    }
}

void TrainPhysics::UpdateWheels(const std::vector<engine::Ref<TrainWheel>>& wheels, float brake, float speed) {
    if (wheels.empty()) return;
    const float deltaTime = engine::Time::deltaTime();
    // In three passes, so that the fetches of the scattered wheel objects and their transforms
    // overlap instead of waiting for each other.
    constexpr std::size_t kBatch = 16;
    TrainWheel* batch[kBatch];
    // Made afresh in each call: wheels compare only their radius with it, so a turn kept longer
    // would carry an old speed or frame time.
    TrainWheel::FrameTurn turn;
    for (std::size_t first = 0; first < wheels.size(); first += kBatch) {
        // The last batch may be short: 40 wheels go as 16, 16 and 8.
        const std::size_t count = std::min(kBatch, wheels.size() - first);
        for (std::size_t i = 0; i < count; ++i) {
            batch[i] = wheels[first + i].Get();
            if (batch[i]) __builtin_prefetch(batch[i], 1);
        }
        for (std::size_t i = 0; i < count; ++i) {
            if (batch[i]) batch[i]->PrefetchTransform();
        }
        for (std::size_t i = 0; i < count; ++i) {
            if (batch[i]) batch[i]->UpdateWheel(brake, speed, deltaTime, turn);
        }
    }
}
