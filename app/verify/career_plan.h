#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/verify/career_run.h"

// The career runs to verify: for each zone's gameplay scene (3, 4, 5), each level of its
// passenger-duty controller, and each of the first two train profiles (the only ones the
// controller picks from). Read from the content files, before any scene is started.
struct CareerPlan {
    std::vector<CareerRunSpec> runs;
    std::string error;  // the content could not be planned from; no runs then
};

inline constexpr const char* kZoneNames[] = {"southern", "central", "northern"};

// A zone given by number (0 to 2) or name; nothing for anything else.
std::optional<int> ParseZone(const std::string& text);

CareerPlan PlanCareer(const std::filesystem::path& contentDir, std::optional<int> zone, std::optional<int> level);
