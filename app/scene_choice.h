#pragma once
#include <string>

#include "engine/content/asset_database.h"

namespace engine {
class Runtime;
}

// A scene named on the command line: a build number of the scene table ("3") or a scene file.
// The table is loaded whenever the content has one, so that a scene can move on to others
// (Retry, the menus). A zone's gameplay scene (3, 4, 5) opened by number stores its zone (0, 1, 2)
// under "zone" first, as the zone buttons do; the stored "level" and "gamemode" are kept.
bool IsSceneNumber(const std::string& scene);
// For a command-line check: empty when `scene` is a number or an existing file.
std::string CheckSceneChoice(const std::string& scene);
engine::LoadResult OpenScene(engine::Runtime& runtime, const std::string& scene);

// The scene the game opens without a choice: scene 0, the home menu, once the table has one;
// until then the southern gameplay scene 3 (which plays the stored level); else the rail kit's
// sample scene, else the runtime demo.
engine::LoadResult OpenStartScene(engine::Runtime& runtime);
