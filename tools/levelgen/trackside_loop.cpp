/*
 * Turns the plan's fixed measures into chains of named pieces. The loop and road 2 are built from
 * the same station start, so their points and platform line up. Both lean on the reverse-curve
 * geometry worked out first, which also bounds the platform. PieceStart keeps its own list of
 * lengths, which must match the order and lengths the loop is laid in.
 */
#include "tools/levelgen/trackside_loop.h"

#include <cmath>
#include <numbers>

namespace levelgen {
namespace {

using Plan = LivingLoopPlan;

// The turn of each of the four curves of road 2's two reverse curves, and the ground one of them
// covers along road 1.
double PointsAngle() { return std::acos(1 - Plan::kRoadSpacing / (2 * Plan::kPointsRadius)); }
double PointsAhead() { return 2 * Plan::kPointsRadius * std::sin(PointsAngle()); }

}  // namespace

// PieceCount is valid too and gives the whole lap.
double LivingLoopPlan::PieceStart(Piece piece) {
    const double bend = std::numbers::pi * kBendRadius;
    const double lengths[] = {bend, kLead, kRoad, kExit, bend, kStraight};
    double at = 0;
    for (int p = 0; p < piece; ++p) at += lengths[p];
    return at;
}

TrackLine LivingLoop(Pose start) {
    // Bend B ends at `start`, so it begins one diameter to the left, facing backwards. The shift
    // is along world X and thus needs heading 0.
    TrackLine loop(Pose{{start.position.x - 2 * Plan::kBendRadius, start.position.y, start.position.z},
                        start.heading + std::numbers::pi});
    loop.Curve("Traffic bend B", Plan::kBendRadius, -180);
    loop.Straight("Traffic points approach", Plan::kLead);
    loop.Straight("Traffic station road 1", Plan::kRoad);
    loop.Straight("Traffic station exit", Plan::kExit);
    loop.Curve("Traffic bend A", Plan::kBendRadius, -180);
    loop.Straight("Traffic straight B", Plan::kStraight);
    return loop;
}

Pose LivingLoopStart(const Vec3& firstPoint) {
    return Pose{{firstPoint.x + 2 * Plan::kBendRadius, firstPoint.y, firstPoint.z}, 0};
}

TrackLine PlatformRoad2(Pose start) {
    Pose points = start;
    points.position = start.Offset(0, 0, Plan::kLead);
    const double degrees = PointsAngle() * 180 / std::numbers::pi;
    TrackLine road(points);
    road.Curve("Traffic road 2 points out", Plan::kPointsRadius, -degrees);
    road.Curve("Traffic road 2 points out, second curve", Plan::kPointsRadius, degrees);
    // What the two reverse curves leave of the 280 m, about 157 m, so both roads meet again at the
    // far points.
    road.Straight("Traffic station road 2", Plan::kRoad - 2 * PointsAhead());
    road.Curve("Traffic road 2 points in", Plan::kPointsRadius, degrees);
    road.Curve("Traffic road 2 points in, second curve", Plan::kPointsRadius, -degrees);
    return road;
}

// Four metres beyond the reverse curve, where the roads are already parallel.
double PlatformFrom() { return PointsAhead() + 4; }
double PlatformTo() { return Plan::kRoad - PointsAhead() - 4; }

}  // namespace levelgen
