/*
 * At start, passes this component to the passenger volume of its own vehicle, then to those of the
 * wagons connected at that moment.
 */
#include "game/trackside/PassengerTags.h"

#include "game/trackside/TrainAttachPassenger.h"

namespace {

void HandOver(PassengerTags& tags, engine::GameObject* vehicle) {
    if (!vehicle) return;
    if (auto* volume = vehicle->GetComponentInChildren<TrainAttachPassenger>()) {
        volume->SharePassengerTags(tags);
        // This flag is handed over by value, so unlike the tag list a later change to it does not
        // reach the volume.
        volume->SetKinematicWhileMoving(tags.kinematicWhileMoving);
    }
}

}  // namespace

void PassengerTags::Start() {
    _locomotive = GetComponent<ILocomotive>();
    HandOver(*this, gameObject());
    if (ILocomotive* locomotive = _locomotive.Get())
        for (engine::GameObject* wagon : locomotive->ConnectedWagons()) HandOver(*this, wagon);
}
