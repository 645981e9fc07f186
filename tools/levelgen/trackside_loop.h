#pragma once
// The traffic loop of a level or custom line, laid for a living railway: two straights joined by
// half circles, the first straight opening into a station with two platform roads round an island
// platform. Road 1 runs straight through; road 2 leaves it at the points, runs parallel inside the
// loop and joins it again. Traffic trains take one road or the other at the points.
#include <string>
#include <vector>

#include "tools/levelgen/track_layout.h"

namespace levelgen {

struct LivingLoopPlan {
    static constexpr double kBendRadius = 60;
    static constexpr double kLead = 70;   // from the end of bend B to the points
    static constexpr double kRoad = 280;  // the station roads, points to points
    static constexpr double kExit = 70;   // from the far points to bend A
    static constexpr double kStraight = kLead + kRoad + kExit;
    static constexpr double kRoadSpacing = 8;  // road 2 stands this far inside road 1
    static constexpr double kPointsRadius = 120;

    // Piece order of the loop (and of the traffic route): a train starting halfway along the first
    // piece runs through the town before it reaches the station.
    enum Piece { BendB, Lead, Road1, Exit, BendA, StraightB, PieceCount };
    static double PieceStart(Piece piece);  // distance along the loop
};

// `start` is where the station's straight begins, heading along +Z as every traffic loop does; the
// loop turns left, so its inside lies toward -X.
TrackLine LivingLoop(Pose start);
// Where the station straight of a loop begins, from the first point of its first piece.
Pose LivingLoopStart(const Vec3& firstPoint);
// Road 2, from the near points to the far points: out, the platform, back in.
TrackLine PlatformRoad2(Pose start);
// Along either road, the distances from the near points where the island platform begins and ends.
double PlatformFrom();
double PlatformTo();

}  // namespace levelgen
