#pragma once
// Custom journeys: the trips of a zone's custom mode, laid as lines of consecutive trips. Each
// trip's route runs from the station piece it starts on to the station piece of its goal; the goal
// piece of one trip is the first piece of the next trip's route, so a train standing at a goal
// drives on without a jump. Source: content/levels/custom/<zone>.json.
#include <filesystem>
#include <string>
#include <vector>

#include "tools/levelgen/json_out.h"
#include "tools/levelgen/level_scene.h"
#include "tools/levelgen/level_source.h"

namespace levelgen {

struct CustomTrip {
    int trip = 0;  // custom level number: the position in the custom-mode controller's lists
    Level level;
};

struct CustomLine {
    std::vector<CustomTrip> trips;  // in driving order
};

// A trip laid on its line: the line's whole track, where this trip starts and ends on it, and the
// pieces of its route.
struct TripLayout {
    LevelLayout layout;
    size_t firstPiece = 0, lastPiece = 0;  // inclusive, in the line's pieces
    size_t line = 0;
};

struct CustomZone {
    std::vector<CustomLine> lines;
    int tripCount = 0;
};

// The zone's custom trips, or none when the zone has no custom source. Checks that every trip
// number appears once and that every journey of the zone's route catalogue
// (data/routes/<zone>_routes.json) drives consecutive trips of one line.
CustomZone ReadCustomZone(const std::filesystem::path& contentDir, const std::string& zone);

// Lays every line, side by side to the east of `clearOfX` (metres), so that no line's track runs
// through another's. Indexed by trip number.
std::vector<TripLayout> LayCustomZone(const Zone& zone, const CustomZone& custom, double clearOfX);

// The trip's level, as the scenery sees it (names, boards, signals, style).
const Level& TripLevel(const CustomZone& custom, int trip);

// Fills the scene's custom-mode controller, its custom level roots, the lines' track and the
// custom traffic routes. `segmentAssets` is indexed by trip.
// `locomotives` and `coaches` are the catalogues' asset paths, in index order.
void AddCustomMode(Json& scene, const CustomZone& custom, const std::vector<TripLayout>& layouts,
                   const std::vector<std::vector<std::string>>& segmentAssets,
                   const std::vector<std::string>& locomotives, const std::vector<std::string>& coaches);

// The largest x any of the career layouts reaches, track and traffic loop.
double EastmostX(const std::vector<LevelLayout>& layouts);

}  // namespace levelgen
