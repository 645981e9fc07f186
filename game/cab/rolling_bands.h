#pragma once
#include <array>
#include <limits>
#include <string>
#include <vector>

namespace engine {
class AudioSource;
}

// The speed bands of the wheel-on-rail recordings, shared by the locomotive's and the wagons'
// mixers. Speeds are in whatever unit the mixer's source gives, taken as an absolute value.
namespace rolling_bands {

struct Band {
    float lower;  // included
    float upper;  // excluded
};

// Index i is the band of clip i. Nothing covers 300 and above: the clip chosen last stays.
inline constexpr std::array<Band, 10> kBands = {{
    {-std::numeric_limits<float>::infinity(), 40.0f},
    {40.0f, 60.0f},
    {60.0f, 80.0f},
    {80.0f, 100.0f},
    {100.0f, 120.0f},
    {120.0f, 140.0f},
    {140.0f, 160.0f},
    {160.0f, 180.0f},
    {180.0f, 200.0f},
    {200.0f, 300.0f},
}};

// The band containing `speed`, or -1 when none does (300 and above, or not a number).
int BandOf(float speed);

// Puts the clip of the band containing `speed` on `source`, unless it is already there: setting
// it again would restart the recording at a steady speed. Never plays, stops or re-pitches.
void SelectClip(const std::vector<std::string>& sounds, engine::AudioSource* source, float speed);

}  // namespace rolling_bands
