// The speed model on its own: throttle, brake, engine and rates in, speeds out, at 60 frames a
// second as the headless runner drives it.
#include <gtest/gtest.h>

#include "game/rail/Speed.h"
#include "game/rail/speed_model.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct Drive {
    rail::SpeedSettings settings;
    rail::SpeedState state;

    Drive(rail::SpeedSettings s, float startSpeed) : settings(s) {
        state.currentMaxSpeed = settings.maxSpeed;
        state.currentSpeed = startSpeed;
    }
    Drive& Throttle(float a) {
        state.acceleration = a;
        return *this;
    }
    Drive& BrakeAt(float b) {
        state.brake = b;
        return *this;
    }
    // Frames of the driving display: it writes the throttle every frame, so an override by the
    // model (emergency brake) is undone before each step, as in play.
    void RunSeconds(float seconds, bool rewriteThrottle = false) {
        const float throttle = state.acceleration;
        const int frames = static_cast<int>(seconds * 60.0f + 0.5f);
        for (int i = 0; i < frames; ++i) {
            if (rewriteThrottle) state.acceleration = throttle;
            rail::StepSpeed(settings, state, kFrame);
        }
    }
};

rail::SpeedSettings Rates(float acceleration, float braking, float inertia = 3.0f) {
    rail::SpeedSettings s;
    s.enginesOn = true;
    s.automaticBrakes = true;
    s.accelerationRate = acceleration;
    s.brakingDecelerationRate = braking;
    s.inertiaDecelerationRate = inertia;
    return s;
}

TEST(SpeedModel, ApproachMovesByAtMostTheStep) {
    EXPECT_FLOAT_EQ(rail::Approach(10.0f, 20.0f, 3.0f), 13.0f);
    EXPECT_FLOAT_EQ(rail::Approach(10.0f, 0.0f, 3.0f), 7.0f);
    EXPECT_FLOAT_EQ(rail::Approach(10.0f, 12.0f, 3.0f), 12.0f);  // within the step: the goal itself
    EXPECT_FLOAT_EQ(rail::Approach(10.0f, 13.0f, 3.0f), 13.0f);  // exactly the step away
    EXPECT_FLOAT_EQ(rail::Approach(-5.0f, -5.0f, 0.0f), -5.0f);
}

// A table of cases, each line a fault the speed model could have.
TEST(SpeedModel, AutomaticBrakesAgainstThrottle) {
    struct Case {
        float throttle;
        float startKph;
        float expectedAfterOneSecond;
    };
    const Case cases[] = {
        {0.5f, 30.f, 30.f},     // equal rates: half throttle holds the speed
        {0.25f, 30.f, 27.5f},   // below half: slows at (1 - 2a) x rate
        {0.75f, 30.f, 32.5f},   // above half: gains at (2a - 1) x rate
        {1.0f, 0.f, 5.f},       // full throttle from rest: the whole acceleration rate
        {0.0f, 30.f, 25.f},     // released throttle is a full brake
        {0.75f, 51.5f, 52.5f},  // aims at a x top speed (52.5) and stops there
        {-1.0f, 0.f, -5.f},     // reversing is a negative throttle
        {-0.75f, 30.f, 27.5f},  // reversing from forward: the speed first falls toward the target
    };
    for (const auto& c : cases) {
        Drive train(Rates(5.0f, 5.0f), c.startKph);
        train.Throttle(c.throttle).RunSeconds(1.0f);
        EXPECT_NEAR(train.state.currentSpeed, c.expectedAfterOneSecond, 0.01f) << "throttle " << c.throttle;
        EXPECT_NEAR(train.state.brake, 1.0f - std::abs(c.throttle), 1e-6f) << "throttle " << c.throttle;
    }
}

TEST(SpeedModel, ReversingPassesThroughRest) {
    Drive train(Rates(5.0f, 5.0f), 5.0f);
    train.Throttle(-1.0f).RunSeconds(1.0f);
    // Full reverse throttle, no brake: |target - current| shrinks at the whole rate, through zero.
    EXPECT_NEAR(train.state.currentSpeed, 0.0f, 0.01f);
    train.RunSeconds(1.0f);
    EXPECT_NEAR(train.state.currentSpeed, -5.0f, 0.01f);
}

TEST(SpeedModel, EngineOffWithAutomaticBrakesBrakesFullyAtTheLargerRate) {
    struct Case {
        float braking;
        float inertia;
        float expectedAfterOneSecond;
    };
    const Case cases[] = {
        {5.0f, 3.0f, 25.0f},  // the brake is stronger than coasting
        {2.0f, 3.0f, 27.0f},  // coasting loses more than the weak brake: coasting wins
    };
    for (const auto& c : cases) {
        rail::SpeedSettings s = Rates(5.0f, c.braking, c.inertia);
        s.enginesOn = false;
        Drive train(s, 30.0f);
        train.Throttle(0.8f).RunSeconds(1.0f);
        EXPECT_FLOAT_EQ(train.state.brake, 1.0f);
        EXPECT_NEAR(train.state.currentSpeed, c.expectedAfterOneSecond, 0.01f) << "braking " << c.braking;
        train.RunSeconds(30.0f);
        EXPECT_EQ(train.state.currentSpeed, 0.0f);
    }
}

