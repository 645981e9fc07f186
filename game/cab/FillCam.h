#pragma once
#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"
#include "engine/media/media.h"

class cameraManager;

// On a coach: lends one of the coach's cameras to the rig of the locomotive it is coupled to, under
// a number of the rig's list (100: the second cab view). A pantograph on the coach can be handed to
// the locomotive's cab animations, so the cab's pantograph button raises it.
class FillCam final : public engine::Behaviour {
    RAILDUTY_REFLECT(FillCam);

public:
    engine::Ref<engine::GameObject> _Cam;
    int CamId = 0;
    engine::Ref<engine::Animator> PantoAnimator;  // may be empty

    // Runs before the first frame and on every change of any train's make-up.
    void CheckCoupling();
    cameraManager* Rig() const;

protected:
    void Awake() override;
    void Start() override;

private:
    engine::Ref<cameraManager> _cm;
};

RAILDUTY_BEHAVIOUR(FillCam, FIELD(_Cam), FIELD(CamId), FIELD(PantoAnimator), OPERATION(CheckCoupling));
