/*
 * Connects the on-screen cab controls to whichever train is bound, and switches the panels shown
 * around a trip. setLocomotive looks up the train's parts once and stores them; until a locomotive
 * is bound, Update returns at once. Levers are polled every frame, while buttons act once per
 * call. Changing trains has a fixed order: SwitchTrain lets go of the old train through the stored
 * references, then setLocomotive overwrites them. Pausing changes global time and sound, so the
 * methods that leave the scene undo both before loading.
 */
#include "game/cab/DemoUI_v3.h"

#include <cmath>
#include <string>

#include "engine/content/scene_manager.h"
#include "engine/core/single_instance.h"
#include "engine/core/time.h"
#include "engine/media/media.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/ui.h"
#include "game/ads/AdsController.h"
#include "game/cab/MyAnimationController.h"
#include "game/cab/TrainDoorsController.h"
#include "game/cab/TrainSpeedMonitor.h"
#include "game/cab/cameraManager.h"
#include "game/progress/progress.h"
#include "game/rail/ILocomotive.h"
#include "game/rail/ITrainDoorsController.h"

engine::Ref<DemoUI_v3> DemoUI_v3::instance;

namespace {

// Scene numbers of the menus.
constexpr int kModeAndZoneMenu = 1;
constexpr int kLevelSelection = 2;

// A value of the saved GameMode, not a scene number, although it equals kLevelSelection.
constexpr int kMissionMode = 2;

// Below this (either direction) the train counts as standing and the direction may change.
constexpr float kDirectionChangeKph = 5.0f;
constexpr double kPantographSeconds = 3.0;

// Camera numbers whose arrows mean something: 0 steps the orbit camera along the train, 9 picks
// the left or right door camera.
constexpr int kOrbitCamera = 0;
// The one camera in which Toggle_Cabincam reacts.
constexpr int kCabCamera = 3;
constexpr int kDoorCameras = 9;

// An empty reference is skipped, so a scene may leave out any panel or button passed here.
void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* o = object.Get()) o->SetActive(shown);
}

void SetText(const engine::Ref<engine::Text>& label, std::string text) {
    if (engine::Text* t = label.Get()) t->text = std::move(text);
}

// Leaving the pause (or the scene) gives back game time and sound together.
void RestoreTimeAndAudio() {
    engine::Time::SetTimeScale(1.0f);
    engine::AudioSource::pause = false;
}

}  // namespace

// SampleSceneBinder reads the instance in its Start, so the slot is claimed here and not in this
// class's Start.
void DemoUI_v3::Awake() { engine::TakeSingleInstance(instance, this); }

void DemoUI_v3::Start() { SetShown(Decouple_Btn, progress::Get(progress::keys::GameMode) == kMissionMode); }

ILocomotive* DemoUI_v3::Locomotive() const { return _locomotive.Get(); }

MyAnimationController* DemoUI_v3::AnimationController() const { return _myanimationcomtroller.Get(); }

// A null train leaves the earlier binding untouched. Each part is searched for through the train's
// hierarchy, and the methods using a part check it for null first, so a train without wipers or
// doors can still be bound.
void DemoUI_v3::setLocomotive(engine::GameObject* newTrain) {
    if (!newTrain) return;
    train = newTrain;
    _locomotive = newTrain->GetComponentInChildren<ILocomotive>();
    _doorController = static_cast<ITrainDoorsController*>(newTrain->GetComponentInChildren<TrainDoorsController>());
    _myanimationcomtroller = newTrain->GetComponentInChildren<MyAnimationController>();
    Cm = newTrain->GetComponentInChildren<cameraManager>();
    // The monitor writes the speed itself; the panel only lends it the label. SwitchTrain takes
    // the label back from the old train.
    if (TrainSpeedMonitor* monitor = newTrain->GetComponentInChildren<TrainSpeedMonitor>())
        monitor->outputText = Speed_txt;
}

void DemoUI_v3::Update() {
    ILocomotive* locomotive = _locomotive.Get();
    if (!locomotive) return;
    // The lever gives the amount and Gear the sign: a lever at 0.6 with Gear -1 asks for -0.6. A
    // change of direction therefore reaches the locomotive on the next frame without the lever
    // moving.
    if (engine::Slider* throttle = accelerationSlider.Get())
        locomotive->SetAcceleration(throttle->value() * static_cast<float>(Gear));
    if (engine::Slider* brake = brakeSlider.Get()) {
        // With automatic brakes the locomotive works out its own brake; the lever only shows it.
        const bool automatic = locomotive->AutomaticBrakes();
        // Set every frame, so the lever follows a change of brake mode while driving. When
        // automatic braking ends, the lever starts from the last brake value it showed.
        brake->SetEnabled(!automatic);
        if (automatic)
            brake->SetValue(locomotive->Brake());
        else
            locomotive->SetBrake(brake->value());
    }
}

void DemoUI_v3::ToggleEngine() {
    if (ILocomotive* locomotive = _locomotive.Get()) locomotive->ToggleEngine();
}

