#include "app/verify/verify_command.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <ostream>
#include <thread>

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include "app/cli_checks.h"
#include "app/game_services.h"
#include "app/verify/career_plan.h"
#include "app/verify/career_run.h"
#include "engine/content/json_file.h"

namespace {

namespace fs = std::filesystem;

// One run in a child process; its result comes back in a file, so a crash loses only that run.
struct Child {
    std::size_t run;
    fs::path resultFile;
};

[[noreturn]] void RunChild(const CareerRunSpec& spec, const fs::path& resultFile) {
    const CareerRunResult result = PlayCareerLevel(spec);
    {
        std::ofstream file(resultFile);
        file << result.ToJson().dump();
    }
    std::_Exit(0);
}

CareerRunResult NotPlayed(const CareerRunSpec& spec, std::string reason) {
    CareerRunResult result;
    result.zone = spec.zone;
    result.zoneName = spec.zoneName;
    result.level = spec.level;
    result.train = spec.train;
    result.reason = std::move(reason);
    return result;
}

CareerRunResult Collect(const CareerRunSpec& spec, const fs::path& resultFile, int status) {
    const engine::JsonFile file = engine::ReadJsonFile(resultFile);
    std::error_code ignored;
    fs::remove(resultFile, ignored);
    if (file.ok() && WIFEXITED(status) && WEXITSTATUS(status) == 0) return CareerRunResult::FromJson(file.document);
    return NotPlayed(spec, WIFSIGNALED(status) ? fmt::format("the run crashed (signal {})", WTERMSIG(status))
                                               : fmt::format("the run ended with status {} and no result", status));
}

}  // namespace

CLI::App* AddVerifyCommand(CLI::App& app, VerifyOptions& options, int& exitCode, std::ostream& out, std::ostream& err) {
    CLI::App* verify = app.add_subcommand("verify", "Prove content can be played: an autopilot drives it headless");
    verify->require_subcommand(1);
    CLI::App* career =
        verify->add_subcommand("career", "Drive every passenger-duty level with each of its two train profiles");
    career->add_option("--zone", options.zone, "Only this zone: southern, central, northern (or 0, 1, 2)")
        ->check([](const std::string& zone) { return ParseZone(zone) ? std::string() : "not a zone: " + zone; });
    career->add_option("--level", options.level, "Only this level (0-based, as the \"level\" key stores it)")
        ->check(CLI::NonNegativeNumber);
    career->add_option("--report", options.report, "Write every run's figures to this JSON file");
    career->add_option("--jobs", options.jobs, "Runs at once (default: one per core)")->check(CLI::NonNegativeNumber);
    career->add_option("--dt", options.frameTime, "Frame time in seconds")->check(cli_checks::FrameTime);
    career->add_option("--time-limit", options.timeLimit, "Seconds of game time a run may take")
        ->check(cli_checks::Seconds);
    career->callback([&options, &exitCode, &out, &err] { exitCode = VerifyCareer(options, out, err); });
    CLI::App* custom = verify->add_subcommand("custom", "Drive every custom journey of the zones' route catalogues");
    custom->add_option("--zone", options.zone, "Only this zone: southern, central, northern (or 0, 1, 2)")
        ->check([](const std::string& zone) { return ParseZone(zone) ? std::string() : "not a zone: " + zone; });
    custom->add_option("--route", options.route, "Only this journey (its position in the zone's catalogue)")
        ->check(CLI::NonNegativeNumber);
    custom->add_option("--jobs", options.jobs, "Runs at once (default: one per core)")->check(CLI::NonNegativeNumber);
    custom->add_option("--dt", options.frameTime, "Frame time in seconds")->check(CLI::PositiveNumber);
    custom->add_option("--time-limit", options.timeLimit, "Seconds of game time a trip may take")
        ->check(CLI::PositiveNumber);
    custom->callback([&options, &exitCode, &out, &err] { exitCode = VerifyCustom(options, out, err); });
    CLI::App* menus = verify->add_subcommand("menus", "Walk the menus by pressing their buttons, into play and back");
    menus->add_option("--dt", options.frameTime, "Frame time in seconds")->check(cli_checks::FrameTime);
    menus->callback([&options, &exitCode, &out, &err] { exitCode = VerifyMenus(options, out, err); });
    return verify;
}

int VerifyCareer(const VerifyOptions& options, std::ostream& out, std::ostream& err) {
    const fs::path contentDir = FindContentDir();
    const std::optional<int> zone = options.zone.empty() ? std::nullopt : ParseZone(options.zone);
    CareerPlan plan = PlanCareer(contentDir, zone, options.level);
    if (!plan.error.empty()) {
        err << "railduty verify career: " << plan.error << "\n";
        return 2;
    }
    if (plan.runs.empty()) {
        err << "railduty verify career: the scenes hold no levels to drive\n";
        return 2;
    }
    for (CareerRunSpec& run : plan.runs) {
        run.frameTime = options.frameTime;
        run.timeLimit = options.timeLimit;
    }

    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const std::size_t jobs = static_cast<std::size_t>(options.jobs > 0 ? options.jobs : cores);
    std::string folderPattern = (fs::temp_directory_path() / "railduty-verify-results-XXXXXX").string();
    if (::mkdtemp(folderPattern.data()) == nullptr) {
        err << "railduty verify career: cannot make a temporary folder\n";
        return 2;
    }
    const fs::path results = folderPattern;

    std::vector<std::optional<CareerRunResult>> done(plan.runs.size());
    std::map<pid_t, Child> running;
    std::size_t next = 0, printed = 0;
    out.flush();
    err.flush();
    while (printed < plan.runs.size()) {
        while (running.size() < jobs && next < plan.runs.size()) {
            const fs::path file = results / fmt::format("run-{}.json", next);
            const pid_t pid = ::fork();
            if (pid == 0) RunChild(plan.runs[next], file);
            if (pid < 0) {
                done[next] = NotPlayed(plan.runs[next], "cannot start a process for the run");
            } else {
                running.emplace(pid, Child{next, file});
            }
            ++next;
        }
        if (!running.empty()) {
            int status = 0;
            const pid_t pid = ::waitpid(-1, &status, 0);
            if (const auto child = running.find(pid); child != running.end()) {
                done[child->second.run] = Collect(plan.runs[child->second.run], child->second.resultFile, status);
                running.erase(child);
            }
        }
        // Lines come out in level order, whatever order the runs finish in.
        while (printed < done.size() && done[printed]) out << done[printed++]->Line() << std::endl;
    }
    std::error_code ignored;
    fs::remove_all(results, ignored);

    const auto won = std::count_if(done.begin(), done.end(), [](const auto& r) { return r && r->won; });
    out << fmt::format("career: {} of {} runs won", won, done.size()) << std::endl;
    if (!options.report.empty()) {
        nlohmann::json report = {{"suite", "career"}, {"won", won}, {"runs", nlohmann::json::array()}};
        for (const auto& run : done) report["runs"].push_back(run->ToJson());
        report["total"] = done.size();
        std::ofstream file(options.report);
        file << report.dump(2) << "\n";
        if (!file) {
            err << "railduty verify career: cannot write " << options.report << "\n";
            return 2;
        }
    }
    return won == static_cast<long>(done.size()) ? 0 : 1;
}
