/*
 * Repeats the camera hand-over on every coupling change, so a newly coupled locomotive's rig gets
 * them too.
 */
#include "game/cab/MiddleCoach_CM.h"

#include "game/cab/cameraManager.h"
#include "game/cab/coach_rig.h"
#include "game/rail/SplineBasedLocomotive.h"

cameraManager* MiddleCoach_CM::Rig() const { return _cm.Get(); }

void MiddleCoach_CM::Awake() {
    SubscribeWhileEnabled<&MiddleCoach_CM::CheckCoupling>(SplineBasedLocomotive::_couplingHappned);
}

void MiddleCoach_CM::Start() { CheckCoupling(); }

void MiddleCoach_CM::CheckCoupling() {
    const CoachRig coupled = FindCoachRig(*this);
    // Without a locomotive the last rig stays remembered.
    if (!coupled.master) return;
    _cm = coupled.rig;
    if (_cm) _cm->FillCams(MiddleCoachCams);
}
