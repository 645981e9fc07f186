/*
 * Plays the game in a window or renders one picture of it, as the command line asks. RunDesktop
 * settles the display, seeds the random source, opens the services, loads the scene and opens the
 * front end, in that order, and returns a nonzero exit code when one of these fails. Then it
 * splits: a picture goes through CaptureFrames into a PNG, while play repeats Frame and Present
 * until the count is reached or Frame returns false.
 */
#include "app/desktop/desktop_command.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include <SDL.h>
#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include "app/cli_checks.h"
#include "app/desktop/frame_pacer.h"
#include "app/desktop/front_end.h"
#include "app/scene_choice.h"
#include "engine/content/scene_manager.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/render/window.h"
#include "engine/runtime/runtime.h"
#include "game/ads/ad_network_ticker.h"

namespace desktop {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A variable set to an empty string counts as not set.
bool IsSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

}  // namespace

// CLI11 holds references to these fields and writes them while parsing, so options must outlive
// the parse. An optional left empty tells RunDesktop to pick the default for its mode.
void AddDesktopOptions(CLI::App& app, DesktopOptions& options) {
    app.add_option("--scene", options.scene,
                   "Scene to play: a number of the scene table, or a scene file (JSON); default: the home menu, "
                   "until it exists the southern scene 3 at the stored level")
        ->check(CheckSceneChoice);
    app.add_option("--frames", options.frames,
                   "Frames to run, then exit (default and 0: until the window is closed; with --screenshot, "
                   "default 60 and at least 1)")
        ->check(cli_checks::FrameCount);
    app.add_option("--dt", options.frameTime,
                   "Fixed frame time in seconds, above 0 and at most 1 (default: real time; 1/60 for --screenshot)")
        ->check(cli_checks::FrameTime);
    app.add_option("--screenshot", options.screenshot,
                   "Render offscreen (no display needed) and write the last frame to this PNG");
    app.add_option("--seed", options.seed, "Seed of the random source (default: the clock; 1 for --screenshot)")
        ->check(cli_checks::Seed);
    app.add_flag("--silent", options.silent, "Open no sound device (default: sound when a device is there)");
    app.add_option("--data-dir", options.services.dataDir,
                   "Directory of the stored progress (default: $RAILDUTY_DATA_DIR, else $XDG_DATA_HOME/railduty)");
}

// Goes from the cheap tests to the costly one: environment variables, then the window code's own
// check, then a trial start of SDL's video. An explicit SDL_VIDEODRIVER skips the first test,
// since such a driver may need neither variable.
bool DisplayAvailable(std::string* reason, bool unseenAllowed) {
    const bool driverChosen = IsSet("SDL_VIDEODRIVER");
    if (!driverChosen && !IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY")) {
        if (reason) *reason = "neither DISPLAY nor WAYLAND_DISPLAY is set";
        return false;
    }
    if (!engine::render::Window::HasDisplay(reason)) return false;
    // A counted run may measure under an unseen driver; play without an end may not, or it
    // would run for ever with nobody to close it.
    if (driverChosen && unseenAllowed) return true;
    // Which driver SDL settles on is known only once video has started, so it is started here and
    // shut down again.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (reason) *reason = SDL_GetError();
        return false;
    }
    // The name is copied into a string because it is still needed after the video subsystem is
    // shut down.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (driver == "offscreen" || driver == "dummy") {
        if (reason) *reason = "only SDL's " + driver + " video driver starts here";
        return false;
    }
    return true;
}

engine::LoadResult LoadStartScene(engine::Runtime& runtime, const std::string& scene) {
    return scene.empty() ? OpenStartScene(runtime) : OpenScene(runtime, scene);
}

engine::render::Image CaptureFrames(FrontEnd& frontEnd, engine::Runtime& runtime, int frames, double frameTime) {
    // With 0 frames the loop would draw nothing and there would be no picture to read back.
    frames = std::max(frames, 1);
    // Only the last frame is drawn: the picture depends on the state the frames leave, and a
    // software rasteriser would spend most of the time on pictures nobody sees.
    for (int i = 0; i < frames; ++i) frontEnd.Frame(runtime, frameTime, i == frames - 1);
    return frontEnd.ReadPixels();
}

