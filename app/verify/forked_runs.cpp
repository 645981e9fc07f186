/*
 * Plays numbered runs in child processes, so that a crash costs one run and not the whole series.
 * RunForked keeps a limited number of children going; each writes its result to a file, which
 * Collect reads once the child has ended. Outcomes are handed over in the order of the run
 * numbers.
 */
#include "app/verify/forked_runs.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include <fmt/format.h>

#include "engine/content/json_file.h"

namespace verify {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void RunChild(const std::function<nlohmann::json(std::size_t)>& play, std::size_t run,
                           const fs::path& resultFile) {
    const nlohmann::json result = play(run);
    {
        // The inner scope closes the file, and so writes it out, before _Exit, which flushes no
        // streams.
        std::ofstream file(resultFile);
        file << result.dump();
    }
    // No exit handlers: they belong to the parent, whose copy of them the child shares.
    std::_Exit(0);
}

ForkedOutcome Collect(const fs::path& resultFile, int status) {
    const engine::JsonFile file = engine::ReadJsonFile(resultFile);
    std::error_code ignored;
    fs::remove(resultFile, ignored);
    // A result counts just with a clean exit: a child may leave a readable file and still fail.
    if (file.ok() && WIFEXITED(status) && WEXITSTATUS(status) == 0) return {file.document, {}};
    return {std::nullopt, WIFSIGNALED(status) ? fmt::format("the run crashed (signal {})", WTERMSIG(status))
                                              : fmt::format("the run ended with status {} and no result", status)};
}

}  // namespace

bool RunForked(std::size_t count, int jobs, const std::function<nlohmann::json(std::size_t)>& play,
               const std::function<void(std::size_t, ForkedOutcome)>& finished, std::string& error) {
    // The library may report 0 cores when it cannot tell; at least one run must go at a time.
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const std::size_t atOnce = static_cast<std::size_t>(jobs > 0 ? jobs : cores);
    std::string folderPattern = (fs::temp_directory_path() / "railduty-verify-results-XXXXXX").string();
    // Replaces the X characters in place, so the string holds the real folder name afterwards.
    if (::mkdtemp(folderPattern.data()) == nullptr) {
        error = "cannot make a temporary folder";
        return false;
    }
    const fs::path results = folderPattern;

    std::vector<std::optional<ForkedOutcome>> done(count);
    std::map<pid_t, std::pair<std::size_t, fs::path>> running;
    std::size_t next = 0, reported = 0;
    // Whatever is buffered would otherwise be written again by every child.
    std::fflush(nullptr);
    while (reported < count) {
        while (running.size() < atOnce && next < count) {
            const fs::path file = results / fmt::format("run-{}.json", next);
            const pid_t pid = ::fork();
            if (pid == 0) RunChild(play, next, file);
            // A failed fork is stored as an outcome, so the series goes on and the count still
            // completes.
            if (pid < 0)
                done[next] = ForkedOutcome{std::nullopt, "cannot start a process for the run"};
            else
                running.emplace(pid, std::make_pair(next, file));
            ++next;
        }
        // With no child running, after failed forks for instance, there is nothing to wait for.
        if (!running.empty()) {
            int status = 0;
            const pid_t pid = ::waitpid(-1, &status, 0);
            if (const auto child = running.find(pid); child != running.end()) {
                done[child->second.first] = Collect(child->second.second, status);
                running.erase(child);
            }
        }
        // If run 2 ends first, its outcome is held until runs 0 and 1 have been reported.
        while (reported < count && done[reported]) {
            finished(reported, std::move(*done[reported]));
            ++reported;
        }
    }
    std::error_code ignored;
    fs::remove_all(results, ignored);
    return true;
}

}  // namespace verify
