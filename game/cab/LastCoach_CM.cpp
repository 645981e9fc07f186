/*
 * Offers the coach's camera again after each coupling change, since the locomotive may be a
 * different one.
 */
#include "game/cab/LastCoach_CM.h"

#include "game/cab/cameraManager.h"
#include "game/cab/coach_rig.h"
#include "game/rail/SplineBasedLocomotive.h"

cameraManager* LastCoach_CM::Rig() const { return _cm.Get(); }

void LastCoach_CM::Awake() {
    SubscribeWhileEnabled<&LastCoach_CM::CheckCoupling>(SplineBasedLocomotive::_couplingHappned);
}

void LastCoach_CM::Start() { CheckCoupling(); }

void LastCoach_CM::CheckCoupling() {
    const CoachRig coupled = FindCoachRig(*this);
    // An uncoupled coach keeps the rig it last found.
    if (!coupled.master) return;
    _cm = coupled.rig;
    if (_cm) _cm->FillBackCam(LastCoachCam.Get());
}
