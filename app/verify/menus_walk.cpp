/*
 * Drives the game's menus by pointer: it lays out the shown UI for a fixed window size, sends
 * mouse events to the centres of controls and steps the runtime frame by frame. The constructor
 * prepares the data folder, services, ads, network settings and runtime in that order and leaves a
 * reason in error_ if a step fails, so a caller checks that before walking. Actions return an
 * empty string on success and otherwise the reason. The waits advance the game through Frame,
 * since nothing moves between calls.
 */
#include "app/verify/menus_walk.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include <fmt/format.h>

#include "app/desktop/ui_layout.h"
#include "engine/content/scene_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/ui/ui.h"
#include "platform/ads/ad_network.h"
#include "platform/os/open_url.h"
#include "platform/settings/settings.h"

namespace verify {
namespace {

// Layouts and pointer events must use this same size, because the positions pressed are taken from
// rectangles laid out for it.
constexpr glm::vec2 kWindow{1280.0f, 720.0f};
// The least real time a wait for something lasts before it gives up.
constexpr double kPatienceSeconds = 5.0;
// A check whose server never answers ends at this time-out as "no connection".
constexpr double kConnectivityTimeout = 2.0;

// Whether `name` is the object's name or the end of its path, whole names only.
bool Named(const engine::GameObject& object, std::string_view name) {
    // A name without a slash must equal the object's own name. With one, "Menu/Play" matches the
    // path "Canvas/Menu/Play" but not "Canvas/SubMenu/Play", because a slash has to stand just
    // before the match. The size comparison comes first so that the index of that character cannot
    // wrap below zero.
    if (name.find('/') == std::string_view::npos) return object.name == name;
    const std::string path = object.Path();
    return path == name ||
           (path.size() > name.size() && path.ends_with(name) && path[path.size() - name.size() - 1] == '/');
}

// The shown UI nodes whose object carries `name`.
std::vector<int> NodesNamed(const desktop::UiLayout& layout, std::string_view name) {
    std::vector<int> found;
    for (std::size_t i = 0; i < layout.nodes.size(); ++i)
        if (Named(*layout.nodes[i].object, name)) found.push_back(static_cast<int>(i));
    return found;
}

// The one shown node of that name, or why there is none to press.
int OneShown(const desktop::UiLayout& layout, std::string_view name, std::string& why) {
    // An ambiguous name is refused rather than resolved to the first match, so a path has to give
    // enough of the object's path to single it out. On success `why` is left untouched.
    const std::vector<int> found = NodesNamed(layout, name);
    if (found.empty()) why = fmt::format("\"{}\" is not shown", name);
    if (found.size() > 1) why = fmt::format("{} shown objects are named \"{}\"", found.size(), name);
    return found.size() == 1 ? found.front() : -1;
}

}  // namespace

MenuWalk::MenuWalk(const MenuWalkOptions& options) : options_(options) {
    if (data_.path().empty()) {
        error_ = "cannot make a temporary data folder";
        return;
    }
    if (!server_.running()) {
        error_ = "the loopback connectivity server did not start";
        return;
    }
    log_ = std::make_unique<engine::LogRecorder>();
    // The one seed goes to the engine's random state, the services and the ad network, so runs
    // with equal options start from the same seeds.
    engine::Random::InitState(options.seed);
    ServiceOptions services;
    services.dataDir = data_.path();
    services.contentDir = options.contentDir;
    services.seed = options.seed;
    session_ = std::make_unique<ServicesSession>(services);
    if (!session_->ok()) {
        error_ = "the services did not start: " + session_->error();
        return;
    }
    // Whatever the player's own settings say, the walk meets ads that fill and are watched to the
    // end, and the links open nothing on this desktop.
    platform::ads::NetworkConfig ads;
    ads.fill = 1.0;
    ads.seed = options.seed;
    ads.loadLatencySeconds = 0.5f;
    ads.adDurationSeconds = 5.0f;
    ads.viewer = platform::ads::ViewerAction::WatchToEnd;
    platform::ads::AdNetwork::Reset(ads);
    // Keeps the last argument of the launch command instead of running it and reports success, so
    // the caller goes on as if the link had opened.
    platform::Application::SetUrlLauncher([opened = openedUrls_](const std::vector<std::string>& argv) {
        if (!argv.empty()) opened->push_back(argv.back());
        return platform::LaunchResult{true, {}};
    });
    // The loopback server is reached directly, whatever proxy the environment names for the rest.
    for (const char* name : {"no_proxy", "NO_PROXY"}) {
        const char* existing = std::getenv(name);
        const std::string list = existing != nullptr && *existing ? std::string(existing) + ",127.0.0.1" : "127.0.0.1";
        ::setenv(name, list.c_str(), 1);
    }
    // Done before the runtime exists, so the connectivity settings already point at the loopback
    // server when the first scene runs.
    SetNetwork(Network::Up);

    runtime_ = std::make_unique<engine::Runtime>(engine::RuntimeOptions{.contentRoot = options.contentDir});
    if (const engine::LoadResult table = runtime_->sceneManager().LoadTable(); !table.ok()) error_ = table.error;
}

MenuWalk::~MenuWalk() {
    // The runtime goes first, while the session, recorder and server it ran with are still alive;
    // the other members are destroyed only after this body.
    runtime_.reset();
    platform::Application::SetUrlLauncher(nullptr);
}

std::string MenuWalk::OpenHome() {
    engine::SceneManagement::LoadScene(0);
    return UntilScene(0, 1.0) ? std::string() : "scene 0 did not open";
}

int MenuWalk::Scene() const { return runtime_->sceneManager().activeSceneIndex(); }

void MenuWalk::Frame() {
    // Each frame gets the same fixed step however long it really takes, so game time and real time
    // drift apart. Until and WaitFor differ in which of the two they count.
    runtime_->Frame(options_.frameTime);
    // The web requests and scene files are served on other threads.
    std::this_thread::sleep_for(std::chrono::microseconds(100));
}

std::string MenuWalk::Press(std::string_view name) {
    const desktop::UiLayout layout = desktop::UiLayout::Build(*runtime_, kWindow);
    std::string why;
    const int node = OneShown(layout, name, why);
    if (node < 0) return why;
    // The named node may be a label inside a button; the handler is the node that would receive
    // its press.
    const int handler = layout.HandlerOf(node);
    const engine::Button* button = handler >= 0 ? layout.nodes[static_cast<std::size_t>(handler)].button : nullptr;
    if (button == nullptr) return fmt::format("\"{}\" is not a button", name);
    const glm::vec2 at = layout.nodes[static_cast<std::size_t>(node)].rect.Centre();
    const int hit = layout.HitTest(at);
    // Handlers are compared, not nodes, so an icon or label of the same button lying on top does
    // not count as covering it.
    if (hit < 0 || layout.HandlerOf(hit) != handler)
        return fmt::format("\"{}\" is covered by \"{}\"", name,
                           hit < 0 ? "nothing" : layout.nodes[static_cast<std::size_t>(hit)].object->Path());
    // Read before the press, because the press may change the scene and take the button with it.
    // The pointer events are sent even to a button that does not accept them, so a path can check
    // that such a press has no effect.
    const bool accepts = button->enabled() && button->interactable;
    input_.PointerDown(*runtime_, desktop::UiInput::kMouse, at, kWindow);
    input_.PointerUp(*runtime_, desktop::UiInput::kMouse, at, kWindow);
    Frame();
    return accepts ? std::string() : fmt::format("\"{}\" is not pressable", name);
}

std::string MenuWalk::Choose(std::string_view name, int option) {
    desktop::UiLayout layout = desktop::UiLayout::Build(*runtime_, kWindow);
    std::string why;
    const int node = OneShown(layout, name, why);
    if (node < 0) return why;
    const engine::Dropdown* dropdown = layout.nodes[static_cast<std::size_t>(node)].dropdown;
    if (dropdown == nullptr) return fmt::format("\"{}\" is not a dropdown", name);
    if (!dropdown->interactable) return fmt::format("\"{}\" is not pressable", name);
    // Options count from zero: a dropdown with three takes 0 to 2.
    if (option < 0 || option >= static_cast<int>(dropdown->options.size()))
        return fmt::format("\"{}\" has no option {}", name, option);
    const desktop::WindowRect box = layout.nodes[static_cast<std::size_t>(node)].rect;
    input_.PointerDown(*runtime_, desktop::UiInput::kMouse, box.Centre(), kWindow);
    input_.PointerUp(*runtime_, desktop::UiInput::kMouse, box.Centre(), kWindow);
    Frame();
    // The list must belong to this dropdown before a row is pressed, or the second click would
    // land on whatever else lies there.
    if (input_.openDropdown() != dropdown) return fmt::format("\"{}\" did not open", name);
    const desktop::DropdownList list =
        desktop::LayOutDropdownList(box, static_cast<int>(dropdown->options.size()), kWindow);
    // The rows are computed from the closed control's box and the option count, so the list need
    // not be looked up in a new layout.
    const glm::vec2 at = list.rows[static_cast<std::size_t>(option)].Centre();
    if (at.x < 0 || at.y < 0 || at.x > kWindow.x || at.y > kWindow.y)
        return fmt::format("option {} of \"{}\" lies outside the window", option, name);
    input_.PointerDown(*runtime_, desktop::UiInput::kMouse, at, kWindow);
    input_.PointerUp(*runtime_, desktop::UiInput::kMouse, at, kWindow);
    Frame();
    // The value is read back after the frame, so success means the dropdown holds the option, not
    // merely that its row was clicked.
    return dropdown->value() == option ? std::string() : fmt::format("\"{}\" did not take option {}", name, option);
}

engine::GameObject* MenuWalk::Object(std::string_view name) const {
    // For "A/B/C" the object "A" is found first and "B/C" is then looked up below it. Unlike the
    // names given to Press, the first part must therefore name an object from which the rest leads
    // down.
    const std::size_t slash = name.find('/');
    engine::GameObject* first = engine::GameObject::Find(std::string(name.substr(0, slash)));
    if (first == nullptr || slash == std::string_view::npos) return first;
    const engine::Transform* found = first->transform()->Find(std::string(name.substr(slash + 1)));
    return found != nullptr ? found->gameObject() : nullptr;
}

bool MenuWalk::Shown(std::string_view name) const {
    const engine::GameObject* object = Object(name);
    return object != nullptr && object->activeInHierarchy();
}

std::string MenuWalk::TextOf(std::string_view name) const {
    const engine::GameObject* object = Object(name);
    const engine::Text* text = object != nullptr ? object->GetComponent<engine::Text>() : nullptr;
    // An empty result can mean a missing object, an object without a text component or a text that
    // is empty.
    return text != nullptr ? text->text : std::string();
}

bool MenuWalk::Interactable(std::string_view name) const {
    const engine::GameObject* object = Object(name);
    const engine::Button* button = object != nullptr ? object->GetComponent<engine::Button>() : nullptr;
    // Tells only the button's own state; whether something covers it is found out by Press.
    return button != nullptr && object->activeInHierarchy() && button->enabled() && button->interactable;
}

void MenuWalk::Seconds(double gameSeconds) {
    const double start = engine::Time::unscaledTime();
    while (engine::Time::unscaledTime() - start < gameSeconds) Frame();
}

bool MenuWalk::Until(const std::function<bool()>& done, double gameSeconds) {
    const double start = engine::Time::unscaledTime();
    const auto patience = std::chrono::steady_clock::now() + std::chrono::duration<double>(kPatienceSeconds);
    // The condition is tested before any frame, so one that already holds costs none. Giving up
    // needs both limits spent: if one game second passes in a tenth of a real one, the wait still
    // goes on until kPatienceSeconds is over.
    while (!done()) {
        // Frames are cheap: on a busy machine the game clock would run out long before a web
        // request is answered, so the wait also lasts a few seconds of real time.
        if (engine::Time::unscaledTime() - start >= gameSeconds && std::chrono::steady_clock::now() >= patience)
            return false;
        Frame();
    }
    return true;
}

bool MenuWalk::WaitFor(const std::function<bool()>& done, double wallSeconds) {
    // Only real time counts here; game time advances by as many frames as fit.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        Frame();
    }
    return true;
}

