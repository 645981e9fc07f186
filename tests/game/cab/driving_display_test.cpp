/*
 * Drives the cab display against a real train, built from the shipped vehicle templates on a
 * straight test track. Levers and buttons are set on the display, frames are run, and the result
 * is read from the locomotive, its cameras and doors, or the display's texts and images. Lever
 * values and readouts pass between display and train during a frame, which is why most checks run
 * at least one frame first. Later groups cover an unbound display, the scene changes behind its
 * menu buttons, and the advertisement shown on failure. Pause state, the stored choices and the ad
 * service's state outlive a single test, so the fixtures set or reset them.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/content/asset_database.h"
#include "engine/content/instantiate.h"
#include "engine/content/scene_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/media/media.h"
#include "engine/physics/colliders.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/ui.h"
#include "game/ads/AdsController.h"
#include "game/cab/MyAnimationController.h"
#include "game/cab/SignalSystem.h"
#include "game/cab/SpeedLimitSensor.h"
#include "game/cab/TrainDoorsController.h"
#include "game/cab/TrainSpeedMonitor.h"
#include "game/cab/cab_format.h"
#include "game/cab/cameraManager.h"
#include "game/progress/progress.h"
#include "game/rail/Route.h"
#include "game/rail/Spline.h"
#include "game/rail/SplineBasedLocomotive.h"
#include "game/rail/SplineBasedWagon.h"
#include "game/rail/route_holder.h"
#include "platform/ads/ad_network.h"
#include "platform/settings/settings.h"
#include "tests/game/cab/cab_display_support.h"
#include "tests/support/scoped_test_stores.h"

namespace {

using cabtest::kFrame;
namespace keys = progress::keys;

int Frames(double seconds) { return static_cast<int>(std::lround(seconds / kFrame)); }

engine::GameObject* Shipped(engine::Runtime& runtime, const std::string& path) {
    engine::LoadResult loaded;
    engine::GameObject* root = runtime.assets().LoadTemplate(path, loaded);
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
    // return a pointer.
    EXPECT_TRUE(loaded.ok()) << loaded.error;
    return root;
}

// The parts the locomotive template carries for the cab (the speed readout, the doors and the
// rig with the cab animations), added here where the vehicle template does not have them yet.
template <class T>
T* Ensure(engine::GameObject* object) {
    // Looks through the children first, so a part the template already carries is used and not
    // doubled.
    if (T* found = object->GetComponentInChildren<T>()) return found;
    return object->AddComponent<T>();
}

// A locomotive and a coach from the shipped vehicle templates, put on a route the way train
// composition does: route first, then the wagons, then the start position.
struct ComposedTrain {
    // None of these pointers own anything; the objects belong to the running scene.
    engine::GameObject* root = nullptr;
    SplineBasedLocomotive* locomotive = nullptr;
    engine::GameObject* coach = nullptr;
    TrainSpeedMonitor* monitor = nullptr;
    TrainDoorsController* doors = nullptr;
    cameraManager* rig = nullptr;
    MyAnimationController* animations = nullptr;

    // Lets a test write train->Speed_KPH() for the locomotive itself, while train.monitor or
    // train.rig, with a dot, names the parts around it.
    SplineBasedLocomotive* operator->() const { return locomotive; }
};

ComposedTrain Compose(engine::Runtime& runtime, const Route& route, float start = 0.2f) {
    ComposedTrain t;
    t.root = engine::Instantiate(Shipped(runtime, "templates/vehicles/locomotive.json"));
    t.locomotive = t.root->GetComponent<SplineBasedLocomotive>();
    t.monitor = Ensure<TrainSpeedMonitor>(t.root);
    t.doors = Ensure<TrainDoorsController>(t.root);
    t.rig = t.root->GetComponentInChildren<cameraManager>();
    // The rig is added only when the locomotive template has none. It is parented to the
    // locomotive, so the same search in the children then finds it.
    if (!t.rig) {
        engine::Instantiate(Shipped(runtime, "templates/cab/cab_rig.json"), t.root->transform());
        t.rig = t.root->GetComponentInChildren<cameraManager>();
    }
    // Looked up after the rig is in place, because the animations may arrive with it.
    t.animations = t.root->GetComponentInChildren<MyAnimationController>();
    t.coach = engine::Instantiate(Shipped(runtime, "templates/vehicles/passenger_coach.json"));
    t.locomotive->AssignRoute(route, start);
    // Clears the wagon list first, so the coach added next is the only wagon.
    t.locomotive->RemoveAllWagons();
    t.locomotive->AddWagons({t.coach});
    // Comes last, because the wagons' places depend on both the route position and the finished
    // wagon list.
    t.locomotive->CalculateWagonsPositions();
    return t;
}

// Straight track along +Z, far longer than any test drives.
Route StraightRoute(float length = 1000.0f) {
    std::vector<engine::Ref<Spline>> pieces;
    float z = 0.0f;
    for (int i = 0; i < 2; ++i, z += length / 2.0f) {
        // The pieces are scene objects, so a Runtime must exist before this function is called.
        auto* piece = engine::GameObject::Create("Piece")->AddComponent<Spline>();
        const glm::vec3 from(0.0f, 0.0f, z), to(0.0f, 0.0f, z + length / 2.0f);
        // The control points are evenly spaced at thirds. For the default length the first piece
        // has z = 0, 166.7, 333.3 and 500, and the second starts at 500, so there is no gap
        // between them.
        piece->SetControlPoints({from, from + (to - from) / 3.0f, from + (to - from) * (2.0f / 3.0f), to});
        pieces.emplace_back(piece);
    }
    Route route("Test route");
    route.SetSplines(std::move(pieces));
    // Works on the splines the route holds, so it has to follow SetSplines.
    RouteHolder::NormalizeRoute(route);
    return route;
}

// A display bound to a composed train, the rig given its targets as a mode controller does,
// through the first frame.
class DrivingTest : public ::testing::Test {
protected:
    // The order of these members matters, since they are initialised from top to bottom: the track
    // needs the runtime, and the train needs both.
    test_support::ScopedTestStores stores;
    engine::Runtime runtime;
    Route route = StraightRoute();
    ComposedTrain train = Compose(runtime, route);
    cabtest::DisplayParts display = cabtest::MakeDisplay();

    void SetUp() override {
        // Fatal, because the lines below and the tests use these pointers without checking them
        // again.
        ASSERT_TRUE(train.locomotive && train.rig && train.animations);
        display.display->setLocomotive(train.root);
        // The order sets the target numbers the camera test relies on: 0 is the locomotive, 1 the
        // coach.
        train.rig->FillTargets({train.root->transform(), train.coach->transform()});
        runtime.Frame(kFrame);
    }
    // The flag is static, so a test that ends while paused would mute the ones after it.
    void TearDown() override { engine::AudioSource::pause = false; }

    void RunSeconds(double seconds) { runtime.RunFrames(Frames(seconds), kFrame); }
    DemoUI_v3& ui() { return *display.display; }
};

TEST_F(DrivingTest, BindingFindsTheTrainsPartsAndHandsItTheReadout) {
    // The display hands out the interface, so the locomotive is cast to the same type before the
    // two pointers are compared.
    EXPECT_EQ(ui().Locomotive(), static_cast<ILocomotive*>(train.locomotive));
    EXPECT_EQ(ui().train.Get(), train.root);
    EXPECT_EQ(train.monitor->outputText.Get(), display.speed);

    // A null train must not unbind the current one.
    ui().setLocomotive(nullptr);
    EXPECT_EQ(ui().Locomotive(), static_cast<ILocomotive*>(train.locomotive)) << "an empty train is ignored";

    // Binding again changes none of the driver's settings.
    display.throttle->SetValue(0.3f);
    // The train stands still, so the direction may change, and the gear goes from 1 to -1. Binding
    // again has to keep both this and the lever at 0.3.
    ui().ToggleGear();
    ui().setLocomotive(train.root);
    EXPECT_EQ(ui().CurrentGear(), -1);
    EXPECT_FLOAT_EQ(display.throttle->value(), 0.3f);
}

TEST_F(DrivingTest, ThrottleLeverTimesTheDirectionDrivesTheLocomotive) {
    display.throttle->SetValue(0.6f);
    // The display passes the lever on during the frame, not at the moment it is set.
    runtime.Frame(kFrame);
    EXPECT_FLOAT_EQ(train->Acceleration(), 0.6f);

    display.throttle->SetValue(0.0f);
    RunSeconds(0.5);
    // Checks the condition for the next step: ToggleGear refuses at 5 km/h and above, and the
    // reverse checks would then fail for the wrong reason.
    ASSERT_LT(std::abs(train->Speed_KPH()), 5.0f);
    ui().ToggleGear();
    display.throttle->SetValue(0.6f);
    runtime.Frame(kFrame);
    // The lever has no negative side. The sign comes from the gear: 0.6 * -1 = -0.6.
    EXPECT_FLOAT_EQ(train->Acceleration(), -0.6f) << "the throttle is negative in reverse";
    RunSeconds(3.0);
    EXPECT_LT(train->Speed_KPH(), -2.0f) << "the train runs backwards";
    // The readout shows half the speed without its sign, so -10 km/h would read 5.
    EXPECT_EQ(display.speed->text, FormatWhole(std::abs(train->Speed_KPH() * 0.5f)));
}

TEST_F(DrivingTest, TheBrakeLeverFollowsTheAutomaticBrakeAndWorksWhenItIsOff) {
    ASSERT_TRUE(train->AutomaticBrakes());
    display.throttle->SetValue(0.25f);
    RunSeconds(0.1);
    EXPECT_FALSE(display.brake->enabled()) << "no input while the brake is automatic";
    // With the automatic brake on, the brake settles at what the throttle leaves over: 1 - 0.25 =
    // 0.75. The lever only displays it.
    EXPECT_FLOAT_EQ(train->Brake(), 0.75f);
    EXPECT_FLOAT_EQ(display.brake->value(), 0.75f);
    display.brake->SetValue(0.1f);  // a touch that gets through anyway changes nothing
    RunSeconds(0.1);
    EXPECT_FLOAT_EQ(train->Brake(), 0.75f);
    EXPECT_FLOAT_EQ(display.brake->value(), 0.75f);

    // Once the automatic brake is off, the lever turns from a display into an input, starting with
    // the next frame.
    train->SetAutomaticBrakes(false);
    runtime.Frame(kFrame);
    EXPECT_TRUE(display.brake->enabled());
    display.brake->SetValue(0.4f);
    runtime.Frame(kFrame);
    EXPECT_FLOAT_EQ(train->Brake(), 0.4f);
    // Zero must be passed on like any other value, otherwise the brake could never be released.
    display.brake->SetValue(0.0f);
    runtime.Frame(kFrame);
    EXPECT_FLOAT_EQ(train->Brake(), 0.0f);
}

TEST_F(DrivingTest, DirectionChangesOnlyBelowFiveKilometresAnHour) {
    struct Case {
        float kph;
        bool changes;
    };
    // The limit is exclusive and ignores the sign: 4.9 and -4.9 still change direction, 5.0 and
    // -5.0 do not. The first three cases change it, 1 to -1 to 1 to -1, and the last three leave
    // it, which is why the test ends in reverse.
    const Case cases[] = {{0.0f, true}, {4.9f, true}, {-4.9f, true}, {5.0f, false}, {-5.0f, false}, {37.0f, false}};
    for (const auto& c : cases) {
        // The locomotive's own km/h, set on its follower between two frames.
        train->speed = c.kph;
        // No frame has run since the speed was set, so the locomotive must report exactly the
        // value of this case.
        ASSERT_FLOAT_EQ(train->Speed_KPH(), c.kph);
        const int gear = ui().CurrentGear();
        const std::string sprite = display.direction->sprite;
        ui().ToggleGear();
        EXPECT_EQ(ui().CurrentGear(), c.changes ? -gear : gear) << c.kph;
        EXPECT_EQ(display.direction->sprite == sprite, !c.changes) << c.kph;
        // The caption has to agree with the image in either direction, whether or not this press
        // changed anything.
        EXPECT_EQ(display.caption->text, display.direction->sprite == "F1" ? "FORWARD" : "REVERSE") << c.kph;
    }
    EXPECT_EQ(ui().CurrentGear(), -1);
    EXPECT_EQ(display.direction->sprite, "R2");
    EXPECT_EQ(display.caption->text, "REVERSE");
}

TEST_F(DrivingTest, EmergencyButtonTogglesTheBrakeAndItsImage) {
    // The first press applies the brake and shows E2, the second releases it and shows E1 again.
    ui().Emergency();
    EXPECT_TRUE(train->EmergencyBrakes());
    EXPECT_EQ(display.emergency->sprite, "E2");
    ui().Emergency();
    EXPECT_FALSE(train->EmergencyBrakes());
    EXPECT_EQ(display.emergency->sprite, "E1");
}

TEST_F(DrivingTest, CabButtonsReachTheLocomotive) {
    // The starting states come from the templates, so they are recorded first and the test only
    // asks that each one flips.
    const bool headLight = train->ExternalLights().front()->enabled();
    const bool cabLight = train->InternalLights().front()->enabled();
    ui().ToggleLights();
    ui().ToggleInternalLights();
    EXPECT_NE(train->ExternalLights().front()->enabled(), headLight);
    EXPECT_NE(train->InternalLights().front()->enabled(), cabLight);
    ui().Honk();
    EXPECT_TRUE(train->HornSFX()->isPlaying());
    ui().ToggleBell();
    EXPECT_TRUE(train->BellOn());
    const bool engine = train->EnginesOn();
    ui().ToggleEngine();
    EXPECT_NE(train->EnginesOn(), engine);
    // The coach must be coupled beforehand, otherwise finding it uncoupled afterwards would prove
    // nothing about the button.
    ASSERT_TRUE(train.coach->GetComponent<SplineBasedWagon>()->IsConected());
    ui().DecoupleWagon();
    EXPECT_FALSE(train.coach->GetComponent<SplineBasedWagon>()->IsConected());

    ui().ToggleWipers();
    EXPECT_TRUE(train.animations->IsWiping());
    const bool markers = train.animations->MarkerLight_White->activeSelf();
    ui().Toggle_ML_white();
    EXPECT_NE(train.animations->MarkerLight_White->activeSelf(), markers);
}

TEST(DrivingReadout, IsHalfTheSpeedRoundedAndNeverNegative) {
    test_support::ScopedTestStores stores;
    struct Case {
        float maxSpeed;
        float throttle;
        SpeedUnits unit;
        const char* shown;
    };
    // The speed settles at the top speed times the throttle, and the readout halves it: 76 * 0.5 =
    // 38 shows 19. In the second row 75.2 * 0.5 = 37.6 halves to 18.8, which would show 18 if it
    // were cut off and not rounded.
    const Case cases[] = {
        {76.0f, -0.5f, SpeedUnits::kph, "19"},  // -38 km/h
        {75.2f, -0.5f, SpeedUnits::kph, "19"},  // -37.6 km/h: 18.8 to the nearest whole number
        {70.0f, 0.0f, SpeedUnits::kph, "0"},
        {50.0f, 1.0f, SpeedUnits::mph, "25"},  // 50 mph, halved
    };
    for (const auto& c : cases) {
        engine::Runtime world;
        Route track = StraightRoute();
        ComposedTrain t = Compose(world, track, 0.9f);  // room to run either way
        t->SetMaxSpeed(c.maxSpeed);
        t->SetSpeedUnit(c.unit);
        // The automatic brake also brakes at part throttle, 0.75 at a throttle of 0.25 for
        // instance, and would keep the train from settling at the speed the table expects.
        t->SetAutomaticBrakes(false);
        cabtest::DisplayParts d = cabtest::MakeDisplay();
        d.display->setLocomotive(t.root);
        world.Frame(kFrame);
        // The train has not moved yet, so the gear can change. The lever then takes only the size
        // of the throttle.
        if (c.throttle < 0.0f) d.display->ToggleGear();
        d.throttle->SetValue(std::abs(c.throttle));
        // Long enough for the train to reach its steady speed, since the shown number is compared
        // exactly.
        world.RunFrames(Frames(20.0), kFrame);
        EXPECT_EQ(d.speed->text, c.shown) << c.maxSpeed << " x " << c.throttle;
        // The monitor's values carry no sign, even where the locomotive runs backwards.
        EXPECT_GE(t.monitor->Kph(), 0.0f);
        EXPECT_GE(t.monitor->Mph(), 0.0f);
    }
}

TEST_F(DrivingTest, AnUnknownSpeedUnitLeavesTheReadoutAndAReleasedTrainStopsWritingIt) {
    display.speed->text = "shown";
    // A value for which the monitor has no readout: it must leave the text alone rather than clear
    // it.
    train->SetSpeedUnit(static_cast<SpeedUnits>(7));
    runtime.Frame(kFrame);
    EXPECT_EQ(display.speed->text, "shown");

    train->SetSpeedUnit(SpeedUnits::kph);
    runtime.Frame(kFrame);
    // Shows that the monitor does write again, so the silence after the release below really comes
    // from the release.
    EXPECT_EQ(display.speed->text, "0");
    // Letting go of the train clears the monitor's text reference, so the old train can no longer
    // write to the display.
    ui().SwitchTrain();
    EXPECT_FALSE(train.monitor->outputText);
    display.speed->text = "left alone";
    runtime.Frame(kFrame);
    EXPECT_EQ(display.speed->text, "left alone");
}

TEST_F(DrivingTest, PantographShowsItsCameraAndTogglesTheEngineAfterThreeSecondsOfGameTime) {
    // Camera 3 is chosen so that the return to it can be told from the pantograph camera in slot
    // 1.
    ui().CamChange(3);
    ASSERT_EQ(train.rig->CurrentCam(), 3);
    const bool engineBefore = train->EnginesOn();

    ui().TogglePantograph();
    EXPECT_TRUE(train.rig->Cam(1)->activeSelf()) << "the pantograph camera at once";
    EXPECT_FALSE(train.rig->Cam(3)->activeSelf());
    EXPECT_TRUE(train.animations->PantoRaised());
    // Just short of the three seconds, so the engine must not have changed yet.
    RunSeconds(2.9);
    EXPECT_EQ(train->EnginesOn(), engineBefore);

    // Paused time does not count.
    ui().Pause();
    // Ten seconds of frames at time scale 0 add nothing to the wait.
    runtime.RunFrames(Frames(10.0), kFrame);
    EXPECT_EQ(train->EnginesOn(), engineBefore);
    ui().Resume();
    // The game time since the press is now 2.9 + 0.2 = 3.1 seconds, so the routine has finished.
    RunSeconds(0.2);
    EXPECT_NE(train->EnginesOn(), engineBefore);
    EXPECT_TRUE(train.rig->Cam(3)->activeSelf()) << "back to the camera chosen last";
    EXPECT_FALSE(train.rig->Cam(1)->activeSelf());
    EXPECT_TRUE(display.controlSet->activeSelf()) << "revealed by the first sequence";
    EXPECT_FALSE(ui().ControlFirstTime());

    // Two presses within 3 seconds: two pantograph moves and, 3 seconds after each, two engine
    // toggles; the controls are not revealed again.
    display.controlSet->SetActive(false);
    ui().TogglePantograph();
    RunSeconds(1.0);
    ui().TogglePantograph();
    // The first sequence raised the pantograph, so the second press lowered it and this third one
    // raises it again.
    EXPECT_TRUE(train.animations->PantoRaised());
    // 3.1 seconds after the earlier press and 2.1 after the later one: only the first toggle has
    // happened, which brings the engine back to its starting state.
    RunSeconds(2.1);
    EXPECT_EQ(train->EnginesOn(), engineBefore);
    // Now 3.1 seconds after the later press as well, so the second toggle has flipped the engine
    // again.
    RunSeconds(1.0);
    EXPECT_NE(train->EnginesOn(), engineBefore);
    EXPECT_FALSE(display.controlSet->activeSelf());
}

TEST_F(DrivingTest, CameraButtonsChooseListedCamerasAndTheArrowsFollowTheChoice) {
    engine::GameObject* rightDoor = engine::GameObject::Create("RightDoorCam");
    engine::GameObject* leftDoor = engine::GameObject::Create("LeftDoorCam");
    // Puts plain objects into slots 9 and 10, so the test can read directly which of the two is
    // shown.
    train.rig->FillCam(9, rightDoor);
    train.rig->FillCam(10, leftDoor);

    ui().CamChange(9);
    EXPECT_EQ(ui().CurrentCameraIndex(), 9);
    EXPECT_TRUE(display.left->activeSelf() && display.right->activeSelf());
    // At the door cameras the arrows pick a side: left shows slot 10, right shows slot 9.
    ui().CameraLeft_Btn();
    EXPECT_TRUE(leftDoor->activeSelf());
    EXPECT_FALSE(rightDoor->activeSelf());
    ui().CameraRight_Btn();
    EXPECT_TRUE(rightDoor->activeSelf());
    EXPECT_FALSE(leftDoor->activeSelf());

    // Camera 3 has nothing to step through, so the arrows disappear. The cab camera toggle works
    // here.
    ui().CamChange(3);
    EXPECT_FALSE(display.left->activeSelf() || display.right->activeSelf());
    const bool cab1 = train.rig->Cab1();
    ui().Toggle_Cabincam();
    EXPECT_NE(train.rig->Cab1(), cab1);

    ui().CamChange(20);  // a slot no vehicle fills (the coach's cameras take 5 to 10)
    // Choosing an empty slot is ignored: the index stays at 3 and the arrows stay hidden.
    EXPECT_EQ(ui().CurrentCameraIndex(), 3);
    EXPECT_FALSE(display.left->activeSelf());

    ui().CamChange(0);
    EXPECT_TRUE(display.left->activeSelf() && display.right->activeSelf());
    ui().Toggle_Cabincam();  // only at the cab camera
    // Still different from the first reading, because it flipped once at camera 3 and the press at
    // camera 0 changed nothing.
    EXPECT_NE(train.rig->Cab1(), cab1);
    ui().CameraLeft_Btn();
    // At camera 0 the arrows step through the targets filled in SetUp, from 0 for the locomotive
    // to 1 for the coach.
    EXPECT_EQ(train.rig->CurrentTarget(), 1) << "the left arrow steps towards the last wagon";
    ASSERT_NE(train.rig->Orbit(), nullptr);
    EXPECT_EQ(train.rig->Orbit()->Follow.Get(), train.coach->transform());
    ui().CameraRight_Btn();
    EXPECT_EQ(train.rig->CurrentTarget(), 0);
}

TEST_F(DrivingTest, EndOfTripPanelsStopTheEngineAndHideTheControls) {
    // Pairs a display method with the panel it must open, both as pointers to members, so one loop
    // covers the three endings.
    struct Case {
        void (DemoUI_v3::*end)();
        engine::GameObject* cabtest::DisplayParts::*panel;
    };
    const Case cases[] = {{&DemoUI_v3::GameWin, &cabtest::DisplayParts::win},
                          {&DemoUI_v3::GameWinMissionMode, &cabtest::DisplayParts::missionWin},
                          {&DemoUI_v3::GameFail, &cabtest::DisplayParts::fail}};
    for (const auto& c : cases) {
        // The case before hid the controls and stopped the engine, so both are set again to give
        // this one something to change.
        display.controls->SetActive(true);
        train->SetEnginesOn(true);
        (ui().*c.end)();
        EXPECT_TRUE((display.*c.panel)->activeSelf());
        EXPECT_FALSE(train->EnginesOn());
        EXPECT_FALSE(display.controls->activeSelf());
        (display.*c.panel)->SetActive(false);
    }
    ui().Showloadingscreen();
    EXPECT_TRUE(display.loading->activeSelf());
    ui().Hideloadingscreen();
    EXPECT_FALSE(display.loading->activeSelf());
    ui().DisplayMsg("Stop at the platform");
    EXPECT_EQ(display.guide->text, "Stop at the platform");
}

TEST_F(DrivingTest, PauseFreezesTheTrainAndTheSoundUntilResumed) {
    display.throttle->SetValue(1.0f);
    // Gets the train moving, so that standing still during the pause is an effect of the pause.
    RunSeconds(3.0);
    const float z = train.root->transform()->position().z;
    ui().Pause();
    EXPECT_TRUE(display.pause->activeSelf());
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_TRUE(engine::AudioSource::pause);
    RunSeconds(2.0);
    // No game time passes, so the position must not drift at all.
    EXPECT_FLOAT_EQ(train.root->transform()->position().z, z);

    ui().Resume();
    EXPECT_FALSE(display.pause->activeSelf());
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_FALSE(engine::AudioSource::pause);
    RunSeconds(0.5);
    // The throttle was never moved back, so the train goes on by itself after resuming.
    EXPECT_GT(train.root->transform()->position().z, z);
}

TEST_F(DrivingTest, ALaterTrainTakesOverAndAPendingPantographActsOnIt) {
    // The second train gets its own track, so the two share no splines.
    Route secondTrack = StraightRoute();
    ComposedTrain next = Compose(runtime, secondTrack);
    runtime.Frame(kFrame);
    // From here on, levers, images, limit and lamps are moved away from their resting values, so
    // the checks after SwitchTrain can tell a reset from something that was never touched.
    display.throttle->SetValue(0.5f);
    display.brake->SetValue(0.3f);
    ui().Emergency();
    ui().ToggleGear();
    ui().ChangeSpeedLimit(20);
    ui().ChangeSignalLight(0);
    ui().CamChange(0);
    train->SetEnginesOn(true);
    next->SetEnginesOn(true);

    // Starts the three second wait while the first train is still bound. The train is switched one
    // second into it.
    ui().TogglePantograph();
    RunSeconds(1.0);
    ui().SwitchTrain();
    EXPECT_FALSE(train->EnginesOn());
    // Slots in the camera list may be empty, so each is tested before it is read.
    for (int i = 0; i < static_cast<int>(train.rig->cams.size()); ++i)
        if (train.rig->Cam(i)) {
            EXPECT_FALSE(train.rig->Cam(i)->activeSelf()) << i;
        }
    EXPECT_FALSE(train.monitor->outputText);
    EXPECT_EQ(display.throttle->value(), 0.0f);
    EXPECT_EQ(display.brake->value(), 0.0f);
    EXPECT_EQ(display.emergency->sprite, "E1");
    EXPECT_EQ(display.direction->sprite, "F1");
    EXPECT_EQ(display.limit->text, "50");
    // The lamps go back to lit green and the limit to 50, although signal 0 and a limit of 20 were
    // set before.
    EXPECT_EQ(display.Lamps(), "dark dark green-lit");
    EXPECT_EQ(ui().CurrentGear(), -1) << "the direction itself stays as it was";

    ui().setLocomotive(next.root);
    EXPECT_EQ(next.monitor->outputText.Get(), display.speed);
    // 1.0 + 2.1 = 3.1 seconds after the press, so the pending toggle has run and switched the
    // second train's engine from on to off.
    RunSeconds(2.1);
    EXPECT_FALSE(next->EnginesOn()) << "the routine reads the train bound when it resumes";
    // The first train's engine was already off, so a toggle that still reached it would show up
    // here as on.
    EXPECT_FALSE(train->EnginesOn());
}

TEST_F(DrivingTest, SpeedBoardsAnswerOnlyTheLocomotiveOfARealTrain) {
    SignalSystem* signals = engine::GameObject::Create("Signals")->AddComponent<SignalSystem>();
    // Makes a speed board: a trigger box centred on the track line at the given z, 8 wide and 1
    // deep, with the sensor that reports the limit.
    auto board = [](const char* name, float z, int limit) {
        engine::GameObject* o = engine::GameObject::Create(name);
        o->transform()->SetPosition({0.0f, 2.0f, z});
        auto* volume = o->AddComponent<engine::BoxCollider>();
        volume->isTrigger = true;
        volume->size = {8.0f, 6.0f, 1.0f};
        o->AddComponent<SpeedLimitSensor>()->SpeedLimit = limit;
    };
    // Under the coach, behind the locomotive, and one ahead of it.
    const float coachZ = train.coach->transform()->position().z;
    const float locoZ = train.root->transform()->position().z;
    // The two boards carry different limits, so the result tells which of them answered: 20 would
    // mean the coach had set it off.
    board("Under the coach", coachZ, 20);
    board("Ahead", locoZ + 40.0f, 80);
    RunSeconds(0.5);
    EXPECT_EQ(signals->CurrentSpeedLimit(), 50) << "the coach standing in a board changes nothing";
    // The text still has its initial dashes, so no limit was sent to the display either.
    EXPECT_EQ(display.limit->text, "--");

    display.throttle->SetValue(1.0f);
    // Stops as soon as the limit changes. The 30 second cap turns a board that never answers into
    // a failed check and not an endless loop.
    for (int i = 0; i < Frames(30.0) && signals->CurrentSpeedLimit() == 50; ++i) runtime.Frame(kFrame);
    EXPECT_EQ(signals->CurrentSpeedLimit(), 80);
    EXPECT_EQ(display.limit->text, "80");
    EXPECT_EQ(display.Lamps(), "dark dark green-lit");
    // The limit must hold while the coach passes the board as well.
    RunSeconds(10.0);  // the coach follows through the same board
    EXPECT_EQ(signals->CurrentSpeedLimit(), 80);
}

TEST(DrivingUnbound, AnUnboundDisplayWritesNothing) {
    test_support::ScopedTestStores stores;
    engine::Runtime world;
    Route track = StraightRoute();
    ComposedTrain t = Compose(world, track);
    cabtest::DisplayParts d = cabtest::MakeDisplay();
    world.Frame(kFrame);
    // Set directly on the locomotive. A display that wrote to it without being bound would replace
    // 0.7 with its own lever value of 0.2.
    t->SetAcceleration(0.7f);
    d.throttle->SetValue(0.2f);
    d.display->ToggleEngine();
    d.display->Honk();
    d.display->ToggleGear();
    d.display->CamChange(0);
    d.display->TogglePantograph();
    // Longer than the three second pantograph wait, so a late engine toggle would show as well.
    world.RunFrames(Frames(4.0), kFrame);
    EXPECT_FLOAT_EQ(t->Acceleration(), 0.7f);
    // Without a train the gear button does nothing, so the direction keeps its starting value of
    // 1.
    EXPECT_EQ(d.display->CurrentGear(), 1);
    EXPECT_TRUE(t->EnginesOn());
}

// --- the display's scene changes, on a tiny scene table ---

class DisplayScenes : public ::testing::Test {
protected:
    test_support::ScopedTestStores stores;
    engine::Runtime runtime;

    static std::string Fixture(const char* name) {
        // Resolved against the working directory, so the tests must be started from the folder
        // that holds "tests".
        return std::filesystem::absolute("tests/game/cab/fixtures/" + std::string(name)).string();
    }
    void SetUp() override {
        // Fills the table before any scene opens: 1 is the menu, 2 the levels and 3 the gameplay
        // scene. The expected scene numbers below refer to these.
        runtime.sceneManager().SetTable(
            {{1, Fixture("menu_scene.json")}, {2, Fixture("levels_scene.json")}, {3, Fixture("gameplay_scene.json")}});
        OpenGameplay();
    }
    void TearDown() override {
        engine::AudioSource::pause = false;
        engine::Time::SetTimeScale(1.0f);
    }
    void OpenGameplay() {
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(runtime.sceneManager().LoadSceneFileNow(Fixture("gameplay_scene.json"), 3).ok());
        runtime.Frame(kFrame);
        // The scene brings its own display, which has registered itself by the end of the first
        // frame. The tests reach it through this static reference.
        ASSERT_TRUE(DemoUI_v3::instance);
    }
    int SceneAfterAFewFrames() {
        // A scene change is not complete within the call that asks for it, so a few frames pass
        // before the index is read.
        runtime.RunFrames(5, kFrame);
        return engine::SceneManagement::GetActiveSceneBuildIndex();
    }
};

TEST_F(DisplayScenes, MenuButtonGoesWhereTheStoredModeCameFrom) {
    struct Case {
        int mode;
        int scene;
    };
    // Mode 0 returns to the levels, modes 1 and 2 to the menu. Mode 5 matches no destination, so
    // the gameplay scene stays open.
    const Case cases[] = {{0, 2}, {1, 1}, {2, 1}, {5, 3}};
    for (const auto& c : cases) {
        // The case before may have left the gameplay scene, and its display with it.
        OpenGameplay();
        progress::Set(keys::GameMode, c.mode);
        DemoUI_v3::instance->Pause();
        DemoUI_v3::instance->carrierMenu();
        EXPECT_EQ(SceneAfterAFewFrames(), c.scene) << "mode " << c.mode;
        // Must hold for mode 5 too: even when no scene is loaded, the button ends the pause.
        EXPECT_EQ(engine::Time::timeScale(), 1.0f) << "mode " << c.mode;
        EXPECT_FALSE(engine::AudioSource::pause) << "mode " << c.mode;
    }
}

// Pause, the pause panel's menu button, a menu, then the next trip: it runs in time and with sound.
TEST_F(DisplayScenes, ATripReachedThroughPauseAndTheMenuRunsWithTimeAndSound) {
    progress::Set(keys::GameMode, 0);
    DemoUI_v3::instance->Pause();
    DemoUI_v3::instance->carrierMenu();
    ASSERT_EQ(SceneAfterAFewFrames(), 2);
    OpenGameplay();
    // The clock is read as a difference, since it does not start from zero here. 30 frames at full
    // time scale must add half a second.
    const float before = engine::Time::time();
    runtime.RunFrames(30, kFrame);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_NEAR(engine::Time::time() - before, 30 * kFrame, 1e-3) << "game time runs";
    EXPECT_FALSE(engine::AudioSource::pause) << "sound plays";
}

TEST_F(DisplayScenes, HomeAndRetryLeaveThePauseBehind) {
    // This reference turns false once its display is destroyed, which shows that Retry really
    // rebuilt the scene even though the build index stays 3.
    const engine::Ref<DemoUI_v3> paused = DemoUI_v3::instance;
    DemoUI_v3::instance->Pause();
    DemoUI_v3::instance->Retry();
    // Read before another frame runs, so the pause ends within the call itself and the new scene
    // never starts frozen.
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_FALSE(engine::AudioSource::pause);
    runtime.Frame(kFrame);
    EXPECT_EQ(engine::SceneManagement::GetActiveSceneBuildIndex(), 3);
    EXPECT_FALSE(paused) << "the scene was reloaded";
    ASSERT_TRUE(DemoUI_v3::instance) << "the reloaded scene brings its own display";

    DemoUI_v3::instance->Pause();
    DemoUI_v3::instance->home();
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_FALSE(engine::AudioSource::pause);
    runtime.Frame(kFrame);
    EXPECT_EQ(engine::SceneManagement::GetActiveSceneBuildIndex(), 3) << "not switched in the frame it was asked";
    // The file is read on a worker thread: give it real time, frame by frame.
    for (int i = 0; i < 2000 && engine::SceneManagement::GetActiveSceneBuildIndex() != 1; ++i) {
        runtime.Frame(kFrame);
        // Up to 2000 rounds of at least 1 ms give the worker two seconds or more, and the loop
        // ends as soon as the menu scene is active.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(engine::SceneManagement::GetActiveSceneBuildIndex(), 1) << "loaded asynchronously";
}

TEST_F(DisplayScenes, ASecondDisplayRemovesItself) {
    DemoUI_v3* first = DemoUI_v3::instance.Get();
    engine::GameObject::Create("Second display")->AddComponent<DemoUI_v3>();
    // The second display notices the first one when it starts, within this frame.
    runtime.Frame(kFrame);
    EXPECT_EQ(DemoUI_v3::instance.Get(), first);
    // The whole object is gone, not just its display component.
    EXPECT_EQ(engine::GameObject::Find("Second display"), nullptr);
}

TEST(DisplayStart, TheDecoupleButtonShowsInMissionsOnly) {
    test_support::ScopedTestStores stores;
    for (int mode : {0, 1, 2}) {
        // Stored before the display is made, because the choice is read when the display starts. A
        // new runtime for each mode gives each one a fresh start.
        progress::Set(keys::GameMode, mode);
        engine::Runtime world;
        cabtest::DisplayParts d = cabtest::MakeDisplay();
        world.Frame(kFrame);
        EXPECT_EQ(d.decouple->activeSelf(), mode == 2) << "mode " << mode;
    }
}

// --- the fail panel's interstitial ---

class FailPanelAds : public ::testing::Test {
protected:
    test_support::ScopedTestStores stores;
    engine::Runtime runtime;
    cabtest::DisplayParts display = cabtest::MakeDisplay();
    AdsController* ads = nullptr;

    void SetUp() override {
        // The order matters: unit ids, network and the static initialised flag are all set before
        // the controller exists, because it starts in the frame at the end of SetUp.
        platform::Settings settings;
        settings.ads.interstitialUnitId = "test/interstitial";
        settings.ads.rewardedUnitId = "test/rewarded";
        platform::Settings::Install(settings);
        platform::ads::AdNetwork::Reset();
        AdsController::_isInitialized = false;
        ads = engine::GameObject::Create("Ads")->AddComponent<AdsController>();
        runtime.Frame(kFrame);
    }
    void TearDown() override {
        // The network and the flag are static, so they are cleared again for whichever test comes
        // next.
        platform::ads::AdNetwork::Reset();
        AdsController::_isInitialized = false;
    }
    void RunSeconds(double seconds) { runtime.RunFrames(Frames(seconds), kFrame); }
};

TEST_F(FailPanelAds, AFailureShowsTheServicesInterstitialWhenOneIsReady) {
    // Loading takes time, so a second of frames follows, and the test goes on only if an
    // interstitial is really there.
    ads->LoadAd();
    RunSeconds(1.0);
    ASSERT_TRUE(ads->interstitialAd());
    // The display has no train here. The fail panel and the interstitial must work without one.
    display.display->GameFail();
    RunSeconds(0.2);
    EXPECT_TRUE(display.fail->activeSelf());
    const auto screen = platform::ads::AdNetwork::Screen();
    // Fatal, because the screen is optional and the next line reads its content.
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->content, platform::ads::ScreenContent::Interstitial);
}

TEST_F(FailPanelAds, WithoutAReadyAdTheFailPanelStandsAlone) {
    // Nothing was loaded beforehand, so the panel must open without waiting for an advertisement.
    display.display->GameFail();
    RunSeconds(0.2);
    EXPECT_TRUE(display.fail->activeSelf());
    EXPECT_FALSE(platform::ads::AdNetwork::Screen());
}

}  // namespace
