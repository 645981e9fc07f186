#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "app/desktop/ui_input.h"
#include "app/game_services.h"
#include "app/verify/connectivity_server.h"
#include "app/verify/run_support.h"
#include "engine/core/log.h"
#include "engine/runtime/runtime.h"

namespace engine {
class GameObject;
}

namespace verify {

struct MenuWalkOptions {
    std::filesystem::path contentDir;
    double frameTime = 1.0 / 60.0;
    std::uint64_t seed = 1;
};

// The game as a player meets it, headless: a fresh data folder, the shipped scenes from the home
// menu on, the connectivity address on a loopback server of its own, and a hand that presses the
// controls shown in a 1280 x 720 window through the same pointer routing as the desktop front end.
// Controls are named by their objects, or by the end of their path ("CoachTab/UnlockHolder") where
// screens share a name; only what is shown on screen, on top, can be pressed.
class MenuWalk {
public:
    explicit MenuWalk(const MenuWalkOptions& options);
    ~MenuWalk();
    MenuWalk(const MenuWalk&) = delete;
    MenuWalk& operator=(const MenuWalk&) = delete;

    // Why the walk could not start; empty once it runs.
    const std::string& error() const { return error_; }
    engine::Runtime& runtime() { return *runtime_; }
    const MenuWalkOptions& options() const { return options_; }

    // Loads scene 0, as the game does when it starts.
    std::string OpenHome();
    int Scene() const;

    // --- the player's hand ---
    // Clicks the centre of the shown button of that name. Empty when the button took the click;
    // otherwise why it did not: not shown, covered by another control, or not pressable (the
    // click is still made, and must do nothing).
    std::string Press(std::string_view name);
    // Opens the shown dropdown of that name and clicks its option `option` in the list.
    std::string Choose(std::string_view name, int option);

    // --- what the screen shows ---
    bool Shown(std::string_view name) const;  // an active object of that name, drawn or not
    std::string TextOf(std::string_view name) const;
    bool Interactable(std::string_view name) const;  // a shown button that takes clicks
    // The active object of that name; with a path, its first name is an active object and the rest
    // names descendants, shown or hidden ("ModeMenu/ModesAndZones/Collect").
    engine::GameObject* Object(std::string_view name) const;
    template <class T>
    T* Component(std::string_view name) const {
        engine::GameObject* object = Object(name);
        return object != nullptr ? object->GetComponent<T>() : nullptr;
    }

    // --- time ---
    void Seconds(double gameSeconds);
    // Frames (with real time between them for the network's threads) until `done`, at most
    // `gameSeconds` of game time (and no less than a few seconds of real time); true when done.
    bool Until(const std::function<bool()>& done, double gameSeconds);
    bool UntilScene(int scene, double gameSeconds = 30.0);
    // The same against real time, for what worker threads read and build (scenes, scenery).
    bool WaitFor(const std::function<bool()>& done, double wallSeconds);

    // --- the world around the game ---
    // Where the connectivity address points: the loopback server, a closed port, or the server's
    // address that never answers (a check then ends at the settings' time-out).
    enum class Network { Up, Down, Silent };
    void SetNetwork(Network network);
    // The addresses the links handed to the desktop, in order.
    const std::vector<std::string>& OpenedUrls() const { return *openedUrls_; }
    // Every line logged since the walk began.
    const engine::LogRecorder& log() const { return *log_; }
    // How many log lines read `text` so far.
    int LogCount(std::string_view text) const { return log_->Count(text); }
    // Error lines logged since the last call.
    std::vector<std::string> TakeErrors();

private:
    void Frame();

    MenuWalkOptions options_;
    std::string error_;
    TemporaryFolder data_;
    ConnectivityServer server_;
    std::unique_ptr<engine::LogRecorder> log_;
    std::size_t errorsSeen_ = 0;
    std::unique_ptr<ServicesSession> session_;
    std::unique_ptr<engine::Runtime> runtime_;
    desktop::UiInput input_;
    std::shared_ptr<std::vector<std::string>> openedUrls_ = std::make_shared<std::vector<std::string>>();
};

// What a path of the walk found: whether it ended where it should, and the line it prints.
struct PathResult {
    bool ok = false;
    std::string detail;  // what was seen on success, or what went wrong

    static PathResult Ok(std::string detail) { return {true, std::move(detail)}; }
    static PathResult Fail(std::string why) { return {false, std::move(why)}; }
};

}  // namespace verify
