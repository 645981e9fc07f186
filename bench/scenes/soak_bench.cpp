// An hour of game time of the southern scene, headless, at 1/60 s frames: the resident memory is
// sampled every ten game minutes and must stay flat (growth is reported, in MB, against the first
// sample, taken once the scene has settled).
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "app/game_services.h"
#include "app/scene_choice.h"
#include "engine/core/log.h"
#include "engine/runtime/runtime.h"

namespace {

namespace fs = std::filesystem;

double ResidentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void BM_SoakHour(benchmark::State& state) {
    std::string pattern = (fs::temp_directory_path() / "railduty-soak-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return state.SkipWithError("no temporary folder");
    constexpr double kFrame = 1.0 / 60.0;
    constexpr int kSampleFrames = 10 * 60 * 60;  // ten minutes of game time
    for (auto _ : state) {
        ServiceOptions options;
        options.dataDir = fs::path(pattern);
        const ServicesSession session(options);
        engine::Runtime runtime({.contentRoot = options.contentDir});
        if (!session.ok() || !OpenScene(runtime, "3").ok()) return state.SkipWithError("scene 3 does not open");
        runtime.RunFrames(kSampleFrames, kFrame);
        const double settled = ResidentMegabytes();
        double highest = settled;
        for (int sample = 1; sample < 6; ++sample) {
            runtime.RunFrames(kSampleFrames, kFrame);
            highest = std::max(highest, ResidentMegabytes());
        }
        state.counters["rss_settled_MB"] = settled;
        state.counters["rss_growth_MB"] = highest - settled;
    }
    std::error_code ignored;
    fs::remove_all(pattern, ignored);
}

}  // namespace

BENCHMARK(BM_SoakHour)->Iterations(1)->Unit(benchmark::kSecond);
