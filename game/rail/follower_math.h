#pragma once
#include <cmath>
#include <concepts>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "game/rail/OrientedPoint.h"
#include "game/rail/rotation_math.h"

enum class SplineFollowerSpeedUnit { ms = 0, kph = 1, mph = 2, kn = 3 };
enum class SplineFollowerBehaviour { StopAtTheEnd = 0, Loop = 1, BackAndForward = 2 };
enum class SplineFollowerStops { Disabled = 0, LastSpline = 1, EachSpline = 2 };
enum class LinkedFollowerBehaviour { Wrap = 0, Overflow = 1 };

// The arithmetic of running along a chain of sampled track pieces: a master follower advancing at a
// signed speed, and trailing followers placed a fixed number of sample steps behind it. The
// `SplineFollower` and `LinkedSplineFollower` behaviours keep these records as their state, hand in
// their pieces through a FollowerTrack, and move their objects to the poses worked out here.
namespace rail {

// One piece's samples, as the follower keeps them (one array per piece of its chain).
using PieceSamples = std::vector<OrientedPoint>;

// `speed` in metres per second; an unknown unit gives 0.
float GetConvertedSpeedUnit(float speed, SplineFollowerSpeedUnit unit);

// The editor-set fields of a master follower that its step reads; `speed` is negated by the
// back-and-forward turn and `cycleStopTime` made absolute by initialisation.
struct FollowerSettings {
    float speed = 0.0f;  // in speedUnit; negative runs toward the start of the chain
    SplineFollowerSpeedUnit speedUnit = SplineFollowerSpeedUnit::ms;
    SplineFollowerBehaviour followerBehaviour = SplineFollowerBehaviour::StopAtTheEnd;
    float customStartPosition = 0.0f;  // percent of the first piece
    bool applySplineRotation = true;
    SplineFollowerStops cycleEndStops = SplineFollowerStops::Disabled;
    float cycleStopTime = 0.0f;    // seconds
    float followersOffset = 0.0f;  // from the follower's reference point to the first linked one
    LinkedFollowerBehaviour linkedFollowersBehaviour = LinkedFollowerBehaviour::Wrap;
};

struct FollowerState {
    float _currentStopTime = 0.0f;
    float _cicleDuration = 0.0f;
    float _splineProgress = 0.0f;
    bool _goingForward = true;
    float _currentSplineLength = 0.0f;
    int _currentSplineIndex = 0;
    int _lastSplineIndex = 0;
    float _oldSpeedValue = 0.0f;
    bool _oldGoingForward = true;
    glm::vec3 _currentPosition{0.0f};
    glm::quat _currentRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 _startPosition{0.0f};
    glm::vec3 _endPosition{0.0f};
    glm::quat _startRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::quat _endRotation{1.0f, 0.0f, 0.0f, 0.0f};
    int _lastFramePointIndex = -1;
    int _currentPointIndex = -1;
    int _nextPointIndex = 0;
    float _segmentProgress = 0.0f;
    float _segmentPercent = 0.0f;
    // The piece the stored segment was read from. The segment is kept while the point index stays
    // put on a static piece, and the same index on the next piece (pieces of one step) is another
    // segment. Set it to -1 when the sample arrays are replaced.
    int _segmentSplineIndex = -1;

    bool FirstFrame() const { return _currentPointIndex == -1; }
    bool CurrentPointChanged() const { return _lastFramePointIndex != _currentPointIndex; }
};

// What the master's step needs from its behaviour: its pieces and the four hooks.
// - PieceCount(): number of pieces in `splines`.
// - ValidateOrientedPoints(i): false for an index outside the chain; otherwise true, after
//   re-sampling piece i when it has no own samples or is a moving piece that moved.
// - Points(i): the follower's samples of piece i (empty for an index outside the chain).
// - RealLength(i), CoarseLength(i): the piece's two lengths (callers may cache them: the real
//   length is asked whenever the speed changes).
// - IsStatic(i): the piece never moves.
// - SplineChange(), OnStopAtTheEnd(), OnLoop(), OnBackAndForward(): the hooks, called inside the
//   step at the points where the behaviour's own hooks run.
template <class T>
concept FollowerTrack = requires(T& track, int i) {
    { track.PieceCount() } -> std::convertible_to<int>;
    { track.ValidateOrientedPoints(i) } -> std::convertible_to<bool>;
    { track.Points(i) } -> std::convertible_to<std::span<const OrientedPoint>>;
    { track.RealLength(i) } -> std::convertible_to<float>;
    { track.CoarseLength(i) } -> std::convertible_to<float>;
    { track.IsStatic(i) } -> std::convertible_to<bool>;
    track.SplineChange();
    track.OnStopAtTheEnd();
    track.OnLoop();
    track.OnBackAndForward();
};

// A chain of pieces that never move, with their samples and real lengths prepared once (a route's
// normalised arrays). The hooks do nothing; wrap it to give them a body.
struct StaticTrack {
    std::span<const PieceSamples> pieces;
    std::span<const float> realLengths;  // one per piece

