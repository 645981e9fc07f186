// Custom journeys in the small custom scene of tests/fixtures/modes: seven custom level roots over
// one straight line of eight 200 m pieces (trip k runs on pieces k and k+1, its goal on piece k+1),
// a catalogue of eight locomotives (7 holds its speed reading for the test) and twelve coach sets
// (11 is three wagons, every other one coach).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/content/reflect.h"
#include "engine/content/scene_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/ui.h"
#include "game/cab/DemoUI_v3.h"
#include "game/cab/SignalSystem.h"
#include "game/cab/cameraManager.h"
#include "game/modes/CustomMode.h"
#include "game/progress/progress.h"
#include "game/rail/SplineBasedLocomotive.h"
#include "game/traffic/TrafficManager.h"
#include "tests/support/scoped_test_stores.h"

// A locomotive whose speed reading the test holds, so that the speed test sees exact values.
class HeldSpeedLocomotive final : public SplineBasedLocomotive {
public:
    // Starts at zero, which reads as standing still. The speed test writes it after Open, and it
    // is what Speed_KPH returns however the train really moves.
    float heldKph = 0.0f;
    float Speed_KPH() const override { return heldKph; }
};
// No test constructs this type: it arrives through the scene's content as locomotive 7, so it is
// registered here with its base and its field.
RAILDUTY_DERIVED_BEHAVIOUR(HeldSpeedLocomotive, SplineBasedLocomotive, FIELD(heldKph));

namespace {

using nlohmann::json;

// A relative path, as are the other paths here, so the tests must run from the folder that holds
// tests/ and content/.
constexpr const char* kScene = "tests/fixtures/modes/custom_scene.json";
// One step of game time at 60 frames a second: Frames(30) is half a second.
constexpr double kFrame = 1.0 / 60.0;

// What the player has stored before the scene opens. An absent sequence and an empty one are
// different cases: the first gives one trip on level 0, the second is reported as an error.
struct Choice {
    int locomotive = 0;
    int coach = 0;
    std::optional<std::vector<int>> sequence = std::nullopt;  // absent: nothing stored
};

// Runs the custom scene on progress stores of its own. Open stores the choices, loads the scene
// and runs its first frame; the tests then call the controller or move trigger volumes, run
// frames, and read the result through the helpers below.
class CustomScene {
public:
    ~CustomScene() {
        // The runtime ends before the folder its scene was read from is removed, and while the
        // stores and the log still exist.
        runtime.reset();
        // The overload with an error code does not throw for a failed removal; an exception
        // leaving a destructor would end the whole test program.
        std::error_code ignored;
        if (!variantDir_.empty()) std::filesystem::remove_all(variantDir_, ignored);
    }

    // The choices are stored before the load, so that the scene finds them when it starts. Open
    // may be called again on the same object, as a retry: the runtime is new, but the stores and
    // the recorded log carry on. A choice without a sequence leaves one stored earlier in place. A
    // fatal assertion in here returns from Open alone, so tests check the controller or the
    // locomotive themselves before using it.
    void Open(const Choice& choice, const std::function<void(json&)>& edit = {}) {
        progress::Set(progress::keys::GameMode, 1);
        progress::Set(progress::keys::CustomLocomotive, choice.locomotive);
        progress::Set(progress::keys::CustomCoach, choice.coach);
        if (choice.sequence) progress::Save(progress::keys::RouteSequence, *choice.sequence);
        std::string file = kScene;
        if (edit) {
            std::ifstream in(kScene);
            json scene = json::parse(in);
            edit(scene);
            // A sibling of the stores folder, for example /tmp/abc-scene beside /tmp/abc, so the
            // edited scene does not lie among the stores.
            variantDir_ = stores.dir().parent_path() / (stores.dir().filename().string() + "-scene");
            std::filesystem::create_directories(variantDir_);
            file = (variantDir_ / "custom_scene.json").string();
            // The unnamed stream is closed at the end of this statement, so the whole text is in
            // the file before the load below reads it.
            std::ofstream(file) << scene.dump(1);
        }
        // The assignment alone would build the new runtime while the old one still lived.
        // Controllers are reached through static instances, so two scenes must not overlap.
        runtime.reset();
        runtime = std::make_unique<engine::Runtime>();
        runtime->assets().AddContentFolder("tests/fixtures");  // the fixtures reach their templates with "../"
        const engine::LoadResult loaded = runtime->sceneManager().LoadSceneFileNow(file);
        ASSERT_TRUE(loaded.ok()) << loaded.error;
        // Tests look at the journey straight after Open, so the first frame is part of opening.
        runtime->Frame(kFrame);
    }
    // Advances game time without waiting in real time. Anything that depends on the loader's
    // threads needs FramesUntil instead.
    void Frames(int count) { runtime->RunFrames(count, kFrame); }
    // Scenery is read on the loader's threads: frames run, with time for them between, until
    // `done` (at most 10 s of real time).
    bool FramesUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            runtime->Frame(kFrame);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Asked once more after the loop, so a condition met in the last frame counts even if the
        // deadline has passed. `done` is called repeatedly and should change nothing.
        return done();
    }

