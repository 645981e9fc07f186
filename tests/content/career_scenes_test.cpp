// Every career level of the shipped gameplay scenes, started as the level selection starts it:
// the stored level in a fresh store, the scene from the table.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>

#include "engine/content/scene_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "game/modes/Game_Controller.h"
#include "game/modes/level_manager.h"
#include "game/progress/progress.h"
#include "game/progress/progress_keys.h"
#include "game/rail/SplineBasedLocomotive.h"
#include "platform/stores/scoped_test_stores.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct Zone {
    int scene;
    int levels;
};

int CountRootsNamed(engine::Runtime& runtime, const std::string& prefix) {
    int n = 0;
    for (engine::GameObject* root : runtime.activeScene()->GetRootGameObjects())
        if (root->name.starts_with(prefix)) ++n;
    return n;
}

TEST(CareerScenes, EveryLevelStartsOnItsTrackWithAllItsScenery) {
    for (const Zone zone : {Zone{3, 18}, Zone{4, 10}, Zone{5, 19}}) {
        for (int level = 0; level < zone.levels; ++level) {
            SCOPED_TRACE(::testing::Message() << "scene " << zone.scene << ", level " << level);
            platform::ScopedTestStores stores;
            progress::Set(progress::keys::Level, level);
            engine::Runtime runtime;
            engine::LogRecorder log;
            ASSERT_TRUE(runtime.sceneManager().LoadTable().ok());
            runtime.sceneManager().LoadScene(zone.scene);
            runtime.Frame(kFrame);  // switches at the end of the frame
            ASSERT_EQ(runtime.sceneManager().activeSceneIndex(), zone.scene);
            runtime.Frame(kFrame);

            Game_Controller* controller = Game_Controller::instance.Get();
            ASSERT_NE(controller, nullptr);
            EXPECT_EQ(controller->PlayedLevel(), level);
            auto* locomotive = dynamic_cast<SplineBasedLocomotive*>(controller->Locomotive());
            ASSERT_NE(locomotive, nullptr);
            EXPECT_EQ(controller->CameraTargets().size(), 3u + static_cast<size_t>(controller->TrainInUse()));

            // The level's own root only, with its streamer; its scenery all arrives.
            level_manager* streamer = nullptr;
            for (engine::GameObject* root : runtime.activeScene()->GetRootGameObjects())
                if (root->name.starts_with("Level ") && root->GetComponent<level_manager>()) {
                    EXPECT_EQ(root->activeSelf(), root->name.starts_with("Level " + std::to_string(level + 1) + ":"))
                        << root->name;
                    if (root->activeSelf()) streamer = root->GetComponent<level_manager>();
                }
            ASSERT_NE(streamer, nullptr);
            const std::string prefix = streamer->gameObject()->name + ": ";
            const int segments = static_cast<int>(streamer->segments.size());
            ASSERT_GE(segments, 2) << "stations and at least one stretch of line";
            for (int i = 0; i < 2000 && CountRootsNamed(runtime, prefix) < segments; ++i) {
                runtime.Frame(kFrame);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            EXPECT_EQ(CountRootsNamed(runtime, prefix), segments);
            EXPECT_FALSE(streamer->loadingScreen->activeSelf());

            // At 0.6 of the 320 m first piece, which runs from the origin along +Z.
            const glm::vec3 at = locomotive->transform()->position();
            EXPECT_NEAR(at.x, 0, 0.01);
            EXPECT_NEAR(at.z, 192, 1.0);
            EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
        }
    }
}

}  // namespace

#include "engine/ui/ui.h"
#include "game/cab/DemoUI_v3.h"
#include "game/cab/Ui_driver.h"

namespace {

// The first level of each zone, driven through the cab's throttle lever only: full throttle until
// the stopping distance to the goal platform's middle is reached, then off (the automatic brakes
// take over), creeping on if the train stops short. A goal the train cannot reach, a goal volume
// off the track or an end volume before the goal fails here.
TEST(CareerScenes, TheFirstLevelOfEachZoneIsWonAtTheLever) {
    for (const int scene : {3, 4, 5}) {
        SCOPED_TRACE(::testing::Message() << "scene " << scene);
        platform::ScopedTestStores stores;
        engine::Runtime runtime;
        engine::LogRecorder log;
        ASSERT_TRUE(runtime.sceneManager().LoadTable().ok());
        runtime.sceneManager().LoadScene(scene);
        runtime.Frame(kFrame);
        runtime.Frame(kFrame);
        Game_Controller* controller = Game_Controller::instance.Get();
        ASSERT_NE(controller, nullptr);
        DemoUI_v3* display = DemoUI_v3::instance.Get();
        ASSERT_NE(display, nullptr);
        auto* locomotive = dynamic_cast<SplineBasedLocomotive*>(controller->Locomotive());
        ASSERT_NE(locomotive, nullptr);
        engine::GameObject* goal = nullptr;
        for (engine::GameObject* root : runtime.activeScene()->GetRootGameObjects())
            if (root->activeSelf() && root->GetComponent<level_manager>())
                for (int i = 0; i < root->transform()->childCount(); ++i)
                    if (engine::GameObject* child = root->transform()->GetChild(i)->gameObject();
                        child->name.starts_with("Goal "))
                        goal = child;
        ASSERT_NE(goal, nullptr);

        double seconds = 0;
        bool braking = false;
        for (int frame = 0; frame < 60 * 600 && !controller->GameWin; ++frame) {
            const glm::vec3 a = locomotive->transform()->position(), b = goal->transform()->position();
            const double distance = std::hypot(a.x - b.x, a.z - b.z);
            const double speed = std::abs(locomotive->Speed_KPH()) / 3.6;
            const double rate = 1.2;  // m/s2, under every profile's braking rate
            if (!braking && speed * speed / (2 * rate) + 20 >= distance) braking = true;
            // Stopped short of the goal: creep on, then let the brakes stop it again.
            if (braking && speed < 0.3 && distance > 40) braking = false;
            display->accelerationSlider->SetValue(braking ? 0.0f : 1.0f);
            runtime.Frame(kFrame);
            seconds += kFrame;
        }
        EXPECT_TRUE(controller->GameWin) << "after " << seconds << " s";
        EXPECT_FALSE(display->Fail_menu->activeSelf()) << "ran into the end of the line";
        EXPECT_TRUE(display->win_menu->activeSelf());
        EXPECT_EQ(progress::Get(progress::keys::Cash), 1000);
        // The card names this zone's first trip, whose platforms the train stopped at.
        const Ui_driver* card = display->win_menu->GetComponentInChildren<Ui_driver>();
        ASSERT_NE(card, nullptr);
        const std::string& station = goal->name.substr(5);
        EXPECT_TRUE(card->Trip->text.starts_with("Trip : ") && card->Trip->text.ends_with(" - " + station))
            << card->Trip->text << " for the goal " << station;
        EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
    }
}

}  // namespace