TEST(SpeedModel, ManualBrakeEqualInForceToTheThrottleHoldsTheSpeed) {
    struct Case {
        float throttle, brake, accelerationRate, brakingRate;
    };
    const Case cases[] = {
        {0.5f, 0.5f, 5.0f, 5.0f},
        {1.0f, 0.5f, 5.0f, 10.0f},
        {0.4f, 0.8f, 10.0f, 5.0f},
    };
    for (const auto& c : cases) {
        rail::SpeedSettings s = Rates(c.accelerationRate, c.brakingRate);
        s.automaticBrakes = false;
        Drive train(s, 40.0f);
        train.Throttle(c.throttle).BrakeAt(c.brake).RunSeconds(2.0f);
        EXPECT_FLOAT_EQ(train.state.currentSpeed, 40.0f) << "throttle " << c.throttle << " brake " << c.brake;
        EXPECT_FLOAT_EQ(train.state.brake, c.brake);
    }
}

TEST(SpeedModel, ManualBrakeStrongerThanTheThrottleSlowsAtTheDifference) {
    rail::SpeedSettings s = Rates(5.0f, 5.0f);
    s.automaticBrakes = false;
    Drive train(s, 40.0f);
    train.Throttle(0.2f).BrakeAt(0.6f).RunSeconds(1.0f);
    EXPECT_NEAR(train.state.currentSpeed, 38.0f, 0.01f);  // |1 - 3| per second
}

TEST(SpeedModel, CoastingLosesTheInertiaRate) {
    rail::SpeedSettings s = Rates(5.0f, 5.0f, 3.0f);
    s.automaticBrakes = false;
    Drive train(s, 40.0f);
    train.RunSeconds(1.0f);
    EXPECT_NEAR(train.state.currentSpeed, 37.0f, 0.01f);
    // A light brake weaker than coasting does not slow the train more than coasting does.
    Drive braked(s, 40.0f);
    braked.BrakeAt(0.2f).RunSeconds(1.0f);
    EXPECT_NEAR(braked.state.currentSpeed, 37.0f, 0.01f);
    Drive hard(s, 40.0f);
    hard.BrakeAt(1.0f).RunSeconds(1.0f);
    EXPECT_NEAR(hard.state.currentSpeed, 35.0f, 0.01f);
}

TEST(SpeedModel, LoweredTopSpeedIsReachedGraduallyAndTheSpeedFollows) {
    rail::SpeedSettings s = Rates(5.0f, 5.0f);
    Drive train(s, 70.0f);
    train.Throttle(1.0f);
    train.settings.maxSpeed = 40.0f;
    const float expected[] = {65.0f, 60.0f, 55.0f, 50.0f, 45.0f, 40.0f, 40.0f};
    for (float kph : expected) {
        train.RunSeconds(1.0f);
        EXPECT_NEAR(train.state.currentMaxSpeed, kph, 0.01f);
        EXPECT_NEAR(train.state.currentSpeed, kph, 0.01f);
    }
}

TEST(SpeedModel, RaisedTopSpeedIsClimbedAtTheAccelerationRate) {
    rail::SpeedSettings s = Rates(4.0f, 5.0f);
    s.maxSpeed = 50.0f;
    Drive train(s, 40.0f);
    train.state.currentMaxSpeed = 40.0f;
    train.Throttle(1.0f).RunSeconds(1.0f);
    EXPECT_NEAR(train.state.currentMaxSpeed, 44.0f, 0.01f);
    EXPECT_NEAR(train.state.currentSpeed, 44.0f, 0.01f);
}

TEST(SpeedModel, TopSpeedCapsTheTarget) {
    rail::SpeedSettings s = Rates(5.0f, 5.0f);
    s.maxSpeed = 20.0f;
    Drive train(s, 0.0f);
    train.Throttle(3.0f).RunSeconds(10.0f);  // a throttle beyond 1 counts as 1
    EXPECT_FLOAT_EQ(train.state.currentSpeed, 20.0f);
    train.Throttle(-3.0f).RunSeconds(20.0f);
    EXPECT_FLOAT_EQ(train.state.currentSpeed, -20.0f);
}

TEST(SpeedModel, EmergencyBrakeForcesTheThrottleToZeroEveryFrame) {
    rail::SpeedSettings s = Rates(5.0f, 5.0f);
    s.automaticBrakes = false;
    s.emergencyBrakes = true;
    Drive train(s, 30.0f);
    train.Throttle(1.0f).RunSeconds(1.0f, /*rewriteThrottle=*/true);
    EXPECT_EQ(train.state.acceleration, 0.0f);
    EXPECT_EQ(train.state.brake, 1.0f);
    EXPECT_NEAR(train.state.currentSpeed, 25.0f, 0.01f);
}

TEST(SpeedModel, EngineOffWithoutAutomaticBrakesCoasts) {
    rail::SpeedSettings s = Rates(5.0f, 5.0f, 3.0f);
    s.enginesOn = false;
    s.automaticBrakes = false;
    Drive train(s, 30.0f);
    train.Throttle(1.0f).RunSeconds(1.0f);
    EXPECT_NEAR(train.state.currentSpeed, 27.0f, 0.01f);
    EXPECT_EQ(train.state.brake, 0.0f);
}

TEST(SpeedUnitsConversions, MatchTheFactorsOfTheKit) {
    EXPECT_FLOAT_EQ(Speed::Convert_MPS_To_KPH(10.0f), 36.0f);
    EXPECT_FLOAT_EQ(Speed::Convert_KPH_To_MPS(36.0f), 10.0f);
    EXPECT_FLOAT_EQ(Speed::Convert_MPS_To_MPH(10.0f), 22.3694f);
    EXPECT_FLOAT_EQ(Speed::Convert_MPH_To_MPS(22.3694f), 10.0f);
    EXPECT_FLOAT_EQ(Speed::Convert_KPH_to_MPH(100.0f), 62.1371f);
    EXPECT_FLOAT_EQ(Speed::Convert_MPH_to_KPH(100.0f), 160.934f);
}

}  // namespace
