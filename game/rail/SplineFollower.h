#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"
#include "game/rail/FollowerEnumNames.h"
#include "game/rail/LinkedSplineFollower.h"
#include "game/rail/Spline.h"
#include "game/rail/follower_math.h"

// Carries its object along a chain of track pieces at a signed speed, from evenly spaced samples of
// each piece, and drags its linked followers behind it at fixed distances. The arithmetic is the
// rail math core's (follower_math.h); this behaviour keeps the state, hands in its pieces and moves
// the objects.
//
// Subclasses (the locomotive, the traffic followers) override the four end hooks and may run their
// own per-frame work around SplineFollower::Update(), which is one frame of following (a pause runs
// down, or one step). Their start-up override must call SplineFollower::Start().
//
// The editor-set fields that the step reads (speed, speedUnit, followerBehaviour, ...) are the
// math core's FollowerSettings, a base of this class: content fills them and the step reads and
// changes them in place.
class SplineFollower : public engine::Behaviour, public rail::FollowerSettings {
    RAILDUTY_REFLECT(SplineFollower);

public:
    // Editor-set, besides the settings.
    std::vector<engine::Ref<Spline>> splines;
    std::vector<engine::Ref<LinkedSplineFollower>> linkedFollowers;
    bool visualizePathOnEditor = false;

    bool SpeedChanged() const { return speed != _state._oldSpeedValue; }
    bool DirectionChanged() const { return (speed >= 0.0f) != _state._oldGoingForward; }
    bool CurrentPointChanged() const { return _state.CurrentPointChanged(); }
    bool FirstFrame() const { return _state.FirstFrame(); }
    int CurrentSplineIndex() const { return _state._currentSplineIndex; }
    int CurrentPointIndex() const { return _state._currentPointIndex; }
    float SegmentProgress() const { return _state._segmentProgress; }
    // Builds the sample arrays first when there are none.
    const std::vector<rail::PieceSamples>& NormalizedOrientedPoints();
    // The arrays as they stand, without building them (what linked followers read each frame).
    std::span<const rail::PieceSamples> OrientedPointsAsTheyStand() const { return _normalizedOrientedPoints; }
    bool GoingForward();

    // `speed` in metres per second (0 for an unknown unit).
    float GetConvertedSpeedUnit() const;

    void MoveToStartPosition();
    void RestartFollower();
    void NormalizeOrientedPoints();

    // Where this follower stands, as its linked followers read it.
    rail::MasterPlacement Placement() const;
    // The whole following state, for readouts and checks.
    const rail::FollowerState& State() const { return _state; }

protected:
    // The start-up hook: caches the transform and initialises.
    void Start() override;
    // One frame of following: a pause runs down, or the follower steps.
    void Update() override;

    virtual void OnBackAndForward() {}
    virtual void OnLoop() {}
    virtual void OnStopAtTheEnd() {}
    virtual void SplineChange() {}

    // Runs the initialisation (start-up and RestartFollower).
    void Initialise();
    // After a step: the object and the linked followers are moved to where it ended.
    void MoveToTheStep();
    // False outside the chain; otherwise true, after re-sampling piece i when it has no samples of
    // its own or is a moving piece that moved.
    bool ValidateOrientedPoints(int i);
    // Installs ready sample arrays (a route's), one per piece, used as they are.
    void SetNormalizedOrientedPoints(std::vector<rail::PieceSamples> samples);

    // `_currentSplineIndex`, `_lastSplineIndex`, `_splineProgress`, the point indices and the
    // current segment; subclasses read and (when switching routes) set the piece indices.
    rail::FollowerState _state;
    std::vector<rail::PieceSamples> _normalizedOrientedPoints;

private:
    class Track;
    friend class Track;

    float RealLengthOf(int i);
    float CoarseLengthOf(int i) const;
    bool IsStaticPiece(int i) const;
    void PlaceLinkedFollowers(const rail::MasterPlacement& placement);

    // A piece's real length, kept against the piece and its sample version: it is asked at every
    // change of speed, which for a locomotive is most frames.
    struct CachedLength {
        engine::ObjectId piece;
        std::uint64_t version = 0;
        float length = 0.0f;
    };

    engine::Transform* _transform = nullptr;
    std::vector<CachedLength> _realLengths;
    std::vector<float> _followingOffsets, _linkedDistances;  // reused every frame
    std::vector<LinkedSplineFollower*> _linkedObjects;       // the same
};

RAILDUTY_BEHAVIOUR(SplineFollower, FIELD(splines), FIELD(speed), FIELD(speedUnit), FIELD(followerBehaviour),
                   FIELD(customStartPosition), FIELD(applySplineRotation), FIELD(cycleEndStops), FIELD(cycleStopTime),
                   FIELD(followersOffset), FIELD(linkedFollowersBehaviour), FIELD(linkedFollowers),
                   FIELD(visualizePathOnEditor), OPERATION(MoveToStartPosition), OPERATION(RestartFollower));
