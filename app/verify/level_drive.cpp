/*
 * Gathers what an autopilot needs for one trip: the route under the locomotive, the goal ahead and
 * the speed boards. AutopilotForTrip takes them in that order, because goal and boards are
 * measured in metres along the route and the goal adds a limit of its own.
 */
#include "app/verify/level_drive.h"

#include "app/verify/run_support.h"
#include "engine/core/transform.h"
#include "engine/physics/colliders.h"
#include "game/cab/SpeedLimitSensor.h"
#include "game/rail/SplineFollower.h"

namespace verify {
namespace {
constexpr int kGoalLimit = 20;              // the limit the goal volume sets on entering
constexpr float kBoardBesideTrack = 10.0f;  // metres: a board this near the line still counts
}  // namespace

std::optional<RouteGauge::Stretch> GoalOnRoute(const engine::Scene& scene, const RouteGauge& route,
                                               const std::string& goalSensorType, float after) {
    std::optional<RouteGauge::Stretch> goal;
    // Volumes that end at or before `after` are dropped, and of the rest the one that begins first
    // wins. With `after` at 101, stretches 40-60, 300-320 and 250-270 give 250-270.
    for (engine::Component* sensor : ActiveComponents(scene, goalSensorType))
        if (const auto* box = sensor->GetComponent<engine::BoxCollider>())
            if (const auto stretch = route.Through(*box);
                stretch && stretch->to > after && (!goal || stretch->from < goal->from))
                goal = stretch;
    return goal;
}

std::vector<Autopilot::Board> BoardsOnRoute(const engine::Scene& scene, const RouteGauge& route,
                                            const RouteGauge::Stretch& goal) {
    std::vector<Autopilot::Board> boards;
    for (engine::Component* sensor : ActiveComponents(scene, "SpeedLimitSensor")) {
        const auto* box = sensor->GetComponent<engine::BoxCollider>();
        const auto* board = dynamic_cast<const SpeedLimitSensor*>(sensor);
        if (box == nullptr || board == nullptr) continue;
        const engine::Transform* at = sensor->gameObject()->transform();
        // A board counts from where the route enters its box. If the route misses the box, its
        // centre is projected onto the track: 6 m away is kept, 10 m is not.
        if (const auto stretch = route.Through(*box)) {
            boards.push_back({stretch->from, board->SpeedLimit});
        } else if (const auto nearest = route.Project(at->TransformPoint(box->center));
                   nearest.offTrack < kBoardBesideTrack) {
            boards.push_back({nearest.along, board->SpeedLimit});
        }
    }
    boards.push_back({goal.from, kGoalLimit});
    return boards;
}

std::optional<Autopilot> AutopilotForTrip(const engine::Scene& scene, const CabControls& cab,
                                          const SplineFollower& follower, const std::string& goalSensorType,
                                          std::string& error) {
    RouteGauge route(follower.OrientedPointsAsTheyStand());
    if (route.Empty()) {
        error = "the locomotive's route has no track";
        return std::nullopt;
    }
    // Looking from 1 m past the locomotive skips a goal already left behind but keeps one whose
    // far end is still ahead.
    const std::optional<RouteGauge::Stretch> goal =
        GoalOnRoute(scene, route, goalSensorType, route.PositionOf(follower) + 1.0f);
    if (!goal) {
        error = "no goal volume lies ahead on the route";
        return std::nullopt;
    }
    return Autopilot(cab, route, *goal, BoardsOnRoute(scene, route, *goal));
}

}  // namespace verify
