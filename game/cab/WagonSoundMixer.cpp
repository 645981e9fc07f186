/*
 * Fills missing references from the parent wagon on waking, then picks each frame's clip from the
 * master's absolute speed, so reversing sounds like running forwards.
 */
#include "game/cab/WagonSoundMixer.h"

#include <cmath>

#include "game/cab/rolling_bands.h"
#include "game/rail/SplineBasedWagon.h"
#include "game/rail/SplineFollower.h"

void WagonSoundMixer::Awake() {
    if (!Spw) Spw = GetComponentInParent<SplineBasedWagon>();
    if (!WheelAudioSource && Spw) WheelAudioSource = Spw->WheelsSFX();
}

void WagonSoundMixer::Update() {
    if (!Spw) return;
    SplineFollower* master = Spw->Master();
    if (!master) return;
    Speed = std::abs(master->speed);
    rolling_bands::SelectClip(sounds, WheelAudioSource.Get(), Speed);
}
