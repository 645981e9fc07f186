#pragma once
#include <vector>

#include "engine/core/object.h"

namespace engine {
class Transform;
}
class IRailwayVehicle;
class TrainWheel;

// Placement and wheel handling shared by the railway vehicles.
struct TrainPhysics {
    // Lines the vehicles up straight behind the locomotive, coupler to coupler, each turned as
    // the locomotive is: for a train that has no track to stand on yet. The two missing inputs
    // are reported and nothing moves.
    static void CalculateWagonsPositions(engine::Transform* locomotive, const std::vector<IRailwayVehicle*>* vehicles,
                                         engine::Transform* rearCoupler);

    // Hands every wheel the speed (metres per second) and the brake; missing wheels are skipped.
    static void UpdateWheels(const std::vector<engine::Ref<TrainWheel>>& wheels, float brake, float speed);
};
