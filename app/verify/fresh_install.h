#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/game_services.h"
#include "app/verify/run_support.h"
#include "engine/core/log.h"
#include "engine/runtime/runtime.h"

namespace verify {

// One headless run as on a fresh install: a data folder of its own, the game's services on it, every
// line logged from the start, and a runtime with the scene table loaded. What the menus hand over is
// then written to progress before `LoadScene` opens the scene they would open.
class FreshInstall {
public:
    // With a seed, the game's random draws and its services start from it.
    explicit FreshInstall(const std::filesystem::path& contentDir, std::optional<std::uint64_t> seed = std::nullopt);
    ~FreshInstall();
    FreshInstall(const FreshInstall&) = delete;
    FreshInstall& operator=(const FreshInstall&) = delete;

    // Empty when everything started, otherwise what did not.
    const std::string& error() const { return error_; }
    engine::Runtime& runtime() { return *runtime_; }
    const engine::LogRecorder& log() const { return log_; }

    // Opens scene `scene` of the table as a menu does and waits for it; empty, or what went wrong.
    std::string LoadScene(int scene, double frameTime);

    // Real seconds a scene and its scenery may take to load on a busy machine.
    static constexpr double kLoadingTimeLimit = 60.0;

private:
    // Declared in the order they start; they stop the other way round, the runtime first.
    TemporaryFolder data_;
    engine::LogRecorder log_;
    std::unique_ptr<ServicesSession> session_;
    std::unique_ptr<engine::Runtime> runtime_;
    std::string error_;
};

}  // namespace verify
