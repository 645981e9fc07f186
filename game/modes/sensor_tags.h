#pragma once
#include "engine/physics/colliders.h"

namespace modes {

// The goal and end-of-line volumes react to the player's rolling stock only: the locomotive's
// colliders carry "Train", those of coaches and wagons "Coach".
inline bool IsTrainOrCoach(const engine::Collider* other) {
    return other && (other->CompareTag("Train") || other->CompareTag("Coach"));
}
inline bool IsLocomotive(const engine::Collider* other) { return other && other->CompareTag("Train"); }

}  // namespace modes
