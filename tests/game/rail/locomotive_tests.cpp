// The locomotive in a running world: its speed on track, the readouts, the end-of-route hooks and
// route assignment.
#include <cmath>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/runtime/runtime.h"
#include "game/rail/ITrainDoorsController.h"
#include "tests/game/rail/train_fixture.h"

namespace {

using namespace train_test;

// A locomotive on a long straight route of two pieces along +Z (100 m and 400 m).
class LocomotiveOnTrack : public ::testing::Test {
protected:
    void SetUp() override {
        first = StraightPiece("First", {0, 0, 0}, {0, 0, 100});
        second = StraightPiece("Second", {0, 0, 100}, {0, 0, 500});
        route = PreparedRoute("Main", {first, second});
        loco = MakeLocomotive();
        loco->AssignRoute(route, 0.1f);
    }

    float Z() const { return loco.object->transform()->position().z; }

    engine::Runtime runtime;
    Spline* first = nullptr;
    Spline* second = nullptr;
    Route route;
    Locomotive loco;
};

TEST_F(LocomotiveOnTrack, StartsAtRestOnItsStartPositionWithTheTopSpeedInForce) {
    loco->SetMaxSpeed(-80.0f);  // the setter keeps the magnitude
    runtime.Frame(kFrame);
    EXPECT_FLOAT_EQ(loco->MaxSpeed(), 80.0f);
    EXPECT_FLOAT_EQ(loco->CurrentMaxSpeed(), 80.0f);
    EXPECT_EQ(loco->Speed_MPS(), 0.0f);
    EXPECT_EQ(loco->speedUnit, SplineFollowerSpeedUnit::kph);
    EXPECT_EQ(loco->LocalDirection(), 0);
    EXPECT_NEAR(Z(), 10.0f, 0.05f);  // 10 % of the first piece
}

TEST_F(LocomotiveOnTrack, FullThrottleGainsTheRateAndRunsTheDistanceOnTrack) {
    loco->SetAcceleration(1.0f);
    RunSeconds(runtime, 4.0);
    EXPECT_NEAR(loco->Speed_MPS(), 20.0f, 0.01f);  // the model's own unit, km/h here
    EXPECT_NEAR(loco->Speed_KPH(), 20.0f, 0.01f);
    EXPECT_NEAR(loco->Speed_MPH(), 20.0f / 3.6f * 2.23694f, 0.01f);
    EXPECT_EQ(loco->LocalDirection(), 1);
    // 0 to 20 km/h evenly in 4 s: 2 x 20 / 3.6 metres, less the first frame's step at rest.
    EXPECT_NEAR(Z() - 10.0f, 2.0f * 20.0f / 3.6f, 0.1f);
}

TEST_F(LocomotiveOnTrack, ReadoutsInMilesPerHour) {
    loco->SetSpeedUnit(SpeedUnits::mph);
    loco->SetAcceleration(1.0f);
    RunSeconds(runtime, 2.0);
    EXPECT_EQ(loco->speedUnit, SplineFollowerSpeedUnit::mph);
    EXPECT_NEAR(loco->Speed_MPS(), 10.0f, 0.01f);  // mph, as the model holds it
    // The follower converts with its own factor (2.237), the readouts with theirs.
    EXPECT_NEAR(loco->Speed_KPH(), 10.0f / 2.237f * 3.6f, 0.01f);
    EXPECT_NEAR(loco->Speed_MPH(), 10.0f / 2.237f * 2.23694f, 0.01f);
}

TEST_F(LocomotiveOnTrack, ReversingRunsBackAndReportsANegativeDirection) {
    loco->SetAcceleration(-1.0f);
    RunSeconds(runtime, 2.0);
    EXPECT_NEAR(loco->Speed_KPH(), -10.0f, 0.01f);
    EXPECT_EQ(loco->LocalDirection(), -1);
    EXPECT_LT(Z(), 10.0f);
}

TEST_F(LocomotiveOnTrack, EmergencyBrakeHoldsTheThrottleAtZeroWhileEngaged) {
    loco->SetAcceleration(1.0f);
    RunSeconds(runtime, 4.0);
    loco->ToggleEmergencyBrakes();
    ASSERT_TRUE(loco->EmergencyBrakes());
    for (int frame = 0; frame < 60; ++frame) {
        loco->SetAcceleration(1.0f);  // the driving display writes it every frame
        runtime.Frame(kFrame);
        EXPECT_EQ(loco->Acceleration(), 0.0f);
        EXPECT_EQ(loco->Brake(), 1.0f);
    }
    EXPECT_NEAR(loco->Speed_MPS(), 15.0f, 0.01f);
    loco->ToggleEmergencyBrakes();
    loco->SetAcceleration(1.0f);
    runtime.Frame(kFrame);
    EXPECT_EQ(loco->Acceleration(), 1.0f);
}

TEST_F(LocomotiveOnTrack, EngineOffBrakesTheTrainToAStandstill) {
    loco->SetAcceleration(1.0f);
    RunSeconds(runtime, 4.0);
    loco->ToggleEngine();
    ASSERT_FALSE(loco->EnginesOn());
    RunSeconds(runtime, 1.0);
    EXPECT_EQ(loco->Brake(), 1.0f);
    EXPECT_NEAR(loco->Speed_MPS(), 15.0f, 0.01f);
    RunSeconds(runtime, 4.0);
    EXPECT_EQ(loco->Speed_MPS(), 0.0f);
    const float z = Z();
    RunSeconds(runtime, 1.0);
    EXPECT_FLOAT_EQ(Z(), z);
}

TEST_F(LocomotiveOnTrack, LoweredTopSpeedAtFullThrottleIsFollowedDown) {
    loco->SetAcceleration(1.0f);
    RunSeconds(runtime, 14.0);
    ASSERT_NEAR(loco->Speed_MPS(), 70.0f, 0.01f);
    loco->SetMaxSpeed(40.0f);
    RunSeconds(runtime, 2.0);
    EXPECT_NEAR(loco->CurrentMaxSpeed(), 60.0f, 0.01f);
    EXPECT_NEAR(loco->Speed_MPS(), 60.0f, 0.01f);
    RunSeconds(runtime, 5.0);
    EXPECT_NEAR(loco->Speed_MPS(), 40.0f, 0.01f);
}

TEST_F(LocomotiveOnTrack, WithoutPiecesTheSpeedStaysAtZero) {
    Locomotive bare = MakeLocomotive("Bare");
    bare.object->transform()->SetPosition({50, 0, 0});
    bare->SetAcceleration(1.0f);
    RunSeconds(runtime, 2.0);
    EXPECT_EQ(bare->Speed_MPS(), 0.0f);
    EXPECT_EQ(bare.wheels[0]->speed(), 0.0f);
    EXPECT_EQ(bare.wheels[0]->turnedDegrees(), 0.0f);
    EXPECT_FALSE(bare.wheelsSource->isPlaying());
    EXPECT_EQ(bare.object->transform()->position(), glm::vec3(50, 0, 0));
}

// The end of the line: StopAtTheEnd with the driver still pushing.
TEST_F(LocomotiveOnTrack, PushingAgainstTheRouteEndRunsTheHookEveryFrameAndBuildsNoSpeed) {
    int calls = 0;
    loco->OnReachedEndOfRoute().AddListener([&calls] { ++calls; });
    loco->AssignRoute(route, 0.1f);
    loco->SetAcceleration(1.0f);
    // 450 m of track ahead: at up to 70 km/h the end is reached after about 32 s.
    int framesAtEnd = 0;
    for (int frame = 0; frame < 60 * 40; ++frame) {
        const int before = calls;
        runtime.Frame(kFrame);
        if (calls > before) {
            EXPECT_EQ(calls - before, 1);
            ++framesAtEnd;
            // Rebuilt from zero every frame: never more than one frame's gain.
            EXPECT_LE(loco->Speed_MPS(), 5.0f / 60.0f + 1e-4f);
        }
    }
    ASSERT_GT(framesAtEnd, 60);
    // Once the end is reached every frame runs the hook.
    const int before = calls;
    RunSeconds(runtime, 1.0);
    EXPECT_EQ(calls - before, 60);
    EXPECT_NEAR(Z(), 500.0f, 0.01f);
}

TEST_F(LocomotiveOnTrack, LoopingRunsTheHookOnEachLap) {
    int calls = 0;
    loco->OnReachedEndOfRoute().AddListener([&calls] { ++calls; });
    loco->followerBehaviour = SplineFollowerBehaviour::Loop;
    loco->SetAcceleration(1.0f);
    int laps = 0, lastPiece = 0;
    for (int frame = 0; frame < 120 * 60; ++frame) {
        runtime.Frame(kFrame);
        if (loco->CurrentSplineIndex() < lastPiece) ++laps;
        lastPiece = loco->CurrentSplineIndex();
    }
    ASSERT_GE(laps, 3);
    EXPECT_EQ(calls, laps) << "once per lap, and only on a lap";
    EXPECT_GT(loco->Speed_MPS(), 60.0f);  // a lap does not stop the train
}

// A route handed over without its sample arrays, on pieces that hold samples of their own: the
// locomotive samples the pieces for itself and runs.
TEST(LocomotiveOnARawRoute, SamplesThePiecesItWasGivenAndRuns) {
    engine::Runtime runtime;
    Spline* piece = StraightPiece("Raw", {0, 0, 0}, {0, 0, 300});
    ASSERT_GT(piece->GetTotalDistance(true), 299.0f);  // fills the piece's own samples
    ASSERT_FALSE(piece->OrientedPoints().empty());
    Route raw("Raw");
    raw.SetSplines({engine::Ref<Spline>(piece)});
    ASSERT_TRUE(raw.NormalizedRoute().empty());
    Locomotive loco = MakeLocomotive();
    runtime.Frame(kFrame);
    loco->AssignRoute(raw, 0.1f);
    loco->SetAcceleration(1.0f);
    const float start = loco.object->transform()->position().z;
    RunSeconds(runtime, 4.0);
    EXPECT_GT(loco->Speed_MPS(), 15.0f);
    EXPECT_NEAR(loco.object->transform()->position().z - start, 2.0f * 20.0f / 3.6f, 0.5f)
        << "the train moves with its speed";
}

// A new route whose piece under the train is another length: the time to run it is worked out
// afresh even when the speed does not change, so the train keeps its speed over the ground.
TEST_F(LocomotiveOnTrack, AnotherRouteAtSteadySpeedKeepsTheSpeedOverTheGround) {
    loco->SetMaxSpeed(36.0f);  // 10 m/s
    loco->SetAcceleration(1.0f);
    RunSeconds(runtime, 14.0);
    ASSERT_NEAR(loco->Speed_KPH(), 36.0f, 1e-3f);
    ASSERT_EQ(loco->CurrentSplineIndex(), 1) << "on the 400 m piece";
    Spline* far = StraightPiece("Far", {50, 0, 0}, {50, 0, 2000});
    loco->AssignRoute(PreparedRoute("Far", {far}), 0.5f);
    runtime.Frame(kFrame);
    const float z = Z();
    RunSeconds(runtime, 1.0);
    EXPECT_NEAR(Z() - z, 10.0f, 0.3f) << "10 m in a second on the 2 km piece";
}

TEST_F(LocomotiveOnTrack, BackAndForwardTurnsTheThrottleAndTheSpeedRound) {
    int calls = 0;
    loco->OnReachedEndOfRoute().AddListener([&calls] { ++calls; });
    loco->followerBehaviour = SplineFollowerBehaviour::BackAndForward;
    loco->SetAcceleration(1.0f);
    while (calls == 0 && engine::Time::time() < 60.0f) runtime.Frame(kFrame);
    ASSERT_EQ(calls, 1);
    EXPECT_EQ(loco->Acceleration(), -1.0f);
    EXPECT_LT(loco->Speed_MPS(), -60.0f);
    EXPECT_LT(loco->speed, 0.0f);
    const float z = Z();
    runtime.Frame(kFrame);
    EXPECT_LT(Z(), z);  // running back toward the start
}

TEST_F(LocomotiveOnTrack, AssignRouteInPlayKeepsThePlaceOnASharedPiece) {
    loco->SetAcceleration(1.0f);
    RunSeconds(runtime, 12.0);  // 100 m run: just onto the second piece
    ASSERT_EQ(loco->CurrentSplineIndex(), 1);
    ASSERT_EQ(loco->State()._lastSplineIndex, 0);
    const float progress = loco->State()._splineProgress;
    Spline* before = StraightPiece("Before", {0, 0, -50}, {0, 0, 0});
    // The new route holds the current piece at index 2.
    const Route detour = PreparedRoute("Detour", {before, first, second});
    loco->AssignRoute(detour, 0.25f);
    EXPECT_EQ(loco->CurrentSplineIndex(), 2);
    EXPECT_EQ(loco->State()._lastSplineIndex, 0);  // 2 + (1 - 0) is beyond the last piece
    EXPECT_FLOAT_EQ(loco->State()._splineProgress, progress);
    EXPECT_FLOAT_EQ(loco->customStartPosition, 25.0f);
    ASSERT_EQ(loco->splines.size(), 3u);
    const float z = Z();
    runtime.Frame(kFrame);
    EXPECT_NEAR(Z(), z, 0.5f);  // no jump
}

TEST_F(LocomotiveOnTrack, AssignRouteInPlayOntoAnotherRouteTakesItsFirstPieceAtTheSameProgress) {
    loco->SetAcceleration(1.0f);
    RunSeconds(runtime, 8.0);
    ASSERT_EQ(loco->CurrentSplineIndex(), 0);
    const float progress = loco->State()._splineProgress;
    Spline* siding = StraightPiece("Siding", {20, 0, 0}, {20, 0, 200});
    Spline* beyond = StraightPiece("Beyond", {20, 0, 200}, {20, 0, 260});
    const Route elsewhere = PreparedRoute("Elsewhere", {siding, beyond});
    loco->AssignRoute(elsewhere, 0.5f);
    EXPECT_EQ(loco->CurrentSplineIndex(), 0);
    EXPECT_FLOAT_EQ(loco->State()._splineProgress, progress);
    runtime.Frame(kFrame);
    const glm::vec3 p = loco.object->transform()->position();
    EXPECT_NEAR(p.x, 20.0f, 1e-3f);
    // The same share of the new piece, run at the new piece's length from the next step on.
    EXPECT_NEAR(p.z, progress * 200.0f, 0.6f);
}

TEST_F(LocomotiveOnTrack, AssignRouteWrapsTheLastPieceIndexRoundTheChain) {
    // Before any step both indices are 0.
    loco->AssignRoute(PreparedRoute("Same", {first, second}), 0.0f);
    EXPECT_EQ(loco->CurrentSplineIndex(), 0);
    EXPECT_EQ(loco->State()._lastSplineIndex, 0);
    loco->SetAcceleration(1.0f);
    RunSeconds(runtime, 12.0);
    ASSERT_EQ(loco->CurrentSplineIndex(), 1);
    ASSERT_EQ(loco->State()._lastSplineIndex, 0);
    // current - last = 1: on the last piece of the new chain, one beyond it wraps to 0.
    Spline* before = StraightPiece("Before", {0, 0, -50}, {0, 0, 0});
    loco->AssignRoute(PreparedRoute("Tail", {before, second}), 0.0f);
    EXPECT_EQ(loco->CurrentSplineIndex(), 1);
    EXPECT_EQ(loco->State()._lastSplineIndex, 0);
    loco->AssignRoute(PreparedRoute("Only", {second}), 0.0f);
    EXPECT_EQ(loco->CurrentSplineIndex(), 0);
    EXPECT_EQ(loco->State()._lastSplineIndex, 0);  // 0 + 1 is beyond the single piece
}

TEST_F(LocomotiveOnTrack, CouplerOffsetsFixTheFollowDistances) {
    EXPECT_FLOAT_EQ(loco->CouplersDistance(), 18.0f);
    EXPECT_FLOAT_EQ(loco->followersOffset, 9.0f);
    loco.back.object->transform()->localPosition.z = -7.5f;
    loco->SetBackJoint(loco.back.joint);
    EXPECT_FLOAT_EQ(loco->followersOffset, 7.5f);
    EXPECT_FLOAT_EQ(loco->CouplersDistance(), 16.5f);
    loco->SetFrontJoint(nullptr);
    EXPECT_EQ(loco->CouplersDistance(), 0.0f);
    loco->SetBackJoint(nullptr);
    EXPECT_FLOAT_EQ(loco->followersOffset, 7.5f);  // left as it was
    EXPECT_EQ(loco->TrainType(), TrainType::SplineBased);
    EXPECT_EQ(loco->GetSceneObject(), loco.object);
    EXPECT_EQ(loco->JointAnchor(), nullptr);
    EXPECT_EQ(loco->WagonConnectionSFX(), nullptr);
}

// A door controller that records the refreshes the locomotive asks for.
class RecordingDoors final : public engine::Behaviour, public ITrainDoorsController {
public:
    int refreshes = 0;
    int couplingEventsSeenAtRefresh = -1;
    train_test::MakeUpEvents* events = nullptr;

