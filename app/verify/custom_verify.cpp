// `railduty verify custom`: every journey of the zones' route catalogues, each in a child process.
#include <algorithm>
#include <optional>
#include <ostream>

#include <fmt/format.h>

#include "app/game_services.h"
#include "app/verify/career_plan.h"
#include "app/verify/custom_run.h"
#include "app/verify/forked_runs.h"
#include "app/verify/verify_command.h"

namespace fs = std::filesystem;

// Plans the journeys, plays each in a child process and sums up the outcome. An absent zone or
// route is passed to the planner as -1, meaning no restriction. Frame time and time limit are
// written into the specs before the children start, since a child works on the parent's memory as
// it was at the fork. Returns 0 when every run was won, 1 when some were not, and 2 when nothing
// could be planned or started.
int VerifyCustom(const VerifyOptions& options, std::ostream& out, std::ostream& err) {
    const fs::path contentDir = FindContentDir();
    const std::optional<int> zone = options.zone.empty() ? std::nullopt : ParseZone(options.zone);
    std::string error;
    std::vector<CustomRunSpec> runs = PlanCustom(contentDir, zone.value_or(-1), options.route.value_or(-1), error);
    if (!error.empty() || runs.empty()) {
        err << "railduty verify custom: " << (error.empty() ? "no journey to drive" : error) << "\n";
        return 2;
    }
    for (CustomRunSpec& run : runs) {
        run.frameTime = options.frameTime;
        run.timeLimit = options.timeLimit;
    }
    const auto done =
        verify::PlayEachForked(runs, options.jobs, PlayCustomJourney, CustomRunResult::NotWon, out, error);
    if (!done) {
        err << "railduty verify custom: " << error << "\n";
        return 2;
    }
    const auto won = std::count_if(done->begin(), done->end(), [](const auto& r) { return r.won; });
    out << fmt::format("custom: {} of {} runs won", won, done->size()) << std::endl;
    return won == static_cast<long>(done->size()) ? 0 : 1;
}
