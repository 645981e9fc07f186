/*
 * Declares the verify subcommands and carries out the career one. Parsing fills one VerifyOptions
 * shared by all subcommands, then the chosen subcommand's callback calls its Verify function and
 * stores the result in the caller's exit code. VerifyCareer plans the runs, plays them in child
 * processes, prints a summary and, when asked, writes a JSON report.
 */
#include "app/verify/verify_command.h"

#include <algorithm>
#include <fstream>
#include <ostream>

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include "app/cli_checks.h"
#include "app/game_services.h"
#include "app/verify/career_plan.h"
#include "app/verify/career_run.h"
#include "app/verify/forked_runs.h"

namespace fs = std::filesystem;

// The callbacks hold references to `options`, `exitCode` and both streams, so all of them must
// outlive the parsing of `app`.
CLI::App* AddVerifyCommand(CLI::App& app, VerifyOptions& options, int& exitCode, std::ostream& out, std::ostream& err) {
    CLI::App* verify = app.add_subcommand("verify", "Prove content can be played: an autopilot drives it headless");
    // Exactly one subcommand has to be given, which is why they can share the fields of `options`
    // without mixing their values.
    verify->require_subcommand(1);
    CLI::App* career =
        verify->add_subcommand("career", "Drive every passenger-duty level with each of its two train profiles");
    // A CLI11 check returns an empty string to accept a value; other text rejects it and becomes
    // the error message.
    career->add_option("--zone", options.zone, "Only this zone: southern, central, northern (or 0, 1, 2)")
        ->check([](const std::string& zone) { return ParseZone(zone) ? std::string() : "not a zone: " + zone; });
    career->add_option("--level", options.level, "Only this level (0-based, as the \"level\" key stores it)")
        ->check(CLI::NonNegativeNumber);
    career->add_option("--report", options.report, "Write every run's figures to this JSON file");
    // 0 is accepted because it is the default and stands for one run per core.
    career->add_option("--jobs", options.jobs, "Runs at once (default: one per core)")->check(CLI::NonNegativeNumber);
    career->add_option("--dt", options.frameTime, "Frame time in seconds")->check(cli_checks::FrameTime);
    career->add_option("--time-limit", options.timeLimit, "Seconds of game time a run may take")
        ->check(cli_checks::Seconds);
    // A callback cannot return a value to the caller, so the outcome goes out through `exitCode`,
    // which keeps its earlier value when parsing fails.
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
    CLI::App* missions = verify->add_subcommand("missions", "Play every mission of the mission menu by its plan");
    // The name is not checked while parsing; VerifyMissions ends with 2 when planning gives an
    // error or no run for it.
    missions->add_option("--mission", options.mission, "Only this mission (its name on the mission menu)");
    missions->add_option("--jobs", options.jobs, "Runs at once (default: one per core)")->check(CLI::NonNegativeNumber);
    missions->add_option("--dt", options.frameTime, "Frame time in seconds")->check(cli_checks::FrameTime);
    missions->callback([&options, &exitCode, &out, &err] { exitCode = VerifyMissions(options, out, err); });
    return verify;
}

// Returns 2 when the suite could not be planned, played or reported, and 1 when it was played but
// some run was not won.
int VerifyCareer(const VerifyOptions& options, std::ostream& out, std::ostream& err) {
    const fs::path contentDir = FindContentDir();
    // No value means no zone filter. Names that ParseZone cannot read are already refused by the
    // option's check on the command line.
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
    // The plan is made without the timing options, and a run sees only its own spec, so they are
    // copied into each one here.
    for (CareerRunSpec& run : plan.runs) {
        run.frameTime = options.frameTime;
        run.timeLimit = options.timeLimit;
    }

    std::string error;
    const auto done =
        verify::PlayEachForked(plan.runs, options.jobs, PlayCareerLevel, CareerRunResult::NotWon, out, error);
    if (!done) {
        err << "railduty verify career: " << error << "\n";
        return 2;
    }
    const auto won = std::count_if(done->begin(), done->end(), [](const auto& r) { return r.won; });
    out << fmt::format("career: {} of {} runs won", won, done->size()) << std::endl;
    // Written before the exit code is decided, so a suite with lost runs gets its report too.
    if (!options.report.empty()) {
        nlohmann::json report = {{"suite", "career"}, {"won", won}, {"runs", nlohmann::json::array()}};
        for (const auto& run : *done) report["runs"].push_back(run.ToJson());
        report["total"] = done->size();
        std::ofstream file(options.report);
        file << report.dump(2) << "\n";
        // A file that could not be opened leaves the stream failed, so a single test after the
        // write is enough to notice it. The exit code is then 2 even if every run was won.
        if (!file) {
            err << "railduty verify career: cannot write " << options.report << "\n";
            return 2;
        }
    }
    // With 11 of 12 runs won this gives 1.
    return won == static_cast<long>(done->size()) ? 0 : 1;
}
