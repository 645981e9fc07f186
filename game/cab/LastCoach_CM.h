#pragma once
#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"

class cameraManager;

// On a coach: lends its back camera to the rig of the locomotive it is coupled to, as camera 6.
// The camera stays a child of the coach, and stays in the rig's list after a decoupling.
class LastCoach_CM final : public engine::Behaviour {
    RAILDUTY_REFLECT(LastCoach_CM);

public:
    engine::Ref<engine::GameObject> LastCoachCam;

    // Runs before the first frame and on every change of any train's make-up.
    void CheckCoupling();
    cameraManager* Rig() const;

protected:
    void Awake() override;
    void Start() override;

private:
    engine::Ref<cameraManager> _cm;
};

RAILDUTY_BEHAVIOUR(LastCoach_CM, FIELD(LastCoachCam), OPERATION(CheckCoupling));
