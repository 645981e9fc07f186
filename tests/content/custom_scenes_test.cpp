// Every custom journey of the shipped route catalogues, started as the route menu starts it: the
// trip sequence in a fresh store, the zone's scene from the table.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/scene_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/runtime/runtime.h"
#include "game/modes/CustomMode.h"
#include "game/progress/progress.h"
#include "game/rail/Spline.h"
#include "game/rail/SplineBasedLocomotive.h"
#include "tests/support/scoped_test_stores.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// The name is the stem of the zone's catalogue file, and trips is the size expected of both
// CustomLevels and Routes, not the number of journeys in the catalogue.
struct Zone {
    int scene;
    const char* name;
    int trips;
};

// The path is relative to the working directory. A missing file makes the parse throw, and so does
// a missing key through at(), so a lost catalogue fails the test instead of giving no journeys.
std::vector<std::vector<int>> Journeys(const std::string& zone) {
    std::ifstream in("content/data/routes/" + zone + "_routes.json");
    const nlohmann::json catalogue = nlohmann::json::parse(in);
    std::vector<std::vector<int>> journeys;
    for (const auto& route : catalogue.at("C_Routes")) journeys.push_back(route.at("RoundSequence"));
    return journeys;
}

TEST(CustomScenes, EveryJourneyStartsOnItsFirstTripAndContinuesOnSharedTrack) {
    int journeys = 0;
    for (const Zone zone : {Zone{3, "southern", 6}, Zone{4, "central", 4}, Zone{5, "northern", 4}}) {
        for (const std::vector<int>& sequence : Journeys(zone.name)) {
            SCOPED_TRACE(::testing::Message() << zone.name << " journey starting with trip " << sequence.front());
            ++journeys;
            // The stores come before the runtime and so outlive it, and both keys are written
            // before the scene loads, since the controller takes its first trip from them.
            test_support::ScopedTestStores stores;
            progress::Set(progress::keys::GameMode, 1);
            progress::Save(progress::keys::RouteSequence, sequence);
            engine::Runtime runtime;
            engine::LogRecorder log;
            ASSERT_TRUE(runtime.sceneManager().LoadTable().ok());
            runtime.sceneManager().LoadScene(zone.scene);
            // The first frame makes the requested scene the active one; the second runs that scene
            // before its controller is read.
            runtime.Frame(kFrame);
            ASSERT_EQ(runtime.sceneManager().activeSceneIndex(), zone.scene);
            runtime.Frame(kFrame);

            CustomMode* controller = CustomMode::instance.Get();
            ASSERT_NE(controller, nullptr);
            // The two sizes are asserted because trip numbers from the sequence index Routes
            // below.
            ASSERT_EQ(controller->CustomLevels().size(), static_cast<size_t>(zone.trips));
            ASSERT_EQ(controller->Routes().size(), static_cast<size_t>(zone.trips));
            EXPECT_EQ(controller->PlayedLevel(), sequence.front());
            auto* locomotive = dynamic_cast<SplineBasedLocomotive*>(controller->Locomotive());
            ASSERT_NE(locomotive, nullptr);
            ASSERT_FALSE(locomotive->splines.empty());
            EXPECT_EQ(locomotive->splines.front().Get(),
                      controller->Routes()[sequence.front()].Splines().front().Get());

            // The goal piece of each trip is the first piece of the next one's route.
            for (size_t i = 1; i < sequence.size(); ++i) {
                // For a sequence of 0, 2, 4 this compares the end of route 0 with the start of
                // route 2, then 2 with 4. Pointers are compared, so a separate piece lying in the
                // same place would not do.
                const Route& before = controller->Routes()[static_cast<size_t>(sequence[i - 1])];
                const Route& after = controller->Routes()[static_cast<size_t>(sequence[i])];
                EXPECT_EQ(before.Splines().back().Get(), after.Splines().front().Get())
                    << "trips " << sequence[i - 1] << " and " << sequence[i];
            }
            // The sleeps give work on other threads some real time, so that errors logged a little
            // late are still caught.
            for (int i = 0; i < 20; ++i) {
                runtime.Frame(kFrame);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
        }
    }
    // The total catches a catalogue that lost or gained a route; an empty one would otherwise pass
    // without a single check.
    EXPECT_EQ(journeys, 19);
}

}  // namespace
