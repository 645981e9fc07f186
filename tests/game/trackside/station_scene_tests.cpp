/*
 * Loads a scene from JSON and plays it for 90 seconds to check that the trackside triggers, the
 * station controller, the doors and the traffic locomotive work together. Objects are found by the
 * names in that scene, so renaming one there breaks the lookups here. Passing states are latched
 * frame by frame in the loop, and the checks after it combine those latches with the final state.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/content/scene_manager.h"
#include "engine/core/game_object.h"
#include "engine/media/media.h"
#include "engine/runtime/runtime.h"
#include "game/cab/TrainDoorsController.h"
#include "game/trackside/RailroadSwitch_v3.h"
#include "game/trackside/SwitchTrigger.h"
#include "game/trackside/TrainStationController.h"
#include "game/traffic/AiSplinebasedLocomotive.h"
#include "tests/game/rail/train_fixture.h"

namespace {

using train_test::kFrame;

engine::GameObject* Find(const char* name) { return engine::GameObject::Find(name); }

// A traffic train, written as content, runs down a line past a crossing horn, a station bell, a
// town speed zone, a platform where it stops with its doors opening on the platform side, and a
// junction.
TEST(StationScene, ATrafficTrainHonksRingsSlowsStopsOpensItsDoorsAndLeaves) {
    engine::Runtime runtime;
    const auto loaded = runtime.sceneManager().LoadSceneFileNow("tests/fixtures/trackside/station_scene.json");
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    engine::GameObject* train = Find("Traffic");
    ASSERT_NE(train, nullptr);
    auto* loco = train->GetComponent<AiSplinebasedLocomotive>();
    auto* station = train->GetComponent<TrainStationController>();
    auto* doors = train->GetComponent<TrainDoorsController>();
    auto* junction = Find("Junction")->GetComponent<SwitchTrigger>();
    EXPECT_EQ(junction->LeftRouteIndex(), 1) << "a negative position is read as its magnitude";

    // These record that something happened at some frame, because by the end of the run the stop
    // is over, the bell silent and the doors shut.
    bool stood = false, doorsOpened = false, ringingAtTheStop = false;
    float slowest = 1e9f;
    for (int frame = 0; frame < static_cast<int>(90.0 / kFrame); ++frame) {
        runtime.Frame(kFrame);
        // A stop under way also covers braking, so the speed must be nearly zero as well before
        // the train counts as standing.
        if (station->StopUnderWay() && std::abs(loco->Speed_MPS()) <= 0.1f) {
            stood = true;
            ringingAtTheStop = ringingAtTheStop || loco->BellOn();
        }
        doorsOpened = doorsOpened || doors->PassengerRightDoorOpen();
        EXPECT_FALSE(doors->PassengerLeftDoorOpen()) << "the platform is on the right";
        // Sampled only until the first standstill, so limits met after the station do not count.
        // The huge starting value lets the first sample replace it.
        if (!stood) slowest = std::min(slowest, loco->CurrentMaxSpeed());
    }
    EXPECT_EQ(Find("Horn")->GetComponent<engine::AudioSource>()->playCount(), 1);
    EXPECT_FLOAT_EQ(slowest, 40.0f) << "the town zone slowed it";
    EXPECT_TRUE(stood);
    EXPECT_TRUE(ringingAtTheStop);
    EXPECT_TRUE(doorsOpened);
    EXPECT_FALSE(doors->PassengerRightDoorOpen()) << "closed again before leaving";
    EXPECT_GE(Find("Warning")->GetComponent<engine::AudioSource>()->playCount(), 1);
    EXPECT_FALSE(station->StopUnderWay());
    EXPECT_FALSE(loco->BellOn()) << "stopped at the end of the station";
    EXPECT_GT(train->transform()->position().z, 600.0f) << "on its way again, past the junction";
    // The traffic locomotive takes the collider switch: it stays on its line, the switch turns.
    EXPECT_EQ(loco->splines[0].Get(), Find("Track")->GetComponent<Spline>());
    EXPECT_TRUE(Find("Points")->GetComponent<RailroadSwitch_v3>()->Activated());
}

}  // namespace
