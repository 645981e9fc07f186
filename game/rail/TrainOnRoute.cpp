/*
 * Applies a route to a locomotive on waking, then rebuilds its wagon list and has the wagons
 * placed.
 */
#include "game/rail/TrainOnRoute.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "game/rail/RouteManager.h"
#include "game/rail/SplineBasedLocomotive.h"

void TrainOnRoute::Awake() {
    SplineBasedLocomotive* loco = locomotive.Get();
    RouteManager* routes = RouteManager::Instance();
    if (!loco || !routes) {
        engine::Debug::LogError(fmt::format("{}: needs a locomotive and a RouteManager", gameObject()->Path()));
        return;
    }
    placed_ = routes->ApplyRoute(loco, routeIndex, applyCustomPositionAlongRails);
    // A missing route is only reported; the wagons are still attached below.
    if (!placed_) {
        engine::Debug::LogError(fmt::format("{}: the RouteManager has no route {}", gameObject()->Path(), routeIndex));
    }
    std::vector<engine::GameObject*> train;
    for (const auto& wagon : wagons) {
        if (wagon) train.push_back(wagon.Get());
    }
    // Emptied first so that the train holds just the listed wagons; positions come last because
    // they depend on that list.
    loco->RemoveAllWagons();
    loco->AddWagons(train);
    loco->CalculateWagonsPositions();
}
