#pragma once
// What every verify run needs around the autopilot: a data folder of its own, the sensors of the
// level being played, frames run against a game-time or a real-time limit, and durations as the
// report lines show them.
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/scene.h"
#include "engine/runtime/runtime.h"

namespace verify {

// A fresh folder for one run's progress, removed with its contents; empty when none could be made.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Every enabled component of a content type that is active in the scene (the level root being
// played is the only active one).
std::vector<engine::Component*> ActiveComponents(const engine::Scene& scene, const std::string& typeName);

// "3 min 12 s", or "48 s" under a minute.
std::string Duration(double seconds);

// Runs frames until `done` or until `limit` seconds of game time have passed; true when done.
template <class Done>
bool RunUntil(engine::Runtime& runtime, double frameTime, double limit, Done done) {
    for (double elapsed = 0.0; elapsed < limit; elapsed += frameTime) {
        if (done()) return true;
        runtime.Frame(frameTime);
    }
    return done();
}

// Runs frames until `done` while work goes on in worker threads (files being read and parsed),
// giving them time between frames; false after `wallSeconds` of real time.
template <class Done>
bool WaitFor(engine::Runtime& runtime, double frameTime, double wallSeconds, Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        runtime.Frame(frameTime);
        if (!done()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

}  // namespace verify
