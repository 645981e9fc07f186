#pragma once
// The small mission scene of tests/fixtures/missions: a mode master, the mission controller with
// three slots (0 a coupling mission with a checkpoint, goal, end of line, track changer and an
// object that counts its activations; 1 a full-train mission with a self-driving rival; 2 a
// full-train mission with an extra locomotive to switch to and a goal under it) and step counters
// that the slots' step lists call.
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/content/reflect.h"
#include "engine/content/scene_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/runtime/runtime.h"
#include "game/cab/DemoUI_v3.h"
#include "game/missions/MissionMode.h"
#include "game/progress/progress.h"
#include "tests/support/scoped_test_stores.h"

// Counts how often a step list called it.
class StepCounter final : public engine::Behaviour {
public:
    int count = 0;
    void Count() { ++count; }
};
RAILDUTY_BEHAVIOUR(StepCounter, OPERATION(Count));

namespace mission_test {

using nlohmann::json;

inline constexpr const char* kScene = "tests/fixtures/missions/mission_scene.json";
inline constexpr double kFrame = 1.0 / 60.0;

inline json* FindObject(json& objects, const std::string& id) {
    for (json& object : objects) {
        if (object.value("id", "") == id) return &object;
        if (object.contains("children"))
            if (json* found = FindObject(object["children"], id)) return found;
    }
    return nullptr;
}
inline json& FirstComponent(json& scene, const std::string& id) {
    return FindObject(scene["objects"], id)->at("components")[0];
}

class MissionScene {
public:
    MissionScene() = default;
    MissionScene(const MissionScene&) = delete;
    MissionScene& operator=(const MissionScene&) = delete;
    ~MissionScene() {
        std::error_code ignored;
        if (!variantDir_.empty()) std::filesystem::remove_all(variantDir_, ignored);
    }

    // Opens the scene with the mission menu's hand-over (changed by `edit`) and runs a frame.
    void Open(int slot, int train, const std::function<void(json&)>& edit = {}) {
        progress::Set(progress::keys::GameMode, 2);
        progress::Set(progress::keys::Level, slot);
        progress::Set(progress::keys::Train, train);
        std::string file = kScene;
        if (edit) {
            std::ifstream in(kScene);
            json scene = json::parse(in);
            edit(scene);
            variantDir_ = stores.dir().parent_path() / (stores.dir().filename().string() + "-scene");
            std::filesystem::create_directories(variantDir_);
            file = (variantDir_ / "mission_scene.json").string();
            std::ofstream(file) << scene.dump(1);
        }
        runtime.reset();
        runtime = std::make_unique<engine::Runtime>();
        runtime->assets().AddContentFolder("tests/fixtures");  // the fixtures reach their templates with "../"
        const engine::LoadResult loaded = runtime->sceneManager().LoadSceneFileNow(file);
        ASSERT_TRUE(loaded.ok()) << loaded.error;
        runtime->Frame(kFrame);
    }

    void Frames(int count) { runtime->RunFrames(count, kFrame); }

    engine::GameObject* Find(const std::string& name, engine::GameObject* under = nullptr) const {
        if (!under) {
            for (engine::GameObject* root : runtime->activeScene()->GetRootGameObjects())
                if (root->name == name) return root;
            return nullptr;
        }
        for (const auto& child : under->children())
            if (child->name == name) return child.get();
        return nullptr;
    }
    int Count(const std::string& counter) const {
        engine::GameObject* object = Find(counter, Find("Steps"));
        return object ? object->GetComponent<StepCounter>()->count : -1;
    }
    MissionMode* controller() const { return MissionMode::instance.Get(); }
    DemoUI_v3* display() const { return DemoUI_v3::instance.Get(); }
    bool Shown(const engine::Ref<engine::GameObject>& panel) const { return panel && panel->activeSelf(); }

    test_support::ScopedTestStores stores;
    engine::LogRecorder log;
    std::unique_ptr<engine::Runtime> runtime;

private:
    std::filesystem::path variantDir_;
};

}  // namespace mission_test
