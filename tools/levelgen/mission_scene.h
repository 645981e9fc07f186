#pragma once
// Missions: the mission slots of a zone's scene, from content/levels/missions/<zone>.json. Each
// mission is a small yard of named track lines (a main line, sidings forking off or joining it,
// reversed copies), its routes, the volumes that drive its script (checkpoints, track changers,
// triggers, the goal, the end of line), its buttons and its step lists. The generator fills the
// scene's MissionMode, writes the mission train profiles, the camera-off extra locomotive and each
// slot's scenery.
#include <filesystem>
#include <string>

#include "tools/levelgen/generate.h"
#include "tools/levelgen/json_out.h"
#include "tools/levelgen/level_source.h"

namespace levelgen {

// Adds the zone's missions to `scene` and their files to `files`; nothing when the zone has no
// mission source. Throws SourceError naming the mission and what is wrong.
void AddMissions(const std::filesystem::path& contentDir, const Zone& zone, Json& scene, GeneratedFiles& files);

// The generated folders the zone's missions write into (none without a mission source).
std::vector<std::string> MissionFolders(const std::filesystem::path& contentDir, const std::string& zone);

}  // namespace levelgen
