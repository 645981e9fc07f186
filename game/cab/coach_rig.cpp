/*
 * Follows a chain from a behaviour to its wagon, the wagon's master and that master's camera rig,
 * leaving null whatever lies beyond the first missing link.
 */
#include "game/cab/coach_rig.h"

#include "engine/core/game_object.h"
#include "game/cab/cameraManager.h"
#include "game/rail/SplineBasedWagon.h"
#include "game/rail/SplineFollower.h"

CoachRig FindCoachRig(const engine::Component& self) {
    CoachRig found;
    SplineBasedWagon* wagon = self.GetComponentInParent<SplineBasedWagon>();
    if (!wagon || !wagon->IsConected()) return found;
    found.master = wagon->Master();
    if (found.master) found.rig = found.master->gameObject()->GetComponentInChildren<cameraManager>();
    return found;
}
