#pragma once
#include <vector>

#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"
#include "engine/media/media.h"

class SplineBasedLocomotive;

// The camera rig of a locomotive: a numbered list of camera objects of which one is shown at a
// time, a second cab view, and an orbit camera that steps from vehicle to vehicle along the train.
// Coaches add their own cameras to the rig of the locomotive they couple to, so the views on offer
// follow the train's make-up. The rig refers to cameras it does not own.
//
// Numbers with a meaning in code: 0 orbit camera, 1 pantograph camera, 3 cab camera (or the second
// cab view), 6 back camera of the last coach, 7 to 10 middle-coach cameras, of which 9 and 10 are
// also the right and left door cameras.
class cameraManager final : public engine::Behaviour {
    RAILDUTY_REFLECT(cameraManager);

public:
    std::vector<engine::Ref<engine::GameObject>> cams;  // indexed by camera number; entries may be empty
    // The follow targets: the locomotive first, then its wagons in train order. The mode controllers
    // set it right after binding a train to the driving display.
    std::vector<engine::Ref<engine::Transform>> Targets;

    void ToggleCam(int _index);
    void cabincam();
    void CabSwitch();
    void PantoCam();
    void NormalCam();
    void TurnoffCameras();
    void FillCams(const std::vector<engine::Ref<engine::GameObject>>& cameras);
    void DefillCams();
    void FillBackCam(engine::GameObject* backcam);
    void DefillBackCam();
    void FillTargets(const std::vector<engine::Ref<engine::Transform>>& _targets);
    void FillCam(int id, engine::GameObject* cam);
    void incrementTarget();
    void decrementTarget();
    void LeftDoor_cam();
    void RightDoor_cam();
    void UpdateTargets();

    // Camera `index` of the list, or nullptr when the entry is empty or beyond the list.
    engine::GameObject* Cam(int index) const;
    engine::GameObject* SecondCabView() const { return Cabincam2.Get(); }
    int CurrentCam() const { return currentcam; }
    int CurrentTarget() const { return currentTarget; }
    bool Cab1() const { return cab1; }
    engine::OrbitCamera* Orbit() const { return OrbitCamera.Get(); }
    SplineBasedLocomotive* Locomotive() const;

protected:
    void Awake() override;
    void Start() override;

private:
    void SetCam(int index, engine::GameObject* cam);
    void DeactivateListed();
    static void Show(engine::GameObject* cam, bool active);
    engine::OrbitCamera* FindOrbitCamera() const;
    void FollowTarget(int index);

    engine::Ref<engine::GameObject> Cabincam2;
    int currentcam = 0;
    engine::Ref<engine::OrbitCamera> OrbitCamera;
    int currentTarget = 0;
    bool cab1 = true;
    engine::Ref<SplineBasedLocomotive> Spl;
};

RAILDUTY_BEHAVIOUR(cameraManager, FIELD(cams), FIELD(Cabincam2), FIELD(Targets), OPERATION(ToggleCam),
                   OPERATION(cabincam), OPERATION(CabSwitch), OPERATION(PantoCam), OPERATION(NormalCam),
                   OPERATION(TurnoffCameras), OPERATION(DefillCams), OPERATION(FillBackCam), OPERATION(DefillBackCam),
                   OPERATION(incrementTarget), OPERATION(decrementTarget), OPERATION(LeftDoor_cam),
                   OPERATION(RightDoor_cam), OPERATION(UpdateTargets));
