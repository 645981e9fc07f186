#include "game/cab/rolling_bands.h"

#include "engine/media/media.h"

namespace rolling_bands {

int BandOf(float speed) {
    // A NaN fails both comparisons, so it falls through every band.
    for (int i = 0; i < static_cast<int>(kBands.size()); ++i)
        if (speed >= kBands[i].lower && speed < kBands[i].upper) return i;
    return -1;
}

void SelectClip(const std::vector<std::string>& sounds, engine::AudioSource* source, float speed) {
    const int band = BandOf(speed);
    if (band < 0 || !source) return;
    // A table shorter than ten clips leaves the bands it lacks silent rather than reading past it.
    if (band >= static_cast<int>(sounds.size())) return;
    if (source->clip != sounds[band]) source->clip = sounds[band];
}

}  // namespace rolling_bands
