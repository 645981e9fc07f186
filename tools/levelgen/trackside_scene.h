#pragma once
// The living railway around the player: on each traffic loop of a zone's scene, the station with
// its island platform and waiting passengers, the points that send traffic to one platform road or
// the other, the town speed zones, the station bell and the horn before a level crossing. All of it
// is made of the trackside kit; no mode calls it. Source: content/levels/trackside/<zone>.json.
#include <filesystem>
#include <string>
#include <vector>

#include "tools/levelgen/json_out.h"
#include "tools/levelgen/level_source.h"

namespace levelgen {

// How one loop's traffic behaves; a zone source lists a few, and the loops take them in turn.
struct LoopLife {
    std::string station;            // the traffic station's name
    std::string points = "Random";  // SwitchMode of the points trigger
    int pointsProbability = 50;     // percent, for Random
    int passengers = 6;             // waiting on the island platform
};

struct ZoneLife {
    double townSpeed = 40, lineSpeed = 100;  // traffic top speeds through the station and elsewhere
    float stopTimeout = 8;                   // seconds standing at the platform
    std::vector<LoopLife> loops;
};

// The zone's source, or an empty life (no kit placed) when it has none.
ZoneLife ReadZoneLife(const std::filesystem::path& contentDir, const std::string& zone);

// Adds a "Trackside" object to every career level root and custom line of the scene, on its
// traffic loop; refuses (SourceError) a kit volume that would stand near the root's own line.
void AddTrackside(const ZoneLife& life, const Zone& zone, Json& scene);

}  // namespace levelgen
