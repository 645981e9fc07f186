/*
 * Keeps one two-way setting and turns it after each route or collider switch, calling the activate
 * or deactivate event first and the switch event last. The route path checks its list and
 * positions before acting, so a refused call neither turns the setting nor fires an event.
 */
#include "game/trackside/RailroadSwitch_v3.h"

#include <algorithm>
#include <cstddef>

#include "game/rail/RouteManager.h"
#include "game/trackside/trackside_locomotive.h"

const std::vector<int>& RailroadSwitch_v3::AffectedRoutes() {
    ValidateAffectedRoutes();
    return _affectedRoutes;
}

bool RailroadSwitch_v3::ValidateAffectedRoutes() {
    RouteManager* manager = RouteManager::Instance();
    if (!manager || _affectedRoutes.empty()) return false;
    const int lastRoute = static_cast<int>(manager->Routes().size()) - 1;
    // Going from the back keeps the positions still to be visited valid after an erase. Later
    // entries move down: with three routes, {0, 5, 2} becomes {0, 2}.
    for (std::size_t i = _affectedRoutes.size(); i-- > 0;)
        if (_affectedRoutes[i] > lastRoute) _affectedRoutes.erase(_affectedRoutes.begin() + static_cast<long>(i));
    return true;
}

void RailroadSwitch_v3::SplineBasedSwitchRails(ILocomotive* locomotive, int leftRouteIndex, int rightRouteIndex) {
    if (!trackside::IsPlainSplineBased(locomotive)) return;
    if (!ValidateAffectedRoutes()) return;
    // Positions come from content; a negative one names no entry.
    const int count = static_cast<int>(_affectedRoutes.size());
    if (leftRouteIndex < 0 || rightRouteIndex < 0 || count <= leftRouteIndex || count <= rightRouteIndex) return;
    // Read before the setting turns below. With affected routes {4, 7} and positions 0 and 1, a
    // switch that starts deactivated gives 7, then 4.
    const int route = _affectedRoutes[static_cast<std::size_t>(_activated ? leftRouteIndex : rightRouteIndex)];
    RouteManager::Instance()->ApplyRoute(locomotive, route, false);
    UpdateActivationStatus();
    _onSwitch.Invoke();
}

void RailroadSwitch_v3::SwitchRails() {
    for (const auto& rails : _railsColliders)
        if (engine::GameObject* object = rails.Get()) object->SetActive(!object->activeInHierarchy());
    UpdateActivationStatus();
    _onSwitch.Invoke();
}

void RailroadSwitch_v3::SwitchRailsByIndex(const std::vector<int>& indexes, bool activation) {
    for (std::size_t i = 0; i < _railsColliders.size(); ++i) {
        engine::GameObject* object = _railsColliders[i].Get();
        if (!object) continue;
        const bool listed = std::find(indexes.begin(), indexes.end(), static_cast<int>(i)) != indexes.end();
        // With three objects, indexes {1} and activation false, object 1 goes off while 0 and 2 go
        // on.
        object->SetActive(listed == activation);
    }
    _onSwitch.Invoke();
}

// The flag changes before the event runs, so a listener that reads Activated() sees the new
// setting.
void RailroadSwitch_v3::UpdateActivationStatus() {
    const bool wasActivated = _activated;
    _activated = !_activated;
    if (wasActivated)
        _onDeactivate.Invoke();
    else
        _onActivate.Invoke();
}
