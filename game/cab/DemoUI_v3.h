#pragma once
#include <string>
#include <vector>

#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"
#include "engine/ui/ui.h"

class ILocomotive;
class ITrainDoorsController;
class MyAnimationController;
class cameraManager;

// The on-screen cab panel of a gameplay scene. Every frame it hands the throttle and brake levers
// to the bound locomotive; its buttons work the cab (one operation per button, wired in the scene);
// it shows speed, limit and the three signal lamps, and the end-of-trip, pause and loading panels.
// The mode controllers reach it through `instance` and bind their train with setLocomotive.
// It owns none of the objects it refers to.
class DemoUI_v3 final : public engine::Behaviour {
    RAILDUTY_REFLECT(DemoUI_v3);

public:
    static engine::Ref<DemoUI_v3> instance;

    engine::Ref<engine::GameObject> train;
    engine::Ref<engine::Slider> accelerationSlider;
    engine::Ref<engine::Slider> brakeSlider;
    std::string E1, E2;  // emergency-brake button sprites: E1 is the one a reset shows
    std::string F1, R2;  // direction button sprites: forward, reverse
    engine::Ref<engine::Image> EmergencyBrake;
    engine::Ref<engine::Image> forward_reverse;
    engine::Ref<engine::Text> FW_text;
    engine::Ref<engine::Text> Speed_txt;
    engine::Ref<engine::Text> SpeedLimit_txt;
    engine::Ref<engine::Text> Guide_txt;
    std::vector<engine::Ref<engine::Image>> SignalLights;  // red, yellow, green lamp
    std::string Red, Green, Yellow, NoLight;
    engine::Ref<engine::GameObject> win_menu;
    engine::Ref<engine::GameObject> missionwin_menu;
    engine::Ref<engine::GameObject> Fail_menu;
    engine::Ref<engine::GameObject> Pause_menu;
    engine::Ref<engine::GameObject> control_menu;
    engine::Ref<engine::GameObject> Control_Set;
    engine::Ref<engine::GameObject> Left_Btn, Right_Btn;
    engine::Ref<engine::GameObject> Loadingscreen;
    engine::Ref<engine::GameObject> Decouple_Btn;

    void setLocomotive(engine::GameObject* newTrain);

    void ToggleEngine();
    void ToggleLights();
    void ToggleInternalLights();
    void Honk();
    void ToggleBell();
    void Emergency();
    void DecoupleWagon();
    void ToggleGear();
    void CamChange(int index);
    void CameraLeft_Btn();
    void CameraRight_Btn();
    void Toggle_Cabincam();
    void CabinDoor();
    void ToggleWipers();
    void TogglePantograph();
    void Horn2();
    void Toggle_ML_white();
    void DisplayMsg(std::string msg);

    void GameWin();
    void GameWinMissionMode();
    void GameFail();
    void Pause();
    void Resume();
    void home();
    void Retry();
    void carrierMenu();
    void Showloadingscreen();
    void Hideloadingscreen();
    void resetcontrols();
    void ChangeSpeedLimit(int limit);
    void ChangeSignalLight(int lightNo);
    void SwitchTrain();

    // What the panel is bound to now (tests, the debug inspector).
    ILocomotive* Locomotive() const;
    MyAnimationController* AnimationController() const;
    int CurrentGear() const { return Gear; }
    int CurrentCameraIndex() const { return currentCamera_index; }
    bool ControlFirstTime() const { return controlfirsttime; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    engine::Routine PantographSequence();

    int Gear = 1;
    engine::Ref<ILocomotive> _locomotive;
    engine::Ref<ITrainDoorsController> _doorController;
    engine::Ref<MyAnimationController> _myanimationcomtroller;
    engine::Ref<cameraManager> Cm;
    int currentCamera_index = 0;
    bool controlfirsttime = true;
};

RAILDUTY_BEHAVIOUR(DemoUI_v3, FIELD(train), FIELD(accelerationSlider), FIELD(brakeSlider), FIELD(E1), FIELD(E2),
                   FIELD(F1), FIELD(R2), FIELD(EmergencyBrake), FIELD(forward_reverse), FIELD(FW_text),
                   FIELD(Speed_txt), FIELD(SpeedLimit_txt), FIELD(Guide_txt), FIELD(SignalLights), FIELD(Red),
                   FIELD(Green), FIELD(Yellow), FIELD(NoLight), FIELD(win_menu), FIELD(missionwin_menu),
                   FIELD(Fail_menu), FIELD(Pause_menu), FIELD(control_menu), FIELD(Control_Set), FIELD(Left_Btn),
                   FIELD(Right_Btn), FIELD(Loadingscreen), FIELD(Decouple_Btn), OPERATION(setLocomotive),
                   OPERATION(ToggleEngine), OPERATION(ToggleLights), OPERATION(ToggleInternalLights), OPERATION(Honk),
                   OPERATION(ToggleBell), OPERATION(Emergency), OPERATION(DecoupleWagon), OPERATION(ToggleGear),
                   OPERATION(CamChange), OPERATION(CameraLeft_Btn), OPERATION(CameraRight_Btn),
                   OPERATION(Toggle_Cabincam), OPERATION(CabinDoor), OPERATION(ToggleWipers),
                   OPERATION(TogglePantograph), OPERATION(Horn2), OPERATION(Toggle_ML_white), OPERATION(DisplayMsg),
                   OPERATION(GameWin), OPERATION(GameWinMissionMode), OPERATION(GameFail), OPERATION(Pause),
                   OPERATION(Resume), OPERATION(home), OPERATION(Retry), OPERATION(carrierMenu),
                   OPERATION(Showloadingscreen), OPERATION(Hideloadingscreen), OPERATION(resetcontrols),
                   OPERATION(ChangeSpeedLimit), OPERATION(ChangeSignalLight), OPERATION(SwitchTrain));
