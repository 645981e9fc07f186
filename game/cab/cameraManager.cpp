#include "game/cab/cameraManager.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "game/rail/SplineBasedLocomotive.h"

namespace {

// The number a coach gives to mean the second cab view rather than a list entry.
constexpr int kSecondCabViewId = 100;
// Coaches may fill numbers beyond the list as the editor left it; past this a number is taken
// for a content mistake rather than a reason to grow the list without bound.
constexpr int kHighestCameraNumber = 99;

}  // namespace

engine::GameObject* cameraManager::Cam(int index) const {
    if (index < 0 || index >= static_cast<int>(cams.size())) return nullptr;
    return cams[index].Get();
}

SplineBasedLocomotive* cameraManager::Locomotive() const { return Spl.Get(); }

void cameraManager::Show(engine::GameObject* cam, bool active) {
    if (cam) cam->SetActive(active);
}

void cameraManager::DeactivateListed() {
    for (const auto& cam : cams) Show(cam.Get(), false);
}

void cameraManager::SetCam(int index, engine::GameObject* cam) {
    if (index < 0 || index > kHighestCameraNumber) return;
    if (index >= static_cast<int>(cams.size())) cams.resize(index + 1);
    // A camera that leaves the list while it is showing would stay on for good: no switch reaches
    // it any more. The view passes to the camera that takes its number.
    engine::GameObject* old = cams[index].Get();
    cams[index] = cam;
    if (old && old != cam && old->activeSelf()) {
        Show(old, false);
        Show(cam, true);
    }
}

void cameraManager::Awake() {
    SubscribeWhileEnabled<&cameraManager::UpdateTargets>(SplineBasedLocomotive::_couplingHappned);
}

void cameraManager::Start() {
    if (!Targets.empty()) OrbitCamera = FindOrbitCamera();
}

engine::OrbitCamera* cameraManager::FindOrbitCamera() const {
    // The orbit camera's object is normally inactive while another view is shown.
    engine::GameObject* orbitCam = Cam(0);
    return orbitCam ? orbitCam->GetComponentInChildren<engine::OrbitCamera>(true) : nullptr;
}

void cameraManager::ToggleCam(int _index) {
    engine::GameObject* chosen = Cam(_index);
    if (!chosen) return;
    DeactivateListed();
    Show(Cabincam2.Get(), false);
    if (_index == 3)
        cabincam();
    else
        Show(chosen, true);
    currentcam = _index;
}

void cameraManager::cabincam() {
    if (cab1) {
        Show(Cam(3), true);
        Show(Cabincam2.Get(), false);
    } else {
        Show(Cabincam2.Get(), true);
        Show(Cam(3), false);
    }
}

void cameraManager::CabSwitch() {
    cab1 = !cab1;
    cabincam();
}

void cameraManager::PantoCam() {
    DeactivateListed();
    Show(Cam(1), true);
}

void cameraManager::NormalCam() {
    DeactivateListed();
    Show(Cam(currentcam), true);
}

void cameraManager::TurnoffCameras() { DeactivateListed(); }

void cameraManager::FillCams(const std::vector<engine::Ref<engine::GameObject>>& cameras) {
    for (std::size_t i = 0; i < cameras.size(); ++i) SetCam(7 + static_cast<int>(i), cameras[i].Get());
}

void cameraManager::DefillCams() {
    for (int i = 7; i <= 10 && i < static_cast<int>(cams.size()); ++i) cams[i] = nullptr;
}

void cameraManager::FillBackCam(engine::GameObject* backcam) { SetCam(6, backcam); }

void cameraManager::DefillBackCam() {
    if (cams.size() > 6) cams[6] = nullptr;
}

void cameraManager::FillTargets(const std::vector<engine::Ref<engine::Transform>>& _targets) { Targets = _targets; }

void cameraManager::FillCam(int id, engine::GameObject* cam) {
    if (id == kSecondCabViewId)
        Cabincam2 = cam;
    else
        SetCam(id, cam);
}

void cameraManager::FollowTarget(int index) {
    // A rig whose targets came only after its first frame finds its orbit camera at the first step.
    if (!OrbitCamera) OrbitCamera = FindOrbitCamera();
    if (!OrbitCamera) return;
    OrbitCamera->Follow = Targets[index];
    OrbitCamera->LookAt = Targets[index];
}

void cameraManager::incrementTarget() {
    if (Targets.empty()) return;
    ++currentTarget;
    const int last = static_cast<int>(Targets.size()) - 1;
    if (currentTarget > last) {
        currentTarget = last;
        return;
    }
    FollowTarget(currentTarget);
}

void cameraManager::decrementTarget() {
    if (Targets.empty()) return;
    --currentTarget;
    if (currentTarget < 0) {
        currentTarget = 0;
        return;
    }
    // The rebuild after a decoupling keeps the index, which may now lie past the shorter train.
    const int last = static_cast<int>(Targets.size()) - 1;
    if (currentTarget > last) currentTarget = last;
    FollowTarget(currentTarget);
}

void cameraManager::LeftDoor_cam() {
    engine::GameObject* left = Cam(10);
    if (!left || left->activeSelf()) return;
    Show(Cam(9), false);
    Show(left, true);
}

void cameraManager::RightDoor_cam() {
    engine::GameObject* right = Cam(9);
    if (!right || right->activeSelf()) return;
    Show(Cam(10), false);
    Show(right, true);
}

void cameraManager::UpdateTargets() {
    // The event is shared by every locomotive, traffic trains included; the rig always rebuilds
    // from the locomotive it sits on, so another train's coupling only repeats the same list.
    if (engine::Transform* parent = transform()->parent())
        Spl = parent->gameObject()->GetComponentInChildren<SplineBasedLocomotive>();
    if (!Spl) return;
    std::vector<engine::Ref<engine::Transform>> targets{Spl->transform()};
    for (engine::GameObject* wagon : Spl->ConnectedWagons())
        if (wagon) targets.emplace_back(wagon->transform());
    Targets = std::move(targets);
    // The orbit camera stays on a vehicle of the train: after a decoupling the one it followed
    // may have left, and the index may lie past the shorter train.
    const int last = static_cast<int>(Targets.size()) - 1;
    if (currentTarget > last) currentTarget = last;
    FollowTarget(currentTarget);
}
