#pragma once
#include <string>
#include <vector>

#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"
#include "engine/media/media.h"
#include "game/rail/SplineBasedWagon.h"

// A wagon's or coach's wheel-on-rail sound: each frame it puts the recording of the speed band of
// the train the wagon runs in on the wheel source. The speed is its master's follower speed as it
// stands, so behind a locomotive it is in the locomotive's own unit. Without a master the clip
// stays as it is.
class WagonSoundMixer final : public engine::Behaviour {
    RAILDUTY_REFLECT(WagonSoundMixer);

public:
    std::vector<std::string> sounds;  // the ten band recordings, slowest band first
    // Both may be left empty when the mixer sits in a child of the wagon: they are then taken from
    // the nearest wagon above it, the source being the wagon's wheel source.
    engine::Ref<SplineBasedWagon> Spw;
    engine::Ref<engine::AudioSource> WheelAudioSource;

    float CurrentSpeed() const { return Speed; }

protected:
    void Awake() override;
    void Update() override;

private:
    float Speed = 0.0f;
};

RAILDUTY_BEHAVIOUR(WagonSoundMixer, FIELD(sounds), FIELD(Spw), FIELD(WheelAudioSource));