    int PieceCount() const { return static_cast<int>(pieces.size()); }
    bool ValidateOrientedPoints(int i) const { return i >= 0 && i < PieceCount() && !pieces[i].empty(); }
    std::span<const OrientedPoint> Points(int i) const {
        if (i < 0 || i >= PieceCount()) return {};
        return pieces[i];
    }
    float RealLength(int i) const { return i >= 0 && i < static_cast<int>(realLengths.size()) ? realLengths[i] : 0.0f; }
    float CoarseLength(int i) const { return RealLength(i); }
    bool IsStatic(int) const { return true; }
    void SplineChange() {}
    void OnStopAtTheEnd() {}
    void OnLoop() {}
    void OnBackAndForward() {}
};

// Seconds to run a piece of `length` metres at `speed`; 0 at rest, for an unknown unit and for a
// piece without length.
float CycleDuration(float length, float speed, SplineFollowerSpeedUnit unit);

// Progress on the piece entered, carrying over the distance run past the end of the piece left:
// forward ratio x (progress - 1), backward 1 - ratio x |progress|, ratio = last / current length.
// A piece without length takes no distance over: it is entered at its near end.
float CarriedOverProgress(float progress, bool goingForward, float lastLength, float currentLength);

// The sample that starts the current segment, for a piece of `pointCount` samples. Running
// backward it is the segment's upper end.
int StartPointIndex(float progress, int pointCount, bool goingForward);

template <FollowerTrack T>
void CalculateCycleDuration(const FollowerSettings& settings, FollowerState& state, T& track) {
    if (!track.ValidateOrientedPoints(state._currentSplineIndex)) return;
    state._currentSplineLength = track.RealLength(state._currentSplineIndex);
    state._cicleDuration = CycleDuration(state._currentSplineLength, settings.speed, settings.speedUnit);
}

template <FollowerTrack T>
float CalculateProgressOnSplineTransition(const FollowerState& state, T& track, int last, int current) {
    if (!track.ValidateOrientedPoints(last) || !track.ValidateOrientedPoints(current)) {
        return state._splineProgress;
    }
    return CarriedOverProgress(state._splineProgress, state._goingForward, track.RealLength(last),
                               track.RealLength(current));
}

template <FollowerTrack T>
int CalculateStartPointIndex(const FollowerState& state, T& track) {
    if (!track.ValidateOrientedPoints(state._currentSplineIndex)) return 0;
    const int count = static_cast<int>(track.Points(state._currentSplineIndex).size());
    return StartPointIndex(state._splineProgress, count, state._goingForward);
}

template <FollowerTrack T>
void CalculateSegmentPositionsAndDirection(FollowerState& state, T& track, bool reversed) {
    const int piece = state._currentSplineIndex;
    if (state._lastFramePointIndex == state._currentPointIndex && state._segmentSplineIndex == piece &&
        track.IsStatic(piece)) {
        return;
    }
    const bool valid = track.ValidateOrientedPoints(piece);
    const std::span<const OrientedPoint> points = track.Points(piece);
    const int count = static_cast<int>(points.size());
    const int current = state._currentPointIndex;
    int next = current + (reversed ? -1 : 1);
    if (next < 0 || next >= count) next = current;
    state._nextPointIndex = next;
    if (!valid || current < 0 || current >= count || next < 0) return;
    state._startPosition = points[current].Position();
    state._startRotation = points[current].Rotation();
    state._endPosition = points[next].Position();
    state._endRotation = points[next].Rotation();
    state._segmentSplineIndex = piece;
}

// Initialisation after the behaviour has handed its linked followers their master and built its
// sample arrays.
template <FollowerTrack T>
void Initialise(FollowerSettings& settings, FollowerState& state, T& track) {
    state._oldSpeedValue = settings.speed;
    state._oldGoingForward = state._goingForward;
    if (track.PieceCount() <= 0) return;
    state._lastFramePointIndex = -1;
    state._currentPointIndex = -1;
    state._segmentSplineIndex = -1;
    state._currentSplineIndex = 0;
    state._currentSplineLength = track.CoarseLength(0);
    state._splineProgress = settings.customStartPosition * 0.01f;
    settings.cycleStopTime = std::abs(settings.cycleStopTime);
    CalculateCycleDuration(settings, state, track);
}

// One step along the chain. Returns false (and changes nothing) without pieces; otherwise the
// behaviour moves its object to `_currentPosition` (and turns it to `_currentRotation` when it
// applies the track's rotation), then places its linked followers.
template <FollowerTrack T>
bool FollowSpline(FollowerSettings& settings, FollowerState& state, T& track, float deltaTime) {
    const int pieces = track.PieceCount();
    if (pieces <= 0) return false;

    // A reversal re-reads the segment from the samples. Kept (with its ends swapped) while the point
    // index stays put, it would still carry the old direction's next point, and the follower would
    // stand at the segment's far end for that frame, a step off the place its linked followers are
    // worked out from.
    if ((settings.speed >= 0.0f) != state._oldGoingForward) state._segmentSplineIndex = -1;
    state._goingForward = settings.speed >= 0.0f;
    if (settings.speed != state._oldSpeedValue) {
        CalculateCycleDuration(settings, state, track);
        if (state._goingForward != state._oldGoingForward) {
            std::swap(state._startPosition, state._endPosition);
            std::swap(state._startRotation, state._endRotation);
        }
    }

    if (state._cicleDuration > 0.0f) {
        const float advance = deltaTime / state._cicleDuration;
        state._splineProgress += state._goingForward ? advance : -advance;
    } else if (deltaTime > 0.0f && !(state._currentSplineLength > 0.0f) &&
               GetConvertedSpeedUnit(settings.speed, settings.speedUnit) != 0.0f &&
               track.ValidateOrientedPoints(state._currentSplineIndex)) {
        // A piece without length takes no time to cross; left at a zero cycle duration a moving
        // follower would stand on it for ever.
        state._splineProgress = state._goingForward ? 2.0f : -1.0f;
    }

    if (settings.followerBehaviour == SplineFollowerBehaviour::Loop) {
        const float count = static_cast<float>(pieces);
        if (state._goingForward && state._splineProgress > count) {
            state._splineProgress = std::fmod(state._splineProgress, count);
        } else if (!state._goingForward && state._splineProgress < -count) {
            state._splineProgress = std::fmod(state._splineProgress, -count);
        }
    }

    const bool forward = state._goingForward;
    if (forward ? state._splineProgress > 1.0f : state._splineProgress < 0.0f) {
        state._lastSplineIndex = state._currentSplineIndex;
        track.SplineChange();
        const bool atEnd = forward ? state._currentSplineIndex >= pieces - 1 : state._currentSplineIndex < 1;
        if (!atEnd) {
            state._currentSplineIndex += forward ? 1 : -1;
            state._splineProgress =
                CalculateProgressOnSplineTransition(state, track, state._lastSplineIndex, state._currentSplineIndex);
            CalculateCycleDuration(settings, state, track);
            if (settings.cycleEndStops == SplineFollowerStops::EachSpline) {
                state._currentStopTime = settings.cycleStopTime;
            }
        } else {
            switch (settings.followerBehaviour) {
                case SplineFollowerBehaviour::StopAtTheEnd:
                    state._splineProgress = forward ? 1.0f : 0.0f;
                    track.OnStopAtTheEnd();
                    break;
                case SplineFollowerBehaviour::Loop:
                    state._currentSplineIndex = forward ? 0 : pieces - 1;
                    state._splineProgress = CalculateProgressOnSplineTransition(state, track, state._lastSplineIndex,
                                                                                state._currentSplineIndex);
                    CalculateCycleDuration(settings, state, track);
                    track.OnLoop();
                    break;
                case SplineFollowerBehaviour::BackAndForward:
                    state._splineProgress = forward ? 1.0f : 0.0f;
                    state._goingForward = !state._goingForward;
                    settings.speed = -settings.speed;
                    track.OnBackAndForward();
                    break;
            }
            if (settings.cycleEndStops == SplineFollowerStops::LastSpline ||
                settings.cycleEndStops == SplineFollowerStops::EachSpline) {
                state._currentStopTime = settings.cycleStopTime;
            }
        }
    }

    state._lastFramePointIndex = state._currentPointIndex;
    state._currentPointIndex = CalculateStartPointIndex(state, track);
    CalculateSegmentPositionsAndDirection(state, track, !state._goingForward);

    const int count = static_cast<int>(track.Points(state._currentSplineIndex).size());
    if (count >= 2) {
        const float percent = 1.0f / static_cast<float>(count - 1);
        state._segmentPercent = percent;
        state._segmentProgress =
            state._goingForward
                ? (state._splineProgress - percent * static_cast<float>(state._currentPointIndex)) / percent
                : 1.0f - (state._splineProgress - percent * static_cast<float>(state._nextPointIndex)) / percent;
    }
    const float s = state._segmentProgress;
    state._currentPosition =
        glm::mix(state._startPosition, state._endPosition, s > 0.0f ? (s < 1.0f ? s : 1.0f) : 0.0f);
    state._currentRotation = Slerp(state._startRotation, state._endRotation, s);
    return true;
}

// The frame's work, as SplineFollower runs it: a pause runs down (without refreshing last frame's
// values), otherwise one step. Returns whether the follower stepped, i.e. whether its object and
// linked followers move.
template <FollowerTrack T>
bool Update(FollowerSettings& settings, FollowerState& state, T& track, float deltaTime) {
    if (settings.cycleEndStops != SplineFollowerStops::Disabled && state._currentStopTime > 0.0f) {
        state._currentStopTime -= deltaTime;
        return false;
    }
    const bool stepped = FollowSpline(settings, state, track, deltaTime);
    state._oldSpeedValue = settings.speed;
    state._oldGoingForward = state._goingForward;
    return stepped;
}

// A trailing follower's view of its master: where the master stands in its samples, and the pose
// of the master's object (which the overflow rule extends backward in a straight line).
struct MasterPlacement {
    bool goingForward = true;
    float segmentProgress = 0.0f;
    int currentPointIndex = 0;
    int currentSplineIndex = 0;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// The direction is read from the speed, as the master's GoingForward property does: between steps
// (at the start position) `_goingForward` may still hold an older direction.
inline MasterPlacement PlacementOf(const FollowerSettings& settings, const FollowerState& master,
                                   const glm::vec3& objectPosition, const glm::quat& objectRotation) {
    return MasterPlacement{settings.speed >= 0.0f,     master._segmentProgress, master._currentPointIndex,
                           master._currentSplineIndex, objectPosition,          objectRotation};
}

struct Pose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// The start position of the master: exactly on sample trunc(customStartPosition% x (n - 1)) of the
// first piece, which becomes `_currentPointIndex`. Nothing without samples on the first piece.
// `placement` receives where the master now stands, for placing its linked followers from that
// point (piece 0, no segment progress) rather than from wherever its last step had left it.
std::optional<Pose> MoveToStartPosition(const FollowerSettings& settings, FollowerState& state,
                                        std::span<const PieceSamples> pieces, const glm::quat& objectRotation,
                                        MasterPlacement& placement);

// Where a trailing follower stands. Its segment is read from the samples afresh every frame, so
// the segment's end poses are not kept: storing them for nobody to read would cost every wagon of
// every train a tenth of its placement.
struct LinkedFollowerState {
    LinkedFollowerBehaviour _followerBehaviour = LinkedFollowerBehaviour::Wrap;
    int _currentSplineIndex = 0;
    int _currentPointIndex = 0;
    int _nextPointIndex = 0;
    float _segmentProgress = 0.0f;

