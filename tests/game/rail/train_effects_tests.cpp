// Sounds, smoke, sparks, wheels and lights of the vehicles.
#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "engine/runtime/runtime.h"
#include "game/rail/TrainAudio.h"
#include "game/rail/TrainParticles.h"
#include "game/rail/TrainPhysics.h"
#include "tests/game/rail/train_fixture.h"

namespace {

using namespace train_test;

// Three looping sources on one object, as raw pointers that the struct does not free. owner must
// stay the first member, because the initialisers after it use it. Tests declare the
// engine::Runtime before a Sources, so the runtime exists first and is destroyed last.
struct Sources {
    engine::GameObject* owner = engine::GameObject::Create("Sources");
    engine::AudioSource* engineSource = MakeSource(owner, "engine_diesel", true);
    engine::AudioSource* wheels = MakeSource(owner, "wheels", true);
    engine::AudioSource* brakes = MakeSource(owner, "brakes", true);

    // Fills in the three sources that UpdateSFX drives and leaves the other sounds unset. The
    // pointers are shared, so a test can watch on the sources what the returned object does.
    TrainAudio Audio() const {
        SFX sfx;
        sfx.engineSFX = engineSource;
        sfx.wheelsSFX = wheels;
        sfx.brakesSFX = brakes;
        return TrainAudio(sfx);
    }
};

TEST(TrainAudioUpdate, EnginePitchFollowsTheSpeedUpToOneHundred) {
    engine::Runtime runtime;
    Sources s;
    TrainAudio audio = s.Audio();
    // Pitch is 0.7 + 0.3 x |speed| / 100, capped at 1: a speed of 50 gives 0.85 in either
    // direction, and 160 gives the same as 100.
    const std::pair<float, float> cases[] = {
        {0.0f, 0.7f}, {50.0f, 0.85f}, {-50.0f, 0.85f}, {100.0f, 1.0f}, {160.0f, 1.0f}};
    for (const auto& [speed, pitch] : cases) {
        audio.UpdateSFX(speed, 0.0f, true, true);
        EXPECT_NEAR(s.engineSource->pitch, pitch, 1e-5f) << "speed " << speed;
        EXPECT_TRUE(s.engineSource->isPlaying());
    }
    EXPECT_EQ(s.engineSource->playCount(), 1);  // started once, then left playing
    // The third argument is the engine state. Switching it off stops the source even though the
    // train is still moving.
    audio.UpdateSFX(30.0f, 0.0f, false, true);
    EXPECT_FALSE(s.engineSource->isPlaying());
}

TEST(TrainAudioUpdate, WheelAndBrakeThresholds) {
    struct Case {
        float speed, brake;
        bool wheelsBefore, brakesBefore;
        bool wheelsAfter, brakesAfter;
    };
    // A brake of 0.6 is enough to sound and 0.3 is not. The speed has its own limit: at 0.4 even a
    // strong brake stays silent, at 0.5 it is heard.
    const Case cases[] = {
        {0.5f, 0.0f, false, false, false, false},  // too slow for either
        {2.0f, 0.0f, false, false, true, false},   // rolling
        {2.0f, 0.8f, false, false, true, true},    // braking at speed
        {0.4f, 0.8f, true, true, false, false},    // braked almost to rest: both fall silent
        {2.0f, 0.3f, true, true, true, false},     // brake released
        {0.5f, 0.6f, false, false, false, true},   // 0.5 is fast enough for the brake to sound
        {1.0f, 0.0f, false, false, true, false},   // exactly 1: started when silent...
        {1.0f, 0.0f, true, false, false, false},   // ...and stopped when sounding
    };
    for (const auto& c : cases) {
        // A new runtime and new sources per case keep a sound started by one row from leaking into
        // the next.
        engine::Runtime runtime;
        Sources s;
        TrainAudio audio = s.Audio();
        // The earlier state is set on the sources directly, so the single update below has to
        // decide from what it finds playing.
        if (c.wheelsBefore) s.wheels->Play();
        if (c.brakesBefore) s.brakes->Play();
        audio.UpdateSFX(c.speed, c.brake, true, true);
        EXPECT_EQ(s.wheels->isPlaying(), c.wheelsAfter) << "speed " << c.speed << " brake " << c.brake;
        EXPECT_EQ(s.brakes->isPlaying(), c.brakesAfter) << "speed " << c.speed << " brake " << c.brake;
    }
}

TEST(TrainAudioUpdate, OffTheGroundWheelsAndBrakesFallSilentButTheEngineRuns) {
    engine::Runtime runtime;
    Sources s;
    TrainAudio audio = s.Audio();
    audio.UpdateSFX(40.0f, 1.0f, true, true);
    ASSERT_TRUE(s.wheels->isPlaying());
    ASSERT_TRUE(s.brakes->isPlaying());
    // Repeats the same speed and brake and changes just the last argument, so the silence can only
    // come from leaving the ground.
    audio.UpdateSFX(40.0f, 1.0f, true, false);
    EXPECT_FALSE(s.wheels->isPlaying());
    EXPECT_FALSE(s.brakes->isPlaying());
    EXPECT_TRUE(s.engineSource->isPlaying());
}

// The default object has no sources. The arguments ask for engine, wheels and brakes together, so
// the missing source is met on all three paths. With no bell to ring, toggling it leaves BellOn
// false.
TEST(TrainAudioUpdate, MissingSourcesAreSkipped) {
    TrainAudio audio;
    audio.UpdateSFX(40.0f, 1.0f, true, true);
    audio.Honk();
    audio.ToogleBell();
    audio.PlayConnectionSFX();
    EXPECT_FALSE(audio.BellOn());
}

TEST(LocomotiveSounds, HornBellAndTheBellAnimator) {
    engine::Runtime runtime;
    Locomotive loco = MakeLocomotive();
    loco->Honk();
    loco->Honk();  // still sounding: not restarted
    EXPECT_TRUE(loco.hornSource->isPlaying());
    EXPECT_EQ(loco.hornSource->playCount(), 1);

    loco->ToogleBell();
    EXPECT_TRUE(loco->BellOn());
    EXPECT_TRUE(loco.bellSource->isPlaying());
    // The animator flag has to follow the bell both ways, otherwise the bell would swing in
    // silence or ring without moving.
    EXPECT_TRUE(loco.bellAnimator->GetBool("BellPlaying"));
    loco->ToogleBell();
    EXPECT_FALSE(loco->BellOn());
    EXPECT_FALSE(loco.bellAnimator->GetBool("BellPlaying"));

    // Sources handed over through the interface reach the sound controller.
    auto* other = MakeSource(loco.object, "horn_second", false);
    loco->SetHornSFX(other);
    // Nothing has stopped the first horn, yet the new source starts: the test for a horn that is
    // already sounding applies to the source now set.
    loco->Honk();
    EXPECT_TRUE(other->isPlaying());
    EXPECT_EQ(loco->HornSFX(), other);
}

// One smoke system and two spark systems. As in Sources, owner comes first because the next
// initialiser needs it.
struct Effects {
    engine::GameObject* owner = engine::GameObject::Create("Effects");
    engine::ParticleSystem* smoke = owner->AddComponent<engine::ParticleSystem>();
    std::vector<engine::ParticleSystem*> sparks;

