#pragma once
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/verify/autopilot.h"
#include "app/verify/route_gauge.h"

namespace engine {
class Scene;
}
class SplineFollower;

namespace verify {

// The first volume of `goalSensorType` on `route` that ends beyond `after` (metres along it).
std::optional<RouteGauge::Stretch> GoalOnRoute(const engine::Scene& scene, const RouteGauge& route,
                                               const std::string& goalSensorType,
                                               float after = -std::numeric_limits<float>::infinity());

// The speed boards the autopilot heeds on `route`: each board the route runs through, or passes
// within a few metres of, and the goal's own limit where the goal begins.
std::vector<Autopilot::Board> BoardsOnRoute(const engine::Scene& scene, const RouteGauge& route,
                                            const RouteGauge::Stretch& goal);

// The autopilot for the trip now running: the route the locomotive stands on, the first goal
// volume of `goalSensorType` ahead of it, the speed boards along the way and the goal's own limit.
// Nothing, with `error` saying why, when the route or its goal is missing.
std::optional<Autopilot> AutopilotForTrip(const engine::Scene& scene, const CabControls& cab,
                                          const SplineFollower& follower, const std::string& goalSensorType,
                                          std::string& error);

}  // namespace verify
