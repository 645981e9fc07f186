/*
 * Brings up one headless run in order: a temporary folder, services rooted in it, then a runtime
 * with its scene table. The constructor stops at the first failure and leaves the reason in
 * error_, so callers check error() before they use runtime() or LoadScene, which dereference the
 * runtime.
 */
#include "app/verify/fresh_install.h"

#include <fmt/format.h>

#include "engine/content/scene_manager.h"
#include "engine/core/random.h"

namespace verify {

FreshInstall::FreshInstall(const std::filesystem::path& contentDir, std::optional<std::uint64_t> seed) {
    if (data_.path().empty()) {
        error_ = "cannot make a temporary data folder";
        return;
    }
    ServiceOptions services;
    services.dataDir = data_.path();
    services.contentDir = contentDir;
    if (seed) {
        // Seeding comes before the services are made, so that any draw during their start already
        // follows the seed.
        engine::Random::InitState(*seed);
        services.seed = *seed;
    }
    session_ = std::make_unique<ServicesSession>(services);
    if (!session_->ok()) {
        error_ = "the services did not start: " + session_->error();
        return;
    }
    runtime_ = std::make_unique<engine::Runtime>(engine::RuntimeOptions{.contentRoot = services.contentDir});
    if (const engine::LoadResult table = runtime_->sceneManager().LoadTable(); !table.ok()) error_ = table.error;
}

FreshInstall::~FreshInstall() = default;

std::string FreshInstall::LoadScene(int scene, double frameTime) {
    const auto load = engine::SceneManagement::LoadSceneAsync(scene);
    if (!WaitFor(*runtime_, frameTime, kLoadingTimeLimit, [&] { return load->isDone(); }))
        return fmt::format("scene {} did not load within {} s", scene, kLoadingTimeLimit);
    return load->error;
}

}  // namespace verify