void DemoUI_v3::ToggleLights() {
    if (ILocomotive* locomotive = _locomotive.Get()) locomotive->ToggleLights();
}

void DemoUI_v3::ToggleInternalLights() {
    if (ILocomotive* locomotive = _locomotive.Get()) locomotive->ToggleInternalLights();
}

void DemoUI_v3::Honk() {
    if (ILocomotive* locomotive = _locomotive.Get()) locomotive->Honk();
}

void DemoUI_v3::ToggleBell() {
    if (ILocomotive* locomotive = _locomotive.Get()) locomotive->ToogleBell();
}

void DemoUI_v3::Emergency() {
    ILocomotive* locomotive = _locomotive.Get();
    if (!locomotive) return;
    locomotive->ToggleEmergencyBrakes();
    // The picture flips from its own current sprite and is not read from the locomotive; any
    // sprite other than E1 turns into E1.
    if (engine::Image* image = EmergencyBrake.Get()) image->sprite = image->sprite == E1 ? E2 : E1;
}

void DemoUI_v3::DecoupleWagon() {
    if (ILocomotive* locomotive = _locomotive.Get()) locomotive->DecoupleFirstWagon();
}

void DemoUI_v3::ToggleGear() {
    ILocomotive* locomotive = _locomotive.Get();
    if (!locomotive) return;
    // The locomotive's own km/h, not the halved readout.
    if (std::abs(locomotive->Speed_KPH()) >= kDirectionChangeKph) return;
    // Reached only below the limit in both directions: 4.9 or -4.9 km/h passes, 5.0 or -5.0 has
    // already returned.
    Gear = Gear == 1 ? -1 : 1;
    engine::Image* image = forward_reverse.Get();
    if (image) image->sprite = image->sprite == F1 ? R2 : F1;
    const bool forward = image ? image->sprite == F1 : Gear == 1;
    SetText(FW_text, forward ? "FORWARD" : "REVERSE");
}

void DemoUI_v3::CamChange(int index) {
    cameraManager* rig = Cm.Get();
    // A number without a camera is refused before anything changes, so currentCamera_index keeps
    // matching the view and the arrows. This matters because coaches fill some of the numbers only
    // once they are coupled.
    if (!rig || !rig->Cam(index)) return;
    currentCamera_index = index;
    rig->ToggleCam(index);
    // For example, 0 and 9 show both arrows, while 3 hides them.
    const bool arrows = index == kOrbitCamera || index == kDoorCameras;
    SetShown(Left_Btn, arrows);
    SetShown(Right_Btn, arrows);
}

void DemoUI_v3::CameraLeft_Btn() {
    cameraManager* rig = Cm.Get();
    if (!rig) return;
    // The same arrow has two meanings, chosen by the camera CamChange last accepted; with any
    // other camera the press does nothing.
    if (currentCamera_index == kDoorCameras)
        rig->LeftDoor_cam();
    else if (currentCamera_index == kOrbitCamera)
        rig->incrementTarget();
}

void DemoUI_v3::CameraRight_Btn() {
    cameraManager* rig = Cm.Get();
    if (!rig) return;
    if (currentCamera_index == kDoorCameras)
        rig->RightDoor_cam();
    else if (currentCamera_index == kOrbitCamera)
        rig->decrementTarget();
}

void DemoUI_v3::Toggle_Cabincam() {
    cameraManager* rig = Cm.Get();
    if (rig && currentCamera_index == kCabCamera) rig->CabSwitch();
}

void DemoUI_v3::CabinDoor() {
    ITrainDoorsController* doors = _doorController.Get();
    if (!doors) return;
    // Each door toggles on its own: one open and one closed stay opposite.
    if (doors->CabinRightDoorOpen())
        doors->CloseCabinDoorRight();
    else
        doors->OpenCabinDoorRight();
    if (doors->CabinLeftDoorOpen())
        doors->CloseCabinDoorLeft();
    else
        doors->OpenCabinDoorLeft();
}

void DemoUI_v3::ToggleWipers() {
    if (MyAnimationController* animations = _myanimationcomtroller.Get()) animations->ToggleWipers();
}

// The view and the animation start at once, and the coroutine does the rest after the wait, so
// this returns before the engine is toggled.
void DemoUI_v3::TogglePantograph() {
    if (cameraManager* rig = Cm.Get()) rig->PantoCam();
    if (MyAnimationController* animations = _myanimationcomtroller.Get()) animations->TogglePanto();
    StartCoroutine(PantographSequence());
}

engine::Routine DemoUI_v3::PantographSequence() {
    co_await engine::seconds(kPantographSeconds);
    // Read after the wait: a train switched meanwhile is the one that answers.
    ToggleEngine();
    if (cameraManager* rig = Cm.Get()) rig->NormalCam();
    // The flag is cleared the first time a sequence gets this far, so later uses of the pantograph
    // leave Control_Set as it is.
    if (controlfirsttime) {
        controlfirsttime = false;
        SetShown(Control_Set, true);
    }
}

