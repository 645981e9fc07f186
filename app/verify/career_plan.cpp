/*
 * Works out which runs a check of the career needs by reading the content files as plain JSON,
 * without starting the engine. For each wanted zone it finds the scene through the scene table,
 * finds the Game_Controller in that scene and counts its levels, then adds a run per level and
 * train. The first problem ends the planning with a message in `error`. Runs of earlier zones may
 * already be in the plan by then, so `error` has to be looked at before `runs`.
 */
#include "app/verify/career_plan.h"

#include <fmt/format.h>

#include "engine/content/json_file.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The first component of `type` anywhere in a scene's object tree.
const json* FindComponent(const json& object, const std::string& type) {
    // Depth first: an object's own components are tried before its children. The result points
    // into the document passed in and is valid only as long as that document.
    if (const auto components = object.find("components"); components != object.end() && components->is_array())
        for (const json& component : *components)
            if (component.is_object() && component.value("type", "") == type) return &component;
    if (const auto children = object.find("children"); children != object.end() && children->is_array())
        for (const json& child : *children)
            if (const json* found = FindComponent(child, type)) return found;
    return nullptr;
}

}  // namespace

// Takes a zone's name or its number, matched exactly; "3" or an empty text gives nothing unless it
// is a zone name.
std::optional<int> ParseZone(const std::string& text) {
    for (int zone = 0; zone < 3; ++zone)
        if (text == kZoneNames[zone] || text == std::to_string(zone)) return zone;
    return std::nullopt;
}

CareerPlan PlanCareer(const fs::path& contentDir, std::optional<int> onlyZone, std::optional<int> onlyLevel) {
    CareerPlan plan;
    const fs::path indexFile = contentDir / "scenes" / "index.json";
    const engine::JsonFile index = engine::ReadJsonFile(indexFile);
    if (!index.ok() || !index.document.is_object() || !index.document.contains("scenes")) {
        plan.error = indexFile.string() + ": no scene table";
        return plan;
    }
    const json& table = index.document["scenes"];
    for (int zone = 0; zone < 3; ++zone) {
        // A zone left out is skipped before its files are touched, so a broken scene there does
        // not stop the plan.
        if (onlyZone && *onlyZone != zone) continue;
        const int sceneNumber = 3 + zone;
        const std::string key = std::to_string(sceneNumber);
        if (!table.contains(key) || !table[key].is_string()) {
            plan.error = fmt::format("{}: the scene table has no scene {} ({} zone)", indexFile.string(), sceneNumber,
                                     kZoneNames[zone]);
            return plan;
        }
        // The table's paths are relative to the content directory.
        const fs::path sceneFile = contentDir / table[key].get<std::string>();
        const engine::JsonFile scene = engine::ReadJsonFile(sceneFile);
        if (!scene.ok()) {
            plan.error = sceneFile.string() + ": cannot be read";
            return plan;
        }
        // Points into `scene.document`, so it must not be kept beyond this pass of the loop.
        const json* controller = nullptr;
        if (const auto objects = scene.document.find("objects"); objects != scene.document.end() && objects->is_array())
            for (const json& object : *objects)
                if ((controller = FindComponent(object, "Game_Controller"))) break;
        if (controller == nullptr) {
            plan.error = sceneFile.string() + ": no Game_Controller";
            return plan;
        }
        // A missing "levels" or "TrainsSets" reads as an empty array. Without levels the zone adds
        // no runs; without profiles the check below fails.
        const json levels = controller->value("levels", json::array());
        const json profiles = controller->value("TrainsSets", json::array());
        // Two are needed because the train loop below uses 0 and 1; further profiles are not
        // planned.
        if (profiles.size() < 2) {
            plan.error = sceneFile.string() + ": the Game_Controller has fewer than two train profiles";
            return plan;
        }
        const int levelCount = static_cast<int>(levels.size());
        // The level must exist in each zone planned. With no zone chosen, level 7 fails as soon as
        // one zone has only 5 levels.
        if (onlyLevel && (*onlyLevel < 0 || *onlyLevel >= levelCount)) {
            plan.error =
                fmt::format("the {} zone has levels 0 to {}, not {}", kZoneNames[zone], levelCount - 1, *onlyLevel);
            return plan;
        }
        // Runs are ordered by zone, level, then train: three zones of 10 levels give 3 * 10 * 2 =
        // 60 runs, and a single chosen level gives 6.
        for (int level = 0; level < levelCount; ++level) {
            if (onlyLevel && *onlyLevel != level) continue;
            for (int train = 0; train < 2; ++train) {
                CareerRunSpec run;
                run.scene = sceneNumber;
                run.zone = zone;
                run.zoneName = kZoneNames[zone];
                run.level = level;
                run.train = train;
                run.contentDir = contentDir;
                plan.runs.push_back(std::move(run));
            }
        }
    }
    return plan;
}
