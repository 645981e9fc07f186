#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// One mission of the mission menu, played from its hand-over keys with the scripted plan that is
// written beside the mission in content/levels/missions/<zone>.json.
struct MissionRunSpec {
    std::string name;  // the menu's operation: "CouplingTutorial"
    int scene = 3;
    int slot = 0;
    int train = 0;
    nlohmann::json plan;  // the steps, in order
    // A run that must be lost: the plan is expected to end in the fail panel, not the win.
    bool expectLoss = false;
    std::string label;  // how the report line names the run
    std::filesystem::path contentDir;
    double frameTime = 1.0 / 60.0;
    double stepLimit = 600.0;  // seconds of game time a step may take
};

struct MissionRunResult {
    std::string label;
    bool passed = false;  // won (or, for a run that must be lost, lost as expected)
    bool expectLoss = false;
    std::string reason;
    int steps = 0;  // plan steps done
    double seconds = 0.0;
    std::vector<std::string> errors;

    nlohmann::json ToJson() const;
    static MissionRunResult FromJson(const nlohmann::json& json);
    // The run `spec` describes, named and not won: a start to fill in, or with `reason` one never played.
    static MissionRunResult NotWon(const MissionRunSpec& spec, std::string reason = {});
    // "CouplingTutorial (scene 4, slot 0, train 0): won, 2 steps, 1 min 12 s"
    std::string Line() const;
};

// Plays the mission as the mission menu starts it: a fresh data folder holding "gamemode" 2, "level"
// and "train", the mission's scene loaded asynchronously, then the plan driven through the cab's
// controls and the mission's on-screen buttons only. A win needs the mission win panel shown, the
// fail panel not, the cash grown by exactly 1000 and no error line logged.
MissionRunResult PlayMission(const MissionRunSpec& spec);

// The eleven missions of the mission menu (or the one named), each with its plan from the mission
// sources, plus the race played waiting at the start, which must be lost.
std::vector<MissionRunSpec> PlanMissions(const std::filesystem::path& contentDir, const std::string& only,
                                         std::string& error);