int RunDesktop(const DesktopOptions& options) {
    const bool screenshot = !options.screenshot.empty();
    // 0 means "until the window is closed", which a picture never is.
    if (screenshot && options.frames == 0) {
        // Only an explicit 0 gets here: without --frames the optional is empty, which does not
        // equal 0.
        std::cerr << "railduty: --frames 0 takes no picture: give --screenshot at least 1 frame (default "
                  << kScreenshotDefaultFrames << ")\n";
        return 105;
    }
    const int counted = options.frames.value_or(0);  // 0: play until the window is closed
    if (screenshot) {
        // A picture needs no display: SDL's offscreen driver with Mesa's software rasteriser,
        // the same pixels on every machine with the same Mesa. Either can be overridden.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        // The last argument 0 keeps a value already in the environment. Both variables must be in
        // place before the front end opens, as they are read when video and OpenGL start.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    } else if (std::string reason; !DisplayAvailable(&reason, counted > 0)) {
        std::cerr << "railduty: no display here (" << reason
                  << "); play headless with `railduty run SCENE_FILE`, or take a picture with "
                     "`railduty --scene FILE --frames N --screenshot OUT.png`\n";
        return 1;
    }

    const auto clockSeed = static_cast<std::uint64_t>(Clock::now().time_since_epoch().count());
    const std::uint64_t seed = options.seed.value_or(screenshot ? 1 : clockSeed);
    // Seeded before the services and the scene start, so that random draws made while loading
    // follow the seed too.
    engine::Random::InitState(seed);
    // The player is the ad viewer here: a shown ad stays up, with its countdown, until closed.
    ServiceOptions services = options.services;
    services.interactiveAds = true;
    services.seed = seed;
    // Declared before the runtime and the front end, the session is destroyed after both of them.
    const ServicesSession session(services);
    if (!session.ok()) {
        engine::Debug::LogError(session.error());
        return 1;
    }

    engine::Runtime runtime({.contentRoot = options.services.contentDir});
    adservice::EnsureAdNetworkTicking();
    if (const engine::LoadResult loaded = LoadStartScene(runtime, options.scene); !loaded.ok()) {
        engine::Debug::LogError(loaded.error);
        return 1;
    }

    FrontEndOptions frontEndOptions;
    frontEndOptions.hidden = screenshot;
    // Waiting for the display's refresh would cap the frame rate a counted run is there to
    // measure.
    frontEndOptions.vsync = !screenshot && counted == 0;
    frontEndOptions.audioDevice = !screenshot && !options.silent;
    frontEndOptions.contentRoot = runtime.assets().contentRoot();
    auto frontEnd = FrontEnd::Open(frontEndOptions);
    if (!frontEnd) {
        engine::Debug::LogError("cannot open the game window: " + frontEnd.error);
        return 1;
    }

    if (screenshot) {
        const int frames = options.frames.value_or(kScreenshotDefaultFrames);
        const engine::render::Image image =
            CaptureFrames(*frontEnd.object, runtime, frames, options.frameTime.value_or(kScreenshotFrameTime));
        if (const engine::render::Status written = engine::render::WritePng(options.screenshot, image); !written) {
            engine::Debug::LogError(written.message);
            return 1;
        }
        engine::Debug::Log(
            fmt::format("wrote {} ({}x{}) after {} frames", options.screenshot, image.width, image.height, frames));
        return 0;
    }

    // A counted run is a measurement: drawing is timed to the end of the GPU's work.
    FrontEnd& game = *frontEnd.object;
    game.SetWaitForDrawing(counted > 0);
    const Clock::time_point start = Clock::now();
    Clock::time_point last = start;
    // The first frame has no earlier one to be timed against, so it takes 1/60 s even in real
    // time. With --dt the value stays fixed for the whole run.
    double frameTime = options.frameTime.value_or(kScreenshotFrameTime);
    SDL_DisplayMode mode{};
    // 0 stands for a refresh rate that could not be read.
    const int displayRate = SDL_GetWindowDisplayMode(game.window().sdlWindow(), &mode) == 0 ? mode.refresh_rate : 0;
    FramePacer pacer(displayRate);
    for (int frame = 0; counted == 0 || frame < counted; ++frame) {
        if (!game.Frame(runtime, frameTime, true)) break;
        game.Present();
        // Pacing is left out of counted runs for the same reason as vsync. The clock is read after
        // it, so the wait is part of the next frame's time.
        if (counted == 0) pacer.EndFrame();
        const Clock::time_point now = Clock::now();
        // A stall of 2.5 s advances the game by 0.1 s. Since last moves on regardless, the
        // remaining 2.4 s are dropped, not caught up in later frames.
        if (!options.frameTime)
            frameTime = std::clamp(std::chrono::duration<double>(now - last).count(), 0.0, kLongestFrame);
        last = now;
    }
    if (counted > 0) {
        const FrameTotals& totals = game.totals();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        // At least 1, so that a run stopped before its first frame does not divide by zero. The
        // sums are in seconds: 0.5 s over 100 frames prints as 5.00 ms.
        const double n = std::max(totals.frames, 1);
        const glm::ivec2 size = game.window().DrawableSize();
        engine::Debug::Log(fmt::format(
            "{} frames at {}x{} in {:.2f} s: {:.1f} fps; a frame: simulation {:.2f} ms, scene walk {:.2f} ms, "
            "drawing {:.2f} ms ({})",
            totals.frames, size.x, size.y, seconds, totals.frames / std::max(seconds, 1e-9),
            totals.sum.simulation / n * 1000.0, totals.sum.scene / n * 1000.0, totals.sum.drawing / n * 1000.0,
            game.GlRenderer()));
    }
    return 0;
}

}  // namespace desktop
