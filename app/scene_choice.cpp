/*
 * Turns a scene choice, or the lack of one, into a loaded scene. OpenScene and OpenStartScene both
 * load the scene table first, because OpenNumber looks numbers up in it; a chosen file goes
 * straight to the scene manager. Failures come back as a LoadResult for the caller to report.
 * Opening a zone's scene by number also changes the stored progress.
 */
#include "app/scene_choice.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "engine/content/scene_manager.h"
#include "engine/runtime/runtime.h"
#include "game/progress/progress.h"
#include "game/progress/progress_keys.h"
#include "platform/stores/stores.h"

namespace {

namespace fs = std::filesystem;

bool IsFile(const fs::path& path) {
    // The error_code overload reports a missing or unreadable path as false instead of throwing.
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// Content without a table is fine, since a scene file can still be opened. A table that exists but
// fails to load is an error.
engine::LoadResult LoadTableIfAny(engine::Runtime& runtime) {
    if (!IsFile(runtime.assets().Resolve("scenes/index.json"))) return engine::LoadResult::Ok();
    return runtime.sceneManager().LoadTable();
}

// Gameplay scenes 3, 4 and 5 are the zones 0, 1 and 2.
constexpr int kFirstZoneScene = 3;
constexpr int kZones = 3;

// Scene 5, for example, stores zone 5 - 3 = 2 before it loads. With the stores closed that step is
// skipped and the scene still loads. An unknown number fails with a list of the numbers the table
// has.
engine::LoadResult OpenNumber(engine::Runtime& runtime, int number) {
    engine::SceneManager& scenes = runtime.sceneManager();
    const auto entry = scenes.table().find(number);
    if (entry == scenes.table().end()) {
        std::string known;
        for (const auto& [n, file] : scenes.table()) known += (known.empty() ? "" : ", ") + std::to_string(n);
        return engine::LoadResult::Fail("the scene table has no scene " + std::to_string(number) +
                                        (known.empty() ? " (it is empty)" : " (it has " + known + ")"));
    }
    // A zone's scene opened by number plays that zone, as the zone buttons would have stored it:
    // otherwise a win would open the next level of whatever zone was stored last.
    if (number >= kFirstZoneScene && number < kFirstZoneScene + kZones && platform::Stores::IsOpen())
        progress::Set(progress::keys::Zone, number - kFirstZoneScene);
    return scenes.LoadSceneFileNow(runtime.assets().Resolve(entry->second).string(), number);
}

}  // namespace

bool IsSceneNumber(const std::string& scene) {
    // At most three digits, so std::stoi in OpenScene cannot overflow; "1234" is taken as a file
    // name. The unsigned char parameter keeps isdigit defined for bytes above 127.
    return !scene.empty() && scene.size() < 4 &&
           std::all_of(scene.begin(), scene.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

std::string CheckSceneChoice(const std::string& scene) {
    if (IsSceneNumber(scene) || IsFile(scene)) return {};
    return "neither a scene number nor a scene file: " + scene;
}

engine::LoadResult OpenScene(engine::Runtime& runtime, const std::string& scene) {
    if (const engine::LoadResult table = LoadTableIfAny(runtime); !table.ok()) return table;
    // The number test comes first, so a file named just "3" needs a path such as "./3" to be
    // opened.
    if (IsSceneNumber(scene)) return OpenNumber(runtime, std::stoi(scene));
    return runtime.sceneManager().LoadSceneFileNow(scene);
}

engine::LoadResult OpenStartScene(engine::Runtime& runtime) {
    if (const engine::LoadResult table = LoadTableIfAny(runtime); !table.ok()) return table;
    const auto& scenes = runtime.sceneManager().table();
    // Going through OpenNumber means that starting in scene 3 also stores zone 0 when the stores
    // are open.
    for (const int number : {0, 3})
        if (scenes.contains(number)) return OpenNumber(runtime, number);
    for (const char* fallback : {"scenes/sample.json", "examples/runtime_demo.json"}) {
        const fs::path file = runtime.assets().Resolve(fallback);
        if (IsFile(file)) return runtime.sceneManager().LoadSceneFileNow(file.string());
    }
    return engine::LoadResult::Fail("no scene to open under " + runtime.assets().contentRoot().string() +
                                    ": pass --scene FILE");
}