    // Looks at the scene's roots alone and takes the first with exactly this name. Inactive roots
    // are found too, which RootActive relies on for levels not being played.
    engine::GameObject* Find(const std::string& name) const {
        for (engine::GameObject* root : runtime->activeScene()->GetRootGameObjects())
            if (root->name == name) return root;
        return nullptr;
    }
    // Searches the direct children of one level root, such as "Goal" under "Custom 4". Null means
    // that either the root or the child is missing.
    engine::GameObject* InLevel(int level, const std::string& name) const {
        engine::GameObject* root = Find("Custom " + std::to_string(level));
        if (!root) return nullptr;
        for (const auto& child : root->children())
            if (child->name == name) return child.get();
        return nullptr;
    }
    // Each comparison adds 0 or 1. Streamed scenery is counted here because its copies stand as
    // roots of the scene, not under their level.
    int Count(const std::string& name) const {
        int count = 0;
        for (engine::GameObject* root : runtime->activeScene()->GetRootGameObjects()) count += root->name == name;
        return count;
    }
    // Lays a trip's volume under the locomotive.
    void UnderTrain(int level, const std::string& name) {
        // A failed assertion leaves this helper but not the calling test.
        engine::GameObject* volume = InLevel(level, name);
        ASSERT_NE(volume, nullptr) << name;
        // The volume is brought to the train so that no test has to drive there. The first camera
        // target is the locomotive, so a train must have been composed. Callers run frames
        // afterwards for the overlap to be noticed.
        volume->transform()->SetPosition(controller()->CameraTargets().front()->position());
    }
    // Takes levels 0 to 6; the root is used without a check for null.
    bool RootActive(int level) const { return Find("Custom " + std::to_string(level))->activeSelf(); }
    // Reads the panel's own flag. A reference that is not set counts as not shown.
    bool Shown(const engine::Ref<engine::GameObject>& panel) const { return panel && panel->activeSelf(); }

    CustomMode* controller() const { return CustomMode::instance.Get(); }
    DemoUI_v3* display() const { return DemoUI_v3::instance.Get(); }
    // Null when the controller has no locomotive, since a cast of null stays null. The controller
    // itself must exist.
    SplineBasedLocomotive* locomotive() const {
        return dynamic_cast<SplineBasedLocomotive*>(controller()->Locomotive());
    }

    // Members are destroyed from the last one up, so the stores and the log are declared before
    // the runtime that uses them.
    test_support::ScopedTestStores stores;
    engine::LogRecorder log;
    std::unique_ptr<engine::Runtime> runtime;

private:
    // Stays empty unless Open was given an edit; the destructor then has nothing to remove.
    std::filesystem::path variantDir_;
};

// Plain pointers make the comparison one of identity: two lists are equal when they hold the same
// spline objects in the same order.
std::vector<const Spline*> PiecesOf(const SplineBasedLocomotive& locomotive) {
    std::vector<const Spline*> pieces;
    for (const auto& piece : locomotive.splines) pieces.push_back(piece.Get());
    return pieces;
}
std::vector<const Spline*> PiecesOf(const Route& route) {
    std::vector<const Spline*> pieces;
    for (const auto& piece : route.Splines()) pieces.push_back(piece.Get());
    return pieces;
}

