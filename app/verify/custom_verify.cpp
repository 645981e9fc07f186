// `railduty verify custom`: every journey of the zones' route catalogues, each in a child process.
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
#include "app/verify/career_plan.h"
#include "app/verify/custom_run.h"
#include "app/verify/verify_command.h"
#include "engine/content/json_file.h"

namespace {

namespace fs = std::filesystem;

[[noreturn]] void RunChild(const CustomRunSpec& spec, const fs::path& resultFile) {
    const CustomRunResult result = PlayCustomJourney(spec);
    {
        std::ofstream file(resultFile);
        file << result.ToJson().dump();
    }
    std::_Exit(0);
}

CustomRunResult NotPlayed(const CustomRunSpec& spec, std::string reason) {
    CustomRunResult result;
    result.zone = spec.zone;
    result.zoneName = spec.zoneName;
    result.route = spec.route;
    result.locomotive = spec.locomotive;
    result.coach = spec.coach;
    result.reason = std::move(reason);
    return result;
}

CustomRunResult Collect(const CustomRunSpec& spec, const fs::path& resultFile, int status) {
    const engine::JsonFile file = engine::ReadJsonFile(resultFile);
    std::error_code ignored;
    fs::remove(resultFile, ignored);
    if (file.ok() && WIFEXITED(status) && WEXITSTATUS(status) == 0) return CustomRunResult::FromJson(file.document);
    return NotPlayed(spec, WIFSIGNALED(status) ? fmt::format("the run crashed (signal {})", WTERMSIG(status))
                                               : fmt::format("the run ended with status {} and no result", status));
}

}  // namespace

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
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const std::size_t jobs = static_cast<std::size_t>(options.jobs > 0 ? options.jobs : cores);
    std::string folderPattern = (fs::temp_directory_path() / "railduty-verify-results-XXXXXX").string();
    if (::mkdtemp(folderPattern.data()) == nullptr) {
        err << "railduty verify custom: cannot make a temporary folder\n";
        return 2;
    }
    const fs::path results = folderPattern;

    std::vector<std::optional<CustomRunResult>> done(runs.size());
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
    const auto won = std::count_if(done.begin(), done.end(), [](const auto& r) { return r && r->won; });
    out << fmt::format("custom: {} of {} runs won", won, done.size()) << std::endl;
    return won == static_cast<long>(done.size()) ? 0 : 1;
}
