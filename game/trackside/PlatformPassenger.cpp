/*
 * Runs a state machine each frame that walks a passenger from platform to coach and back. Idle
 * searches for an open door and stores it with its doorway and outward direction; the other phases
 * walk to points measured from those stored values. Being aboard is read from the transform's
 * parent, which this code never sets, so the change of parent is handled before the phase switch.
 */
#include "game/trackside/PlatformPassenger.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "game/cab/DoorSlide.h"
#include "game/cab/TrainDoor.h"
#include "game/cab/TrainDoorsController.h"
#include "game/traffic/AiSplinebasedLocomotive.h"
#include "game/traffic/TrafficManager.h"

namespace {

constexpr float kLookEvery = 0.25f;  // seconds between looks for an open door
constexpr float kStepIn = 1.4f;      // from the doorway into the coach
constexpr float kStepOut = 2.6f;     // from the doorway onto the platform

glm::vec3 Flat(glm::vec3 v) { return {v.x, 0.0f, v.z}; }

// Looks at the direct parent only, and it must carry a TrainDoorsController; under any other
// parent the passenger counts as not riding.
engine::GameObject* VehicleOf(const engine::Transform* t) {
    const engine::Transform* parent = t->parent();
    return parent && parent->gameObject()->GetComponent<TrainDoorsController>() ? parent->gameObject() : nullptr;
}

}  // namespace

bool PlatformPassenger::Riding() const { return VehicleOf(transform()) != nullptr; }

void PlatformPassenger::Update() {
    const float now = engine::Time::time();
    const bool riding = Riding();
    // The ride is timed from the frame the parent changes, which can come before the walk into the
    // coach has ended.
    if (riding && !_wasRiding) _boardedAt = now;
    // Phase::Off is exempt because the parent may be lost halfway through walking out; going to
    // Idle then would end the walk early and skip the rest on the platform.
    if (!riding && _wasRiding && _phase != Phase::Off) _phase = Phase::Idle;  // carried out of its coach
    _wasRiding = riding;
    const TrainDoor* door = _door.Get();
    // A door reference that yields null counts as shut, so an approach to a door that is gone
    // falls back to Idle.
    const bool doorOpen = door && door->IsOpen();

    switch (_phase) {
        case Phase::Idle:
            if (now < _nextLook) return;
            // Set before the search, so a failed look also waits its turn and the scan of both
            // trains runs at most four times a second.
            _nextLook = now + kLookEvery;
            if (riding) {
                // The search is limited to the coach it rides in, so a nearer door of the next
                // coach is not chosen.
                if (now - _boardedAt >= rideAtLeast && FindOpenDoor(transform()->position(), VehicleOf(transform())))
                    _phase = Phase::ToDoorOut;
            } else if (now >= _restUntil && FindOpenDoor(transform()->position(), nullptr)) {
                _phase = Phase::ToDoor;
            }
            return;
        case Phase::ToDoor:
            if (!doorOpen) {
                _phase = Phase::Idle;
                return;
            }
            // Both approaches end 0.4 from the doorway on the passenger's own side. The door is
            // checked each frame up to that point; from there the crossing goes on even if it
            // shuts.
            if (WalkTo(_doorway + _outward * 0.4f)) _phase = Phase::Aboard;
            return;
        case Phase::Aboard:
            // Into the coach; the door may shut behind it.
            if (WalkTo(_doorway - _outward * kStepIn)) _phase = Phase::Idle;
            return;
        case Phase::ToDoorOut:
            if (!doorOpen) {
                _phase = Phase::Idle;
                return;
            }
            if (WalkTo(_doorway - _outward * 0.4f)) _phase = Phase::Off;
            return;
        case Phase::Off:
            if (WalkTo(_doorway + _outward * kStepOut)) {
                _phase = Phase::Idle;
                _restUntil = now + restAfter;
            }
            return;
    }
}

// The nearest open passenger door of the traffic trains (of one vehicle only, when given) within
// reach; its doorway and the way out of the coach through it are kept.
bool PlatformPassenger::FindOpenDoor(const glm::vec3& from, engine::GameObject* onlyVehicle) {
    const TrafficManager* traffic = TrafficManager::Instance();
    if (!traffic) return false;
    // Starts at the limit and shrinks with each find. With a reach of 14, doors at 9, 11 and 6
    // metres are taken, skipped and taken; one at exactly 14 is skipped.
    float best = reach;
    bool found = false;
    for (engine::GameObject* root : {traffic->locomotiveInstance1(), traffic->locomotiveInstance2()}) {
        const auto* locomotive = root ? root->GetComponentInChildren<AiSplinebasedLocomotive>() : nullptr;
        if (!locomotive) continue;
        for (engine::GameObject* vehicle : locomotive->ConnectedWagons()) {
            if (onlyVehicle && vehicle != onlyVehicle) continue;
            const auto* doors = vehicle->GetComponent<TrainDoorsController>();
            if (!doors) continue;
            for (const auto* side : {&doors->passengerDoorsLeft, &doors->passengerDoorsRight})
                for (const auto& entry : *side) {
                    TrainDoor* candidate = entry.Get();
                    if (!candidate || !candidate->IsOpen()) continue;
                    // The leaf stands slid aside: the doorway is where it stands closed.
                    glm::vec3 doorway = candidate->transform()->position();
                    // The offset is in the space of the leaf's parent, so it is turned to world
                    // space before it is subtracted. A leaf without a DoorSlide is used where it
                    // stands.
                    if (const auto* slide = candidate->GetComponent<DoorSlide>())
                        doorway -= candidate->transform()->parent()->TransformDirection(slide->openOffset);
                    const float distance = glm::length(Flat(doorway - from));
                    if (distance >= best) continue;
                    const glm::vec3 out = Flat(doorway - vehicle->transform()->position());
                    const glm::vec3 across = vehicle->transform()->right();
                    // The sign tells which side of the vehicle the door is on. With right at
                    // (1,0,0) and a doorway 1.5 to the left, the dot product is -1.5 and the way
                    // out becomes (-1,0,0).
                    const float side = glm::dot(out, across) >= 0.0f ? 1.0f : -1.0f;
                    best = distance;
                    found = true;
                    _door = candidate;
                    _doorway = doorway;
                    _outward = glm::normalize(Flat(across)) * side;
                }
        }
    }
    return found;
}

// Moves horizontally, keeps the current height, and returns true once the target is within this
// frame's step. At 1.3 metres a second and a frame of 0.02 s the step is 0.026, so with 1.3 metres
// left it covers 0.02 of the way. Standing on the target takes the arrival branch, which keeps a
// zero distance out of the division.
bool PlatformPassenger::WalkTo(const glm::vec3& target) {
    engine::Transform* t = transform();
    const glm::vec3 at = t->position();
    const glm::vec3 way = Flat(target - at);
    const float left = glm::length(way), step = walkSpeed * engine::Time::deltaTime();
    if (left <= step) {
        t->SetPosition({target.x, at.y, target.z});
        return true;
    }
    t->SetPosition(at + way * (step / left));
    return false;
}
