#pragma once
#include <string>
#include <vector>

#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"
#include "engine/media/media.h"
#include "game/rail/SplineBasedLocomotive.h"

// The locomotive's wheel-on-rail sound: each frame it puts the recording of the speed band the
// locomotive is in on the wheel source. It only chooses the clip; the source is played by its
// owner (the locomotive's own wheel sound when the same source is wired to both).
class TrackSoundMixer final : public engine::Behaviour {
    RAILDUTY_REFLECT(TrackSoundMixer);

public:
    std::vector<std::string> sounds;  // the ten band recordings, slowest band first
    // Both may be left empty when the mixer sits in a child of the locomotive: they are then taken
    // from the nearest locomotive above it, the source being the locomotive's wheel source.
    engine::Ref<SplineBasedLocomotive> Spl;
    engine::Ref<engine::AudioSource> WheelAudioSource;

    float CurrentSpeed() const { return Speed; }

protected:
    void Awake() override;
    void Update() override;

private:
    float Speed = 0.0f;  // km/h, absolute
};

RAILDUTY_BEHAVIOUR(TrackSoundMixer, FIELD(sounds), FIELD(Spl), FIELD(WheelAudioSource));
