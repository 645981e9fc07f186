// The mode master and the passenger-duty controller in the small career scene: which controller a
// stored mode starts, the level start, the reward of a win, failure, and the scene errors that stop
// a level from starting.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/content/reflect.h"
#include "engine/physics/colliders.h"
#include "engine/ui/ui.h"
#include "game/cab/cameraManager.h"
#include "game/rail/SplineBasedLocomotive.h"
#include "game/traffic/TrafficManager.h"
#include "tests/game/modes/career_scene_support.h"

using namespace career_test;

// A locomotive whose speed reading the test holds, so that the speed test sees exact values.
class HeldSpeedLocomotive final : public SplineBasedLocomotive {
public:
    float heldKph = 0.0f;
    float Speed_KPH() const override { return heldKph; }
};
RAILDUTY_DERIVED_BEHAVIOUR(HeldSpeedLocomotive, SplineBasedLocomotive, FIELD(heldKph));

namespace {

std::vector<int> Stored(const progress::SaveKey& key) { return progress::Load(key); }

TEST(GamemodeMaster, TheStoredModeActivatesExactlyOneController) {
    struct Case {
        int gamemode;
        const char* active;  // the one controller object made active, or none
    };
    for (const Case& c : {Case{0, "PassengerDuty"}, Case{1, "CustomMode"}, Case{2, "MissionMode"}, Case{3, nullptr}}) {
        CareerScene scene;
        scene.Open({.gamemode = c.gamemode});
        for (const char* name : {"PassengerDuty", "CustomMode", "MissionMode"}) {
            engine::GameObject* object = scene.Find(name);
            ASSERT_NE(object, nullptr) << name;
            EXPECT_EQ(object->activeSelf(), c.active && std::string(name) == c.active)
                << "mode " << c.gamemode << ": " << name;
        }
        // Only passenger duty composes a train here: no other controller exists in this scene.
        EXPECT_EQ(scene.display()->Locomotive() != nullptr, c.gamemode == 0) << "mode " << c.gamemode;
        EXPECT_TRUE(scene.log.Errors().empty()) << scene.log.Errors().front();
    }
}

TEST(Game_Controller, TheLevelStartShowsTheLevelAndBindsItsTrainEverywhere) {
    CareerScene scene;
    scene.Open({.level = 1});
    Game_Controller* controller = scene.controller();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->PlayedLevel(), 1);
    EXPECT_FALSE(scene.Find("Level 0")->activeSelf());
    EXPECT_TRUE(scene.Find("Level 1")->activeSelf());

    // The train of profile CurrentTrain, on route 1 at 0.6 of its 200 m first piece.
    ASSERT_TRUE(controller->TrainInUse() == 0 || controller->TrainInUse() == 1);
    engine::GameObject* train = controller->LocomotiveInstance();
    ASSERT_NE(train, nullptr);
    EXPECT_EQ(train->name, controller->TrainInUse() == 0 ? "One Coach" : "Two Coaches");
    auto* locomotive = dynamic_cast<SplineBasedLocomotive*>(controller->Locomotive());
    ASSERT_NE(locomotive, nullptr);
    EXPECT_NEAR(locomotive->transform()->position().x, 100.0f, 0.01f);
    EXPECT_NEAR(locomotive->transform()->position().z, 120.0f, 0.5f);

    EXPECT_EQ(scene.display()->Locomotive(), controller->Locomotive());
    cameraManager* rig = train->GetComponentInChildren<cameraManager>();
    ASSERT_NE(rig, nullptr);
    const auto& targets = controller->CameraTargets();
    ASSERT_EQ(targets.size(), 1 + locomotive->ConnectedWagons().size());
    EXPECT_EQ(targets.front().Get(), locomotive->transform());
    ASSERT_EQ(rig->Targets.size(), targets.size());
    for (std::size_t i = 0; i < targets.size(); ++i) EXPECT_EQ(rig->Targets[i].Get(), targets[i].Get()) << i;

    EXPECT_EQ(TrafficManager::Instance()->CurrentLevel(), 1);
    EXPECT_NE(TrafficManager::Instance()->locomotiveInstance1(), nullptr);
    EXPECT_FALSE(controller->GameWin);
    EXPECT_TRUE(scene.log.Errors().empty()) << scene.log.Errors().front();
}