    bool HasOverflown() const { return _currentSplineIndex < 0; }
};

// Distance, in sample steps, of each linked follower behind the master's reference point:
// a0 = followersOffset + f0 / 2, ak = ak-1 + fk-1 / 2 + fk / 2, fk being follower k's length.
void LinkedOffsets(float followersOffset, std::span<const float> followingOffsets, std::span<float> distances);
std::vector<float> LinkedOffsets(float followersOffset, std::span<const float> followingOffsets);

// A piece index moved by step: Wrap runs round the chain, Overflow stops at -1 and at the last.
inline int SteppedPiece(int piece, int step, int pieceCount, LinkedFollowerBehaviour behaviour) {
    piece += step;
    if (piece < 0) return behaviour == LinkedFollowerBehaviour::Overflow ? -1 : pieceCount - 1;
    if (piece > pieceCount - 1) return behaviour == LinkedFollowerBehaviour::Overflow ? pieceCount - 1 : 0;
    return piece;
}

inline void ChangeSpline(LinkedFollowerState& follower, int step, int pieceCount) {
    follower._currentSplineIndex =
        SteppedPiece(follower._currentSplineIndex, step, pieceCount, follower._followerBehaviour);
}

// followOffset metres behind the master on a straight line along its object's forward axis.
Pose CalculateOverflownPosition(const MasterPlacement& master, float followOffset);

namespace detail {

// Targets are kept well inside the range of int; no train is ten thousand kilometres long.
inline constexpr float kFarthestTarget = 1e7f;
float SaneTarget(float target, float masterPosition);

[[gnu::always_inline]] inline void SegmentPose(const OrientedPoint& start, const OrientedPoint& end, float progress,
                                               Pose& pose) {
    const glm::vec3 from = start.Position(), to = end.Position();
    const glm::quat fromRotation = start.Rotation(), toRotation = end.Rotation();
    const float t = progress > 0.0f ? (progress < 1.0f ? progress : 1.0f) : 0.0f;
    pose.position = from + t * (to - from);
    pose.rotation = Slerp(fromRotation, toRotation, progress);
}

}  // namespace detail

// Places a trailing follower followOffset steps behind the master's exact position, counted toward
// the start of the chain whichever way the master runs, and writes its pose. False (and no pose)
// without samples. Inline: every wagon of every train runs it each frame, and the pose goes
// straight to where the caller keeps it.
[[gnu::always_inline]] inline bool FollowMaster(LinkedFollowerState& follower, const MasterPlacement& master,
                                                std::span<const PieceSamples> pieces, float followOffset, Pose& pose) {
    const int count = static_cast<int>(pieces.size());
    int piece = master.currentSplineIndex;
    if (piece < 0 || piece >= count) return false;
    const bool forward = master.goingForward;
    const int direction = forward ? 1 : -1;
    const LinkedFollowerBehaviour behaviour = follower._followerBehaviour;
    const float s = master.segmentProgress;
    const float t = s > 0.0f ? (s < 1.0f ? s : 1.0f) : 0.0f;
    // Running backward the master's current point is the upper end of its segment, so its exact
    // place is one step below this; the segment below is taken the other way round to make up for
    // it, so the follower always ends up followOffset steps from the master's exact place.
    const float position = static_cast<float>(master.currentPointIndex) + (forward ? t : 1.0f - t);
    float target = position - followOffset;
    if (!(std::abs(target) <= detail::kFarthestTarget)) target = detail::SaneTarget(target, position);

    // Always rounded down. Rounding up where the master runs backward and this follower last stood
    // on point 0 (or before) would put it 2 x (1 - fraction) steps too far ahead for a frame, as
    // after every reversal with the follower on the first segment of the master's piece.
    int current = static_cast<int>(target);
    if (static_cast<float>(current) > target) --current;
    int next = current + direction;
    const float fraction = target - static_cast<float>(current);
    const float progress = forward ? fraction : 1.0f - fraction;
    auto finish = [&](int atPiece) {
        follower._currentSplineIndex = atPiece;
        follower._currentPointIndex = current;
        follower._nextPointIndex = next;
        follower._segmentProgress = progress;
    };

    // Behind the start of the master's piece: back through the pieces before it.
    int stepped = 0, lapSteps = 0;
    while (current < 0) {
        piece = SteppedPiece(piece, -1, count, behaviour);
        if (piece < 0) {
            finish(piece);
            pose = CalculateOverflownPosition(master, followOffset);
            return true;
        }
        const int steps = static_cast<int>(pieces[piece].size()) - 1;
        current += steps;
        next = current + direction;
        lapSteps += steps;
        if (++stepped == count && current < 0) {
            // A whole lap round a wrapping chain: the remaining whole laps are skipped at once, and
            // a chain without a single step cannot place the follower at all.
            if (lapSteps <= 0) return false;
            current += (-current / lapSteps) * lapSteps;
            next = current + direction;
            stepped = lapSteps = 0;
        }
    }
    // The segment runs off the piece: onto the neighbouring one.
    const int last = static_cast<int>(pieces[piece].size()) - 1;
    if (next > last) {
        piece = SteppedPiece(piece, 1, count, behaviour);
        current = 0;
        next = 1;
    } else if (next < 0) {
        piece = SteppedPiece(piece, -1, count, behaviour);
        if (piece < 0) {
            finish(piece);
            pose = CalculateOverflownPosition(master, followOffset);
            return true;
        }
        current = static_cast<int>(pieces[piece].size()) - 1;
        next = current - 1;
    }
    finish(piece);

    // A piece too short for the indices reached (fewer than two samples, or a point index past
    // the end when running backward very close behind) reads its nearest samples.
    const PieceSamples& points = pieces[piece];
    const int size = static_cast<int>(points.size());
    if (size == 0) return false;
    const int from = current < size ? (current > 0 ? current : 0) : size - 1;
    const int to = next < size ? (next > 0 ? next : 0) : size - 1;
    detail::SegmentPose(points[from], points[to], progress, pose);
    return true;
}

inline std::optional<Pose> FollowMaster(LinkedFollowerState& follower, const MasterPlacement& master,
                                        std::span<const PieceSamples> pieces, float followOffset) {
    Pose pose;
    if (!FollowMaster(follower, master, pieces, followOffset, pose)) return std::nullopt;
    return pose;
}

}  // namespace rail