TEST(CustomMode, WithoutAStoredSequenceTheJourneyIsOneTripOnLevelZero) {
    CustomScene scene;
    scene.Open({});
    CustomMode* controller = scene.controller();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->Sequence(), std::vector<int>{0});
    EXPECT_EQ(controller->TripsStarted(), 1);
    EXPECT_TRUE(scene.RootActive(0));
    for (int k = 1; k < 7; ++k) EXPECT_FALSE(scene.RootActive(k)) << k;

    // Locomotive 0 with coach set 0, on route 0 at 0.6 of its first piece; the root is named after
    // the locomotive template.
    engine::GameObject* train = controller->LocomotiveInstance();
    ASSERT_NE(train, nullptr);
    EXPECT_EQ(train->name, "Locomotive");
    SplineBasedLocomotive* locomotive = scene.locomotive();
    ASSERT_NE(locomotive, nullptr);
    // 0.6 of a 200 m piece is 120 m, and piece 0 begins at z = 0.
    EXPECT_NEAR(locomotive->transform()->position().z, 120.0f, 0.5f);
    ASSERT_EQ(locomotive->ConnectedWagons().size(), 1u);
    EXPECT_EQ(scene.display()->Locomotive(), controller->Locomotive());
    cameraManager* rig = train->GetComponentInChildren<cameraManager>();
    ASSERT_NE(rig, nullptr);
    // One target for the locomotive and one for the single wagon of coach set 0.
    ASSERT_EQ(rig->Targets.size(), 2u);
    EXPECT_EQ(rig->Targets.front().Get(), locomotive->transform());
    EXPECT_EQ(TrafficManager::Instance()->CurrentLevel(), 0);

    scene.UnderTrain(0, "Goal");
    scene.Frames(3);
    EXPECT_TRUE(controller->GameWin);
    EXPECT_TRUE(scene.Shown(scene.display()->win_menu));
    EXPECT_EQ(progress::Get(progress::keys::Cash), 1000);
    EXPECT_EQ(progress::Get(progress::keys::Gems), 10) << "no gems in custom mode";
    scene.Frames(30);
    EXPECT_EQ(progress::Get(progress::keys::Cash), 1000) << "standing on in the goal wins once";
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(scene.log.Errors().empty()) << scene.log.Errors().front();
}

TEST(CustomMode, AJourneyOfThreeTripsSwapsSceneryAndRoutesUnderTheSameTrain) {
    CustomScene scene;
    scene.Open({.sequence = std::vector<int>{4, 5, 6}});
    CustomMode* controller = scene.controller();
    ASSERT_NE(controller, nullptr);
    SplineBasedLocomotive* locomotive = scene.locomotive();
    ASSERT_NE(locomotive, nullptr);
    EXPECT_EQ(PiecesOf(*locomotive), PiecesOf(controller->Routes()[4]));
    // Piece 4 begins at 4 x 200 = 800 m, and 0.6 of it adds 120.
    EXPECT_NEAR(locomotive->transform()->position().z, 920.0f, 0.5f);
    // The wagons and the train's root are remembered as pointers before the first change. Equal
    // pointers later show that the train was carried over and not composed anew.
    const std::vector<engine::GameObject*> wagons = locomotive->ConnectedWagons();
    engine::GameObject* train = controller->LocomotiveInstance();
    // The scenery has the same name in each of these trips, so it is counted, not told apart by
    // name. The first copy must stand before the change, or a late arrival could be taken for the
    // next trip's.
    ASSERT_TRUE(scene.FramesUntil([&] { return scene.Count("Level 0 platform") == 1; })) << "trip 4's scenery";

    for (const int level : {4, 5}) {
        SCOPED_TRACE(level);
        // Called directly, without a goal volume. The train is standing, so the call meets the
        // speed rule for a stop.
        controller->LevelCompleted();
        // The change has begun inside the call: the goal sensor is quiet from now on.
        EXPECT_TRUE(controller->GameWin);
        EXPECT_TRUE(scene.Shown(scene.display()->Loadingscreen));
        scene.Frames(3);
        EXPECT_FALSE(controller->GameWin);
        EXPECT_FALSE(scene.Shown(scene.display()->Loadingscreen));
        EXPECT_FALSE(scene.RootActive(level));
        EXPECT_TRUE(scene.RootActive(level + 1));
        EXPECT_EQ(controller->PlayedLevel(), level + 1);
        // Completing level 4 starts the second trip (4 - 2 = 2), and completing level 5 starts the
        // third.
        EXPECT_EQ(controller->TripsStarted(), level - 2);
        EXPECT_EQ(PiecesOf(*locomotive), PiecesOf(controller->Routes()[level + 1]));
        EXPECT_EQ(controller->LocomotiveInstance(), train);
        EXPECT_EQ(locomotive->ConnectedWagons(), wagons);
        EXPECT_EQ(scene.display()->Locomotive(), controller->Locomotive());
        EXPECT_EQ(TrafficManager::Instance()->CurrentLevel(), level + 1);
        // The old trip's copies went; the new trip's arrive.
        EXPECT_TRUE(scene.FramesUntil([&] { return scene.Count("Level 0 platform") == 1; }));
        EXPECT_FALSE(scene.Shown(scene.display()->win_menu));
        EXPECT_EQ(progress::Get(progress::keys::Cash), 0) << "an intermediate trip earns nothing";
    }
    // One such line for each change: three trips have two changes between them, and the start of
    // the journey adds none.
    EXPECT_EQ(scene.log.Count("newAssets"), 2);

    // Level 6 is the last of the sequence, so the same call now wins, and does so before another
    // frame has run.
    controller->LevelCompleted();
    EXPECT_TRUE(controller->GameWin);
    EXPECT_TRUE(scene.Shown(scene.display()->win_menu));
    EXPECT_EQ(progress::Get(progress::keys::Cash), 1000);
    scene.Frames(10);
    EXPECT_EQ(progress::Get(progress::keys::Cash), 1000);
    EXPECT_TRUE(scene.log.Errors().empty()) << scene.log.Errors().front();
}

