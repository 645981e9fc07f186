/*
 * Holds the routes and passes each operation on them to RouteHolder. Awake must run before
 * OnEnable, because it settles which copy is the single instance and only that copy prepares its
 * routes.
 */
#include "game/rail/RouteManager.h"

#include "engine/content/reflect.h"
#include "engine/core/single_instance.h"
#include "engine/runtime/runtime.h"
#include "game/rail/Spline.h"
#include "game/rail/route_holder.h"

engine::Ref<RouteManager> RouteManager::_instance;

void RouteManager::Awake() { engine::TakeSingleInstance(_instance, this); }

void RouteManager::OnEnable() {
    // A copy that is on its way out prepares nothing.
    if (_instance.Get() != this) return;
    NormalizeRoutes();
}

void RouteManager::NormalizeRoutes() { RouteHolder::NormalizeRoutes(_routes); }
void RouteManager::CreateRoute() { RouteHolder::CreateRoute(_routes); }
void RouteManager::DeleteRoute(int routeIndex) { RouteHolder::DeleteRoute(_routes, routeIndex); }

// The stored position is passed along whatever the flag says.
bool RouteManager::ApplyRoute(ILocomotive* locomotive, int routeIndex, bool applyCustomPositionAlongRails) {
    return RouteHolder::ApplyRoute(_routes, locomotive, routeIndex, applyCustomPositionAlongRails, _positionAlongRails);
}
