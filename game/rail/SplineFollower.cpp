#include "game/rail/SplineFollower.h"

#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "game/rail/LinkedSplineFollower.h"
#include "game/rail/Spline.h"

// The follower's pieces and hooks as the math core's step asks for them. The step works on the
// follower's own settings, so a hook that changes them (a locomotive reversing at the end of the
// line) is seen by the step at once.
class SplineFollower::Track {
public:
    explicit Track(SplineFollower& follower) : f_(follower) {}

    int PieceCount() const { return static_cast<int>(f_.splines.size()); }
    bool ValidateOrientedPoints(int i) { return f_.ValidateOrientedPoints(i); }
    std::span<const OrientedPoint> Points(int i) const {
        if (i < 0 || i >= static_cast<int>(f_._normalizedOrientedPoints.size())) return {};
        return f_._normalizedOrientedPoints[i];
    }
    float RealLength(int i) { return f_.RealLengthOf(i); }
    float CoarseLength(int i) const { return f_.CoarseLengthOf(i); }
    bool IsStatic(int i) const { return f_.IsStaticPiece(i); }
    void SplineChange() { f_.SplineChange(); }
    void OnStopAtTheEnd() { f_.OnStopAtTheEnd(); }
    void OnLoop() { f_.OnLoop(); }
    void OnBackAndForward() { f_.OnBackAndForward(); }

private:
    SplineFollower& f_;
};

// --- pieces ------------------------------------------------------------------------------------

bool SplineFollower::ValidateOrientedPoints(int i) {
    const int count = static_cast<int>(splines.size());
    if (i < 0 || count == 0 || i >= count) return false;
    if (static_cast<int>(_normalizedOrientedPoints.size()) < count) _normalizedOrientedPoints.resize(count);
    Spline* piece = splines[i].Get();
    // An absent piece can still be run on from samples handed over ready (a route's), never rebuilt.
    if (!piece) return !_normalizedOrientedPoints[i].empty();
    const bool unchanged = !piece->OrientedPoints().empty() && (piece->StaticSpline() || !piece->CheckChanges());
    if (unchanged && !_normalizedOrientedPoints[i].empty()) return true;
    // A piece that moved is re-sampled, its own cache with it. One that holds its samples but has
    // no entry here (a route handed over without its arrays) is sampled for this follower alone:
    // without an entry the follower would stand still at speed.
    const float length = piece->GetTotalDistance(false);
    _normalizedOrientedPoints[i] = piece->CalculateOrientedPoints(rail::FollowerSpacing(length), !unchanged, 10.0f);
    if (i == _state._segmentSplineIndex) _state._segmentSplineIndex = -1;
    return true;
}

float SplineFollower::RealLengthOf(int i) {
    const int count = static_cast<int>(splines.size());
    if (i < 0 || i >= count) return 0.0f;
    if (Spline* piece = splines[i].Get()) {
        // Kept per piece against the piece's sample version: asked at every change of speed.
        if (static_cast<int>(_realLengths.size()) < count) _realLengths.resize(count);
        CachedLength& cached = _realLengths[i];
        if (cached.piece != piece->id() || cached.version != piece->PolylineVersion() ||
            piece->OrientedPoints().empty()) {
            cached.length = piece->GetTotalDistance(true);
            cached.piece = piece->id();
            cached.version = piece->PolylineVersion();
        }
        return cached.length;
    }
    return i < static_cast<int>(_normalizedOrientedPoints.size()) ? rail::RealLength(_normalizedOrientedPoints[i])
                                                                  : 0.0f;
}

float SplineFollower::CoarseLengthOf(int i) const {
    if (i < 0 || i >= static_cast<int>(splines.size())) return 0.0f;
    if (Spline* piece = splines[i].Get()) return piece->GetTotalDistance(false);
    return i < static_cast<int>(_normalizedOrientedPoints.size()) ? rail::RealLength(_normalizedOrientedPoints[i])
                                                                  : 0.0f;
}

bool SplineFollower::IsStaticPiece(int i) const {
    if (i < 0 || i >= static_cast<int>(splines.size())) return true;
    const Spline* piece = splines[i].Get();
    return !piece || piece->StaticSpline();
}

void SplineFollower::NormalizeOrientedPoints() {
    if (splines.empty()) return;
    std::vector<rail::PieceSamples> samples(splines.size());
    for (std::size_t i = 0; i < splines.size(); ++i) {
        Spline* piece = splines[i].Get();
        if (!piece) continue;
        const float length = piece->GetTotalDistance(true);
        samples[i] = piece->CalculateOrientedPoints(rail::FollowerSpacing(length), false, 10.0f);
    }
    SetNormalizedOrientedPoints(std::move(samples));
}

