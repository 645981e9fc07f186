/*
 * Starts, stops and pitches a vehicle's sound sources from the figures handed in. No playing state
 * is kept here: what is sounding is read from the sources themselves. Horn, bell and coupling
 * clank have calls of their own, apart from the regular update.
 */
#include "game/rail/TrainAudio.h"

#include <algorithm>
#include <cmath>

void TrainAudio::UpdateSFX(float currentSpeed, float brake, bool enginesOn, bool isGrounded) {
    const float v = std::abs(currentSpeed);

    if (engine::AudioSource* engineSource = sfx.engineSFX.Get()) {
        // With the default pitches a speed of 50 gives 0.7 + 0.5 * 0.3 = 0.85.
        engineSource->pitch =
            sfx.idleEnginePitch + std::min(v * 0.01f, 1.0f) * (sfx.maxEnginePitch - sfx.idleEnginePitch);
        if (enginesOn) {
            if (!engineSource->isPlaying()) engineSource->Play();
        } else if (engineSource->isPlaying()) {
            engineSource->Stop();
        }
    }

    engine::AudioSource* wheels = sfx.wheelsSFX.Get();
    engine::AudioSource* brakes = sfx.brakesSFX.Get();
    // The engine has been dealt with by now, so off the ground it carries on while wheels and
    // brakes fall silent at whatever speed.
    if (!isGrounded) {
        if (wheels) wheels->Stop();
        if (brakes) brakes->Stop();
        return;
    }

    // The two tests overlap at exactly 1 (and 0.5): there the source starts and stops in turn.
    if (wheels) {
        if (v >= 1.0f && !wheels->isPlaying()) {
            wheels->Play();
        } else if (v <= 1.0f && wheels->isPlaying()) {
            wheels->Stop();
        }
    }
    if (brakes) {
        if (v >= 0.5f && brake > 0.5f && !brakes->isPlaying()) {
            brakes->Play();
        } else if (brake < 0.5f || (brakes->isPlaying() && v <= 0.5f)) {
            // At a brake of exactly 0.5 a silent source stays silent, and a playing one goes on
            // while v is above 0.5.
            brakes->Stop();
        }
    }
}

void TrainAudio::Honk() {
    if (engine::AudioSource* horn = sfx.hornSFX.Get(); horn && !horn->isPlaying()) horn->Play();
}

void TrainAudio::ToogleBell() {
    engine::AudioSource* bell = sfx.bellSFX.Get();
    if (!bell) return;
    if (bell->isPlaying()) {
        bell->Stop();
    } else {
        bell->Play();
    }
}

void TrainAudio::PlayConnectionSFX() {
    if (engine::AudioSource* clank = sfx.wagonConnectionSFX.Get()) clank->Play();
}

bool TrainAudio::BellOn() const {
    const engine::AudioSource* bell = sfx.bellSFX.Get();
    return bell && bell->isPlaying();
}
