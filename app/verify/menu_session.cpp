/*
 * Starts a menu scene without a display and works its controls. Open has to succeed first, since
 * it makes the runtime that Frames, WaitFor and runtime() dereference. Press and Choose find their
 * object through Object, refuse one that is hidden or not interactable, then run a few frames so
 * the menu can react before the caller looks.
 */
#include "app/verify/menu_session.h"

#include <fmt/format.h>

#include "engine/content/scene_manager.h"
#include "engine/core/transform.h"
#include "engine/ui/ui.h"
#include "platform/settings/settings.h"
#include "tests/support/loopback_server.h"

namespace {
constexpr double kSceneLoadSeconds = 30.0;
constexpr int kFramesAfterPress = 3;
}  // namespace

MenuSession::MenuSession(const std::filesystem::path& contentDir, double frameTime)
    : contentDir_(contentDir), frameTime_(frameTime) {}

MenuSession::~MenuSession() {
    // The runtime stops first, then the services, while the loopback server is still there. Plain
    // member order would destroy the server before the services.
    runtime_.reset();
    services_.reset();
}

std::string MenuSession::Open(int scene) {
    if (data_.path().empty()) return "cannot make a temporary data folder";
    ServiceOptions options;
    options.dataDir = data_.path();
    options.contentDir = contentDir_;
    services_ = std::make_unique<ServicesSession>(options);
    if (!services_->ok()) return "the services did not start: " + services_->error();
    // The connectivity checks ask a server on this machine, so the walk needs no network.
    server_ = std::make_unique<test_support::LoopbackServer>();
    // Only the connectivity address changes in this copy of the current settings. It is installed
    // before the scene loads, so checks made during loading already go to the local server.
    platform::Settings settings = platform::Settings::Current();
    settings.links.connectivityAddress = server_->Url();
    platform::Settings::Install(settings);

    runtime_ = std::make_unique<engine::Runtime>(engine::RuntimeOptions{.contentRoot = contentDir_});
    if (const engine::LoadResult table = runtime_->sceneManager().LoadTable(); !table.ok()) return table.error;
    engine::SceneManagement::LoadScene(scene);
    if (!WaitFor(kSceneLoadSeconds, [&] { return runtime_->sceneManager().activeSceneIndex() == scene; }))
        return fmt::format("scene {} did not open", scene);
    Frames(2);
    return {};
}

engine::GameObject* MenuSession::Object(const std::string& path) const {
    const auto slash = path.find('/');
    // For "ModeMenu/Garage/Next" the root is "ModeMenu" and "Garage/Next" is looked up beneath it.
    // Without a slash, substr takes the whole path and the root itself is returned.
    engine::GameObject* root = engine::GameObject::Find(path.substr(0, slash));
    if (root == nullptr || slash == std::string::npos) return root;
    engine::Transform* found = root->transform()->Find(path.substr(slash + 1));
    return found ? found->gameObject() : nullptr;
}

std::string MenuSession::Press(const std::string& path) {
    engine::GameObject* object = Object(path);
    if (object == nullptr) return path + " does not exist";
    if (!object->activeInHierarchy()) return path + " is not on screen";
    auto* button = object->GetComponent<engine::Button>();
    if (button == nullptr) return path + " is not a button";
    if (!button->interactable || !button->enabled()) return path + " cannot be pressed now";
    button->Press();
    Frames(kFramesAfterPress);
    return {};
}

std::string MenuSession::Choose(const std::string& path, int index) {
    engine::GameObject* object = Object(path);
    if (object == nullptr) return path + " does not exist";
    if (!object->activeInHierarchy()) return path + " is not on screen";
    auto* dropdown = object->GetComponent<engine::Dropdown>();
    if (dropdown == nullptr) return path + " is not a dropdown";
    if (!dropdown->interactable) return path + " cannot be changed now";
    // Negative values are rejected before the cast, which would turn -1 into a huge index.
    if (index < 0 || static_cast<std::size_t>(index) >= dropdown->options.size())
        return fmt::format("{} has no option {}", path, index);
    dropdown->SetValue(index);
    Frames(kFramesAfterPress);
    return {};
}

void MenuSession::Frames(int count) { runtime_->RunFrames(count, frameTime_); }