void DemoUI_v3::Horn2() {
    if (MyAnimationController* animations = _myanimationcomtroller.Get()) animations->Honk2();
}

void DemoUI_v3::Toggle_ML_white() {
    if (MyAnimationController* animations = _myanimationcomtroller.Get()) animations->ToggleMarkerLights_white();
}

void DemoUI_v3::DisplayMsg(std::string msg) { SetText(Guide_txt, std::move(msg)); }

void DemoUI_v3::GameWin() {
    SetShown(win_menu, true);
    ToggleEngine();
    SetShown(control_menu, false);
}

void DemoUI_v3::GameWinMissionMode() {
    SetShown(missionwin_menu, true);
    ToggleEngine();
    SetShown(control_menu, false);
}

void DemoUI_v3::GameFail() {
    SetShown(Fail_menu, true);
    ToggleEngine();
    SetShown(control_menu, false);
    // The fail panel is already up by now, so a scene without an ads controller still ends the
    // trip properly.
    if (AdsController* ads = AdsController::instance.Get()) ads->ShowAd();
}

void DemoUI_v3::Pause() {
    SetShown(Pause_menu, true);
    // Both settings are static and not tied to this panel. Resume, home, Retry and carrierMenu
    // each go through RestoreTimeAndAudio for that reason; a new way out of the pause must do the
    // same.
    engine::Time::SetTimeScale(0.0f);
    engine::AudioSource::pause = true;
}

void DemoUI_v3::Resume() {
    SetShown(Pause_menu, false);
    RestoreTimeAndAudio();
}

void DemoUI_v3::home() {
    RestoreTimeAndAudio();
    engine::SceneManagement::LoadSceneAsync(kModeAndZoneMenu);
}

void DemoUI_v3::Retry() {
    RestoreTimeAndAudio();
    // Reloads whichever scene is active, so the same button works in every gameplay scene.
    engine::SceneManagement::LoadScene(engine::SceneManagement::GetActiveSceneBuildIndex());
}

void DemoUI_v3::carrierMenu() {
    // Reached from the pause panel too: no later scene restores time or sound, so a pause carried
    // out of here would freeze and silence every scene after it, gameplay included.
    RestoreTimeAndAudio();
    // Mode 0 returns to the level selection, 1 and 2 to the mode and zone menu. Any other value
    // loads nothing, but time and sound are already running again.
    switch (progress::Get(progress::keys::GameMode)) {
        case 0: engine::SceneManagement::LoadScene(kLevelSelection); break;
        case 1:
        case 2: engine::SceneManagement::LoadScene(kModeAndZoneMenu); break;
        default: break;
    }
}

void DemoUI_v3::Showloadingscreen() { SetShown(Loadingscreen, true); }

void DemoUI_v3::Hideloadingscreen() { SetShown(Loadingscreen, false); }

void DemoUI_v3::resetcontrols() {
    ChangeSpeedLimit(50);
    ChangeSignalLight(2);
}

void DemoUI_v3::ChangeSpeedLimit(int limit) { SetText(SpeedLimit_txt, std::to_string(limit)); }

void DemoUI_v3::ChangeSignalLight(int lightNo) {
    // Every lamp is darkened first, so at most one is lit afterwards.
    for (const auto& lamp : SignalLights)
        if (engine::Image* image = lamp.Get()) image->sprite = NoLight;
    // The codes follow the order of SignalLights: 0 red, 1 yellow, 2 green. An unknown code such
    // as 7 gives no sprite and leaves all lamps dark.
    const std::string* lit = lightNo == 0 ? &Red : lightNo == 1 ? &Yellow : lightNo == 2 ? &Green : nullptr;
    // A negative code has no sprite and returns here, before the cast to an unsigned index; the
    // size check covers a list with fewer than three lamps.
    if (!lit || lightNo >= static_cast<int>(SignalLights.size())) return;
    if (engine::Image* image = SignalLights[static_cast<std::size_t>(lightNo)].Get()) image->sprite = *lit;
}

// Must run before setLocomotive: the engine, cameras and speed monitor reached here are those of
// the train still bound.
void DemoUI_v3::SwitchTrain() {
    ToggleEngine();
    if (cameraManager* rig = Cm.Get()) rig->TurnoffCameras();
    if (engine::GameObject* old = train.Get())
        if (TrainSpeedMonitor* monitor = old->GetComponentInChildren<TrainSpeedMonitor>())
            monitor->outputText = nullptr;
    // Update reads the levers every frame, so a throttle left up would drive the next train as
    // soon as it is bound.
    if (engine::Slider* throttle = accelerationSlider.Get()) throttle->SetValue(0.0f);
    if (engine::Slider* brake = brakeSlider.Get()) brake->SetValue(0.0f);
    if (engine::Image* image = EmergencyBrake.Get()) image->sprite = E1;
    if (engine::Image* image = forward_reverse.Get()) image->sprite = F1;
    ChangeSpeedLimit(50);
    ChangeSignalLight(2);
}
