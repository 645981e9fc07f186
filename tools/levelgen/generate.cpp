/*
 * Builds the generated content in memory, as a map from relative path to text, and writes it out
 * as a separate step. Generate reads the zones, lays each career level with its scenery, and makes
 * a scene to which custom trips, trackside and missions are added in turn. Write first clears
 * stale files from the folders that GeneratedFolders names, then writes the map. A new kind of
 * output with its own folder therefore has to be listed there too, or its old files will stay
 * behind.
 */
#include "tools/levelgen/generate.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "tools/levelgen/custom_trips.h"
#include "tools/levelgen/level_scene.h"
#include "tools/levelgen/level_source.h"
#include "tools/levelgen/mission_scene.h"
#include "tools/levelgen/scenery.h"
#include "tools/levelgen/trackside_scene.h"

namespace levelgen {
namespace {

namespace fs = std::filesystem;

// Nested objects on their own lines, anything short on one line: small files, readable diffs.
void Print(const Json& json, int depth, std::string& out) {
    std::string flat = json.dump();
    // The limit of 200 includes the indent of two spaces a level, so at depth 3 a value may take
    // 194 characters; the key in front is not counted. Scalars and empty containers cannot be
    // split and stay flat at any length.
    if (flat.size() + 2 * static_cast<size_t>(depth) <= 200 || !json.is_structured() || json.empty()) {
        out += flat;
        return;
    }
    const std::string pad(2 * static_cast<size_t>(depth + 1), ' ');
    const bool object = json.is_object();
    out += object ? "{\n" : "[\n";
    bool first = true;
    for (auto it = json.begin(); it != json.end(); ++it) {
        if (!first) out += ",\n";
        first = false;
        out += pad;
        // Dumping the key as JSON adds its quotes and escapes.
        if (object) out += Json(it.key()).dump() + ": ";
        Print(*it, depth + 1, out);
    }
    out += "\n" + std::string(2 * static_cast<size_t>(depth), ' ') + (object ? "}" : "]");
}

std::string Text(const Json& json) {
    std::string out;
    Print(json, 0, out);
    return out + "\n";
}

// Index 3 with stem "express" gives "03_express". The padding makes file names sort in index order
// up to 99.
std::string Numbered(int index, const std::string& stem) {
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%02d_", index);
    return prefix + stem;
}

// A passenger-duty locomotive is the cab's locomotive with its own top speed and rates.
Json LocomotiveTemplate(const Profile& p) {
    return Json{
        {"root", Json{{"instance", Asset("templates/vehicles/locomotive.json")},
                      {"name", p.name},
                      {"overrides", Json{{"SplineBasedLocomotive", Json{{"_maxSpeed", p.maxSpeed},
                                                                        {"_accelerationRate", p.acceleration},
                                                                        {"_brakingDecelerationRate", p.braking}}}}}}}};
}

// The locomotive is named by its asset path, so this must be the path its template is stored
// under; Generate passes the same string to both.
Json TrainProfileAsset(const Profile& p, const std::string& locomotive) {
    Json wagons = Json::array();
    for (const std::string& w : p.wagons) wagons.push_back(Asset(w));
    return Json{{"type", "TrainProfile"},
                {"name", p.name},
                {"locomotiveTemplate", Asset(locomotive)},
                {"wagonsTemplates", wagons}};
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text is not replaced again. That matters for a zone named "southern", where both texts are
    // equal. The searched text must not be empty.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The cab display's result card reads one zone's result tables, and a placed template's overrides
// reach only its root: each zone gets a copy of the display that names its own tables.
const char* kDisplay = "templates/cab/driving_display.json";
const char* kDisplayTables = "data/results/southern_";

std::string ZoneDisplay(const fs::path& contentDir, const Zone& zone) {
    std::string text = ReadSourceText(contentDir / kDisplay);
    // Checked first because ReplaceAll does nothing when the text is absent, and the zone would
    // then silently show another zone's results.
    if (text.find(std::string(kDisplayTables) + "level_results.json") == std::string::npos)
        throw SourceError(std::string(kDisplay) + " no longer names " + kDisplayTables +
                          "level_results.json: teach the level generator where the result tables are");
    // Only the common prefix is replaced, so every table in the display that starts with it moves
    // to this zone.
    ReplaceAll(text, kDisplayTables, "data/results/" + zone.name + "_");
    return text;
}

// Zones come back in the order zones.json lists them. The scenes that are not generated are handed
// out through otherScenes, as an empty object when there are none.
std::vector<Zone> ReadZones(const fs::path& contentDir, Json& otherScenes) {
    const nlohmann::json zones = ReadSourceJson(contentDir / "levels/zones.json");
    otherScenes = zones.value("otherScenes", nlohmann::json::object());
    std::vector<Zone> out;
    for (const auto& file : zones.at("zones")) {
        const fs::path path = contentDir / "levels" / file.get<std::string>();
        try {
            out.push_back(ReadZone(ReadSourceJson(path)));
        } catch (const nlohmann::json::exception& e) {
            // The JSON library's message does not say which file was at fault, so the path is
            // added.
            throw SourceError(path.string() + ": " + e.what());
        }
    }
    return out;
}

// The asset paths of a custom-mode catalogue folder (data/custom/...), in index order.
std::vector<std::string> Catalogue(const fs::path& contentDir, const std::string& folder) {
    std::vector<std::string> assets;
    // A missing folder is an empty catalogue, not an error.
    if (!fs::exists(contentDir / folder)) return assets;
    for (const auto& entry : fs::directory_iterator(contentDir / folder))
        if (entry.path().extension() == ".json") assets.push_back(folder + "/" + entry.path().filename().string());
    // Directory order is unspecified, so the sort is what makes the index order and the output
    // repeatable. It compares text: "10_" comes before "2_", but after "02_".
    std::sort(assets.begin(), assets.end());
    return assets;
}

// The zone's custom journeys: their trips' scenery segments, level roots, routes and traffic.
void AddCustomTrips(const fs::path& contentDir, const Zone& zone, const std::vector<LevelLayout>& career, Json& scene,
                    GeneratedFiles& files) {
    const CustomZone custom = ReadCustomZone(contentDir, zone.name);
    if (custom.tripCount == 0) return;
    // Starts east of everything the career levels occupy, traffic loops included.
    const std::vector<TripLayout> trips = LayCustomZone(zone, custom, EastmostX(career));
    std::vector<std::vector<std::string>> segmentAssets;
    for (int trip = 0; trip < custom.tripCount; ++trip) {
        const Level& level = TripLevel(custom, trip);
        // Scenery numbers of their own, so that a trip never shares a career level's dice.
        const int sceneryIndex = 100 + trip;
        const std::string careerStem = LevelId(sceneryIndex), careerName = LevelName(level, sceneryIndex);
        // Added before the segments are known, so a trip without scenery still keeps its place in
        // the list indexed by trip.
        segmentAssets.emplace_back();
        for (Segment& s : LevelScenery(zone, level, trips[static_cast<size_t>(trip)].layout, sceneryIndex)) {
            std::string name = s.name;
            char tripStem[24];
            std::snprintf(tripStem, sizeof tripStem, "custom_trip_%02d", trip);
            // LevelScenery names segments after the level id made from the scenery number. That
            // many leading characters give way to the trip's stem and the rest of the name is
            // kept, so segments of one trip stay distinct.
            name.replace(0, careerStem.size(), tripStem);
            std::string title = s.root["root"].value("name", "");
            // A title is changed only if it begins with the career name; any other is kept as it
            // is.
            if (title.starts_with(careerName))
                title.replace(0, careerName.size(),
                              "Custom trip " + std::to_string(trip) + ": " + level.from + " - " + level.to);
            s.root["root"]["name"] = title;
            const std::string path = "templates/segments/" + zone.name + "/" + name + ".json";
            files[path] = Text(s.root);
            segmentAssets.back().push_back(path);
        }
    }
    AddCustomMode(scene, custom, trips, segmentAssets, Catalogue(contentDir, "data/custom/locomotives"),
                  Catalogue(contentDir, "data/custom/coaches"));
}

}  // namespace

// Touches no output file, so the result can also be compared with what is on disk. Each zone is
// finished before the next one starts.
GeneratedFiles Generate(const fs::path& contentDir) {
    Json otherScenes;
    const std::vector<Zone> zones = ReadZones(contentDir, otherScenes);
    GeneratedFiles files;
    Json table = Json::object();
    // Copied in before the zones, so a zone with the same scene number replaces the entry.
    for (const auto& [number, file] : otherScenes.items()) table[number] = file;

    for (const Zone& zone : zones) {
        std::vector<std::string> profileAssets;
        for (size_t i = 0; i < zone.profiles.size(); ++i) {
            const Profile& p = zone.profiles[i];
            const std::string locomotive = "templates/vehicles/duty/" + zone.name + "_" + p.file + ".json";
            const std::string profile =
                "data/profiles/" + zone.name + "/" + Numbered(static_cast<int>(i), p.file) + ".json";
            files[locomotive] = Text(LocomotiveTemplate(p));
            files[profile] = Text(TrainProfileAsset(p, locomotive));
            profileAssets.push_back(profile);
        }
        std::vector<LevelLayout> layouts;
        std::vector<std::vector<std::string>> segmentAssets;
        for (size_t i = 0; i < zone.levels.size(); ++i) {
            const Level& level = zone.levels[i];
            // The layout is made first: the scenery is built around it, and the scene and the
            // custom trips need all of them afterwards.
            layouts.push_back(LayLevel(zone, level, zone.name + " level " + std::to_string(i + 1)));
            segmentAssets.emplace_back();
            for (const Segment& s : LevelScenery(zone, level, layouts.back(), static_cast<int>(i))) {
                const std::string path = "templates/segments/" + zone.name + "/" + s.name + ".json";
                files[path] = Text(s.root);
                segmentAssets.back().push_back(path);
            }
        }
        const std::string display = "templates/cab/zones/" + zone.name + "_driving_display.json";
        files[display] = ZoneDisplay(contentDir, zone);
        const std::string scene = "scenes/" + zone.name + ".json";
        Json sceneJson = ZoneScene(zone, layouts, segmentAssets, profileAssets, display);
        AddCustomTrips(contentDir, zone, layouts, sceneJson, files);
        // Runs after the custom trips because the custom lines get their railway too and must
        // already be in the scene.
        AddTrackside(ReadZoneLife(contentDir, zone.name), zone, sceneJson);
        AddMissions(contentDir, zone, sceneJson, files);
        // The text is taken last, once everything has been added to the scene; later changes to
        // sceneJson would be lost.
        files[scene] = Text(sceneJson);
        table[std::to_string(zone.scene)] = scene;
    }
    files["scenes/index.json"] = Text(Json{{"scenes", table}});
    return files;
}

// Folders whose whole content belongs to the generator, since Write deletes whatever it does not
// recognise in them. The scenes folder is not among them. The list follows the zones as they are
// now, so the folders of a zone taken out of zones.json are no longer cleaned.
std::vector<std::string> GeneratedFolders(const fs::path& contentDir) {
    Json otherScenes;
    std::vector<std::string> folders = {"templates/vehicles/duty", "templates/cab/zones"};
    for (const Zone& zone : ReadZones(contentDir, otherScenes)) {
        folders.push_back("templates/segments/" + zone.name);
        folders.push_back("data/profiles/" + zone.name);
        for (const std::string& f : MissionFolders(contentDir, zone.name)) folders.push_back(f);
    }
    return folders;
}

void Write(const GeneratedFiles& files, const fs::path& contentDir, const fs::path& outDir) {
    for (const std::string& folder : GeneratedFolders(contentDir)) {
        const fs::path dir = outDir / folder;
        // A fresh output folder has nothing to clear.
        if (!fs::exists(dir)) continue;
        for (const auto& entry : fs::directory_iterator(dir)) {
            // Built with a forward slash to match the keys of the map; any other form would make
            // current files look stale.
            const std::string relative = folder + "/" + entry.path().filename().string();
            if (!files.contains(relative)) fs::remove(entry.path());
        }
    }
    for (const auto& [relative, text] : files) {
        const fs::path path = outDir / relative;
        fs::create_directories(path.parent_path());
        // Binary mode keeps line ends as they are in the text, so the files have the same bytes on
        // every platform.
        std::ofstream(path, std::ios::binary) << text;
    }
}

}  // namespace levelgen
