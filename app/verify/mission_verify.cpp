// `railduty verify missions`: the missions of the mission menu, each in a child process.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <thread>

#include <fmt/format.h>

#include "app/game_services.h"
#include "app/verify/mission_run.h"
#include "app/verify/verify_command.h"
#include "engine/content/json_file.h"

namespace {

namespace fs = std::filesystem;

[[noreturn]] void RunChild(const MissionRunSpec& spec, const fs::path& resultFile) {
    const MissionRunResult result = PlayMission(spec);
    {
        std::ofstream file(resultFile);
        file << result.ToJson().dump();
    }
    std::_Exit(0);
}

MissionRunResult NotPlayed(const MissionRunSpec& spec, std::string reason) {
    MissionRunResult result;
    result.label = spec.label;
    result.expectLoss = spec.expectLoss;
    result.reason = std::move(reason);
    return result;
}

MissionRunResult Collect(const MissionRunSpec& spec, const fs::path& resultFile, int status) {
    const engine::JsonFile file = engine::ReadJsonFile(resultFile);
    std::error_code ignored;
    fs::remove(resultFile, ignored);
    if (file.ok() && WIFEXITED(status) && WEXITSTATUS(status) == 0) return MissionRunResult::FromJson(file.document);
    return NotPlayed(spec, WIFSIGNALED(status) ? fmt::format("the run crashed (signal {})", WTERMSIG(status))
                                               : fmt::format("the run ended with status {} and no result", status));
}

}  // namespace

int VerifyMissions(const VerifyOptions& options, std::ostream& out, std::ostream& err) {
    std::string error;
    std::vector<MissionRunSpec> runs = PlanMissions(FindContentDir(), options.mission, error);
    if (!error.empty() || runs.empty()) {
        err << "railduty verify missions: " << (error.empty() ? "no mission to play" : error) << "\n";
        return 2;
    }
    for (MissionRunSpec& run : runs) run.frameTime = options.frameTime;
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const std::size_t jobs = static_cast<std::size_t>(options.jobs > 0 ? options.jobs : cores);
    std::string folderPattern = (fs::temp_directory_path() / "railduty-verify-results-XXXXXX").string();
    if (::mkdtemp(folderPattern.data()) == nullptr) {
        err << "railduty verify missions: cannot make a temporary folder\n";
        return 2;
    }
    const fs::path results = folderPattern;

    std::vector<std::optional<MissionRunResult>> done(runs.size());
    std::map<pid_t, std::pair<std::size_t, fs::path>> running;
    std::size_t next = 0, printed = 0;
    out.flush();
    err.flush();
    while (printed < runs.size()) {
        while (running.size() < jobs && next < runs.size()) {
            const fs::path file = results / fmt::format("run-{}.json", next);
            const pid_t pid = ::fork();
            if (pid == 0) RunChild(runs[next], file);
            if (pid < 0)
                done[next] = NotPlayed(runs[next], "cannot start a process for the run");
            else
                running.emplace(pid, std::make_pair(next, file));
            ++next;
        }
        if (!running.empty()) {
            int status = 0;
            const pid_t pid = ::waitpid(-1, &status, 0);
            if (const auto child = running.find(pid); child != running.end()) {
                done[child->second.first] = Collect(runs[child->second.first], child->second.second, status);
                running.erase(child);
            }
        }
        while (printed < done.size() && done[printed]) out << done[printed++]->Line() << std::endl;
    }
    std::error_code ignored;
    fs::remove_all(results, ignored);
    const auto won =
        std::count_if(done.begin(), done.end(), [](const auto& r) { return r && r->passed && !r->expectLoss; });
    const auto missions = std::count_if(runs.begin(), runs.end(), [](const auto& r) { return !r.expectLoss; });
    const auto lost =
        std::count_if(done.begin(), done.end(), [](const auto& r) { return r && r->passed && r->expectLoss; });
    const auto losses = static_cast<long>(runs.size()) - missions;
    out << fmt::format("missions: {} of {} won", won, missions);
    if (losses > 0) out << fmt::format(", {} of {} races lost by waiting as they must be", lost, losses);
    out << std::endl;
    return won == missions && lost == losses ? 0 : 1;
}
