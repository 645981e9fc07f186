#pragma once
// The streamed scenery of a level: the stations at both ends with the ground and the buffer stop,
// then the lineside (trees, houses, fences, bridges, level crossings) in stretches along the line.
// Scenery only: no track, no trigger volumes, so a level plays the same whatever arrives first.
#include <string>
#include <vector>

#include "tools/levelgen/json_out.h"
#include "tools/levelgen/level_scene.h"

namespace levelgen {

struct Segment {
    std::string name;  // file stem: "level_01_stations"
    Json root;
};

constexpr double kLinesideStretch = 2500;  // metres of line per lineside segment

std::vector<Segment> LevelScenery(const Zone& zone, const Level& level, const LevelLayout& layout, int index);

}  // namespace levelgen
