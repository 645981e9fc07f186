#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "app/game_services.h"
#include "engine/content/asset_database.h"
#include "engine/render/image.h"

namespace CLI {
class App;
}
namespace engine {
class Runtime;
}

namespace desktop {

class FrontEnd;

// `railduty` without a subcommand: the game in a window, or one picture of it.
struct DesktopOptions {
    std::string scene;                  // --scene: a scene number or file; empty: the start scene
    std::optional<int> frames;          // --frames; none or 0: until the window is closed (60 for a picture)
    std::optional<double> frameTime;    // --dt; else real time (a window) or 1/60 s (a picture)
    std::string screenshot;             // --screenshot OUT.png: render offscreen and write it
    std::optional<std::uint64_t> seed;  // --seed; else 1 for a picture, the clock for play
    bool silent = false;                // --silent: no sound device
    ServiceOptions services;            // --data-dir; ads are always the player's to close
};

inline constexpr double kScreenshotFrameTime = 1.0 / 60.0;
inline constexpr int kScreenshotDefaultFrames = 60;
// A frame longer than this (a stall, a dragged window) counts as this long.
inline constexpr double kLongestFrame = 0.1;

void AddDesktopOptions(CLI::App& app, DesktopOptions& options);
int RunDesktop(const DesktopOptions& options);

// Whether a window can be seen here; the reason when not. SDL falls back to its offscreen driver
// when nothing else starts, and a window there would run invisibly: that counts as no display,
// unless SDL_VIDEODRIVER asked for it and the run is counted (`unseenAllowed`), so that it ends.
bool DisplayAvailable(std::string* reason, bool unseenAllowed);

// The scene to play: `scene` (a number of the scene table or a file) when given; else the start
// scene (app/scene_choice.h). Loads the scene table whenever there is one, so that scenes can move
// on to others.
engine::LoadResult LoadStartScene(engine::Runtime& runtime, const std::string& scene);

// Runs `frames` frames of `frameTime` seconds, draws the last one and returns its pixels: the
// picture `--screenshot` writes.
engine::render::Image CaptureFrames(FrontEnd& frontEnd, engine::Runtime& runtime, int frames, double frameTime);

}  // namespace desktop
