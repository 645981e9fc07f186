/*
 * Places a trailing follower on its master's track samples. The FollowMaster overloads differ in
 * where the master's placement and samples come from, but each placement ends in
 * rail::FollowMaster, which works on _state and yields the pose written to the transform.
 */
#include "game/rail/LinkedSplineFollower.h"

#include <cmath>

#include "engine/core/transform.h"
#include "game/rail/SplineFollower.h"

SplineFollower* LinkedSplineFollower::Master() const { return _master.Get(); }

void LinkedSplineFollower::SetMaster(SplineFollower* master) { _master = master; }

std::span<const rail::PieceSamples> LinkedSplineFollower::NormalizedOrientedPoints() const {
    const SplineFollower* master = _master.Get();
    // The span is a view of the master's arrays, not a copy, so it is fetched anew for each
    // placement; an empty one makes FollowMaster leave the transform alone.
    return master ? master->OrientedPointsAsTheyStand() : std::span<const rail::PieceSamples>();
}

void LinkedSplineFollower::FollowMaster(float followOffset) {
    if (const SplineFollower* master = _master.Get()) FollowMaster(followOffset, master->Placement());
}

void LinkedSplineFollower::FollowMaster(float followOffset, const rail::MasterPlacement& master) {
    const std::span<const rail::PieceSamples> pieces = NormalizedOrientedPoints();
    if (pieces.empty()) return;
    rail::Pose pose;
    // On false the pose is not used and the vehicle stays where it was.
    if (!rail::FollowMaster(_state, master, pieces, followOffset, pose)) return;
    transform()->SetPositionAndRotation(pose.position, pose.rotation);
}

void LinkedSplineFollower::FollowMaster(float followOffset, const rail::MasterPlacement& placement,
                                        const SplineFollower& master,
                                        std::span<const rail::PieceSamples> masterPieces) {
    // The caller's registry slot is the same for its whole train, so this lookup stays in cache.
    if (_master.Get() != &master) {
        // Only the samples come from this follower's own master; the placement is still the one
        // the caller passed.
        FollowMaster(followOffset, placement);
        return;
    }
    if (masterPieces.empty()) return;
    rail::Pose pose;
    if (!rail::FollowMaster(_state, placement, masterPieces, followOffset, pose)) return;
    transform()->SetPositionAndRotation(pose.position, pose.rotation);
}
