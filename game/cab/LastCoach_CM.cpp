#include "game/cab/LastCoach_CM.h"

#include "game/cab/cameraManager.h"
#include "game/cab/coach_rig.h"
#include "game/rail/SplineBasedLocomotive.h"

cameraManager* LastCoach_CM::Rig() const { return _cm.Get(); }

void LastCoach_CM::OnEnable() {
    SplineBasedLocomotive::_couplingHappned += engine::Delegate<>::Bind<&LastCoach_CM::CheckCoupling>(this);
}

void LastCoach_CM::OnDisable() {
    SplineBasedLocomotive::_couplingHappned -= engine::Delegate<>::Bind<&LastCoach_CM::CheckCoupling>(this);
}

void LastCoach_CM::Start() { CheckCoupling(); }

void LastCoach_CM::CheckCoupling() {
    const CoachRig coupled = FindCoachRig(*this);
    if (!coupled.master) return;
    _cm = coupled.rig;
    if (_cm) _cm->FillBackCam(LastCoachCam.Get());
}
