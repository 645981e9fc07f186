// `railduty verify missions`: the missions of the mission menu, each in a child process.
#include <algorithm>
#include <ostream>

#include <fmt/format.h>

#include "app/game_services.h"
#include "app/verify/forked_runs.h"
#include "app/verify/mission_run.h"
#include "app/verify/verify_command.h"

// Plans the missions, plays them through PlayEachForked and turns the results into an exit code: 2
// when nothing could be planned or the runs could not be carried out, 1 when a run did not end as
// expected, 0 otherwise.
int VerifyMissions(const VerifyOptions& options, std::ostream& out, std::ostream& err) {
    std::string error;
    std::vector<MissionRunSpec> runs = PlanMissions(FindContentDir(), options.mission, error);
    if (!error.empty() || runs.empty()) {
        err << "railduty verify missions: " << (error.empty() ? "no mission to play" : error) << "\n";
        return 2;
    }
    // PlayMission receives nothing but its spec, so the option has to be copied in before the runs
    // are handed over.
    for (MissionRunSpec& run : runs) run.frameTime = options.frameTime;
    const auto done = verify::PlayEachForked(runs, options.jobs, PlayMission, MissionRunResult::NotWon, out, error);
    if (!done) {
        err << "railduty verify missions: " << error << "\n";
        return 2;
    }
    // `passed` means "ended as expected", so a race lost on purpose has it set too; `expectLoss`
    // keeps that race out of the wins.
    const auto won = std::count_if(done->begin(), done->end(), [](const auto& r) { return r.passed && !r.expectLoss; });
    const auto missions = std::count_if(runs.begin(), runs.end(), [](const auto& r) { return !r.expectLoss; });
    const auto lost = std::count_if(done->begin(), done->end(), [](const auto& r) { return r.passed && r.expectLoss; });
    const auto losses = static_cast<long>(runs.size()) - missions;
    out << fmt::format("missions: {} of {} won", won, missions);
    if (losses > 0) out << fmt::format(", {} of {} races lost by waiting as they must be", lost, losses);
    out << std::endl;
    return won == missions && lost == losses ? 0 : 1;
}