void SplineFollower::SetNormalizedOrientedPoints(std::vector<rail::PieceSamples> samples) {
    _normalizedOrientedPoints = std::move(samples);
    _state._segmentSplineIndex = -1;
}

const std::vector<rail::PieceSamples>& SplineFollower::NormalizedOrientedPoints() {
    if (_normalizedOrientedPoints.empty()) NormalizeOrientedPoints();
    return _normalizedOrientedPoints;
}

// --- properties --------------------------------------------------------------------------------

bool SplineFollower::GoingForward() {
    _state._goingForward = speed >= 0.0f;
    return _state._goingForward;
}

float SplineFollower::GetConvertedSpeedUnit() const { return rail::GetConvertedSpeedUnit(speed, speedUnit); }

rail::MasterPlacement SplineFollower::Placement() const {
    const engine::Transform* t = transform();
    return rail::MasterPlacement{
        speed >= 0.0f, _state._segmentProgress, _state._currentPointIndex, _state._currentSplineIndex, t->position(),
        t->rotation()};
}

// --- lifecycle and stepping --------------------------------------------------------------------

void SplineFollower::Start() {
    _transform = transform();
    Initialise();
}

void SplineFollower::RestartFollower() { Initialise(); }

void SplineFollower::Initialise() {
    for (const auto& linked : linkedFollowers) {
        if (!linked) continue;
        linked->SetMaster(this);
        linked->SetFollowerBehaviour(linkedFollowersBehaviour);
    }
    if (!splines.empty()) NormalizeOrientedPoints();
    Track track(*this);
    static_assert(rail::FollowerTrack<Track>);
    rail::Initialise(*this, _state, track);
}

void SplineFollower::Update() {
    Track track(*this);
    if (rail::Update(*this, _state, track, engine::Time::deltaTime())) MoveToTheStep();
}

void SplineFollower::MoveToTheStep() {
    // A piece without samples (gone, or handed over empty) gives no pose to stand on: the object
    // stays where it is rather than jumping to a segment left from elsewhere.
    const int piece = _state._currentSplineIndex;
    if (piece < 0 || piece >= static_cast<int>(_normalizedOrientedPoints.size()) ||
        _normalizedOrientedPoints[piece].empty()) {
        return;
    }
    if (!_transform) _transform = transform();
    if (applySplineRotation) {
        _transform->SetPositionAndRotation(_state._currentPosition, _state._currentRotation);
    } else {
        _transform->SetPosition(_state._currentPosition);
    }
    PlaceLinkedFollowers(Placement());
}

void SplineFollower::PlaceLinkedFollowers(const rail::MasterPlacement& placement) {
    if (linkedFollowers.empty()) return;
    // Each follower is looked up once: placing one changes no reference.
    _followingOffsets.clear();
    _linkedObjects.clear();
    for (const auto& linked : linkedFollowers) {
        LinkedSplineFollower* follower = linked.Get();
        _linkedObjects.push_back(follower);
        _followingOffsets.push_back(follower ? follower->followingOffset : 0.0f);
    }
    _linkedDistances.resize(_followingOffsets.size());
    rail::LinkedOffsets(followersOffset, _followingOffsets, _linkedDistances);
    const std::span<const rail::PieceSamples> pieces = _normalizedOrientedPoints;
    for (std::size_t k = 0; k < _linkedObjects.size(); ++k) {
        if (LinkedSplineFollower* linked = _linkedObjects[k]) {
            linked->FollowMaster(_linkedDistances[k], placement, *this, pieces);
        }
    }
}

void SplineFollower::MoveToStartPosition() {
    if (splines.empty()) return;
    NormalizeOrientedPoints();
    if (!_transform) _transform = transform();
    rail::MasterPlacement placement;
    const std::optional<rail::Pose> pose =
        rail::MoveToStartPosition(*this, _state, _normalizedOrientedPoints, _transform->rotation(), placement);
    if (!pose) return;
    _transform->SetPositionAndRotation(pose->position, pose->rotation);
    for (const auto& linked : linkedFollowers) {
        if (!linked) continue;
        linked->SetMaster(this);
        linked->SetFollowerBehaviour(linkedFollowersBehaviour);
    }
    PlaceLinkedFollowers(placement);
}
