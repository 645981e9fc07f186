#pragma once
#include <cstdint>
#include <string>

#include "app/game_services.h"

namespace CLI {
class App;
}

struct RunOptions {
    std::string scene;  // a build number of the scene table, or a scene file
    int frames = 600;
    double frameTime = 1.0 / 60.0;
    std::uint64_t seed = 1;
    ServiceOptions services;
};

void AddRunOptions(CLI::App& command, RunOptions& options);
// Loads the scene, runs it for the frames asked and returns the exit status: 0, or 1 when the
// scene could not be loaded.
int RunHeadless(const RunOptions& options);