    ::StationDoorDirection StationDoorDirection() const override { return ::StationDoorDirection::BothSides; }
    void SetStationDoorDirection(::StationDoorDirection) override {}
    bool CabinLeftDoorOpen() const override { return false; }
    bool CabinRightDoorOpen() const override { return false; }
    bool PassengerLeftDoorOpen() const override { return false; }
    bool PassengerRightDoorOpen() const override { return false; }
    void OpenCabinDoorLeft() override {}
    void OpenCabinDoorRight() override {}
    void CloseCabinDoorLeft() override {}
    void CloseCabinDoorRight() override {}
    void OpenPassengersDoors() override {}
    void OpenPassengersDoors(::StationDoorDirection) override {}
    void ClosePassengersDoors() override {}
    void ClosePassengersLeftDoors() override {}
    void ClosePassengersRightDoors() override {}
    void UpdateWagonsDoorsControllers() override {
        ++refreshes;
        if (events) couplingEventsSeenAtRefresh = events->coupled;
    }
};

TEST_F(LocomotiveOnTrack, UpdateDoorControllerRefreshesTheDoorsBeforeRaisingTheCouplingEvent) {
    MakeUpEvents events;
    loco->UpdateDoorController();  // no door controller: only the event
    EXPECT_EQ(events.coupled, 1);
    EXPECT_EQ(loco->DoorsController(), nullptr);

    auto* doors = loco.object->AddComponent<RecordingDoors>();
    doors->events = &events;
    EXPECT_EQ(loco->DoorsController(), doors);  // looked up when none is stored
    loco->UpdateDoorController();
    EXPECT_EQ(doors->refreshes, 1);
    EXPECT_EQ(doors->couplingEventsSeenAtRefresh, 1);
    EXPECT_EQ(events.coupled, 2);
    EXPECT_EQ(events.decoupled, 0);
}

TEST_F(LocomotiveOnTrack, DoorControllerOnTheObjectIsFoundAtStartUp) {
    auto* doors = loco.object->AddComponent<RecordingDoors>();
    runtime.Frame(kFrame);
    EXPECT_EQ(loco->DoorsController(), doors);
}

TEST_F(LocomotiveOnTrack, RatesKeepTheirMagnitude) {
    loco->SetAccelerationRate(-4.0f);
    loco->SetBrakingDecelerationRate(-6.0f);
    loco->SetInertiaDecelerationRate(-2.0f);
    EXPECT_FLOAT_EQ(loco->AccelerationRate(), 4.0f);
    EXPECT_FLOAT_EQ(loco->BrakingDecelerationRate(), 6.0f);
    EXPECT_FLOAT_EQ(loco->InertiaDecelerationRate(), 2.0f);
    loco->SetAcceleration(-3.0f);  // the throttle is stored as given
    loco->SetBrake(2.0f);
    EXPECT_FLOAT_EQ(loco->Acceleration(), -3.0f);
    EXPECT_FLOAT_EQ(loco->Brake(), 2.0f);
}

}  // namespace
