// Whole frames of a shipped career level at 1280x720 as the player sees them: the game's frame,
// the scene walked into the render list (vehicle detail, the cab interior, clouds) and drawn,
// the UI on top. Offscreen with Mesa's software OpenGL unless SDL_VIDEODRIVER says otherwise.
// Arguments: the camera button (0 orbit, 3 cab, 4 side, 6 back). Figures in
// docs/performance-render.md.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "app/desktop/front_end.h"
#include "app/game_services.h"
#include "app/verify/run_support.h"
#include "engine/content/scene_manager.h"
#include "engine/core/random.h"
#include "engine/runtime/runtime.h"
#include "game/cab/DemoUI_v3.h"
#include "game/progress/progress.h"
#include "game/progress/progress_keys.h"

namespace {

// Measures complete frames of a loaded level, from simulation to presentation, for one camera per
// run. Services, front end and runtime are set up in that order, then the level is loaded and left
// to settle before timing starts. Both random seeds are fixed to make runs comparable. The front
// end's running totals, read before and after the loop, split the average frame into simulation,
// scene and drawing time.
constexpr double kFrame = 1.0 / 60.0;

void BM_WorldFrame(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("XDG_RUNTIME_DIR", "/tmp", 0);
    // Declared before the session that uses its path, so the folder is destroyed after it.
    const verify::TemporaryFolder data;
    ServiceOptions services;
    services.dataDir = data.path();
    services.seed = 7;
    const ServicesSession session(services);
    if (!session.ok()) {
        state.SkipWithError(session.error().c_str());
        return;
    }
    desktop::FrontEndOptions options;
    options.hidden = true;
    // With vsync on, the display's refresh rate could cap the measured frame rate.
    options.vsync = false;
    options.audioDevice = false;
    auto opened = desktop::FrontEnd::Open(options);
    if (!opened) {
        state.SkipWithError(("no OpenGL window: " + opened.error).c_str());
        return;
    }
    desktop::FrontEnd& frontEnd = *opened.object;
    frontEnd.SetWaitForDrawing(true);
    engine::Random::InitState(7);
    engine::Runtime runtime({.contentRoot = "content"});
    if (!runtime.sceneManager().LoadTable().ok()) {
        state.SkipWithError("no scene table");
        return;
    }
    progress::Set(progress::keys::GameMode, 0);
    progress::Set(progress::keys::Zone, 0);
    progress::Set(progress::keys::Level, 2);
    const auto load = engine::SceneManagement::LoadSceneAsync(3);
    verify::WaitFor(runtime, kFrame, 60.0, [&] { return load->isDone(); });
    // The condition is never true, so this wait runs to its full limit.
    verify::WaitFor(runtime, kFrame, 3.0, [] { return false; });  // the scenery streams in
    DemoUI_v3* display = DemoUI_v3::instance.Get();
    if (display == nullptr) {
        state.SkipWithError("no driving display");
        return;
    }
    display->CamChange(static_cast<int>(state.range(0)));
    // Drawn untimed, so the first frames after the camera change stay out of the figures.
    for (int i = 0; i < 5; ++i) frontEnd.Frame(runtime, kFrame, true);
    // A copy, not a reference: the totals keep growing, and the differences below need the old
    // values.
    const desktop::FrameTotals before = frontEnd.totals();
    for (auto _ : state) {
        frontEnd.Frame(runtime, kFrame, true);
        frontEnd.Present();
    }
    const desktop::FrameTotals& after = frontEnd.totals();
    // At least 1, to avoid dividing by zero. For example, 0.5 s summed over 100 frames gives 5 ms.
    const double frames = std::max(1, after.frames - before.frames);
    state.counters["simulation_ms"] = 1000.0 * (after.sum.simulation - before.sum.simulation) / frames;
    state.counters["scene_ms"] = 1000.0 * (after.sum.scene - before.sum.scene) / frames;
    state.counters["drawing_ms"] = 1000.0 * (after.sum.drawing - before.sum.drawing) / frames;
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // Indexed by the camera argument, so a new Arg must lie within 0 to 6 and needs its name
    // filled in here.
    const char* names[] = {"orbit", "", "", "cab", "side", "", "back"};
    state.SetLabel(names[state.range(0)]);
}
BENCHMARK(BM_WorldFrame)->Arg(0)->Arg(3)->Arg(4)->Arg(6)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
