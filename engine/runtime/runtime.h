#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/lifecycle.h"

namespace engine {

class PhysicsScene;
class SceneManager;
class AssetDatabase;

struct RuntimeOptions {
    // Where scenes, templates, data assets and settings are read from.
    std::filesystem::path contentRoot = "content";
};

// The runtime: the frame loop over the lifecycle, with the services it drives (trigger physics,
// content and scene switches). The services behaviours reach statically (Time, Random, Debug,
// SceneManagement) read the current one; tests make their own.
class Runtime : public Lifecycle {
public:
    explicit Runtime(RuntimeOptions options = {});
    ~Runtime() override;

    static Runtime& Current();
    static bool HasCurrent();

    // One frame of `unscaledDt` seconds; see docs/architecture.md for the order of its steps.
    void Frame(double unscaledDt);
    void RunFrames(int count, double unscaledDt);

    PhysicsScene& physics() { return *physics_; }
    SceneManager& sceneManager() { return *sceneManager_; }
    AssetDatabase& assets() { return *assets_; }

    // A service pumped once a frame with the unscaled frame time, after the completions posted by
    // workers (the ad network uses this).
    void AddFrameService(std::function<void(double unscaledDt)> service);

    // Distinct for every runtime made in this process (never reused, unlike an address): work done
    // once per launch remembers the launch it was done in.
    std::uint64_t launch() const { return launch_; }

private:
    std::vector<std::function<void(double)>> frameServices_;
    std::unique_ptr<PhysicsScene> physics_;
    std::unique_ptr<AssetDatabase> assets_;
    std::unique_ptr<SceneManager> sceneManager_;
    Runtime* previous_ = nullptr;
    std::uint64_t launch_ = 0;
};

}  // namespace engine
