#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// One passenger-duty level driven by the autopilot with one of its two train profiles.
struct CareerRunSpec {
    int scene = 3;  // build number of the zone's gameplay scene
    int zone = 0;
    std::string zoneName;
    int level = 0;
    int train = 0;  // index into the controller's train profiles
    std::filesystem::path contentDir;
    double frameTime = 1.0 / 60.0;
    double timeLimit = 900.0;  // seconds of game time the autopilot gets
    std::uint64_t firstSeed = 1;
};

struct CareerRunResult {
    int zone = 0;
    std::string zoneName;
    int level = 0;
    int train = 0;
    std::string profile;
    std::uint64_t seed = 0;
    bool won = false;
    std::string reason;           // why the run is not won; empty when it is
    double seconds = 0.0;         // game time from the first frame driven to the end
    double metres = 0.0;          // run along the track
    double topSpeedKph = 0.0;     // the locomotive's own top speed value, km/h
    double stopSpeedKph = 0.0;    // its speed when the run ended
    double intoGoalMetres = 0.0;  // how far past the goal volume's start the locomotive stood
    // The most the cab's readout showed above the limit on the sign; 0 when it kept to the limits.
    double mostOverLimit = 0.0;
    std::vector<std::string> errors;

    nlohmann::json ToJson() const;
    static CareerRunResult FromJson(const nlohmann::json& json);
    // The run `spec` describes, named and not won: a start to fill in, or with `reason` one never played.
    static CareerRunResult NotWon(const CareerRunSpec& spec, std::string reason = {});
    // "southern level 4, train 1: won in 3 min 12 s, 4.8 km, stopped 6 m into the goal"
    std::string Line() const;
};

// Plays the level as the level selection starts it: a fresh data folder holding the hand-over
// keys, the zone's scene loaded asynchronously, the controller's own choice of train. The train
// profile is chosen by trying seeds of the random source from `firstSeed` on, until the
// controller picks the one asked for.
CareerRunResult PlayCareerLevel(const CareerRunSpec& spec);
