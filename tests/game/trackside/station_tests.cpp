/*
 * Drives a locomotive past station stop triggers and checks the stop sequence, the stop and
 * reversal modes, the doors and the passengers. The fixture listens to the controller's six stage
 * events and writes each into a timeline, which Stops and TimeOf then query. A test usually sets
 * the throttle, runs to gain speed, calls Pass with a trigger and the locomotive, runs on and
 * reads the timeline. Only Run moves the test clock; frames spent in Pass or Step add no time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/lifecycle.h"
#include "engine/media/media.h"
#include "game/cab/TrainDoor.h"
#include "game/cab/TrainDoorsController.h"
#include "game/trackside/PassengerTags.h"
#include "game/trackside/StationStopTrigger.h"
#include "game/trackside/TrainAttachPassenger.h"
#include "game/trackside/TrainStationController.h"
#include "tests/game/trackside/trackside_support.h"

namespace {

using namespace train_test;
using trackside_test::Pass;
using trackside_test::Step;

// A locomotive with its station controller on a long straight, the stages it raises stamped with
// the time since the test began.
class Station : public ::testing::Test {
protected:
    void SetUp() override {
        track = StraightPiece("Track", {0, 0, 0}, {0, 0, 3000});
        route = PreparedRoute("Main", {track});
        loco = MakeLocomotive();
        // The small start position puts the train near the beginning of the 3000 m piece, leaving
        // a long run ahead for the tests.
        loco->AssignRoute(route, 0.01f);
        station = loco.object->AddComponent<TrainStationController>();
        const std::pair<engine::ConfiguredEvent*, const char*> stages[] = {
            {&station->onBrakesActivation, "brakes"}, {&station->onStop, "stop"},
            {&station->onAfterStopping, "after"},     {&station->onLeaveWarning, "warning"},
            {&station->onBeforeLeaving, "before"},    {&station->onLeave, "leave"}};
        // Each listener keeps its own copy of the stage name and refers to the fixture for the
        // timeline and clock. Every event thus carries exactly one listener from here, the
        // baseline for the listener counts in the passenger tests.
        for (const auto& [event, name] : stages)
            event->AddListener([this, stage = std::string(name)] { timeline.push_back({stage, now}); });
        trigger = trackside_test::MakeVolume<StationStopTrigger>("Platform");
        Step(runtime);
    }

    // The clock moves after the frame, so a stage is stamped with the time at which its frame
    // began. All stages share that offset, and differences between them are unaffected.
    void Run(double seconds) {
        const int frames = static_cast<int>(std::lround(seconds / kFrame));
        for (int i = 0; i < frames; ++i) {
            runtime.Frame(kFrame);
            now += kFrame;
        }
    }
    // Stops that the controller began.
    int Stops() const {
        int n = 0;
        // A stop is counted by its first stage, so one that never leaves still counts. The
        // comparison adds 1 or 0.
        for (const auto& [stage, time] : timeline) n += stage == "brakes";
        return n;
    }
    // Gives the first entry of that name, so a test that makes several stops must clear the
    // timeline to time a later one. The clock starts at zero and only grows, which leaves -1 free
    // to mean that the stage was never raised.
    double TimeOf(const std::string& stage) const {
        for (const auto& [name, time] : timeline)
            if (name == stage) return time;
        return -1.0;
    }

    engine::Runtime runtime;
    Spline* track = nullptr;
    Route route;
    Locomotive loco;
    TrainStationController* station = nullptr;
    StationStopTrigger* trigger = nullptr;
    std::vector<std::pair<std::string, double>> timeline;
    double now = 0.0;
};

TEST_F(Station, TheDefaultTimelineStopsWaitsWarnsAndLeavesAtTheOldThrottle) {
    loco->SetAcceleration(0.8f);
    Run(3.0);
    ASSERT_GT(loco->Speed_MPS(), 5.0f);
    Pass(runtime, trigger, loco.object);
    EXPECT_EQ(loco->Acceleration(), 0.0f);
    EXPECT_EQ(loco->Brake(), 1.0f);
    float throttleAtLeave = -1.0f, brakeAtLeave = -1.0f;
    // Reads the controls at the moment of leaving, since by the end of the run they could have
    // changed. The two locals are captured by reference, so they must live as long as the event
    // can be raised.
    station->onLeave.AddListener([&] {
        throttleAtLeave = loco->Acceleration();
        brakeAtLeave = loco->Brake();
    });
    Run(30.0);

    const double stop = TimeOf("stop");
    ASSERT_GT(stop, 0.0);
    std::vector<std::string> order;
    for (const auto& [stage, time] : timeline) order.push_back(stage);
    EXPECT_EQ(order, (std::vector<std::string>{"brakes", "stop", "after", "warning", "before", "leave"}));
    // Measured from the standstill, because braking time depends on speed. The gaps between stages
    // are 1, 9, 3 and 1 seconds, and the tolerance of 0.05 s is three frames.
    EXPECT_NEAR(TimeOf("after") - stop, 1.0, 0.05);
    EXPECT_NEAR(TimeOf("warning") - stop, 10.0, 0.05);
    EXPECT_NEAR(TimeOf("before") - stop, 13.0, 0.05);
    EXPECT_NEAR(TimeOf("leave") - stop, 14.0, 0.05);
    EXPECT_FLOAT_EQ(throttleAtLeave, 0.8f);
    EXPECT_EQ(brakeAtLeave, 0.0f);
    EXPECT_TRUE(loco->EnginesOn());
    EXPECT_GT(loco->Speed_MPS(), 1.0f) << "the train is on its way again";
}

TEST_F(Station, TheEngineIsOffWhileStandingAndOnAgainForDeparture) {
    trigger->SetTurnOffEngines(true);
    trigger->SetStopTimeout(-2.0f);  // the magnitude counts
    loco->SetAcceleration(0.5f);
    Run(1.0);
    Pass(runtime, trigger, loco.object);
    Run(1.0);
    EXPECT_FALSE(loco->EnginesOn());
    Run(10.0);
    // The default timeline leaves 4 s after its warning (14 - 10). With a timeout of 2 in place of
    // the longer wait, the whole stand lasts 2 + 4 = 6 s.
    EXPECT_NEAR(TimeOf("leave") - TimeOf("stop"), 6.0, 0.1);
    EXPECT_TRUE(loco->EnginesOn());
}

// A standing train with all waits at zero runs a whole stop within a few frames, so that passes
// can be counted.
TEST_F(Station, TheStopModeDecidesWhichTrainsStop) {
    struct Case {
        StopMode mode;
        float throttle;
        // The count of stops must lie from low to high. Random at 50 over 200 passes averages 100
        // with a standard deviation of about 7, so 70 to 130 leaves over four deviations on each
        // side and chance failures are very rare. The other modes are exact, with low equal to
        // high.
        int probability, passes, low, high;
    } cases[] = {
        {StopMode::Always, 0.0f, 50, 3, 3, 3},
        {StopMode::Once, 0.0f, 50, 3, 1, 1},
        {StopMode::Random, 0.0f, 50, 200, 70, 130},
        {StopMode::Random, 0.0f, 0, 20, 0, 0},
        {StopMode::OnlyIfMovingForward, 0.3f, 50, 2, 2, 2},
        {StopMode::OnlyIfMovingForward, -0.3f, 50, 2, 0, 0},
        {StopMode::OnlyIfMovingBackwards, -0.3f, 50, 2, 2, 2},
        {StopMode::OnlyIfMovingBackwards, 0.3f, 50, 2, 0, 0},
    };
    // Together with the zero stop timeout set on each platform, this removes every wait from the
    // sequence.
    station->leaveWarningTime = station->onAfterStoppingEventTime = station->onBeforeLeavingEventTime = 0.0f;
    for (const Case& c : cases) {
        timeline.clear();
        // A fresh volume for each case, so that neither the settings nor a stop already used up
        // under Once carries over.
        auto* platform = trackside_test::MakeVolume<StationStopTrigger>();
        platform->SetStopMode(c.mode);
        platform->SetRandomStopProbability(c.probability);
        platform->SetStopTimeout(0.0f);
        for (int i = 0; i < c.passes; ++i) {
            // Set again before every pass, because a stop changes throttle and brake. The train
            // stands still, so the sign of the throttle is what tells forward from backward in
            // these cases.
            loco->SetAcceleration(c.throttle);
            loco->SetBrake(1.0f);  // stays standing, so the stop is over at once
            Pass(runtime, platform, loco.object);
            Run(0.2);
            // A stop still running would swallow the next pass and make the count too low, so the
            // case ends here if one is left.
            ASSERT_FALSE(station->StopUnderWay());
        }
        EXPECT_GE(Stops(), c.low) << "mode " << static_cast<int>(c.mode) << " throttle " << c.throttle;
        EXPECT_LE(Stops(), c.high) << "mode " << static_cast<int>(c.mode) << " throttle " << c.throttle;
        engine::DestroyImmediate(platform->gameObject());
    }
}

TEST_F(Station, AReversingStationSendsTheTrainBackTheWayItCame) {
    trigger->SetReverseTrainDirection(true);
    loco->SetAcceleration(0.8f);
    Run(2.0);
    Pass(runtime, trigger, loco.object);
    // The train came in at 0.8; the controller already holds the reversed value that it will apply
    // on leaving.
    EXPECT_FLOAT_EQ(station->LastDirection(), -0.8f) << "remembered after the reversal";
    Run(30.0);
    EXPECT_FLOAT_EQ(loco->Acceleration(), -0.8f);
    EXPECT_LT(loco->LocalDirection(), 0);

    // Without a station controller the reversal alone acts.
    engine::DestroyImmediate(station);
    trigger->SetReverseDirectionMode(ReverseDirectionMode::OnlyIfMovingForward);
    Pass(runtime, trigger, loco.object);
    EXPECT_FLOAT_EQ(loco->Acceleration(), -0.8f) << "moving backwards: not reversed";
    // The train is running backward at -0.8, so this mode matches and the throttle changes sign at
    // once, with no stop in between.
    trigger->SetReverseDirectionMode(ReverseDirectionMode::OnlyIfMovingBackwards);
    Pass(runtime, trigger, loco.object);
    EXPECT_FLOAT_EQ(loco->Acceleration(), 0.8f);
}

TEST_F(Station, AStopUnderWayIgnoresAnotherAndStopForeverNeverLeaves) {
    loco->SetAcceleration(0.8f);
    Run(2.0);
    Pass(runtime, trigger, loco.object);
    Run(3.0);
    // Asked for while the first stop still holds the throttle at zero. The 0.8 seen after
    // departure shows that the value remembered at the first stop was not overwritten.
    station->StopAtStation(StationBehaviour::LeaveAfterTime, 10.0f, false);  // a second platform volume
    Run(30.0);
    EXPECT_EQ(Stops(), 1);
    EXPECT_FLOAT_EQ(loco->Acceleration(), 0.8f) << "the train left at its own throttle, once";

    // Cleared so that TimeOf sees only the second stop and not the stages of the first.
    timeline.clear();
    trigger->SetStationBehaviour(StationBehaviour::StopForever);
    Pass(runtime, trigger, loco.object);
    // Far longer than the 14 s after which a default stop leaves, so a missing stage means it is
    // not coming.
    Run(120.0);
    EXPECT_NE(TimeOf("stop"), -1.0);
    EXPECT_EQ(TimeOf("after"), -1.0);
    EXPECT_EQ(TimeOf("leave"), -1.0);
    EXPECT_EQ(loco->Speed_MPS(), 0.0f);
    EXPECT_EQ(loco->Brake(), 1.0f);
}

// A door controller with one door on each side, or none.
TrainDoorsController* AddDoors(engine::GameObject* vehicle, bool withDoors) {
    auto* doors = vehicle->AddComponent<TrainDoorsController>();
    // The controller is still added, only with both door lists empty; the test needs a wagon that
    // takes part but has nothing to open.
    if (!withDoors) return doors;
    doors->passengerDoorsLeft.emplace_back(
        engine::GameObject::Create("L", vehicle->transform())->AddComponent<TrainDoor>());
    doors->passengerDoorsRight.emplace_back(
        engine::GameObject::Create("R", vehicle->transform())->AddComponent<TrainDoor>());
    return doors;
}

TEST_F(Station, ThePlatformSideReachesEveryWagonAndTheFlagsEndAsTheLastWagons) {
    TrainDoorsController* locoDoors = AddDoors(loco.object, true);
    Wagon first = MakeWagon("First"), second = MakeWagon("Second");
    TrainDoorsController* firstDoors = AddDoors(first.object, true);
    TrainDoorsController* secondDoors = AddDoors(second.object, false);
    loco->AddWagons({first.object, second.object});
    // One step after the wagons are added, the locomotive's controller is expected to list both of
    // theirs.
    Step(runtime);
    ASSERT_EQ(locoDoors->WagonsDoorsControllers().size(), 2u);

    trigger->SetStationDoorDirection(StationDoorDirection::Left);
    // The throttle was never set, so the train is not moving forward and no stop begins, yet the
    // side must still reach the last wagon.
    trigger->SetStopMode(StopMode::OnlyIfMovingForward);  // standing: no stop, the side only
    Pass(runtime, trigger, loco.object);
    EXPECT_EQ(Stops(), 0);
    EXPECT_EQ(secondDoors->StationDoorDirection(), StationDoorDirection::Left);

    locoDoors->OpenPassengersDoors();
    EXPECT_TRUE(locoDoors->passengerDoorsLeft[0]->IsOpen());
    EXPECT_FALSE(locoDoors->passengerDoorsRight[0]->IsOpen());
    EXPECT_TRUE(firstDoors->PassengerLeftDoorOpen());
    // The flag and the door differ here: the locomotive's own left door is open, but its flag
    // follows Second, which was added last. The order of the wagons therefore matters to this
    // check.
    EXPECT_FALSE(locoDoors->PassengerLeftDoorOpen()) << "copied from the last wagon, which has no doors";
    EXPECT_FALSE(locoDoors->PassengerRightDoorOpen());
}

// A saloon volume on a child of the locomotive, and a free passenger with a rigid body.
struct Saloon {
    PassengerTags* tags;
    TrainAttachPassenger* volume;
    engine::GameObject* passenger;
    engine::Rigidbody* body;
};

// Puts the tag list on the locomotive itself and the trigger volume on a child, so the volume has
// to find the list on its parent. The rider starts far away and is not aboard until Board is
// called.
Saloon MakeSaloon(Locomotive& loco) {
    Saloon s{};
    s.tags = loco.object->AddComponent<PassengerTags>();
    s.tags->passengerTags = {"Passenger"};
    s.tags->kinematicWhileMoving = true;
    engine::GameObject* saloon = engine::GameObject::Create("Saloon", loco.object->transform());
    auto* box = saloon->AddComponent<engine::BoxCollider>();
    box->isTrigger = true;
    box->size = glm::vec3(3.0f, 3.0f, 12.0f);
    s.volume = saloon->AddComponent<TrainAttachPassenger>();
    s.passenger = engine::GameObject::Create("Rider");
    s.passenger->tag = "Passenger";
    s.passenger->AddComponent<engine::BoxCollider>()->size = glm::vec3(0.5f, 1.8f, 0.5f);
    s.body = s.passenger->AddComponent<engine::Rigidbody>();
    s.passenger->transform()->SetPosition(trackside_test::kAway);
    return s;
}

// Uses the locomotive's current position, as the train may have moved, and then steps the runtime
// so that the overlap is noticed.
void Board(engine::Runtime& runtime, Locomotive& loco, const Saloon& s) {
    s.passenger->transform()->SetPosition(loco.object->transform()->position() + glm::vec3(0, 0.5f, 0));
    Step(runtime);
}

void Alight(engine::Runtime& runtime, const Saloon& s) {
    s.passenger->transform()->SetPosition(trackside_test::kAway);
    Step(runtime);
}

TEST_F(Station, PassengersRideAlongAndAreFreeOnlyWhileTheTrainStands) {
    Saloon s = MakeSaloon(loco);
    Step(runtime);
    EXPECT_TRUE(s.volume->KinematicWhileMoving());

    Board(runtime, loco, s);
    EXPECT_EQ(s.passenger->transform()->parent(), loco.object->transform());
    EXPECT_EQ(s.volume->RegisteredPassengerCount(), 1);
    // The events are raised by hand, so the passenger's reaction is tested without braking or
    // waiting.
    station->onStop.Invoke();
    EXPECT_FALSE(s.body->isKinematic);
    station->onLeave.Invoke();
    EXPECT_TRUE(s.body->isKinematic);

    Alight(runtime, s);
    EXPECT_EQ(s.passenger->transform()->parent(), nullptr);
    EXPECT_EQ(s.volume->RegisteredPassengerCount(), 0);
    // Each boarded passenger adds one listener to both events and alighting takes it off: 1 + 1 =
    // 2 while riding, 1 again afterwards.
    EXPECT_EQ(station->onStop.listenerCount(), 1) << "only the test's own listener is left";
    EXPECT_EQ(station->onLeave.listenerCount(), 1);
    s.volume->SetPassengerKinematic(s.passenger, false);
    s.volume->SetPassengerKinematic(s.passenger, true);
    EXPECT_FALSE(s.body->isKinematic) << "a passenger riding on nothing is never made kinematic";

    Board(runtime, loco, s);
    EXPECT_EQ(s.volume->RegisteredPassengerCount(), 1) << "registered again, once";
    EXPECT_EQ(station->onStop.listenerCount(), 2);
}

TEST_F(Station, NothingOutlivesTheTagsOrTheVolume) {
    Saloon s = MakeSaloon(loco);
    Step(runtime);
    // The tag list is shared, not copied: a change reaches the volume.
    s.tags->passengerTags = {"Tourist"};
    Board(runtime, loco, s);
    EXPECT_EQ(s.passenger->transform()->parent(), nullptr);
    s.tags->passengerTags = {"Passenger"};
    Step(runtime);  // staying in the volume boards it
    EXPECT_EQ(s.passenger->transform()->parent(), loco.object->transform());

    // Once the tags are gone nobody is a passenger; nothing reads the list that was.
    engine::DestroyImmediate(s.tags);
    EXPECT_EQ(s.volume->PassengerTagList(), nullptr);
    // Nobody counts as a passenger without a list, so leaving the volume does not detach the rider
    // and its listeners stay on the events.
    Alight(runtime, s);
    EXPECT_EQ(s.passenger->transform()->parent(), loco.object->transform()) << "no longer a passenger";

    // A destroyed passenger's callbacks do nothing; a destroyed volume takes them off the events.
    s.volume->SetPassengerTags({"Passenger"});
    engine::DestroyImmediate(s.passenger);
    // The rider never alighted, so its callback is still registered and runs here for a destroyed
    // object. The check is simply that the call returns.
    station->onStop.Invoke();
    engine::DestroyImmediate(s.volume->gameObject());
    // Back to the fixture's single listener: destroying the volume removed the one left behind by
    // the rider.
    EXPECT_EQ(station->onStop.listenerCount(), 1);
    EXPECT_EQ(station->onLeave.listenerCount(), 1);
}

}  // namespace
