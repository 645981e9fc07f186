// Missions in the small mission scene: the two ways a mission starts, the win and its reward, the
// script's step lists, checkpoints, track changers, switching to the extra vehicle, and the stored
// hand-overs a scene cannot play.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "engine/physics/colliders.h"
#include "engine/ui/ui.h"
#include "game/cab/cameraManager.h"
#include "game/missions/Level_mission.h"
#include "game/missions/MissionTriggerSensor.h"
#include "game/rail/SplineBasedLocomotive.h"
#include "tests/game/missions/mission_scene_support.h"

using namespace mission_test;

// A locomotive whose speed reading the test holds (the held-speed profile of the career fixtures).
class HeldSpeedLocomotive final : public SplineBasedLocomotive {
public:
    // Signed, so a test can also hold a reversing speed; zero reads as standing still.
    float heldKph = 0.0f;
    // Callers that read the speed through the base class get the held value, whatever the train is
    // really doing. That makes the win limit testable to a tenth of a km/h.
    float Speed_KPH() const override { return heldKph; }
};
// Registration lets a train profile create this class by name and set its field, which is how the
// held-speed train comes to contain one.
RAILDUTY_DERIVED_BEHAVIOUR(HeldSpeedLocomotive, SplineBasedLocomotive, FIELD(heldKph));