    // Call it once per Effects: another call would append two more spark systems, while the tests
    // look at indices 0 and 1.
    TrainParticles Particles() {
        smoke->Stop();
        // A starting rate that differs from the expected results, so an untouched rate can be told
        // from one that was set.
        smoke->emissionRate = 10.0f;
        VFX vfx;
        vfx.smokeParticles = smoke;
        for (int i = 0; i < 2; ++i) {
            // The sparks get child objects of their own, because the update turns them by their
            // local rotation and the owner must stay as it is.
            auto* object = engine::GameObject::Create("Sparks", owner->transform());
            sparks.push_back(object->AddComponent<engine::ParticleSystem>());
            sparks.back()->Stop();
            vfx.brakingSparksParticles.emplace_back(sparks.back());
        }
        return TrainParticles(vfx);
    }
};

// The rate is updated before the system is started or stopped, and just while it plays. The first
// frame therefore still shows 10, and the frame that switches the engine off still writes the idle
// rate of 2.
TEST(TrainParticlesUpdate, SmokeStartsWithTheEngineAndThickensWithTheThrottle) {
    engine::Runtime runtime;
    Effects e;
    TrainParticles particles = e.Particles();
    particles.UpdateVFX(0.0f, 0.5f, 0.0f, true, true, true, 0);
    EXPECT_TRUE(e.smoke->isPlaying());
    EXPECT_FLOAT_EQ(e.smoke->emissionRate, 10.0f);  // the rate is set while it plays, from the next frame
    particles.UpdateVFX(0.0f, 0.5f, 0.0f, true, true, true, 0);
    EXPECT_FLOAT_EQ(e.smoke->emissionRate, 31.0f);  // 2 + 0.5 x (60 - 2)
    // A throttle of -2 counts as 2 and is then cut to 1, giving 2 + 1 x 58 = 60.
    particles.UpdateVFX(0.0f, -2.0f, 0.0f, true, true, true, 0);
    EXPECT_FLOAT_EQ(e.smoke->emissionRate, 60.0f);  // |throttle| counts, at most 1
    particles.UpdateVFX(0.0f, 0.0f, 0.0f, false, true, true, 0);
    EXPECT_FALSE(e.smoke->isPlaying());
    EXPECT_FLOAT_EQ(e.smoke->emissionRate, 2.0f);  // set on the last frame it played
    particles.UpdateVFX(0.0f, 1.0f, 0.0f, true, false, true, 0);
    EXPECT_FALSE(e.smoke->isPlaying());  // smoke switched off: left alone
}

// Sparks need an absolute speed above 1 and a brake above 0.5. Their heading comes from the
// direction argument, not from the sign of the speed: -1 turns them by half a turn, 1 sets no
// rotation and 0 changes nothing.
TEST(TrainParticlesUpdate, SparksFlyWhenBrakingAtSpeedAndPointBackward) {
    engine::Runtime runtime;
    Effects e;
    TrainParticles particles = e.Particles();
    const glm::quat identity(1.0f, 0.0f, 0.0f, 0.0f);
    const glm::quat halfTurn = glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0));
    auto rotation = [&](int i) { return e.sparks[i]->transform()->localRotation; };

    particles.UpdateVFX(5.0f, 0.0f, 0.8f, true, true, true, -1);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(e.sparks[i]->isPlaying());
        // A quaternion and its negative are the same rotation, so the absolute dot product is
        // compared with 1.
        EXPECT_NEAR(std::abs(glm::dot(rotation(i), halfTurn)), 1.0f, 1e-6f);
    }
    particles.UpdateVFX(5.0f, 0.0f, 0.8f, true, true, true, 0);  // direction 0: left as they were
    EXPECT_NEAR(std::abs(glm::dot(rotation(0), halfTurn)), 1.0f, 1e-6f);
    particles.UpdateVFX(-5.0f, 0.0f, 0.8f, true, true, true, 1);
    EXPECT_NEAR(std::abs(glm::dot(rotation(1), identity)), 1.0f, 1e-6f);

    // The first two rows sit exactly on a limit, speed 1 and brake 0.5, and show that the limit
    // itself is not enough.
    const std::pair<float, float> quiet[] = {{1.0f, 0.8f}, {5.0f, 0.5f}, {0.0f, 1.0f}};
    for (const auto& [speed, brake] : quiet) {
        // Starts the sparks first, so that the next call has to stop them and the check cannot
        // pass on sparks that were never lit.
        particles.UpdateVFX(5.0f, 0.0f, 0.8f, true, true, true, 1);
        particles.UpdateVFX(speed, 0.0f, brake, true, true, true, 1);
        EXPECT_FALSE(e.sparks[0]->isPlaying()) << "speed " << speed << " brake " << brake;
        EXPECT_FALSE(e.sparks[1]->isPlaying());
    }
    particles.UpdateVFX(5.0f, 0.0f, 0.8f, true, true, false, 1);
    EXPECT_FALSE(e.sparks[0]->isPlaying());  // sparks switched off
}