TEST(Game_Controller, ATrainStandingStillInEitherDirectionWins) {
    struct Case {
        float kph;
        bool wins;
    };
    for (const Case& c : {Case{-4.9f, true}, Case{4.99f, true}, Case{5.0f, false}, Case{-5.0f, false}}) {
        CareerScene scene;
        scene.Open({}, [](json& s) { ControllerOf(s)["TrainsSets"] = {Profile("held_speed"), Profile("held_speed")}; });
        auto* locomotive = dynamic_cast<HeldSpeedLocomotive*>(scene.controller()->Locomotive());
        ASSERT_NE(locomotive, nullptr);
        locomotive->heldKph = c.kph;
        scene.controller()->LevelCompleted();
        EXPECT_EQ(scene.controller()->GameWin, c.wins) << c.kph;
        EXPECT_EQ(scene.Shown(scene.display()->win_menu), c.wins) << c.kph;
        EXPECT_EQ(progress::Get(progress::keys::Cash), c.wins ? 1000 : 0) << c.kph;
    }
}

TEST(Game_Controller, AFirstWinOpensTheNextLevelOfTheZoneAndPays) {
    CareerScene scene;
    scene.Open({.zone = 1, .level = 0});
    ASSERT_NE(scene.controller()->Locomotive(), nullptr);
    // The train stands at its start; the goal is laid under its locomotive.
    scene.MoveVolume(0, "Goal", scene.controller()->CameraTargets().front().Get());
    scene.Frames(3);
    EXPECT_TRUE(scene.controller()->GameWin);
    EXPECT_TRUE(scene.Shown(scene.display()->win_menu));
    EXPECT_EQ(Stored(progress::keys::CentralLevels), (std::vector<int>{1, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(progress::Get(progress::keys::Cash), 1000);
    EXPECT_EQ(progress::Get(progress::keys::Gems), 12);
    EXPECT_EQ(progress::Get(progress::keys::Level), 0) << "the player picks the next level";
    EXPECT_EQ(Stored(progress::keys::SouthernLevels), progress::keys::SouthernLevels.Default()) << "other zones";

    // The train keeps standing in the goal: no second win (which would open level 2 as well).
    scene.Frames(30);
    EXPECT_EQ(Stored(progress::keys::CentralLevels), (std::vector<int>{1, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(progress::Get(progress::keys::Cash), 1000);

    // Running into the end of the line after the win still fails: both panels are up.
    scene.MoveVolume(0, "End of line", scene.controller()->CameraTargets().front().Get());
    scene.Frames(3);
    EXPECT_TRUE(scene.Shown(scene.display()->Fail_menu));
    EXPECT_TRUE(scene.Shown(scene.display()->win_menu));
}

TEST(Game_Controller, TheLastSouthernLevelOpensNothingButStillPays) {
    CareerScene scene;
    // Eighteen levels: the two level roots and routes of the scene, repeated.
    scene.Open({.zone = 0, .level = 17}, [](json& s) {
        json& controller = ControllerOf(s);
        const json levels = controller["levels"];
        const json routes = controller["_routes"];
        controller["levels"] = json::array();
        controller["_routes"] = json::array();
        for (int i = 0; i < 18; ++i) {
            controller["levels"].push_back(levels[i % 2]);
            controller["_routes"].push_back(routes[i % 2]);
        }
    });
    ASSERT_NE(scene.controller()->Locomotive(), nullptr);
    scene.controller()->LevelCompleted();
    EXPECT_TRUE(scene.controller()->GameWin);
    EXPECT_FALSE(platform::SaveStore::HasKey("leveldata")) << "nothing stored for a level past the last";
    EXPECT_EQ(progress::Get(progress::keys::Cash), 1000);
    EXPECT_EQ(progress::Get(progress::keys::Gems), 12);
}

TEST(Game_Controller, WinningALevelAgainPaysAgain) {
    CareerScene scene;  // one store for both plays
    for (int round = 1; round <= 2; ++round) {
        scene.Open({.zone = 2, .level = 1});
        scene.controller()->LevelCompleted();
        ASSERT_TRUE(scene.controller()->GameWin) << round;
        std::vector<int> expected = progress::keys::NorthernLevels.Default();
        expected[2] = 1;
        EXPECT_EQ(Stored(progress::keys::NorthernLevels), expected) << round;
        EXPECT_EQ(progress::Get(progress::keys::Cash), 1000 * round);
        EXPECT_EQ(progress::Get(progress::keys::Gems), 10 + 2 * round);
    }
}

TEST(Game_Controller, AFailureEndsTheLevelSoThatStandingInTheGoalNoLongerWins) {
    CareerScene scene;
    scene.Open({.zone = 0, .level = 0});
    engine::Transform* front = scene.controller()->CameraTargets().front().Get();
    scene.MoveVolume(0, "End of line", front);
    scene.Frames(3);
    EXPECT_TRUE(scene.controller()->GameWin);
    EXPECT_TRUE(scene.Shown(scene.display()->Fail_menu));

    scene.MoveVolume(0, "Goal", front);
    scene.Frames(10);
    EXPECT_FALSE(scene.Shown(scene.display()->win_menu));
    EXPECT_EQ(progress::Get(progress::keys::Cash), 0);
    EXPECT_FALSE(platform::SaveStore::HasKey("leveldata"));
}

}  // namespace

namespace {

// The goal laid, 2 m long, under the last coach only.
TEST(Winsensor, ATrainStoppedWithOnlyItsLastCoachInTheGoalWins) {
    CareerScene scene;
    scene.Open({.zone = 0, .level = 0}, [](json& s) {
        FindObject(s["objects"], "l0_goal")->at("components")[0]["size"] = {8, 4, 2};
    });
    const auto& targets = scene.controller()->CameraTargets();
    ASSERT_GE(targets.size(), 2u);
    scene.MoveVolume(0, "Goal", targets.back().Get());
    scene.Frames(3);
    EXPECT_TRUE(scene.controller()->GameWin);
    EXPECT_EQ(progress::Get(progress::keys::Cash), 1000);
}

// Full throttle from the start: the locomotive runs into the goal at speed. The limit drops to 20
// as it enters; nothing is won while it moves.
TEST(Winsensor, ATrainRunningThroughTheGoalOnlyLowersTheLimit) {
    CareerScene scene;
    scene.Open({.zone = 0, .level = 0});
    DemoUI_v3* display = scene.display();
    display->accelerationSlider->SetValue(1.0f);
    engine::Transform* front = scene.controller()->CameraTargets().front().Get();
    const engine::GameObject* goal = scene.InLevel(0, "Goal");
    const float goalStart = goal->transform()->position().z - 20.0f;
    // The locomotive's volume reaches some 9 m ahead of its centre.
    for (int frame = 0; frame < 60 * 120 && front->position().z < goalStart + 5.0f; ++frame) {
        if (front->position().z + 10.0f < goalStart) {
            ASSERT_NE(display->SpeedLimit_txt->text, "20") << "before the goal, at z " << front->position().z;
        }
        scene.Frames(1);
    }
    ASSERT_GE(front->position().z, goalStart) << "the train never reached the goal";
    scene.Frames(2);
    EXPECT_GE(std::abs(scene.controller()->Locomotive()->Speed_KPH()), 5.0f);
    EXPECT_EQ(display->SpeedLimit_txt->text, "20");
    EXPECT_FALSE(scene.controller()->GameWin);
    EXPECT_EQ(progress::Get(progress::keys::Cash), 0);
}

// The end of the line, laid long over the whole standing train, reports once per vehicle collider:
// each report shows the fail panel, which also works the engine switch, so the switch ends where it
// started after an even number of reports and turned after an odd one.
TEST(endsensor, ReportsAFailureOncePerLocomotiveOrCoachColliderThatEnters) {
    struct Case {
        const char* profile;
        int colliders;  // locomotive and coaches
    };
    for (const Case& c : {Case{"one_coach", 2}, Case{"two_coaches", 3}}) {
        CareerScene scene;
        scene.Open({.zone = 0, .level = 0}, [&c](json& s) {
            ControllerOf(s)["TrainsSets"] = {Profile(c.profile), Profile(c.profile)};
            FindObject(s["objects"], "l0_end")->at("components")[0]["size"] = {8, 4, 120};
        });
        engine::GameObject* train = scene.controller()->LocomotiveInstance();
        ASSERT_NE(train, nullptr);
        int tagged = 0;
        for (const engine::Collider* collider : train->GetComponentsInChildren<engine::Collider>())
            tagged += collider->CompareTag("Train") || collider->CompareTag("Coach");
        ASSERT_EQ(tagged, c.colliders);
        const bool engineBefore = scene.controller()->Locomotive()->EnginesOn();
        scene.MoveVolume(0, "End of line", scene.controller()->CameraTargets()[1].Get());
        scene.Frames(5);
        EXPECT_TRUE(scene.controller()->GameWin) << c.profile;
        EXPECT_TRUE(scene.Shown(scene.display()->Fail_menu)) << c.profile;
        EXPECT_EQ(scene.controller()->Locomotive()->EnginesOn(), c.colliders % 2 == 0 ? engineBefore : !engineBefore)
            << c.profile;
    }
}

// Scenes that cannot start their level: an error line naming the scene and what is missing, no
// train, nothing else started, and a later win question does nothing.
TEST(Game_Controller, ALevelTheSceneCannotPlayIsReportedAndNothingIsComposed) {
    struct Case {
        const char* what;
        int level;
        std::function<void(json&)> edit;
        const char* error;
    };
    const Case cases[] = {
        {"stored level beyond the level roots", 2, nullptr, "no level root for level 2 (2 in levels)"},
        {"stored level beyond the routes", 1, [](json& s) { ControllerOf(s)["_routes"].erase(1); },
         "no route for level 1 (1 in _routes)"},
        {"one train profile", 0, [](json& s) { ControllerOf(s)["TrainsSets"] = json::array({Profile("one_coach")}); },
         "1 train profiles in TrainsSets where 2 are drawn from"},
        {"a profile without a locomotive", 0,
         [](json& s) {
             ControllerOf(s)["TrainsSets"] = json::array({Profile("shell"), Profile("shell")});
         },
         "carries no SplineBasedLocomotive"},
    };
    for (const Case& c : cases) {
        CareerScene scene;
        scene.Open({.level = c.level}, c.edit);
        ASSERT_EQ(scene.log.Errors().size(), 1u) << c.what;
        const std::string error = scene.log.Errors().front();
        EXPECT_EQ(error.rfind(std::string(kSceneName) + ": Game_Controller: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        Game_Controller* controller = scene.controller();
        ASSERT_NE(controller, nullptr) << c.what;
        EXPECT_EQ(controller->LocomotiveInstance(), nullptr) << c.what;
        EXPECT_EQ(scene.display()->Locomotive(), nullptr) << c.what;
        EXPECT_EQ(scene.Find("One Coach"), nullptr) << c.what;
        EXPECT_EQ(scene.Find("Shell"), nullptr) << c.what << ": what was copied of the train is gone";
        EXPECT_EQ(TrafficManager::Instance()->locomotiveInstance1(), nullptr) << c.what;

        controller->LevelCompleted();
        EXPECT_FALSE(controller->GameWin) << c.what;
        EXPECT_EQ(progress::Get(progress::keys::Cash), 0) << c.what;
    }
}

TEST(GamemodeMaster, AnEmptyControllerFieldIsReportedAndStartsNothing) {
    CareerScene scene;
    scene.Open({.gamemode = 0},
               [](json& s) { FindObject(s["objects"], "master")->at("components")[0].erase("PassengerDuty"); });
    ASSERT_EQ(scene.log.Errors().size(), 1u);
    EXPECT_EQ(
        scene.log.Errors().front(),
        std::string(kSceneName) + ": GamemodeMaster has no PassengerDuty object for play mode 0; no level starts");
    EXPECT_FALSE(scene.Find("PassengerDuty")->activeSelf());
    EXPECT_EQ(Game_Controller::instance.Get(), nullptr);
}

}  // namespace
