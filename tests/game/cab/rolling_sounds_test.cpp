#include <string>

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/media/media.h"
#include "engine/runtime/runtime.h"
#include "game/cab/TrackSoundMixer.h"
#include "game/cab/WagonSoundMixer.h"
#include "game/cab/clip_names.h"
#include "game/rail/SplineBasedLocomotive.h"
#include "game/rail/SplineBasedWagon.h"
#include "tests/game/cab/cab_rig_support.h"

using cab_test::CoupleBehind;
using cab_test::kFrame;
using cab_test::Spawn;
using engine::GameObject;

namespace {

// A locomotive held at a chosen follower speed: its own speed model is switched off after its
// start-up (which set the follower's unit to km/h), so that nothing else moves the value.
struct HeldTrain {
    engine::Runtime& runtime;
    GameObject* loco;
    GameObject* coach;
    SplineBasedLocomotive* locomotive;

    explicit HeldTrain(engine::Runtime& rt)
        : runtime(rt), loco(Spawn(rt, "loco.json")), coach(Spawn(rt, "coach.json", -20.0f)) {
        locomotive = loco->GetComponent<SplineBasedLocomotive>();
        CoupleBehind(loco, coach);
        runtime.Frame(kFrame);
        locomotive->SetEnabled(false);
    }

    void At(float speed) {
        locomotive->speed = speed;
        runtime.Frame(kFrame);
    }
    const std::string& LocoClip() const { return locomotive->WheelsSFX()->clip; }
    const std::string& CoachClip() const { return coach->GetComponent<SplineBasedWagon>()->WheelsSFX()->clip; }
};

}  // namespace

TEST(RollingSounds, MixersSwapTheVehiclesOwnWheelSource) {
    engine::Runtime runtime;
    HeldTrain train(runtime);
    auto* trackMixer = train.loco->GetComponentInChildren<TrackSoundMixer>();
    auto* wagonMixer = train.coach->GetComponentInChildren<WagonSoundMixer>();
    ASSERT_NE(trackMixer, nullptr);
    ASSERT_NE(wagonMixer, nullptr);
    // Left empty in the placed sets, both are taken from the vehicle they sit on.
    EXPECT_EQ(trackMixer->Spl.Get(), train.locomotive);
    EXPECT_EQ(trackMixer->WheelAudioSource.Get(), train.locomotive->WheelsSFX());
    EXPECT_EQ(wagonMixer->Spw.Get(), train.coach->GetComponent<SplineBasedWagon>());
    EXPECT_EQ(wagonMixer->WheelAudioSource.Get(), train.coach->GetComponent<SplineBasedWagon>()->WheelsSFX());

    // The shipped sets name the ten synthesised band recordings, slowest first.
    ASSERT_EQ(trackMixer->sounds.size(), clip_names::RollingBands.size());
    ASSERT_EQ(wagonMixer->sounds.size(), trackMixer->sounds.size());
    for (std::size_t i = 0; i < trackMixer->sounds.size(); ++i) {
        EXPECT_EQ(trackMixer->sounds[i], clip_names::RollingBands[i]);
        EXPECT_EQ(wagonMixer->sounds[i], clip_names::RollingBands[i]);
    }

    // A standing train has the slowest recording on every vehicle.
    EXPECT_EQ(train.LocoClip(), "rolling_band_0");
    EXPECT_EQ(train.CoachClip(), "rolling_band_0");
}

TEST(RollingSounds, SpeedToClipOnLocomotiveAndCoach) {
    engine::Runtime runtime;
    HeldTrain train(runtime);
    struct Case {
        float kph;
        const char* clip;
    };
    const Case cases[] = {
        {39.9f, "rolling_band_0"},  {40.0f, "rolling_band_1"},  {-45.0f, "rolling_band_1"},  // reversing
        {75.0f, "rolling_band_2"},  {130.0f, "rolling_band_5"}, {200.0f, "rolling_band_9"},
        {320.0f, "rolling_band_9"},  // beyond the table: the last clip stays
        {10.0f, "rolling_band_0"},   // straight down from the top band
    };
    for (const Case& c : cases) {
        train.At(c.kph);
        EXPECT_EQ(train.LocoClip(), c.clip) << c.kph << " km/h";
        EXPECT_EQ(train.CoachClip(), c.clip) << c.kph << " km/h";
    }
    EXPECT_FLOAT_EQ(train.loco->GetComponentInChildren<TrackSoundMixer>()->CurrentSpeed(), 10.0f);
}

TEST(RollingSounds, SteadySpeedNeverRestartsTheRecording) {
    engine::Runtime runtime;
    HeldTrain train(runtime);
    engine::AudioSource* wheels = train.locomotive->WheelsSFX();
    train.At(50.0f);
    wheels->Play();
    const int plays = wheels->playCount();
    for (int i = 0; i < 10; ++i) train.At(55.0f);
    EXPECT_EQ(wheels->playCount(), plays);
    EXPECT_TRUE(wheels->isPlaying());
    EXPECT_EQ(wheels->clip, "rolling_band_1");
}

TEST(RollingSounds, WagonReadsItsMastersSpeedUnconverted) {
    engine::Runtime runtime;
    HeldTrain train(runtime);
    // A master running in metres per second: the wagon takes the number as it stands.
    train.locomotive->speedUnit = SplineFollowerSpeedUnit::ms;
    train.At(45.0f);  // 162 km/h for the locomotive's own readout
    EXPECT_EQ(train.CoachClip(), "rolling_band_1");
    EXPECT_EQ(train.LocoClip(), "rolling_band_7");
}

TEST(RollingSounds, UncoupledWagonKeepsItsClip) {
    engine::Runtime runtime;
    HeldTrain train(runtime);
    train.At(90.0f);
    ASSERT_EQ(train.CoachClip(), "rolling_band_3");
    train.locomotive->SetEnabled(true);
    train.locomotive->DecoupleFirstWagon();
    train.locomotive->SetEnabled(false);
    train.At(0.0f);
    EXPECT_EQ(train.LocoClip(), "rolling_band_0");
    EXPECT_EQ(train.CoachClip(), "rolling_band_3");
    EXPECT_FLOAT_EQ(train.coach->GetComponentInChildren<WagonSoundMixer>()->CurrentSpeed(), 90.0f);
}
