/*
 * Decides by tag who is a passenger, parents that object to the vehicle while it is in the volume,
 * and unparents it on exit. If the kinematic option is on and the vehicle has a station
 * controller, boarding also adds a stop and a leave listener per passenger, with their ids kept in
 * two maps under the same key. Exit and destruction take the listeners off through those ids.
 */
#include "game/trackside/TrainAttachPassenger.h"

#include <algorithm>

#include "engine/core/transform.h"
#include "engine/media/media.h"
#include "engine/physics/colliders.h"
#include "game/trackside/PassengerTags.h"
#include "game/trackside/TrainStationController.h"

const std::vector<std::string>* TrainAttachPassenger::PassengerTagList() const {
    if (const PassengerTags* shared = _sharedTags.Get()) return &shared->passengerTags;
    return _hasOwnTags ? &_ownTags : nullptr;
}

// Own and shared tags exclude each other: each of the two setters drops the other source, so the
// last call decides. An empty list set here still counts as set, and matches nobody.
void TrainAttachPassenger::SetPassengerTags(std::vector<std::string> tags) {
    _ownTags = std::move(tags);
    _hasOwnTags = true;
    _sharedTags = nullptr;
}

void TrainAttachPassenger::SharePassengerTags(PassengerTags& owner) {
    _sharedTags = &owner;
    _ownTags.clear();
    _hasOwnTags = false;
}

bool TrainAttachPassenger::IsPassenger(const engine::GameObject& object) const {
    const std::vector<std::string>* tags = PassengerTagList();
    return tags && std::find(tags->begin(), tags->end(), object.tag) != tags->end();
}

void TrainAttachPassenger::OnTriggerEnter(engine::Collider* other) {
    if (other && other->gameObject() && IsPassenger(*other->gameObject())) Board(other->gameObject());
}

// Boarding can be repeated without effect, so staying simply retries it. This picks up objects
// that were already inside when the tags arrived.
void TrainAttachPassenger::OnTriggerStay(engine::Collider* other) { OnTriggerEnter(other); }

void TrainAttachPassenger::Board(engine::GameObject* passenger) {
    engine::Transform* vehicle = transform()->parent();
    if (passenger->transform()->parent() != vehicle) passenger->transform()->SetParent(vehicle);
    if (!_kinematicWhileMoving || !vehicle) return;
    auto* station = vehicle->gameObject()->GetComponent<TrainStationController>();
    if (!station) return;
    const ObjectKey key = passenger->GetInstanceID();
    // Stay events bring the same passenger here again and again; without this check each would add
    // listeners and overwrite the ids needed to remove the earlier ones.
    if (_onStopRuntimeEvents.count(key)) return;
    // Owned by this volume and holding the passenger by Ref: a callback outlives neither.
    _callbacksStation = station;
    const engine::Ref<engine::GameObject> rider = passenger;
    // Boarding leaves the body as it is; the first stop or leave event afterwards sets it.
    _onStopRuntimeEvents[key] = station->onStop.AddListener(*this, [this, rider] {
        if (rider) SetPassengerKinematic(rider.Get(), false);
    });
    _onLeaveRuntimeEvents[key] = station->onLeave.AddListener(*this, [this, rider] {
        if (rider) SetPassengerKinematic(rider.Get(), true);
    });
}

void TrainAttachPassenger::OnTriggerExit(engine::Collider* other) {
    if (!other || !other->gameObject() || !IsPassenger(*other->gameObject())) return;
    engine::GameObject* passenger = other->gameObject();
    Unregister(passenger->GetInstanceID());
    passenger->transform()->SetParent(nullptr);
}

void TrainAttachPassenger::Unregister(ObjectKey key) {
    TrainStationController* station = _callbacksStation.Get();
    if (auto stop = _onStopRuntimeEvents.find(key); stop != _onStopRuntimeEvents.end()) {
        // With the station gone there is nothing to detach from, but the entry is still erased so
        // the passenger can register anew.
        if (station) station->onStop.RemoveListener(stop->second);
        _onStopRuntimeEvents.erase(stop);
    }
    if (auto leave = _onLeaveRuntimeEvents.find(key); leave != _onLeaveRuntimeEvents.end()) {
        if (station) station->onLeave.RemoveListener(leave->second);
        _onLeaveRuntimeEvents.erase(leave);
    }
}

void TrainAttachPassenger::OnDestroy() {
    // Keys are copied first because Unregister erases from the map, which would invalidate the
    // iterator of a loop running over it.
    std::vector<ObjectKey> keys;
    for (const auto& [key, id] : _onStopRuntimeEvents) keys.push_back(key);
    for (ObjectKey key : keys) Unregister(key);
}

void TrainAttachPassenger::SetPassengerKinematic(engine::GameObject* passenger, bool isKinematic) {
    if (!passenger) return;
    // Only freezing needs a parent; freeing a body is allowed for a passenger that has already
    // stepped off.
    if (isKinematic && !passenger->transform()->parent()) return;
    if (auto* body = passenger->GetComponent<engine::Rigidbody>()) body->isKinematic = isKinematic;
}
