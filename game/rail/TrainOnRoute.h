#pragma once
#include <vector>

#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "game/rail/SplineBasedLocomotive.h"

// Puts a hand-placed train on a route of the scene's RouteManager, as train composition does with
// a composed one: route first, then the wagons, then the start position. It acts on activation, so
// it stands after the train and the RouteManager in the scene: the locomotive then starts its
// first frame on the route.
class TrainOnRoute final : public engine::Behaviour {
    RAILDUTY_REFLECT(TrainOnRoute);

public:
    engine::Ref<SplineBasedLocomotive> locomotive;
    std::vector<engine::Ref<engine::GameObject>> wagons;  // first wagon first
    int routeIndex = 0;
    bool applyCustomPositionAlongRails = true;

    // True once the route was applied.
    bool Placed() const { return placed_; }

protected:
    void Awake() override;

private:
    bool placed_ = false;
};

RAILDUTY_BEHAVIOUR(TrainOnRoute, FIELD(locomotive), FIELD(wagons), FIELD(routeIndex),
                   FIELD(applyCustomPositionAlongRails));
