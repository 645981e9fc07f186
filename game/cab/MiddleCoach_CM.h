#pragma once
#include <vector>

#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"

class cameraManager;

// On a coach: lends up to four cameras to the rig of the locomotive it is coupled to, as cameras
// 7 to 10 in order; 9 and 10 then also serve as the right and left door cameras.
class MiddleCoach_CM final : public engine::Behaviour {
    RAILDUTY_REFLECT(MiddleCoach_CM);

public:
    std::vector<engine::Ref<engine::GameObject>> MiddleCoachCams;

    // Runs before the first frame and on every change of any train's make-up.
    void CheckCoupling();
    cameraManager* Rig() const;

protected:
    void Awake() override;
    void Start() override;

private:
    engine::Ref<cameraManager> _cm;
};

RAILDUTY_BEHAVIOUR(MiddleCoach_CM, FIELD(MiddleCoachCams), OPERATION(CheckCoupling));
