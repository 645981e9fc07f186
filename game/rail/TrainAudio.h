#pragma once
#include "engine/core/object.h"
#include "engine/media/media.h"

// The sound sources of one vehicle and the pitch ranges that go with them. A locomotive fills the
// first five sources and the four pitches; a wagon fills its wheel and clank sources and the wheel
// pitches. Missing sources are left empty and skipped.
struct SFX {
    engine::Ref<engine::AudioSource> hornSFX;
    engine::Ref<engine::AudioSource> bellSFX;
    engine::Ref<engine::AudioSource> engineSFX;
    engine::Ref<engine::AudioSource> wheelsSFX;
    engine::Ref<engine::AudioSource> brakesSFX;
    engine::Ref<engine::AudioSource> wagonConnectionSFX;
    float minWheelsPitch = 0.6f;
    float maxWheelsPitch = 1.5f;
    float idleEnginePitch = 0.7f;
    float maxEnginePitch = 1.0f;
};

// Drives a vehicle's sources from its speed, brake and engine state. The vehicle's content fills
// `sfx` in place, and setters change it there, so the sources it drives are always the vehicle's.
class TrainAudio {
public:
    TrainAudio() = default;
    explicit TrainAudio(SFX sources) : sfx(std::move(sources)) {}

    // currentSpeed in the vehicle's unit (its sign is ignored): the engine pitch tops out at 100.
    void UpdateSFX(float currentSpeed, float brake, bool enginesOn, bool isGrounded);
    void Honk();
    void ToogleBell();
    void PlayConnectionSFX();
    bool BellOn() const;

    SFX sfx;
};
