#pragma once
#include <optional>
#include <string>

#include "app/verify/autopilot.h"

namespace engine {
class Scene;
}
class SplineFollower;

namespace verify {

// The autopilot for the trip now running: the route the locomotive stands on, the first goal
// volume of `goalSensorType` ahead of it, the speed boards along the way and the goal's own limit.
// Nothing, with `error` saying why, when the route or its goal is missing.
std::optional<Autopilot> AutopilotForTrip(const engine::Scene& scene, const CabControls& cab,
                                          const SplineFollower& follower, const std::string& goalSensorType,
                                          std::string& error);

}  // namespace verify
