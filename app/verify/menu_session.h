#pragma once
// One headless visit to the menus for a verify path: its own data folder and services, a loopback
// web server answering the connectivity checks, the scene table, and helpers that find objects by
// their path and press buttons the way the player's click does (only what is on screen and
// clickable reacts).
#include <filesystem>
#include <memory>
#include <string>

#include "app/game_services.h"
#include "app/verify/run_support.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/runtime/runtime.h"

namespace test_support {
class LoopbackServer;
}

class MenuSession {
public:
    MenuSession(const std::filesystem::path& contentDir, double frameTime);
    ~MenuSession();
    MenuSession(const MenuSession&) = delete;
    MenuSession& operator=(const MenuSession&) = delete;

    // Empty once the services run and scene `scene` is shown; the reason otherwise. Nothing else
    // may be used before it succeeds.
    std::string Open(int scene);

    // "ModeMenu/Garage/Stage" style: a root object's name, then names of descendants.
    engine::GameObject* Object(const std::string& path) const;
    template <class T>
    T* Component(const std::string& path) const {
        engine::GameObject* object = Object(path);
        return object ? object->GetComponent<T>() : nullptr;
    }
    // Presses the button of the object at `path` and runs a few frames. Empty when the press
    // reached it; the reason when the object is missing, hidden or not clickable.
    std::string Press(const std::string& path);
    // Chooses option `index` of the dropdown at `path`, as a tap on its list does.
    std::string Choose(const std::string& path, int index);

    void Frames(int count);
    // Frames (and real time for web requests and loads) until `done`, at most `wallSeconds`.
    template <class Done>
    bool WaitFor(double wallSeconds, Done done) {
        return verify::WaitFor(*runtime_, frameTime_, wallSeconds, done);
    }

    engine::Runtime& runtime() { return *runtime_; }
    const engine::LogRecorder& log() const { return log_; }
    double frameTime() const { return frameTime_; }
    const std::filesystem::path& contentDir() const { return contentDir_; }

private:
    std::filesystem::path contentDir_;
    double frameTime_;
    verify::TemporaryFolder data_;
    engine::LogRecorder log_;
    std::unique_ptr<ServicesSession> services_;
    std::unique_ptr<test_support::LoopbackServer> server_;
    std::unique_ptr<engine::Runtime> runtime_;  // made once the services run
};
