#pragma once
#include <vector>

#include "engine/audio/clip.h"

namespace engine::audio {

// Makes every clip named in clip_names.h, in that order. Fast enough to run at every start-up
// (a few tens of milliseconds) and deterministic: fixed seeds, no clock, no threads.
std::vector<Clip> SynthesiseAllClips(int sampleRate = kSampleRate);

}  // namespace engine::audio
