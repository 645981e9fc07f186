#pragma once
#include <span>

#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"
#include "game/rail/FollowerEnumNames.h"
#include "game/rail/follower_math.h"

class SplineFollower;

// Trails a master follower at a fixed distance, counted in sample steps toward the start of the
// chain, on the master's own sample arrays. It owns nothing of the chain and does not move by
// itself: the master places it right after moving, so it never lags a frame behind.
class LinkedSplineFollower : public engine::Behaviour {
    RAILDUTY_REFLECT(LinkedSplineFollower);

public:
    float followingOffset = 0.0f;  // the length this follower occupies on track, coupler to coupler

    SplineFollower* Master() const;
    void SetMaster(SplineFollower* master);
    LinkedFollowerBehaviour FollowerBehaviour() const { return _state._followerBehaviour; }
    void SetFollowerBehaviour(LinkedFollowerBehaviour value) { _state._followerBehaviour = value; }
    // The master's arrays, or none without a master.
    std::span<const rail::PieceSamples> NormalizedOrientedPoints() const;
    bool HasOverflown() const { return _state.HasOverflown(); }

    void FollowMaster(float followOffset);
    // The same from a given standing of the master (its start position, before it has stepped).
    void FollowMaster(float followOffset, const rail::MasterPlacement& master);
    // The same, called by `master` itself with its sample arrays: a follower whose master it is
    // uses them without looking its master up again; any other one reads its own master's.
    void FollowMaster(float followOffset, const rail::MasterPlacement& placement, const SplineFollower& master,
                      std::span<const rail::PieceSamples> masterPieces);
    void MoveToStartPosition(float followOffset) { FollowMaster(followOffset); }

    const rail::LinkedFollowerState& State() const { return _state; }

protected:
    engine::Ref<SplineFollower> _master;
    rail::LinkedFollowerState _state;
};

RAILDUTY_BEHAVIOUR(LinkedSplineFollower, FIELD(followingOffset));
