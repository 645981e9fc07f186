#include "game/rail/SplineBasedTrainCarCoupler.h"

#include "engine/core/game_object.h"
#include "engine/physics/colliders.h"
#include "game/rail/SplineBasedLocomotive.h"
#include "game/rail/SplineBasedWagon.h"

void SplineBasedTrainCarCoupler::Awake() { FindVehicle(); }

void SplineBasedTrainCarCoupler::FindVehicle() {
    // The vehicle is the coupler's parent object (or the coupler's own object).
    _locomotive = GetComponentInParent<SplineBasedLocomotive>();
    _wagon = GetComponentInParent<SplineBasedWagon>();
    _isLocomotive = _locomotive.Get() != nullptr;
    _isWagon = _wagon.Get() != nullptr;
}

void SplineBasedTrainCarCoupler::OnTriggerEnter(engine::Collider* other) { TryToCouple(other, true); }

void SplineBasedTrainCarCoupler::OnTriggerStay(engine::Collider* other) { TryToCouple(other, false); }

void SplineBasedTrainCarCoupler::TryToCouple(engine::Collider* other, bool playClank) {
    // A coupler made before its vehicle's behaviour looks again.
    if (!_isWagon && !_isLocomotive) FindVehicle();
    // Only the wagon's side acts: a locomotive never takes a wagon by itself.
    if (!_isWagon || !other) return;
    SplineBasedWagon* wagon = _wagon.Get();
    if (!wagon || wagon->IsConected()) return;
    auto* otherCoupler = other->GetComponent<SplineBasedTrainCarCoupler>();
    if (!otherCoupler || otherCoupler == this) return;
    wagon->Connect(this, otherCoupler, playClank);
}