// The limit is strict and applies to the size of the speed: 4.99 and -4.9 count as a stop, while
// exactly 5 and -5 do not. Negative readings stand for rolling backwards.
TEST(CustomMode, AStopOnlyCountsBelowFiveKilometresAnHourEitherWay) {
    struct Case {
        float kph;
        bool counts;
    };
    for (const Case& c : {Case{-4.9f, true}, Case{4.99f, true}, Case{5.0f, false}, Case{-5.0f, false}}) {
        CustomScene scene;
        // With a second trip to follow, an accepted stop raises the loading screen, so both the
        // flag and the screen show the decision.
        scene.Open({.locomotive = 7, .sequence = std::vector<int>{0, 1}});
        auto* locomotive = dynamic_cast<HeldSpeedLocomotive*>(scene.controller()->Locomotive());
        ASSERT_NE(locomotive, nullptr);
        locomotive->heldKph = c.kph;
        scene.controller()->LevelCompleted();
        EXPECT_EQ(scene.controller()->GameWin, c.counts) << c.kph;
        EXPECT_EQ(scene.Shown(scene.display()->Loadingscreen), c.counts) << c.kph;
    }
}

// Coach set 3 is stored on purpose: the controller must replace it with set 11, and write that
// back to the progress store.
TEST(CustomMode, TheSteamLocomotiveAlwaysRunsWithTheHeritageSet) {
    CustomScene scene;
    scene.Open({.locomotive = 7, .coach = 3});
    EXPECT_EQ(progress::Get(progress::keys::CustomCoach), 11);
    ASSERT_NE(scene.locomotive(), nullptr);
    EXPECT_EQ(scene.locomotive()->ConnectedWagons().size(), 3u);
    EXPECT_EQ(scene.controller()->LocomotiveInstance()->name, "Held Speed Locomotive");
    // The locomotive and the three wagons of set 11.
    EXPECT_EQ(scene.controller()->CameraTargets().size(), 4u);
}

TEST(CustomMode, AFailureInTheSecondTripIsFinalAndARetryStartsAgain) {
    CustomScene scene;
    scene.Open({.sequence = std::vector<int>{0, 1, 2}});
    scene.controller()->LevelCompleted();
    scene.Frames(3);
    ASSERT_EQ(scene.controller()->PlayedLevel(), 1);

    scene.UnderTrain(1, "End of line");
    scene.Frames(3);
    // GameWin is set by a failure as well as by a win. It says that the trip no longer takes
    // reports; the panel shown tells how it ended.
    EXPECT_TRUE(scene.controller()->GameWin);
    EXPECT_TRUE(scene.Shown(scene.display()->Fail_menu));
    // The goal now lies under the same train, yet no trip change and no win may follow in ten
    // frames.
    scene.UnderTrain(1, "Goal");
    scene.Frames(10);
    EXPECT_EQ(scene.controller()->PlayedLevel(), 1) << "the goal no longer reports";
    EXPECT_FALSE(scene.Shown(scene.display()->win_menu));
    EXPECT_EQ(progress::Get(progress::keys::Cash), 0);

    // Opening again on the same stores is the retry: it begins at the first level of the sequence,
    // not at the trip that failed.
    scene.Open({.sequence = std::vector<int>{0, 1, 2}});
    EXPECT_EQ(scene.controller()->PlayedLevel(), 0);
    EXPECT_EQ(scene.controller()->TripsStarted(), 1);
    EXPECT_FALSE(scene.controller()->GameWin);
}

