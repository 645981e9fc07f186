/*
 * Checks how trigger volumes act on a vehicle that passes through them: switches that move a train
 * to another route, and zones that change its throttle, horn, bell or top speed. The fixture
 * builds routes and a locomotive in a live engine runtime, and Pass moves a volume over the
 * vehicle and away again, so that the physics triggers drive the code under test. A switch works
 * on the manager's routes, so these must be complete before the first pass. Results are read from
 * the locomotive's pieces, the switch setting and a string of event letters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "game/rail/RouteManager.h"
#include "game/trackside/BellZone.h"
#include "game/trackside/CustomEventZone.h"
#include "game/trackside/HonkZone_v3.h"
#include "game/trackside/RailroadSwitch_v3.h"
#include "game/trackside/ReverseDirectionZone.h"
#include "game/trackside/SpeedChangeZone_v3.h"
#include "game/trackside/SwitchTrigger.h"
#include "game/traffic/AiSplinebasedLocomotive.h"
#include "tests/game/trackside/trackside_support.h"

namespace {

using namespace train_test;
using trackside_test::Pass;
using trackside_test::Step;

// A route manager of six parallel straight routes, each of its own piece, and a spline-driven
// locomotive standing on route 0.
class SwitchYard : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<Route> routes;
        // Route i is piece i alone, laid at x = 10 * i, so a piece's index in pieces is also its
        // route number and RouteOf can answer with it. Route 5, for example, runs at x = 50.
        for (int i = 0; i < 6; ++i) {
            const float x = 10.0f * static_cast<float>(i);
            pieces.push_back(StraightPiece("Piece" + std::to_string(i), {x, 0, 0}, {x, 0, 400}));
            routes.push_back(PreparedRoute("Route" + std::to_string(i), {pieces.back()}));
        }
        manager = engine::GameObject::Create("Routes")->AddComponent<RouteManager>();
        manager->SetRoutes(routes);
        loco = MakeLocomotive();
        loco->AssignRoute(routes[0], 0.1f);
        Step(runtime);
    }

    // The route the locomotive runs on, told by its first piece.
    int RouteOf(const SplineBasedLocomotive& locomotive) const {
        // Pieces are compared by address, which identifies a route because no two routes share a
        // piece. A locomotive without pieces, or on a piece that is not in the list, gives -1.
        for (std::size_t i = 0; i < pieces.size(); ++i)
            if (!locomotive.splines.empty() && locomotive.splines[0].Get() == pieces[i]) return static_cast<int>(i);
        return -1;
    }

    RailroadSwitch_v3* MakeSwitch(std::vector<int> affected) {
        auto* railroadSwitch = engine::GameObject::Create("Switch")->AddComponent<RailroadSwitch_v3>();
        railroadSwitch->SetAffectedRoutes(std::move(affected));
        // Each listener appends one letter to events, so the string keeps both which events fired
        // and in what order. The listeners hold this, so the switch must not fire after the
        // fixture is gone.
        railroadSwitch->OnActivate().AddListener([this] { events += 'a'; });
        railroadSwitch->OnDeactivate().AddListener([this] { events += 'd'; });
        railroadSwitch->OnSwitch().AddListener([this] { events += 's'; });
        return railroadSwitch;
    }

    SwitchTrigger* MakeTrigger(std::vector<RailroadSwitch_v3*> switches) {
        auto* trigger = trackside_test::MakeVolume<SwitchTrigger>("Junction");
        trigger->SetRailroadSwitches({switches.begin(), switches.end()});
        return trigger;
    }

    // Declared first, so it is destroyed after the other members; pieces and manager are plain
    // pointers that the fixture never deletes.
    engine::Runtime runtime;
    std::vector<Spline*> pieces;
    RouteManager* manager = nullptr;
    Locomotive loco;
    std::string events;
};

TEST_F(SwitchYard, TrainsTakeTheTwoWaysInTurnWithTheEvents) {
    RailroadSwitch_v3* railroadSwitch = MakeSwitch({4, 7});
    SwitchTrigger* trigger = MakeTrigger({railroadSwitch});
    // The switch names route 7, which the yard does not have yet. The list grows to eight here,
    // before another frame runs, and pieces grows with it so that RouteOf can return 7.
    std::vector<Route> routes = manager->Routes();
    for (int i = 6; i < 8; ++i) {
        pieces.push_back(StraightPiece("Piece" + std::to_string(i), {10.0f * i, 0, 0}, {10.0f * i, 0, 400}));
        routes.push_back(PreparedRoute("Route" + std::to_string(i), {pieces.back()}));
    }
    manager->SetRoutes(routes);

    // A deactivated switch sends the first train by its right position: route 7.
    Pass(runtime, trigger, loco.object);
    EXPECT_EQ(RouteOf(*loco.behaviour), 7);
    EXPECT_TRUE(railroadSwitch->Activated());
    EXPECT_EQ(events, "as");

    // The switch is now activated, so this pass takes the left position, entry 0 of [4, 7], and
    // deactivates it; the d lands before the second s.
    Pass(runtime, trigger, loco.object);
    EXPECT_EQ(RouteOf(*loco.behaviour), 4);
    EXPECT_FALSE(railroadSwitch->Activated());
    EXPECT_EQ(events, "asds");
}

TEST_F(SwitchYard, RoutesTheManagerLacksArePrunedAndAPositionPastTheListDoesNothing) {
    RailroadSwitch_v3* railroadSwitch = MakeSwitch({4, 9});
    SwitchTrigger* trigger = MakeTrigger({railroadSwitch});
    // Route 9 is beyond the manager's routes 0 to 5, so only 4 is left in the list. A deactivated
    // switch takes position 1, which [4] does not have, so no route, setting or event changes.
    Pass(runtime, trigger, loco.object);
    EXPECT_EQ(railroadSwitch->AffectedRoutes(), std::vector<int>({4}));
    EXPECT_EQ(RouteOf(*loco.behaviour), 0) << "right position 1 names no entry of [4]";
    EXPECT_FALSE(railroadSwitch->Activated());
    EXPECT_EQ(events, "");

    // Without a route manager, or without affected routes, the check fails.
    EXPECT_FALSE(MakeSwitch({})->ValidateAffectedRoutes());
    // The manager goes only after the empty list has been checked, so that each of the two
    // failures has a single cause: this switch still lists route 4.
    engine::DestroyImmediate(manager->gameObject());
    EXPECT_FALSE(railroadSwitch->ValidateAffectedRoutes());
}

TEST_F(SwitchYard, TheModeDecidesWhichPassesOperateTheSwitches) {
    struct Case {
        SwitchMode mode;
        int probability;
        int passes;
        int operations;
    } cases[] = {
        {SwitchMode::Always, 50, 3, 3},        {SwitchMode::Once, 50, 3, 1},        {SwitchMode::Random, 100, 20, 20},
        {SwitchMode::Random, 0, 20, 0},        {SwitchMode::IfActivated, 50, 3, 0},  // every switch starts deactivated
        {SwitchMode::IfDeactivated, 50, 3, 1},  // operated, then activated: skipped
    };
    for (const Case& c : cases) {
        events.clear();
        // A fresh switch for each case starts deactivated, so no case inherits the setting the
        // last one left.
        SwitchTrigger* trigger = MakeTrigger({MakeSwitch({1, 2})});
        trigger->SetSwitchMode(c.mode);
        trigger->SetRandomSwitchProbability(c.probability);
        for (int i = 0; i < c.passes; ++i) Pass(runtime, trigger, loco.object);
        // Counting s gives one per operation in either direction, whereas a and d alternate: three
        // Always passes record asdsas.
        EXPECT_EQ(static_cast<int>(std::count(events.begin(), events.end(), 's')), c.operations)
            << "mode " << static_cast<int>(c.mode) << " probability " << c.probability;
        engine::DestroyImmediate(trigger->gameObject());
    }
}

TEST_F(SwitchYard, ATrafficLocomotiveGetsTheColliderSwitchNotTheRoute) {
    engine::GameObject* traffic = engine::GameObject::Create("Traffic");
    traffic->AddComponent<engine::BoxCollider>()->size = glm::vec3(3.0f, 4.0f, 16.0f);
    auto* trafficLoco = traffic->AddComponent<AiSplinebasedLocomotive>();
    trafficLoco->AssignRoute(manager->Routes()[5], 0.1f);  // clear of the other locomotive
    engine::GameObject* straight = engine::GameObject::Create("StraightRails");
    engine::GameObject* diverging = engine::GameObject::Create("DivergingRails");
    diverging->SetActive(false);
    RailroadSwitch_v3* railroadSwitch = MakeSwitch({1, 2});
    railroadSwitch->SetRailsColliders({straight, diverging});
    SwitchTrigger* trigger = MakeTrigger({railroadSwitch});
    Step(runtime);

    Pass(runtime, trigger, traffic);
    EXPECT_EQ(RouteOf(*trafficLoco), 5);
    EXPECT_FALSE(straight->activeSelf());
    EXPECT_TRUE(diverging->activeSelf());
    EXPECT_TRUE(railroadSwitch->Activated());
    EXPECT_EQ(events, "as");

    // Setting by index does not flip the setting.
    railroadSwitch->SwitchRailsByIndex({1}, false);
    EXPECT_TRUE(straight->activeSelf());
    EXPECT_FALSE(diverging->activeSelf());
    EXPECT_TRUE(railroadSwitch->Activated());
}

TEST_F(SwitchYard, AnEmptyListIsReportedAndAnEmptyEntrySkipped) {
    engine::LogRecorder log;
    SwitchTrigger* bare = MakeTrigger({});
    Pass(runtime, bare, loco.object);
    // One pass both enters and leaves the volume, so a count of exactly 1 also shows that leaving
    // adds no second report.
    EXPECT_EQ(log.Count("Railroad Switch not set on Switch Trigger: Junction"), 1);

    RailroadSwitch_v3* railroadSwitch = MakeSwitch({1, 2});
    SwitchTrigger* trigger = MakeTrigger({nullptr, railroadSwitch});
    Pass(runtime, trigger, loco.object);
    EXPECT_EQ(RouteOf(*loco.behaviour), 2);
    // The single line is still the one from the bare trigger: the null entry was passed over
    // silently and the switch behind it worked.
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST_F(SwitchYard, RoutePositionSettersKeepTheMagnitude) {
    SwitchTrigger* trigger = MakeTrigger({MakeSwitch({1, 2})});
    trigger->SetLeftRouteIndex(-1);
    trigger->SetRightRouteIndex(-3);
    EXPECT_EQ(trigger->LeftRouteIndex(), 1);
    EXPECT_EQ(trigger->RightRouteIndex(), 3);
}

TEST_F(SwitchYard, ZonesReactToALocomotiveOnly) {
    // Reverse: the test is on the throttle's sign.
    struct Case {
        ReverseDirectionMode mode;
        float throttle, expected;
    } cases[] = {
        {ReverseDirectionMode::Always, 0.4f, -0.4f},
        {ReverseDirectionMode::Always, -0.4f, 0.4f},
        {ReverseDirectionMode::OnlyIfMovingForward, -0.4f, -0.4f},
        {ReverseDirectionMode::OnlyIfMovingForward, 0.4f, -0.4f},
        {ReverseDirectionMode::OnlyIfMovingBackwards, 0.4f, 0.4f},
        {ReverseDirectionMode::OnlyIfMovingBackwards, -0.4f, 0.4f},
    };
    auto* reverse = trackside_test::MakeVolume<ReverseDirectionZone>();
    for (const Case& c : cases) {
        reverse->_reverseDirectionMode = c.mode;
        loco->SetAcceleration(c.throttle);
        Pass(runtime, reverse, loco.object);
        EXPECT_FLOAT_EQ(loco->Acceleration(), c.expected) << static_cast<int>(c.mode) << " " << c.throttle;
    }
    // The last case leaves the throttle at 0.4; without this the locomotive would keep driving
    // during the passes below.
    loco->SetAcceleration(0.0f);

    auto* honk = trackside_test::MakeVolume<HonkZone_v3>();
    Pass(runtime, honk, loco.object);
    EXPECT_EQ(loco.hornSource->playCount(), 1);

    auto* bellOn = trackside_test::MakeVolume<BellZone>();
    auto* bellOff = trackside_test::MakeVolume<BellZone>();
    bellOff->_triggerType = ZoneTriggerType::Deactivate;
    Pass(runtime, bellOn, loco.object);
    Pass(runtime, bellOn, loco.object);  // already ringing: not toggled off
    EXPECT_TRUE(loco->BellOn());
    Pass(runtime, bellOff, loco.object);
    Pass(runtime, bellOff, loco.object);
    EXPECT_FALSE(loco->BellOn());

    int runs = 0;
    auto* custom = trackside_test::MakeVolume<CustomEventZone>();
    custom->_customEvents.AddListener([&] { ++runs; });
    Pass(runtime, custom, loco.object);
    Wagon coach = MakeWagon();  // a wagon's collider is not a locomotive's
    // The coach gets a collider so that it can trip the volume at all; without one the unchanged
    // count would prove nothing.
    coach.object->AddComponent<engine::BoxCollider>()->size = glm::vec3(3.0f, 4.0f, 20.0f);
    Pass(runtime, custom, coach.object);
    EXPECT_EQ(runs, 1);
}

TEST_F(SwitchYard, ASpeedChangeZoneEasesTheTopSpeedDown) {
    loco->SetMaxSpeed(70.0f);
    loco->SetAcceleration(1.0f);
    // The run up to 70 has to finish before the zone is met, otherwise the speed could be below
    // 65.5 for want of time and the check for a gradual change would mean nothing.
    RunSeconds(runtime, 16.0);
    ASSERT_NEAR(loco->Speed_MPS(), 70.0f, 0.01f);

    auto* zone = trackside_test::MakeVolume<SpeedChangeZone_v3>();
    EXPECT_FLOAT_EQ(zone->TargetSpeed(), 65.0f);
    Pass(runtime, zone, loco.object);
    EXPECT_FLOAT_EQ(loco->MaxSpeed(), 65.0f);
    EXPECT_GT(loco->Speed_MPS(), 65.5f) << "gradually, not at once";
    RunSeconds(runtime, 6.0);
    EXPECT_NEAR(loco->Speed_MPS(), 65.0f, 0.01f);
}

}  // namespace
