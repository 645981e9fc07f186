#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace verify {

// How one run in a child process ended: its result, or why there is none.
struct ForkedOutcome {
    std::optional<nlohmann::json> result;
    std::string failure;  // "the run crashed (signal 11)", ...
};

// Runs `play(0)` to `play(count - 1)`, each in a child process of its own, at most `jobs` at once
// (0: one per core). A run hands its result back as JSON in a file, so a crash loses only that run.
// `finished` hears of each run in index order, whatever order the runs end in. False, with `error`
// saying why, when there is nowhere to put the results.
bool RunForked(std::size_t count, int jobs, const std::function<nlohmann::json(std::size_t)>& play,
               const std::function<void(std::size_t, ForkedOutcome)>& finished, std::string& error);

// Every spec played in a child process by `play` (a Result has ToJson, FromJson and Line); a run that
// left no result is `notPlayed(spec, why)`. Each result's line goes to `out` as soon as the runs
// before it are in. Nothing, with `error` set, when the runs could not start at all.
template <class Spec, class Play, class NotPlayed>
auto PlayEachForked(const std::vector<Spec>& specs, int jobs, Play play, NotPlayed notPlayed, std::ostream& out,
                    std::string& error) -> std::optional<std::vector<decltype(play(specs.front()))>> {
    using Result = decltype(play(specs.front()));
    std::vector<Result> results;
    results.reserve(specs.size());
    out.flush();
    const bool started = RunForked(
        specs.size(), jobs, [&](std::size_t run) { return play(specs[run]).ToJson(); },
        [&](std::size_t run, ForkedOutcome outcome) {
            results.push_back(outcome.result ? Result::FromJson(*outcome.result)
                                             : notPlayed(specs[run], std::move(outcome.failure)));
            out << results.back().Line() << std::endl;
        },
        error);
    if (!started) return std::nullopt;
    return results;
}

}  // namespace verify
