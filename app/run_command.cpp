/*
 * Binds the command-line options of a run to a RunOptions, then plays the chosen scene for a set
 * number of frames. RunHeadless works in a fixed order: random seed, services, runtime, scene,
 * frames. If the services or the scene fail, it logs the error and returns 1 before a frame is
 * run.
 */
#include "app/run_command.h"

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include "app/cli_checks.h"
#include "app/scene_choice.h"
#include "engine/content/scene_manager.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/runtime/runtime.h"

// CLI11 writes into these fields during the parse, so `options` must outlive it. An option left
// out keeps the field's default.
void AddRunOptions(CLI::App& command, RunOptions& options) {
    command.add_option("scene", options.scene, "Scene: a number of the scene table, or a scene file (JSON)")
        ->required()
        ->check(CheckSceneChoice);
    command.add_option("--frames", options.frames, "Frames to run (default 600; 0 loads the scene and runs none)")
        ->check(cli_checks::FrameCount);
    command.add_option("--dt", options.frameTime, "Frame time in seconds, above 0 and at most 1 (default 1/60)")
        ->check(cli_checks::FrameTime);
    command.add_option("--seed", options.seed, "Seed of the random source (default 1)")->check(cli_checks::Seed);
    command.add_option("--data-dir", options.services.dataDir,
                       "Directory of the stored progress (default: $RAILDUTY_DATA_DIR, else $XDG_DATA_HOME/railduty)");
}

int RunHeadless(const RunOptions& options) {
    engine::Random::InitState(options.seed);
    // Copied because `options` is const: the run's seed replaces the one in the services, so both
    // use the same number.
    ServiceOptions services = options.services;
    services.seed = options.seed;
    const ServicesSession session(services);
    if (!session.ok()) {
        engine::Debug::LogError(session.error());
        return 1;
    }
    // Declared after the session, so it is destroyed before it and the session lasts for the
    // runtime's whole life.
    engine::Runtime runtime({.contentRoot = services.contentDir});
    const engine::LoadResult loaded = OpenScene(runtime, options.scene);
    if (!loaded.ok()) {
        engine::Debug::LogError(loaded.error);
        return 1;
    }
    runtime.RunFrames(options.frames, options.frameTime);
    engine::Debug::Log(
        fmt::format("ran {} frames ({:.2f} s of game time)", options.frames, options.frames * options.frameTime));
    return 0;
}
