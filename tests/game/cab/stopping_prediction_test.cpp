#include "game/cab/stopping_prediction.h"

#include <cmath>

#include <gtest/gtest.h>

#include "game/rail/Speed.h"
#include "game/rail/speed_model.h"

namespace {

// Metres the speed model runs from `speed` with the throttle released (automatic brakes: a full
// brake) until it stands, at 60 frames a second.
float BrakeToStandstill(float speed, float brakingRate, SpeedUnits unit) {
    rail::SpeedSettings settings;
    settings.enginesOn = true;
    settings.maxSpeed = 200.0f;
    settings.brakingDecelerationRate = brakingRate;
    settings.inertiaDecelerationRate = 1.0f;
    rail::SpeedState state;
    state.currentMaxSpeed = settings.maxSpeed;
    state.currentSpeed = speed;
    const float dt = 1.0f / 60.0f;
    float metres = 0.0f;
    for (int frame = 0; frame < 100000 && state.currentSpeed != 0.0f; ++frame) {
        rail::StepSpeed(settings, state, dt);
        const float mps = unit == SpeedUnits::mph ? Speed::Convert_MPH_To_MPS(std::abs(state.currentSpeed))
                                                  : Speed::Convert_KPH_To_MPS(std::abs(state.currentSpeed));
        metres += mps * dt;
    }
    return metres;
}

TEST(StopPrediction, AgreesWithTheSpeedModelBrakingFully) {
    struct Case {
        float speed, brakingRate;
        SpeedUnits unit;
    };
    const Case cases[] = {
        {60.0f, 5.0f, SpeedUnits::kph},   // the default rate: 100 m
        {160.0f, 8.0f, SpeedUnits::kph},  // a fast train with strong brakes
        {12.0f, 2.0f, SpeedUnits::kph},   // a crawl onto the platform
        {-40.0f, 5.0f, SpeedUnits::kph},  // reversing: the size of the speed counts
        {50.0f, 4.0f, SpeedUnits::mph},   // a locomotive that keeps miles per hour
    };
    for (const Case& c : cases) {
        const StopPrediction prediction = PredictStop(c.speed, c.brakingRate, c.unit, 1000.0f);
        const float run = BrakeToStandstill(c.speed, c.brakingRate, c.unit);
        // The model loses speed in frame steps, so it runs a little less than the continuous stop;
        // never more than the distance of one frame at the starting speed.
        const float oneFrame = std::abs(c.speed) / (c.unit == SpeedUnits::mph ? 2.23694f : 3.6f) / 60.0f;
        EXPECT_NEAR(prediction.stoppingDistance, run, oneFrame) << "speed " << c.speed;
        EXPECT_FLOAT_EQ(prediction.spare, 1000.0f - prediction.stoppingDistance);
    }
}

TEST(StopPrediction, EdgeCases) {
    // 60 km/h at 5 km/h per second: 16.67 m/s, 1.389 m/s², 100 m.
    EXPECT_NEAR(PredictStop(60.0f, 5.0f, SpeedUnits::kph, 100.0f).stoppingDistance, 100.0f, 0.01f);
    EXPECT_NEAR(PredictStop(60.0f, -5.0f, SpeedUnits::kph, 100.0f).stoppingDistance, 100.0f, 0.01f)
        << "a rate counts by its size, as the locomotive stores it";

    const StopPrediction standing = PredictStop(0.0f, 5.0f, SpeedUnits::kph, 30.0f);
    EXPECT_EQ(standing.stoppingDistance, 0.0f);
    EXPECT_EQ(standing.spare, 30.0f);
    EXPECT_FALSE(standing.MustBrake());

    const StopPrediction late = PredictStop(60.0f, 5.0f, SpeedUnits::kph, 80.0f);
    EXPECT_NEAR(late.spare, -20.0f, 0.01f);
    EXPECT_TRUE(late.MustBrake());

    EXPECT_TRUE(PredictStop(5.0f, 5.0f, SpeedUnits::kph, -3.0f).MustBrake()) << "past the goal";

    const StopPrediction noBrakes = PredictStop(30.0f, 0.0f, SpeedUnits::kph, 500.0f);
    EXPECT_TRUE(std::isinf(noBrakes.stoppingDistance));
    EXPECT_TRUE(noBrakes.MustBrake());
    EXPECT_FALSE(PredictStop(0.0f, 0.0f, SpeedUnits::kph, 1.0f).MustBrake()) << "standing needs no brake";
}

TEST(StopPrediction, SlowingToALimitInsteadOfStopping) {
    // From 100 to 40 km/h at 5 km/h per second: (27.78² - 11.11²) / (2 x 1.389) = 233.3 m.
    EXPECT_NEAR(PredictStop(100.0f, 5.0f, SpeedUnits::kph, 300.0f, 40.0f).stoppingDistance, 233.33f, 0.05f);
    EXPECT_EQ(PredictStop(30.0f, 5.0f, SpeedUnits::kph, 10.0f, 40.0f).stoppingDistance, 0.0f)
        << "already below the limit";
    EXPECT_EQ(PredictStop(-30.0f, 5.0f, SpeedUnits::kph, 10.0f, 40.0f).stoppingDistance, 0.0f);
}

}  // namespace