namespace {

// Stored as the level by Open; the number picks the mission slot that becomes active.
constexpr int kCouplingSlot = 0, kRivalSlot = 1, kExtraSlot = 2;
// Stored as the train by Open; the number is an index into the controller's TrainsSets.
constexpr int kWaitingWagonTrain = 0, kFullTrain = 1, kHeldSpeedTrain = 2;

// Gives null when the controller has no locomotive or one of another type, so callers assert the
// result before using it. The controller itself must exist.
SplineBasedLocomotive* PlayerLocomotive(const MissionScene& scene) {
    return dynamic_cast<SplineBasedLocomotive*>(scene.controller()->Locomotive());
}

// Runs frames until `done` holds, at most `limit`; whether it held.
template <class Done>
bool RunUntil(MissionScene& scene, int limit, Done done) {
    // The condition is tested before each frame, so one that already holds costs no frames. The
    // test after the loop counts a condition that became true in the very last frame.
    for (int i = 0; i < limit; ++i) {
        if (done()) return true;
        scene.Frames(1);
    }
    return done();
}

// Checks the composition right after the first frame, before anything has moved, so positions can
// be compared with the fractions stored in the slot.
TEST(MissionMode, ACouplingMissionStartsTheLocomotiveAloneWithItsWagonWaitingBehind) {
    MissionScene scene;
    scene.Open(kCouplingSlot, kWaitingWagonTrain);
    MissionMode* controller = scene.controller();
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(scene.Find("Slot 0")->activeSelf());
    EXPECT_FALSE(scene.Find("Slot 1")->activeSelf());
    EXPECT_EQ(controller->MissionType(), Missiontype::Coupling);

    engine::GameObject* root = controller->LocomotiveInstance();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name, "Waiting Wagon");
    ASSERT_EQ(root->children().size(), 2u) << "the locomotive and one free wagon, not the profile's second";
    SplineBasedLocomotive* locomotive = PlayerLocomotive(scene);
    ASSERT_NE(locomotive, nullptr);
    EXPECT_TRUE(locomotive->ConnectedWagons().empty());
    // locoPosition 0.5 of the 200 m first piece; the wagon at CoachPosition 0.4, facing along it.
    EXPECT_NEAR(locomotive->transform()->position().z, 100.0f, 0.5f);
    // The locomotive is child 0 of the train's root and the free wagon child 1.
    engine::GameObject* wagon = root->children()[1].get();
    EXPECT_NEAR(wagon->transform()->position().z, 80.0f, 0.01f);
    EXPECT_NEAR(wagon->transform()->forward().z, 1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(controller->PositionAlongRails(), 0.5f);

    // The uncoupled wagon is not followed: the camera has the locomotive as its one target.
    ASSERT_EQ(controller->CameraTargets().size(), 1u);
    EXPECT_EQ(controller->CameraTargets()[0].Get(), locomotive->transform());
    cameraManager* rig = root->GetComponentInChildren<cameraManager>();
    ASSERT_NE(rig, nullptr);
    EXPECT_EQ(rig->Targets.size(), 1u);
    EXPECT_EQ(scene.display()->Locomotive(), controller->Locomotive());
    EXPECT_EQ(scene.Count("start_steps"), 1) << "checkpoint 0 runs at start, once";
    // The streamed text is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(scene.log.Errors().empty()) << scene.log.Errors().front();
}

// Drives the real controls instead of raising the reports by hand, so physics, coupling and the
// script's step lists are tested together.
TEST(MissionMode, ReversingOntoTheWaitingWagonCouplesItAndRunsTheCouplingStepsOnce) {
    MissionScene scene;
    scene.Open(kCouplingSlot, kWaitingWagonTrain);
    SplineBasedLocomotive* locomotive = PlayerLocomotive(scene);
    ASSERT_NE(locomotive, nullptr);
    // With automatic brakes a lever below half brakes: 0.6 backs the locomotive gently.
    scene.display()->ToggleGear();
    scene.display()->accelerationSlider->SetValue(0.6f);
    // 1200 frames of 1/60 s allow 20 seconds of driving.
    ASSERT_TRUE(RunUntil(scene, 1200, [&] { return !locomotive->ConnectedWagons().empty(); }))
        << "the locomotive stands at " << locomotive->transform()->position().z << ", speed "
        << locomotive->Speed_KPH();
    EXPECT_EQ(scene.Count("coupled"), 1);
    // One more second in contact with the wagon, in which a repeated report would raise the count.
    scene.Frames(60);
    EXPECT_EQ(scene.Count("coupled"), 1) << "a coupling keeps running nothing until re-armed";

    // Stopped, then the wagon dropped: the decoupling steps run, the coupling steps do not.
    scene.display()->accelerationSlider->SetValue(0.0f);
    // The absolute value matters because a reversing train may report a negative speed, which
    // would pass a plain upper limit while still moving.
    ASSERT_TRUE(RunUntil(scene, 1200, [&] { return std::abs(locomotive->Speed_KPH()) < 0.01f; }));
    scene.display()->ToggleGear();
    scene.display()->DecoupleWagon();
    EXPECT_TRUE(locomotive->ConnectedWagons().empty());
    EXPECT_EQ(scene.Count("decoupled"), 1);
    // Unchanged although dropping the wagon raises a coupling report as well: the steps were used
    // up by the first coupling.
    EXPECT_EQ(scene.Count("coupled"), 1);
}

TEST(Level_mission, CouplingStepsRunOnceUntilASwitchReArmsThemAndDecouplingStepsEveryTime) {
    // The reports as the locomotive raises them: a decoupling raises a coupling report first.
    MissionScene scene;
    scene.Open(kCouplingSlot, kWaitingWagonTrain);
    Level_mission* script = scene.controller()->Script();
    ASSERT_NE(script, nullptr);
    const auto decouple = [] {
        // The reports are static events, so raising them reaches the script without any locomotive
        // taking part.
        SplineBasedLocomotive::_couplingHappned.Invoke();
        SplineBasedLocomotive::_decouplingHappned.Invoke();
    };
    decouple();
    EXPECT_EQ(scene.Count("coupled"), 1);
    EXPECT_EQ(scene.Count("decoupled"), 1);
    decouple();
    SplineBasedLocomotive::_couplingHappned.Invoke();
    // Three coupling reports have been raised by now, two inside decouple and one alone, yet the
    // steps ran only for the first. Both decoupling reports ran theirs.
    EXPECT_EQ(scene.Count("coupled"), 1);
    EXPECT_EQ(scene.Count("decoupled"), 2);
    EXPECT_FALSE(script->CouplingArmed());

    // Without an extra vehicle a switch does nothing at all: the driving stays where it was.
    SplineBasedLocomotive* locomotive = PlayerLocomotive(scene);
    // Compared with its earlier value, since the test is about the switch leaving the engine alone
    // and not about whether it runs.
    const bool engineWas = locomotive->EnginesOn();
    script->SwitchTrain();
    EXPECT_FALSE(script->CouplingArmed());
    EXPECT_EQ(locomotive->EnginesOn(), engineWas);
    EXPECT_EQ(scene.display()->Locomotive(), locomotive);
}

// Uses up the coupling steps, switches trains and then shows that the steps, the display, the
// controller and the win check all follow the extra locomotive.
TEST(Level_mission, SwitchingToTheExtraLocomotiveMovesTheDrivingAndTheWinToIt) {
    MissionScene scene;
    scene.Open(kExtraSlot, kHeldSpeedTrain);
    Level_mission* script = scene.controller()->Script();
    ASSERT_NE(script, nullptr);
    engine::GameObject* extra = script->SpawnedExtra();
    ASSERT_NE(extra, nullptr);
    auto* extraLocomotive = extra->GetComponent<SplineBasedLocomotive>();
    ASSERT_NE(extraLocomotive, nullptr);
    EXPECT_NEAR(extra->transform()->position().x, 80.0f, 0.01f);
    EXPECT_NEAR(extra->transform()->position().z, 200.0f, 0.5f) << "ExtraVehiclepos 0.5 of the extra piece";

    auto* player = dynamic_cast<HeldSpeedLocomotive*>(scene.controller()->Locomotive());
    ASSERT_NE(player, nullptr);
    // Far above the 5 km/h limit for a win. If the goal still asked the first train for its speed,
    // the mission could not be won below.
    player->heldKph = 40.0f;  // the first train still running
    // Spends the coupling steps before the switch, so that the count going from 1 to 2 afterwards
    // proves they were re-armed.
    SplineBasedLocomotive::_couplingHappned.Invoke();
    EXPECT_EQ(scene.Count("coupled"), 1);

    script->SwitchTrain();
    EXPECT_TRUE(script->CouplingArmed());
    EXPECT_EQ(scene.display()->Locomotive(), extraLocomotive);
    EXPECT_EQ(scene.controller()->Locomotive(), extraLocomotive);
    SplineBasedLocomotive::_couplingHappned.Invoke();
    EXPECT_EQ(scene.Count("coupled"), 2);

    // The extra locomotive stands in the slot's goal: its stop wins, whatever the first train does.
    scene.Frames(3);
    // No call to LevelCompleted is made here; the frames alone let the goal volume find the
    // standing locomotive.
    EXPECT_TRUE(scene.controller()->GameWin);
    EXPECT_TRUE(scene.Shown(scene.display()->missionwin_menu));
    EXPECT_EQ(progress::Get(progress::keys::Cash), 1000);
}

// Checks that both trains are composed on their own tracks, then lets time pass to show that the
// rival drives itself while the player's train stays put.
TEST(MissionMode, AFullTrainMissionRacesASelfDrivingTrainAlongTheExtraTrack) {
    MissionScene scene;
    scene.Open(kRivalSlot, kFullTrain);
    MissionMode* controller = scene.controller();
    SplineBasedLocomotive* player = PlayerLocomotive(scene);
    ASSERT_NE(player, nullptr);
    // Coupled from the start, unlike the coupling mission, where the list begins empty.
    EXPECT_EQ(player->ConnectedWagons().size(), 1u);
    EXPECT_NEAR(player->transform()->position().x, 20.0f, 0.01f);
    EXPECT_NEAR(player->transform()->position().z, 240.0f, 0.5f) << "0.6 of the 400 m route piece";
    EXPECT_EQ(controller->CameraTargets().size(), 2u);

    // Both trains come from the same profile: the rival is the root that is not the player's.
    SplineBasedLocomotive* rival = nullptr;
    for (engine::GameObject* root : scene.runtime->activeScene()->GetRootGameObjects())
        if (root->name == "Full Train" && root != controller->LocomotiveInstance())
            rival = root->GetComponentInChildren<SplineBasedLocomotive>();
    ASSERT_NE(rival, nullptr);
    EXPECT_NE(rival, player);
    EXPECT_EQ(rival->ConnectedWagons().size(), 1u);
    // The template starts with its engine running; the rival must still be running.
    EXPECT_TRUE(rival->EnginesOn());
    EXPECT_FLOAT_EQ(rival->Acceleration(), 1.0f);
    EXPECT_FLOAT_EQ(rival->MaxSpeed(), 180.0f);
    EXPECT_FLOAT_EQ(rival->AccelerationRate(), 25.0f);
    const float start = rival->transform()->position().z;
    EXPECT_NEAR(rival->transform()->position().x, 40.0f, 0.01f);
    EXPECT_NEAR(start, 40.0f, 0.5f);
    // Three seconds. Covering more than 20 m in that time takes an average of about 24 km/h, so
    // the rival must really travel and not just report a speed.
    scene.Frames(180);
    EXPECT_GT(rival->Speed_KPH(), 60.0f);
    EXPECT_GT(rival->transform()->position().z, start + 20.0f);
    EXPECT_NEAR(player->transform()->position().z, 240.0f, 0.5f) << "the player's train waits for its driver";
    EXPECT_EQ(scene.Count("start_steps"), 1);
    EXPECT_TRUE(scene.log.Errors().empty()) << scene.log.Errors().front();
}

// Asks the controller directly for the win at a held speed, which leaves the goal volume and the
// driving out of the question.
TEST(MissionMode, OnlyAStopBelowFiveKphWinsAndAFailureAfterAWinPaysNothingMore) {
    struct Case {
        float kph;
        bool wins;
    };
    // The limit is strict and applies to the size of the speed: 5.0 fails and 4.9 wins in both
    // directions. The case of -5.0 would wrongly win under a plain test for less than 5.
    for (const Case& c : {Case{5.0f, false}, Case{-5.0f, false}, Case{4.9f, true}, Case{-4.9f, true}}) {
        MissionScene scene;
        scene.Open(kRivalSlot, kHeldSpeedTrain);
        auto* locomotive = dynamic_cast<HeldSpeedLocomotive*>(scene.controller()->Locomotive());
        ASSERT_NE(locomotive, nullptr);
        locomotive->heldKph = c.kph;
        scene.controller()->LevelCompleted();
        EXPECT_EQ(scene.controller()->GameWin, c.wins) << c.kph;
        EXPECT_EQ(scene.Shown(scene.display()->missionwin_menu), c.wins) << c.kph;
        EXPECT_FALSE(scene.Shown(scene.display()->win_menu)) << "the career panel stays shut";
        EXPECT_EQ(progress::Get(progress::keys::Cash), c.wins ? 1000 : 0) << c.kph;
        // Compared with the key's default, because fresh stores give that value and it need not be
        // zero.
        EXPECT_EQ(progress::Get(progress::keys::Gems), progress::keys::Gems.defaultValue) << "no gems";
        // The failure after a win is tried only in the winning cases. The fail panel still opens
        // then, but the cash stays at the 1000 already paid.
        if (!c.wins) continue;
        scene.controller()->LevelFail();
        EXPECT_TRUE(scene.Shown(scene.display()->Fail_menu));
        EXPECT_EQ(progress::Get(progress::keys::Cash), 1000);
    }
}

TEST(MissionMode, RunningIntoTheEndOfTheLineFailsTheMission) {
    MissionScene scene;
    scene.Open(kCouplingSlot, kWaitingWagonTrain);
    SplineBasedLocomotive* locomotive = PlayerLocomotive(scene);
    // The volume is brought to the locomotive, which spares the test a drive along the whole line.
    scene.Find("End of line", scene.Find("Slot 0"))->transform()->SetPosition(locomotive->transform()->position());
    scene.Frames(2);
    // The flag is set by a failure as well, so it says that the mission has ended and not how. The
    // panel and the unpaid cash tell the two apart.
    EXPECT_TRUE(scene.controller()->GameWin);
    EXPECT_TRUE(scene.Shown(scene.display()->Fail_menu));
    EXPECT_EQ(progress::Get(progress::keys::Cash), 0);
}

// Each case breaks one part of the hand-over or of the scene data. The controller must still
// exist, report a single error and leave both itself and the display without a locomotive.
TEST(MissionMode, AHandOverTheSceneCannotPlayLogsAnErrorAndComposesNothing) {
    struct Case {
        const char* what;
        int slot;
        int train;
        std::function<void(json&)> edit;
    };
    // The scene has slots 0 to 2, so 3 is the first index past the end. An empty edit opens the
    // fixture file unchanged.
    const Case cases[] = {
        {"slot beyond the level roots", 3, 0, {}},
        {"negative slot", -1, 0, {}},
        {"train beyond the profiles", 0, 5, {}},
        {"wagon piece beyond the route", 0, 0, [](json& s) { FirstComponent(s, "slot_0")["CoachSpline"] = 7; }},
        {"profile without a wagon", 0, 0,
         [](json& s) {
             // Replaces the profile that train 0 selects, since a coupling mission needs a wagon
             // to leave waiting.
             FirstComponent(
                 s, "mission_mode")["TrainsSets"][0] = {{"asset", "../tests/fixtures/modes/profiles/shell.json"}};
         }},
    };
    // Every case builds a scene of its own, so stores, log and error count start fresh.
    for (const Case& c : cases) {
        MissionScene scene;
        scene.Open(c.slot, c.train, c.edit);
        ASSERT_NE(scene.controller(), nullptr) << c.what;
        EXPECT_EQ(scene.controller()->LocomotiveInstance(), nullptr) << c.what;
        EXPECT_EQ(scene.display()->Locomotive(), nullptr) << c.what;
        EXPECT_EQ(scene.log.Errors().size(), 1u) << c.what;
        // Nothing to win with: the goal's question does nothing.
        scene.controller()->LevelCompleted();
        EXPECT_FALSE(scene.controller()->GameWin) << c.what;
    }
}

// Covers the whole path of a checkpoint: the sensor's tag filter, the static report it raises,
// other listeners, and the script looking up the step list by id.
TEST(MissionTriggerSensor, OnlyALocomotiveRunsTheActionEveryTimeItEnters) {
    MissionScene scene;
    scene.Open(kCouplingSlot, kWaitingWagonTrain);
    engine::GameObject* sensor = scene.Find("Checkpoint", scene.Find("Slot 0"));
    ASSERT_NE(sensor, nullptr);
    // A probe collider moved into the volume and out again, with either tag.
    engine::GameObject* probe = engine::GameObject::Create("Probe");
    auto* box = probe->AddComponent<engine::BoxCollider>();
    box->size = {1, 1, 1};
    // One visit to the sensor. The tag is set before the move so that the entry is judged by it,
    // and the frames after each move let the overlap begin and end. Without moving far away again,
    // the next pass would not count as a new entry.
    const auto pass = [&](const char* tag) {
        probe->tag = tag;
        probe->transform()->SetPosition(sensor->transform()->position() + glm::vec3(0, 2, 0));
        scene.Frames(2);
        probe->transform()->SetPosition({500, 0, 0});
        scene.Frames(2);
    };
    pass("Coach");
    EXPECT_EQ(scene.Count("checkpoint_steps"), 0);
    pass("Train");
    pass("Train");
    // Two entries by the same object run the steps twice: a checkpoint is not used up by its first
    // visit.
    EXPECT_EQ(scene.Count("checkpoint_steps"), 2);

    // A second script listening hears every report too; with none, reports go nowhere.
    int heard = 0;
    struct Listener {
        int* heard;
        void Hear(int) { ++*heard; }
    } listener{&heard};
    // Kept in a variable because the same handler is needed again to unsubscribe.
    const auto handler = MissionCheckpoint::Bind<&Listener::Hear>(&listener);
    MissionTriggerSensor::_missioncheckpoint += handler;
    // Raises the report without a collider. The script and the extra listener both receive it,
    // taking the steps from 2 to 3.
    sensor->GetComponent<MissionTriggerSensor>()->TriggerCheckpoint();
    // The event is static while the listener lives on this test's stack, so a handler left behind
    // would point to a dead object.
    MissionTriggerSensor::_missioncheckpoint -= handler;
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(scene.Count("checkpoint_steps"), 3);

    // An id below zero names no step list.
    scene.controller()->Script()->ExecuteEvent(-1);
    // This also confirms that nothing before it logged an error.
    EXPECT_EQ(scene.log.Errors().size(), 1u);
    scene.controller()->Script()->ExecuteEvent(9);
    EXPECT_EQ(scene.log.Errors().size(), 1u) << "an id beyond the lists is ignored";
}

TEST(MyTrackChanger, ALocomotiveCrossingAChangerTwiceKeepsRunningOnTheNewRoute) {
    MissionScene scene;
    scene.Open(kCouplingSlot, kWaitingWagonTrain);
    SplineBasedLocomotive* locomotive = PlayerLocomotive(scene);
    engine::GameObject* changer = scene.Find("Changer", scene.Find("Slot 0"));
    ASSERT_NE(changer, nullptr);
    scene.display()->accelerationSlider->SetValue(1.0f);
    // Past the changer and the end of the old route's first piece: on the branch.
    ASSERT_TRUE(RunUntil(scene, 3600, [&] { return locomotive->transform()->position().z > 260.0f; }));
    EXPECT_EQ(locomotive->splines.size(), 2u);
    // The branch has taken the place after the piece the train started on, so the route still
    // holds two pieces.
    EXPECT_EQ(locomotive->splines[1].Get(), scene.Find("branch", scene.Find("Track"))->GetComponent<Spline>());
    // The same changer laid ahead again.
    changer->transform()->SetPosition({0, 0, locomotive->transform()->position().z + 40.0f});
    const float before = locomotive->transform()->position().z;
    ASSERT_TRUE(RunUntil(scene, 3600, [&] { return locomotive->transform()->position().z > before + 120.0f; }))
        << "the train stopped after its second crossing";
    EXPECT_TRUE(scene.log.Errors().empty()) << scene.log.Errors().front();

    // The waiting wagon has no locomotive of its own.
    engine::GameObject* wagon = scene.controller()->LocomotiveInstance()->children()[1].get();
    changer->transform()->SetPosition(wagon->transform()->position());
    scene.Frames(2);
    // The text is matched exactly as it is logged, spelling included.
    EXPECT_TRUE(scene.log.Contains("Spl not fount"));
}

TEST(Onenable_invoke, RunsItsActionOnEachActivation) {
    MissionScene scene;
    scene.Open(kCouplingSlot, kWaitingWagonTrain);
    engine::GameObject* shown = scene.Find("Shown", scene.Find("Slot 0"));
    ASSERT_NE(shown, nullptr);
    // No frames run between the calls, so the action has to happen inside SetActive itself. Three
    // on-off pairs giving a count of 3 show that switching off does not run it.
    for (int i = 0; i < 3; ++i) {
        shown->SetActive(true);
        shown->SetActive(false);
    }
    EXPECT_EQ(scene.Count("enabled"), 3);
}

}  // namespace
