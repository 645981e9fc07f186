#pragma once
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {
class Runtime;
class LogRecorder;
}  // namespace engine

// One custom journey of a zone's route catalogue, driven by the autopilot trip after trip with one
// locomotive and coach set.
struct CustomRunSpec {
    int scene = 3;
    int zone = 0;
    std::string zoneName;
    int route = 0;              // position of the journey in the zone's catalogue
    std::vector<int> sequence;  // its trips
    int locomotive = 0;
    int coach = 0;
    std::filesystem::path contentDir;
    double frameTime = 1.0 / 60.0;
    double timeLimit = 900.0;  // seconds of game time per trip
};

struct CustomRunResult {
    int zone = 0;
    std::string zoneName;
    int route = 0;
    int locomotive = 0;
    int coach = 0;
    bool won = false;
    std::string reason;
    int trips = 0;  // trips driven to their goal
    double seconds = 0.0;
    double metres = 0.0;
    std::vector<std::string> errors;

    nlohmann::json ToJson() const;
    static CustomRunResult FromJson(const nlohmann::json& json);
    // The run `spec` describes, named and not won: a start to fill in, or with `reason` one never played.
    static CustomRunResult NotWon(const CustomRunSpec& spec, std::string reason = {});
    // "central route 3, locomotive 2 + coaches 5: won, 3 trips, 11.2 km, 9 min 40 s"
    std::string Line() const;
};

// Plays the journey as the route menu starts it: a fresh data folder holding the hand-over keys,
// the zone's scene loaded asynchronously. Won when every trip change began with the train
// standing, the win panel shows after the last trip, the cash grew by 1000 once and no error line
// was logged.
CustomRunResult PlayCustomJourney(const CustomRunSpec& spec);

// The driving part of a journey, in a runtime that has loaded the zone's scene or is loading it
// (a menu started the journey): from the first trip to the win panel, with the same checks.
// `log` has recorded the run from its start; `cashBefore` is the cash before the journey began and
// `errorsBefore` the error lines `log` held then (a menu walk's earlier paths), which are not the
// journey's.
CustomRunResult DriveCustomJourney(engine::Runtime& runtime, const CustomRunSpec& spec, const engine::LogRecorder& log,
                                   int cashBefore, std::size_t errorsBefore = 0);

// Every journey of every zone (or of one zone, or one journey): twice each, with the longest train
// and with a locomotive and coach set taken in turn, so that every one runs somewhere.
std::vector<CustomRunSpec> PlanCustom(const std::filesystem::path& contentDir, int zone, int route, std::string& error);
