#pragma once
#include <vector>

#include "engine/audio/clip.h"
#include "engine/audio/clip_library.h"

namespace desktop {

// Makes every clip named in game/cab/clip_names.h, in that order. Fast enough to run at every
// start-up (a few tens of milliseconds) and deterministic: fixed seeds, no clock, no threads.
std::vector<engine::audio::Clip> SynthesiseTrainClips(int sampleRate = engine::audio::kSampleRate);

// The same clips in a library, for the desktop audio to play by name.
engine::audio::ClipLibrary TrainClipLibrary(int sampleRate = engine::audio::kSampleRate);

}  // namespace desktop
