#include "game/cab/FillCam.h"

#include "game/cab/MyAnimationController.h"
#include "game/cab/cameraManager.h"
#include "game/cab/coach_rig.h"
#include "game/rail/SplineBasedLocomotive.h"
#include "game/rail/SplineFollower.h"

cameraManager* FillCam::Rig() const { return _cm.Get(); }

void FillCam::Awake() { SubscribeWhileEnabled<&FillCam::CheckCoupling>(SplineBasedLocomotive::_couplingHappned); }

void FillCam::Start() {
    CheckCoupling();
    if (!PantoAnimator) return;
    const CoachRig coupled = FindCoachRig(*this);
    if (!coupled.master) return;
    // The cab animations may sit in a child of the locomotive (its cab rig), so its whole
    // hierarchy is searched, the locomotive's own object first.
    if (auto* cab = coupled.master->gameObject()->GetComponentInChildren<MyAnimationController>())
        cab->pantograph = PantoAnimator;
}

void FillCam::CheckCoupling() {
    const CoachRig coupled = FindCoachRig(*this);
    if (!coupled.master) return;
    _cm = coupled.rig;
    if (_cm) _cm->FillCam(CamId, _Cam.Get());
}
