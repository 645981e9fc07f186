#pragma once
#include <iosfwd>
#include <string>

namespace CLI {
class App;
}

struct MapOptions {
    std::string scene;  // a number of the scene table, or a scene file
    int level = 0;
    std::string out;
    int size = 1600;       // pixels along the picture's longer side
    bool mission = false;  // the level is a mission slot, played with mission train `train`
    int train = 0;
};

// `railduty map SCENE --level L --out FILE.png`: the level as the controller sets it up, seen from
// above: its route, the other track, the scenery footprints, start, goal and end volumes, speed
// boards with their limits and signal poles.
CLI::App* AddMapCommand(CLI::App& app, MapOptions& options, int& exitCode, std::ostream& err);
int DrawLevelMap(const MapOptions& options, std::ostream& err);
