#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/content/asset_database.h"
#include "engine/core/async_operation.h"

namespace engine {

class Lifecycle;

// An asynchronous scene load: progress climbs to 0.9 while the file is read and parsed on a
// worker thread; the switch then happens at the end of a frame and the operation completes.
class SceneLoadOperation final : public AsyncOperation {
public:
    int buildIndex = -1;
    bool allowSceneActivation = true;
    std::string error;  // set when the load failed; the current scene then stays
};

// The scene table (build number -> content file) and the switches between scenes.
class SceneManager {
public:
    // The newest scene manager is the current one until it is destroyed (SceneManagement uses it).
    SceneManager(Lifecycle& lifecycle, AssetDatabase& assets);
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;
    static SceneManager& Current();

    // content/scenes/index.json: {"scenes": {"0": "scenes/home.json", ...}}.
    LoadResult LoadTable(const std::string& indexAssetPath = "scenes/index.json");
    void SetTable(std::map<int, std::string> table) { table_ = std::move(table); }
    const std::map<int, std::string>& table() const { return table_; }

    // Switches at the end of the frame.
    void LoadScene(int buildIndex);
    std::shared_ptr<SceneLoadOperation> LoadSceneAsync(int buildIndex);
    // Loads a scene file now, replacing the active scene (for `railduty run FILE` and tests).
    LoadResult LoadSceneFileNow(const std::string& file, int buildIndex = -1);

    int activeSceneIndex() const;
    void ApplyPendingSwitch();  // the frame loop's last step

private:
    struct Pending;
    // The file behind a build number, or nothing when the number names no scene.
    std::optional<std::filesystem::path> FileOf(int buildIndex) const;
    Pending& StartPending(std::filesystem::path file, int buildIndex);
    LoadResult Switch(const std::string& file, int buildIndex, const nlohmann::json* parsed);

    Lifecycle& lifecycle_;
    AssetDatabase& assets_;
    SceneManager* previous_ = nullptr;
    std::map<int, std::string> table_;
    std::unique_ptr<Pending> pending_;
    std::vector<std::shared_ptr<SceneLoadOperation>> asyncLoads_;
};

// Static access in the style of the game's code.
namespace SceneManagement {
void LoadScene(int buildIndex);
std::shared_ptr<SceneLoadOperation> LoadSceneAsync(int buildIndex);
int GetActiveSceneBuildIndex();
}  // namespace SceneManagement

}  // namespace engine
