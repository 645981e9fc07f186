#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace engine::audio {

// The rate the mixer runs at and the clips are made at, so that pitch 1 plays a clip untouched.
inline constexpr int kSampleRate = 48000;

// A mono recording in memory. Clips are made once at start-up and never change afterwards, so the
// audio thread can read them without a lock for as long as their library lives.
struct Clip {
    std::string name;
    int sampleRate = kSampleRate;
    std::vector<float> samples;  // -1..1
    bool loopable = false;       // its end runs into its start without a step

    double Duration() const { return sampleRate > 0 ? static_cast<double>(samples.size()) / sampleRate : 0.0; }
};

}  // namespace engine::audio