// The turn is speed / radius in radians per second, converted to degrees and multiplied by the
// frame time: 10 / 0.5 = 20 rad/s, about 1146 degrees per second. The empty reference at the end
// of the list has to be skipped.
TEST(TrainWheels, VisualWheelsTurnAboutTheirAxleByTheDistanceRolled) {
    engine::Runtime runtime;
    auto* owner = engine::GameObject::Create("Bogie");
    TrainWheel* wheel = MakeWheel(owner, 0.0f, 0.5f);
    TrainWheel* hub = MakeWheel(owner, 1.0f, 0.0f);
    TrainWheel* driven = MakeWheel(owner, 2.0f, 0.5f);
    driven->visualWheels = false;
    runtime.Frame(kFrame);  // the frame time the wheels read
    TrainPhysics::UpdateWheels({engine::Ref<TrainWheel>(wheel), engine::Ref<TrainWheel>(hub),
                                engine::Ref<TrainWheel>(driven), engine::Ref<TrainWheel>()},
                               0.4f, 10.0f);
    const float dt = engine::Time::deltaTime();
    EXPECT_NEAR(wheel->turnedDegrees(), 10.0f / 0.5f * 57.2958f * dt, 1e-3f);
    EXPECT_NEAR(hub->turnedDegrees(), 10.0f * 57.2958f * dt, 1e-3f);  // no radius: by the speed itself
    // With visualWheels off the wheel is not turned here, but it still receives the speed and
    // brake values.
    EXPECT_EQ(driven->turnedDegrees(), 0.0f);
    EXPECT_EQ(driven->speed(), 10.0f);
    EXPECT_EQ(driven->brake(), 0.4f);
    const glm::quat expected = glm::angleAxis(glm::radians(wheel->turnedDegrees()), glm::vec3(1, 0, 0));
    EXPECT_NEAR(std::abs(glm::dot(wheel->transform()->localRotation, expected)), 1.0f, 1e-6f);
}

