/*
 * Picks the rolling sound from the train's speed every frame.
 */
#include "game/cab/TrackSoundMixer.h"

#include <cmath>

#include "game/cab/rolling_bands.h"
#include "game/rail/SplineBasedLocomotive.h"

void TrackSoundMixer::Awake() {
    // References set in the scene win; the wheel source depends on Spl, so Spl comes first.
    if (!Spl) Spl = GetComponentInParent<SplineBasedLocomotive>();
    if (!WheelAudioSource && Spl) WheelAudioSource = Spl->WheelsSFX();
}

void TrackSoundMixer::Update() {
    if (!Spl) return;
    Speed = std::abs(Spl->Speed_KPH());
    rolling_bands::SelectClip(sounds, WheelAudioSource.Get(), Speed);
}
