#pragma once
// The land along a stretch of line: fields in the zone's crop colours beside the track and low
// hills further out, so the country has shape under the sun. Ground cover only: nothing stands
// on the track, the traffic loop, a road or a river.
#include <cstdint>

#include "tools/levelgen/json_out.h"
#include "tools/levelgen/level_scene.h"

namespace levelgen {

// Appends the land between `from` and `to` (distances along the line) to `items`; the same seed
// always lays the same land.
void AddLand(const Look& look, const Level& level, const LevelLayout& layout, double from, double to,
             std::uint64_t seed, Json& items);

}  // namespace levelgen
