#pragma once
// The small career scene of tests/fixtures/modes: a mode master, the three controller objects, the
// driving display, the signal system, a traffic manager, two train profiles and two level roots,
// each with its route, goal and end-of-line volumes and streamed scenery. Each test opens it (or a
// variant of it) in a runtime of its own over fresh stores in a temporary folder.
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/content/scene_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/runtime/runtime.h"
#include "game/cab/DemoUI_v3.h"
#include "game/modes/Game_Controller.h"
#include "game/progress/progress.h"
#include "tests/support/scoped_test_stores.h"

namespace career_test {

using nlohmann::json;

inline constexpr const char* kScene = "tests/fixtures/modes/career_scene.json";
inline constexpr const char* kSceneName = "Career fixture";
inline constexpr double kFrame = 1.0 / 60.0;

inline json ReadScene() {
    std::ifstream in(kScene);
    return json::parse(in);
}

// The scene's object with this id, searched through the whole tree.
inline json* FindObject(json& objects, const std::string& id) {
    for (json& object : objects) {
        if (object.value("id", "") == id) return &object;
        if (object.contains("children"))
            if (json* found = FindObject(object["children"], id)) return found;
    }
    return nullptr;
}

inline json& ControllerOf(json& scene) { return FindObject(scene["objects"], "passenger_duty")->at("components")[0]; }

inline json Asset(const std::string& path) { return {{"asset", path}}; }
inline json Profile(const std::string& name) { return Asset("../tests/fixtures/modes/profiles/" + name + ".json"); }

class CareerScene {
public:
    // The stored hand-over the level selection would leave: mode, zone and level.
    struct Start {
        int gamemode = 0;
        int zone = 0;
        int level = 0;
    };

    CareerScene() = default;
    CareerScene(const CareerScene&) = delete;
    CareerScene& operator=(const CareerScene&) = delete;
    ~CareerScene() {
        std::error_code ignored;
        if (!variantDir_.empty()) std::filesystem::remove_all(variantDir_, ignored);
    }

    // Opens the scene (changed by `edit` when given) and runs its first frame.
    void Open(Start start, const std::function<void(json&)>& edit = {}) {
        progress::Set(progress::keys::GameMode, start.gamemode);
        progress::Set(progress::keys::Zone, start.zone);
        progress::Set(progress::keys::Level, start.level);
        std::string file = kScene;
        if (edit) {
            json scene = ReadScene();
            edit(scene);
            variantDir_ = stores.dir().parent_path() / (stores.dir().filename().string() + "-scene");
            std::filesystem::create_directories(variantDir_);
            file = (variantDir_ / "career_scene.json").string();
            std::ofstream(file) << scene.dump(1);
        }
        runtime.reset();  // one runtime at a time: a second play ends the first
        runtime = std::make_unique<engine::Runtime>();
        runtime->assets().AddContentFolder("tests/fixtures");  // the fixtures reach their profiles with "../"
        const engine::LoadResult loaded = runtime->sceneManager().LoadSceneFileNow(file);
        ASSERT_TRUE(loaded.ok()) << loaded.error;
        runtime->Frame(kFrame);
    }

    void Frames(int count) { runtime->RunFrames(count, kFrame); }

    engine::GameObject* Find(const std::string& name) const {
        for (engine::GameObject* root : runtime->activeScene()->GetRootGameObjects())
            if (root->name == name) return root;
        return nullptr;
    }
    // A child of a level root, such as "Goal" or "End of line" of "Level 0".
    engine::GameObject* InLevel(int level, const std::string& name) const {
        engine::GameObject* root = Find("Level " + std::to_string(level));
        if (!root) return nullptr;
        for (const auto& child : root->children())
            if (child->name == name) return child.get();
        return nullptr;
    }

    Game_Controller* controller() const { return Game_Controller::instance.Get(); }
    DemoUI_v3* display() const { return DemoUI_v3::instance.Get(); }
    bool Shown(const engine::Ref<engine::GameObject>& panel) const { return panel && panel->activeSelf(); }

    // Lays a level's volume over a point of the train (the volume keeps its size).
    void MoveVolume(int level, const std::string& name, const engine::Transform* onto) {
        engine::GameObject* volume = InLevel(level, name);
        ASSERT_NE(volume, nullptr) << name;
        ASSERT_NE(onto, nullptr);
        volume->transform()->SetPosition(onto->position());
    }

    test_support::ScopedTestStores stores;
    engine::LogRecorder log;
    std::unique_ptr<engine::Runtime> runtime;

private:
    std::filesystem::path variantDir_;
};

}  // namespace career_test