// LevelCompleted only begins a change, and the frames after it carry it out. The failure falls in
// between, with no frame run, and must win over the change already under way.
TEST(CustomMode, AFailureDuringATripChangeStopsTheChange) {
    CustomScene scene;
    scene.Open({.sequence = std::vector<int>{0, 1}});
    scene.controller()->LevelCompleted();
    ASSERT_TRUE(scene.Shown(scene.display()->Loadingscreen));
    scene.controller()->LevelFail();
    // More than the three frames that complete a change in the other tests, so a change still
    // pending would show.
    scene.Frames(5);
    EXPECT_TRUE(scene.controller()->GameWin);
    EXPECT_TRUE(scene.Shown(scene.display()->Fail_menu));
    EXPECT_FALSE(scene.Shown(scene.display()->Loadingscreen)) << "the fail panel is not covered";
    EXPECT_EQ(scene.controller()->TripsStarted(), 1);
    EXPECT_FALSE(scene.RootActive(1));
    scene.controller()->LevelCompleted();
    EXPECT_FALSE(scene.Shown(scene.display()->win_menu));
}

TEST(CustomMode, ALevelVisitedTwiceShowsItsRootWithoutScenery) {
    CustomScene scene;
    // The same level twice in a row: the change hides and shows one root, and the route stays the
    // same.
    scene.Open({.sequence = std::vector<int>{2, 2}});
    ASSERT_TRUE(scene.FramesUntil([&] { return scene.Count("Level 0 platform") == 1; }));
    scene.controller()->LevelCompleted();
    // Time enough for any load to arrive: none was started for the second visit.
    for (int i = 0; i < 50; ++i) {
        scene.Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    EXPECT_TRUE(scene.RootActive(2));
    EXPECT_EQ(scene.controller()->TripsStarted(), 2);
    // The first visit's copy was removed with the change, and nothing took its place.
    EXPECT_EQ(scene.Count("Level 0 platform"), 0);
    EXPECT_EQ(PiecesOf(*scene.locomotive()), PiecesOf(scene.controller()->Routes()[2]));
    EXPECT_TRUE(scene.log.Errors().empty()) << scene.log.Errors().front();
}

// The display and the signal system each hold a speed limit. A trip change resets the display to
// 50 with a green lamp, while the signal system stays at the 20 set by the goal.
TEST(CustomMode, AfterATripChangeTheDisplayShowsFiftyAndGreen) {
    CustomScene scene;
    scene.Open({.sequence = std::vector<int>{0, 1}});
    // The locomotive enters the goal: the limit drops to 20 on the display and in the signals.
    scene.UnderTrain(0, "Goal");
    // One frame is enough to enter the goal. The limit is read now, before the frames below
    // complete the change.
    scene.Frames(1);
    ASSERT_EQ(SignalSystem::instance->CurrentSpeedLimit(), 20);
    scene.Frames(4);
    ASSERT_EQ(scene.controller()->PlayedLevel(), 1);
    EXPECT_EQ(scene.display()->SpeedLimit_txt->text, "50");
    const auto& lamps = scene.display()->SignalLights;
    ASSERT_EQ(lamps.size(), 3u);
    EXPECT_EQ(lamps[2]->sprite, scene.display()->Green);
    EXPECT_EQ(lamps[0]->sprite, scene.display()->NoLight);
    EXPECT_EQ(SignalSystem::instance->CurrentSpeedLimit(), 20) << "the signal system keeps its own limit";
}

TEST(CustomMode, StoredChoicesOutsideTheSceneAreReportedAndComposeNothing) {
    struct Case {
        Choice choice;
        const char* named;  // in the error line: the key and its value
    };
    // Each number lies just outside its range: locomotives run from 0 to 7, coach sets from 0 to
    // 11 and levels from 0 to 6. In the last case one bad level spoils the sequence, although
    // level 0 is valid.
    const std::vector<Case> cases = {
        {{.locomotive = 8}, "\"customlocomotive\" 8"},
        {{.locomotive = -1}, "\"customlocomotive\" -1"},
        {{.coach = 12}, "\"customcoach\" 12"},
        {{.sequence = std::vector<int>{}}, "\"SR_routesequence\""},
        {{.sequence = std::vector<int>{0, 7}}, "\"SR_routesequence\" 0,7"},
    };
    for (const Case& c : cases) {
        CustomScene scene;
        scene.Open(c.choice);
        SCOPED_TRACE(c.named);
        ASSERT_NE(scene.controller(), nullptr);
        EXPECT_EQ(scene.controller()->LocomotiveInstance(), nullptr);
        EXPECT_EQ(scene.display()->Locomotive(), nullptr);
        // Exactly one line: the fault is reported once and brings no further errors after it.
        ASSERT_EQ(scene.log.Errors().size(), 1u);
        EXPECT_NE(scene.log.Errors().front().find(c.named), std::string::npos) << scene.log.Errors().front();
        // Level 0 stays inactive too, so a bad choice does not fall back to the default journey.
        for (int k = 0; k < 7; ++k) EXPECT_FALSE(scene.RootActive(k));
        scene.controller()->LevelCompleted();  // no train: nothing happens
        EXPECT_FALSE(scene.Shown(scene.display()->win_menu));
    }
}

// The shipped catalogues: every locomotive behind every coach set is composed on trip 0 of the
// fixture and driven 100 m with the cab's throttle, without a single error line.
TEST(CustomVehicles, EveryShippedLocomotiveHaulsEveryShippedCoachSet) {
    const std::filesystem::path data = "content/data/custom";
    std::vector<std::string> locomotives, coaches;
    for (const auto& entry : std::filesystem::directory_iterator(data / "locomotives"))
        locomotives.push_back("data/custom/locomotives/" + entry.path().filename().string());
    for (const auto& entry : std::filesystem::directory_iterator(data / "coaches"))
        coaches.push_back("data/custom/coaches/" + entry.path().filename().string());
    // A directory is listed in no fixed order. Sorting makes index l mean the same file on each
    // run, which the special case for locomotive 7 below depends on.
    std::sort(locomotives.begin(), locomotives.end());
    std::sort(coaches.begin(), coaches.end());
    // The loops below use these counts as fixed numbers, so a vehicle added to the content must be
    // added here and there.
    ASSERT_EQ(locomotives.size(), 9u);
    ASSERT_EQ(coaches.size(), 12u);
    // Replaces the fixture's two catalogues with the shipped ones before the scene is written out.
    // The controller must be the first component of the object "custom_mode".
    const auto shipped = [&](json& scene) {
        for (json& object : scene["objects"])
            if (object.value("id", "") == "custom_mode") {
                json& controller = object["components"][0];
                controller["Locomotives"] = json::array();
                controller["coaches"] = json::array();
                for (const auto& path : locomotives) controller["Locomotives"].push_back({{"asset", path}});
                for (const auto& path : coaches) controller["coaches"].push_back({{"asset", path}});
            }
    };
    // 9 x 12 = 108 pairs, each in a scene and with stores of its own, so nothing carries over from
    // one pair to the next.
    for (int l = 0; l < 9; ++l)
        for (int c = 0; c < 12; ++c) {
            SCOPED_TRACE(locomotives[static_cast<std::size_t>(l)] + " + " + coaches[static_cast<std::size_t>(c)]);
            CustomScene scene;
            scene.Open({.locomotive = l, .coach = c}, shipped);
            SplineBasedLocomotive* locomotive = scene.locomotive();
            ASSERT_NE(locomotive, nullptr);
            // Locomotive 7 pulls three wagons whichever set was chosen. Zero means that no exact
            // number is checked for the others, only that there is at least one.
            const std::size_t expectedCars = l == 7 ? 3u : 0u;  // the heritage set's three saloons
            if (expectedCars) {
                EXPECT_EQ(locomotive->ConnectedWagons().size(), expectedCars);
            }
            EXPECT_FALSE(locomotive->ConnectedWagons().empty());
            const float start = locomotive->transform()->position().z;
            scene.display()->accelerationSlider->SetValue(1.0f);
            // Each round is 10 frames of 0.1 s, one second of game time, so a train has two
            // minutes for its 100 m. Starting at 120 m, it also crosses the joint between the two
            // pieces at 200 m.
            for (int second = 0; second < 120 && locomotive->transform()->position().z < start + 100.0f; ++second)
                scene.runtime->RunFrames(10, 0.1);
            EXPECT_GE(locomotive->transform()->position().z, start + 100.0f);
            EXPECT_TRUE(scene.log.Errors().empty()) << scene.log.Errors().front();
        }
}

}  // namespace
