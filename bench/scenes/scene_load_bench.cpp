// Loading a gameplay scene costs at most 3x parsing the JSON files the load reads (the scene file
// and every template and data asset it pulls in), and one headless frame of a level being driven.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/game_services.h"
#include "app/verify/autopilot.h"
#include "engine/content/json_file.h"
#include "engine/content/scene_manager.h"
#include "engine/content/type_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/physics/colliders.h"
#include "engine/runtime/runtime.h"
#include "game/cab/DemoUI_v3.h"
#include "game/progress/progress.h"
#include "game/progress/progress_keys.h"
#include "game/rail/ILocomotive.h"
#include "game/rail/SplineFollower.h"

namespace {

namespace fs = std::filesystem;

// Progress in a folder of its own for as long as the benchmark runs.
class BenchServices {
public:
    BenchServices() {
        std::string pattern = (fs::temp_directory_path() / "railduty-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) folder_ = pattern;
        ServiceOptions options;
        options.dataDir = folder_;
        session_ = std::make_unique<ServicesSession>(options);
    }
    ~BenchServices() {
        session_.reset();
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    bool ok() const { return session_ && session_->ok(); }

private:
    fs::path folder_;
    std::unique_ptr<ServicesSession> session_;
};

fs::path SceneFile(engine::Runtime& runtime, int number) {
    runtime.sceneManager().LoadTable();
    const auto entry = runtime.sceneManager().table().find(number);
    return entry == runtime.sceneManager().table().end() ? fs::path() : runtime.assets().Resolve(entry->second);
}

void CollectAssets(const nlohmann::json& node, std::set<std::string>& out) {
    if (node.is_object()) {
        if (const auto asset = node.find("asset"); asset != node.end() && asset->is_string()) out.insert(*asset);
        for (const auto& [key, value] : node.items()) CollectAssets(value, out);
    } else if (node.is_array()) {
        for (const auto& value : node) CollectAssets(value, out);
    }
}

// The files a load of scene `number` reads: the scene file, then every asset it references
// (transitively) that the load itself brought in; the scenery segments come later, streamed.
std::vector<fs::path> FilesTheLoadReads(int number) {
    engine::Runtime runtime;
    const fs::path scene = SceneFile(runtime, number);
    if (scene.empty() || !runtime.sceneManager().LoadSceneFileNow(scene.string(), number).ok()) return {};
    std::set<std::string> seen, frontier;
    CollectAssets(engine::ReadJsonFile(scene).document, frontier);
    std::vector<fs::path> files = {scene};
    while (!frontier.empty()) {
        const std::string asset = *frontier.begin();
        frontier.erase(frontier.begin());
        if (!seen.insert(asset).second || !runtime.assets().IsLoaded(asset)) continue;
        files.push_back(runtime.assets().Resolve(asset));
        CollectAssets(engine::ReadJsonFile(files.back()).document, frontier);
    }
    return files;
}

void BM_ParseSceneFiles(benchmark::State& state) {
    const BenchServices services;
    const engine::LogRecorder quiet;
    const std::vector<fs::path> files = FilesTheLoadReads(static_cast<int>(state.range(0)));
    if (files.empty()) return state.SkipWithError("the scene does not load");
    for (auto _ : state)
        for (const fs::path& file : files) benchmark::DoNotOptimize(engine::ReadJsonFile(file));
    state.counters["files"] = static_cast<double>(files.size());
}

void BM_LoadScene(benchmark::State& state) {
    const BenchServices services;
    const engine::LogRecorder quiet;
    const int number = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto runtime = std::make_unique<engine::Runtime>();
        const fs::path scene = SceneFile(*runtime, number);
        state.ResumeTiming();
        if (!runtime->sceneManager().LoadSceneFileNow(scene.string(), number).ok())
            return state.SkipWithError("the scene does not load");
        state.PauseTiming();
        runtime.reset();
        state.ResumeTiming();
    }
}

// A level started and handed to the autopilot.
struct DrivenLevel {
    std::unique_ptr<engine::Runtime> runtime;
    std::unique_ptr<Autopilot> autopilot;
    std::unique_ptr<CabControls> cab;
    std::string error;
};

constexpr double kFrame = 1.0 / 60.0;

DrivenLevel StartLevel(int zone, int level) {
    DrivenLevel driven;
    engine::Random::InitState(1);
    progress::Set(progress::keys::GameMode, 0);
    progress::Set(progress::keys::Zone, zone);
    progress::Set(progress::keys::Level, level);
    driven.runtime = std::make_unique<engine::Runtime>();
    engine::Runtime& runtime = *driven.runtime;
    const fs::path scene = SceneFile(runtime, 3 + zone);
    if (!runtime.sceneManager().LoadSceneFileNow(scene.string(), 3 + zone).ok()) {
        driven.error = "the scene does not load";
        return driven;
    }
    runtime.Frame(kFrame);
    DemoUI_v3* display = DemoUI_v3::instance.Get();
    if (display == nullptr || display->Locomotive() == nullptr) {
        driven.error = "no train";
        return driven;
    }
    driven.cab = std::make_unique<CabControls>(*display);
    for (int i = 0; i < 5000 && driven.cab->LoadingPanelShown(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        runtime.Frame(kFrame);
    }
    const auto* follower = display->Locomotive()->GetSceneObject()->GetComponent<SplineFollower>();
    RouteGauge route(follower->OrientedPointsAsTheyStand());
    std::optional<RouteGauge::Stretch> goal;
    for (engine::GameObject* root : runtime.activeScene()->GetRootGameObjects())
        for (engine::BoxCollider* box : root->GetComponentsInChildren<engine::BoxCollider>())
            if (engine::GetComponentByTypeName(*box->gameObject(), "Winsensor") && !goal) goal = route.Through(*box);
    if (!goal) {
        driven.error = "no goal on the route";
        return driven;
    }
    driven.autopilot = std::make_unique<Autopilot>(*driven.cab, route, *goal, std::vector<Autopilot::Board>{});
    return driven;
}

// One frame of a level while the autopilot drives it: the player's train, the traffic, the
// streamed scenery, the display, signals and sensors. When the level is won it starts again
// (untimed), so that every frame timed is one of a train under way.
void BM_LevelFrame(benchmark::State& state) {
    const BenchServices services;
    const engine::LogRecorder quiet;
    const int zone = static_cast<int>(state.range(0));
    const int level = static_cast<int>(state.range(1));
    DrivenLevel driven = StartLevel(zone, level);
    if (!driven.error.empty()) return state.SkipWithError(driven.error.c_str());
    int restarts = 0;
    for (auto _ : state) {
        if (driven.cab->WinPanelShown() || driven.cab->FailPanelShown()) {
            state.PauseTiming();
            driven = {};
            driven = StartLevel(zone, level);
            ++restarts;
            state.ResumeTiming();
        }
        driven.autopilot->Drive();
        driven.runtime->Frame(kFrame);
    }
    state.counters["restarts"] = restarts;
}

}  // namespace

BENCHMARK(BM_ParseSceneFiles)->DenseRange(3, 5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadScene)->DenseRange(3, 5)->Unit(benchmark::kMillisecond);
// The first and the last southern level, the last northern one.
BENCHMARK(BM_LevelFrame)->Args({0, 0})->Args({0, 17})->Args({2, 18})->Unit(benchmark::kMicrosecond);