// A running locomotive drives its own sources and effects.
class DrivenLocomotive : public ::testing::Test {
protected:
    // The wagon has to be joined before the positions are calculated, so that the coach is placed
    // behind the locomotive on the route. The kilometre of track leaves room for the whole drive.
    void SetUp() override {
        track = StraightPiece("Main", {0, 0, 0}, {0, 0, 1000});
        route = PreparedRoute("Main", {track});
        loco = MakeLocomotive();
        coach = MakeWagon();
        loco->AssignRoute(route, 0.1f);
        loco->AddWagons({coach.object});
        loco->CalculateWagonsPositions();
    }

    // Declared first so that it is constructed before the vehicles and destroyed after them.
    engine::Runtime runtime;
    Spline* track = nullptr;
    Route route;
    Locomotive loco;
    Wagon coach;
};

TEST_F(DrivenLocomotive, SoundsAndEffectsFollowTheDriving) {
    loco->SetAcceleration(1.0f);
    RunSeconds(runtime, 8.0);  // 40 km/h
    EXPECT_TRUE(loco.engineSource->isPlaying());
    // The audio is fed km/h, not metres per second: 40 of 100 gives 0.7 + 0.4 x 0.3 = 0.82.
    EXPECT_NEAR(loco.engineSource->pitch, 0.7f + 0.4f * 0.3f, 1e-3f);
    EXPECT_TRUE(loco.wheelsSource->isPlaying());
    EXPECT_FALSE(loco.brakesSource->isPlaying());
    EXPECT_TRUE(loco.smoke->isPlaying());
    EXPECT_FLOAT_EQ(loco.smoke->emissionRate, 60.0f);
    EXPECT_FALSE(loco.sparks[0]->isPlaying());
    EXPECT_TRUE(coach.wheelsSource->isPlaying());
    EXPECT_GT(loco.wheels[0]->turnedDegrees(), 0.0f);

    loco->SetAcceleration(0.0f);  // automatic brakes: a full brake
    // One frame is enough for the released throttle to reach the brake, the sounds, the sparks and
    // the wheels, while the train is still fast enough for sparks.
    runtime.Frame(kFrame);
    EXPECT_EQ(loco->Brake(), 1.0f);
    EXPECT_TRUE(loco.brakesSource->isPlaying());
    EXPECT_TRUE(loco.sparks[0]->isPlaying());
    EXPECT_TRUE(loco.sparks[1]->isPlaying());
    EXPECT_EQ(loco.wheels[0]->brake(), 1.0f);
    EXPECT_EQ(coach.wheel->brake(), 0.0f);  // wagons never brake on their own

    RunSeconds(runtime, 10.0);
    // Speed must come to exactly zero. Wheels, brake sound and sparks then fall silent through
    // their speed limits, while the engine is still on.
    EXPECT_EQ(loco->Speed_MPS(), 0.0f);
    EXPECT_FALSE(loco.wheelsSource->isPlaying());
    EXPECT_FALSE(loco.brakesSource->isPlaying());
    EXPECT_FALSE(loco.sparks[0]->isPlaying());
    EXPECT_FALSE(coach.wheelsSource->isPlaying());

    loco->ToggleEngine();
    // The sources and the smoke react during an update, so the toggle shows after the next frame.
    runtime.Frame(kFrame);
    EXPECT_FALSE(loco.engineSource->isPlaying());
    EXPECT_FALSE(loco.smoke->isPlaying());
}

// External and internal lights are separate switches. A toggle on the locomotive passes to the
// wagons joined to it, but one on a wagon does not pass back.
TEST_F(DrivenLocomotive, LightsToggleOnTheLocomotiveAndItsConnectedWagons) {
    Wagon loose = MakeWagon("Loose");
    loco->ToggleLights();
    for (auto* light : loco.externalLights) EXPECT_FALSE(light->enabled());
    EXPECT_FALSE(coach.externalLights[0]->enabled());
    EXPECT_TRUE(loco.internalLights[0]->enabled());
    EXPECT_TRUE(coach.internalLights[0]->enabled());
    EXPECT_TRUE(loose.externalLights[0]->enabled());  // not in the train

    loco->ToggleInternalLights();
    EXPECT_FALSE(loco.internalLights[0]->enabled());
    EXPECT_FALSE(coach.internalLights[0]->enabled());

    loco->ToggleLights();
    for (auto* light : loco.externalLights) EXPECT_TRUE(light->enabled());
    EXPECT_TRUE(coach.externalLights[0]->enabled());
    coach->ToggleLights();  // a wagon on its own switches only its own
    EXPECT_FALSE(coach.externalLights[0]->enabled());
    EXPECT_TRUE(loco.externalLights[0]->enabled());
}

}  // namespace
