#pragma once
// A runtime with hermetic stores, a loopback connectivity server, a scripted ad network and a
// scene table of empty scenes 0 to 5, so that a test sees which scene a menu moved to.
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/content/scene_manager.h"
#include "engine/core/game_object.h"
#include "engine/runtime/runtime.h"
#include "platform/ads/ads.h"
#include "platform/settings/settings.h"
#include "tests/support/loopback_server.h"
#include "tests/support/scoped_test_stores.h"
#include "tests/support/temp_dir.h"

namespace menu_test {

constexpr double kFrame = 1.0 / 60.0;

inline platform::Settings MenuSettings(const std::string& connectivityAddress) {
    platform::Settings settings;
    settings.ads.interstitialUnitId = "test/interstitial";
    settings.ads.rewardedUnitId = "test/rewarded";
    settings.ads.gemRewardedUnitId = "test/gems";
    settings.ads.startupInterstitialUnitId = "test/startup";
    settings.ads.missionRewardedUnitId = "test/missions";
    settings.links.connectivityAddress = connectivityAddress;
    settings.links.connectivityTimeoutSeconds = 5.0;
    settings.links.makerStorePage = "https://example.org/maker";
    settings.links.gameStorePage = "https://example.org/game";
    settings.links.videoChannel = "https://example.org/videos";
    return settings;
}

inline std::filesystem::path WriteEmptyScenes(const test_support::TempDir& dir) {
    for (int i = 0; i <= 5; ++i)
        test_support::WriteBytes(dir / ("scenes/s" + std::to_string(i) + ".json"),
                                 R"({"name": "Scene)" + std::to_string(i) + R"(", "objects": []})");
    return dir.path();
}

class MenuWorld {
public:
    explicit MenuWorld(platform::ads::NetworkConfig config = {}) {
        config.loadLatencySeconds = 0.1f;
        config.adDurationSeconds = 0.5f;
        platform::ads::AdNetwork::Reset(std::move(config));
        NetworkUp(true);
        std::map<int, std::string> table;
        for (int i = 0; i <= 5; ++i) table[i] = "scenes/s" + std::to_string(i) + ".json";
        runtime.sceneManager().SetTable(table);
    }
    ~MenuWorld() { platform::ads::AdNetwork::Reset(); }

    // Points the connectivity address at the loopback server, or at a port where nothing listens.
    void NetworkUp(bool up) {
        platform::Settings::Install(MenuSettings(up ? server.Url() : test_support::LoopbackServer::ClosedPortUrl()));
    }

    engine::GameObject* Object(const std::string& name, bool active = true) {
        auto* object = engine::GameObject::Create(name);
        object->SetActive(active);
        return object;
    }

    void Frames(int count) { runtime.RunFrames(count, kFrame); }
    void Seconds(double seconds) { Frames(static_cast<int>(std::ceil(seconds / kFrame)) + 1); }
    // Frames (with a little real time for the web request's thread) until `done` or a bound.
    bool FramesUntil(const std::function<bool()>& done, std::chrono::seconds bound = std::chrono::seconds(10)) {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            runtime.Frame(kFrame);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Replaces the scene with one holding the popups as content wires them ("Popups", "Pop1" with
    // its "Message" text, "Pop2", "Bg"); objects created afterwards join that scene.
    engine::GameObject* LoadPopupScene() {
        test_support::WriteBytes(content / "scenes/popups.json", R"({"name": "Popups", "objects": [
            {"id": "pop1", "name": "Pop1", "children": [{"id": "msg", "name": "Message", "components": [{"type": "Text"}]}]},
            {"id": "pop2", "name": "Pop2"},
            {"id": "bg", "name": "Bg"},
            {"id": "popups", "name": "Popups", "components": [{"type": "PooupManager", "pop1": {"ref": "#pop1"},
              "pop2": {"ref": "#pop2"}, "bg": {"ref": "#bg"}, "pop1txt": {"ref": "#msg"}}]}]})");
        const auto result = runtime.sceneManager().LoadSceneFileNow((content / "scenes/popups.json").string());
        if (!result.ok()) ADD_FAILURE() << result.error;
        return engine::GameObject::Find("Popups");
    }

    int ActiveScene() const { return const_cast<engine::Runtime&>(runtime).sceneManager().activeSceneIndex(); }

    test_support::ScopedTestStores stores;
    test_support::TempDir content{"menu-content"};
    test_support::LoopbackServer server;
    engine::Runtime runtime{{.contentRoot = WriteEmptyScenes(content)}};
};

}  // namespace menu_test