bool MenuWalk::UntilScene(int scene, double gameSeconds) {
    if (!Until([&] { return Scene() == scene; }, gameSeconds)) return false;
    // A scene switches at the end of a frame; its behaviours start at the beginning of the next.
    Frame();
    return true;
}

void MenuWalk::SetNetwork(Network network) {
    // Starts from a copy of the current settings, so everything but the connectivity address and
    // time-out is kept.
    platform::Settings settings = platform::Settings::Current();
    settings.links.connectivityAddress = network == Network::Up     ? server_.Url()
                                         : network == Network::Down ? ConnectivityServer::UnreachableUrl()
                                                                    : server_.SilentUrl();
    settings.links.connectivityTimeoutSeconds = kConnectivityTimeout;
    platform::Settings::Install(std::move(settings));
}

std::vector<std::string> MenuWalk::TakeErrors() {
    std::vector<std::string> all = log_->Errors();
    // errorsSeen_ is how many errors earlier calls have handed out. With 3 seen and 5 logged, the
    // last 2 are returned and the next call starts at 5; the minimum keeps the start inside the
    // list.
    std::vector<std::string> fresh(all.begin() + static_cast<std::ptrdiff_t>(std::min(errorsSeen_, all.size())),
                                   all.end());
    errorsSeen_ = all.size();
    return fresh;
}

}  // namespace verify
