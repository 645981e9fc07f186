// Every screen of the shipped menus drawn offscreen at 1280 x 720, panels and popups included: each
// must be a picture, not a blank or a flat wash of one colour. Set RAILDUTY_MENU_SHOTS to a folder to
// keep the pictures.
#include <cstdlib>
#include <functional>
#include <map>

#include <gtest/gtest.h>

#include "app/desktop/desktop_command.h"
#include "engine/content/scene_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/ui.h"
#include "game/progress/progress.h"
#include "tests/app/front_end_support.h"
#include "tests/support/scoped_test_stores.h"

namespace desktop {
namespace {

using namespace desktop::testing;
using engine::render::Image;

constexpr double kFrame = 1.0 / 60.0;

// The object of that name in the running scene, hidden or not (GameObject::Find sees shown ones).
engine::GameObject* Named(engine::GameObject* object, const std::string& name) {
    if (object->name == name) return object;
    for (const auto& child : object->children())
        if (engine::GameObject* found = Named(child.get(), name)) return found;
    return nullptr;
}

void Show(const char* name, bool shown = true) {
    for (engine::GameObject* root : engine::Runtime::Current().activeScene()->GetRootGameObjects())
        if (engine::GameObject* found = Named(root, name)) {
            found->SetActive(shown);
            return;
        }
    ADD_FAILURE() << "no object " << name;
}

struct Screen {
    const char* name;
    int scene;
    std::function<void(FrontEnd&)> setUp;  // shows the screen's panels
};

// Colours quantised to 5 bits a channel: the share of the commonest, and how many there are.
struct Palette {
    double commonestShare = 1.0;
    std::size_t colours = 0;
};

Palette PaletteOf(const Image& image) {
    std::map<std::uint32_t, std::size_t> counts;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* p = image.At(x, y);
            ++counts[(p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3)];
        }
    std::size_t most = 0;
    for (const auto& [colour, count] : counts) most = std::max(most, count);
    const double pixels = static_cast<double>(image.width) * image.height;
    return {pixels > 0 ? static_cast<double>(most) / pixels : 1.0, counts.size()};
}

TEST(MenuScreens, EveryScreenIsAPictureNotABlank) {
    std::string whyNot;
    auto frontEnd = OpenFrontEnd(whyNot);
    if (!frontEnd) GTEST_SKIP() << whyNot;
    test_support::ScopedTestStores stores;
    engine::LogRecorder log;
    engine::Runtime runtime;
    ASSERT_TRUE(runtime.sceneManager().LoadTable().ok());

    auto modesPanel = [](const char* panel) {
        return [panel](FrontEnd&) {
            Show("ModesAndZones", false);
            Show(panel);
        };
    };
    const Screen screens[] = {
        {"home", 0, [](FrontEnd&) {}},
        {"home_loading", 0, [](FrontEnd&) { Show("LoadingScreen"); }},
        {"modes", 1, [](FrontEnd&) {}},
        {"custom_route", 1, modesPanel("CustomRoutePanel")},
        {"missions", 1, modesPanel("MissionPanel")},
        {"message_popup", 1,
         [modesPanel](FrontEnd& frontEnd) {
             modesPanel("CustomRoutePanel")(frontEnd);
             Show("PopupBackground");
             Show("MessagePopup");
             engine::GameObject::Find("Pop1_txt")->GetComponent<engine::Text>()->text =
                 "Source and Destination station cannot be same";
         }},
        {"locked_popup", 1,
         [](FrontEnd&) {
             Show("PopupBackground");
             Show("LockedPopup");
         }},
        // The northern zone's 26 stations, listed in full when the source dropdown opens.
        {"northern_stations", 1,
         [modesPanel](FrontEnd& frontEnd) {
             modesPanel("CustomRoutePanel")(frontEnd);
             engine::GameObject::Find("ZoneDropdown")->GetComponent<engine::Dropdown>()->SetValue(2);
             PushClick(
                 frontEnd,
                 OnScreen(*engine::GameObject::Find("FromDropdown")->GetComponent<engine::RectPlacement>()).Centre());
         }},
        {"modes_no_connection", 1, [](FrontEnd&) { Show("NoConnection"); }},
        {"modes_loading", 1, [](FrontEnd&) { Show("LoadingScreen"); }},
        {"levels_southern", 2, [](FrontEnd&) {}},
        {"levels_central", 2, [](FrontEnd&) {}},
        {"levels_northern", 2, [](FrontEnd&) {}},
        {"pre_play", 2, [](FrontEnd&) { Show("PrePlayScreen"); }},
        {"levels_no_connection", 2, [](FrontEnd&) { Show("NoConnection"); }},
        {"levels_loading", 2, [](FrontEnd&) { Show("LoadingScreen"); }},
        // F1 lists the keys of what is shown: Enter goes on, Esc goes back.
        {"pre_play_keys", 2,
         [](FrontEnd& frontEnd) {
             Show("PrePlayScreen");
             PushKey(frontEnd, SDLK_F1, true);
             PushKey(frontEnd, SDLK_F1, false);
         }},
    };
    const char* keep = std::getenv("RAILDUTY_MENU_SHOTS");
    for (const Screen& screen : screens) {
        // The level selection opens the zone stored last.
        const std::string name = screen.name;
        progress::Set(progress::keys::Zone, name == "levels_central" ? 1 : name == "levels_northern" ? 2 : 0);
        engine::SceneManagement::LoadScene(screen.scene);
        frontEnd->Frame(runtime, kFrame, false);
        frontEnd->Frame(runtime, kFrame, false);
        ASSERT_EQ(runtime.sceneManager().activeSceneIndex(), screen.scene) << screen.name;
        screen.setUp(*frontEnd);
        const Image image = CaptureFrames(*frontEnd, runtime, 2, kFrame);
        if (keep != nullptr) engine::render::WritePng((fs::path(keep) / (name + ".png")).string(), image);
        const Palette palette = PaletteOf(image);
        EXPECT_GE(palette.colours, 12u) << screen.name;
        EXPECT_LT(palette.commonestShare, 0.8) << screen.name;
    }
    EXPECT_EQ(log.Errors(), std::vector<std::string>{});
}

// A panel opened over a screen takes the keys it shares with the screen, and F1 lists what each key
// does now: on the pre-play screen Esc closes the panel; only then does it leave the levels.
TEST(MenuScreens, APanelTakesTheKeysOfTheScreenBelow) {
    std::string whyNot;
    auto frontEnd = OpenFrontEnd(whyNot);
    if (!frontEnd) GTEST_SKIP() << whyNot;
    test_support::ScopedTestStores stores;
    engine::LogRecorder log;
    engine::Runtime runtime;
    ASSERT_TRUE(runtime.sceneManager().LoadTable().ok());
    engine::SceneManagement::LoadScene(2);
    frontEnd->Frame(runtime, kFrame, false);
    frontEnd->Frame(runtime, kFrame, false);
    Show("PrePlayScreen");

    auto escapes = [&] {
        std::vector<std::string> found;
        for (const ShortcutEntry& entry : KeyboardRouter::List(runtime))
            if (entry.key == "Escape") found.push_back(entry.description);
        return found;
    };
    EXPECT_EQ(escapes(), std::vector<std::string>{"Back to the levels"});
    PushKey(*frontEnd, SDLK_ESCAPE, true);
    PushKey(*frontEnd, SDLK_ESCAPE, false);
    frontEnd->Frame(runtime, kFrame, false);
    frontEnd->Frame(runtime, kFrame, false);
    EXPECT_EQ(runtime.sceneManager().activeSceneIndex(), 2);
    EXPECT_EQ(engine::GameObject::Find("PrePlayScreen"), nullptr);
    EXPECT_EQ(escapes(), std::vector<std::string>{"Back to modes and zones"});

    PushKey(*frontEnd, SDLK_ESCAPE, true);
    PushKey(*frontEnd, SDLK_ESCAPE, false);
    frontEnd->Frame(runtime, kFrame, false);
    frontEnd->Frame(runtime, kFrame, false);
    EXPECT_EQ(runtime.sceneManager().activeSceneIndex(), 1);
}

// A key on a greyed button does what a click on it does: nothing. The collect button is greyed
// until a gem ad has loaded; its key then asks for no ad.
TEST(MenuScreens, TheKeyOfAGreyedButtonDoesNothing) {
    std::string whyNot;
    auto frontEnd = OpenFrontEnd(whyNot);
    if (!frontEnd) GTEST_SKIP() << whyNot;
    test_support::ScopedTestStores stores;
    engine::LogRecorder log;
    engine::Runtime runtime;
    ASSERT_TRUE(runtime.sceneManager().LoadTable().ok());
    engine::SceneManagement::LoadScene(1);
    frontEnd->Frame(runtime, kFrame, false);
    frontEnd->Frame(runtime, kFrame, false);
    ASSERT_FALSE(engine::GameObject::Find("Collect")->GetComponent<engine::Button>()->interactable);

    PushKey(*frontEnd, SDLK_g, true);
    PushKey(*frontEnd, SDLK_g, false);
    frontEnd->Frame(runtime, kFrame, false);
    EXPECT_EQ(log.Count("Rewarded ad is not ready yet."), 0);

    engine::GameObject::Find("Collect")->GetComponent<engine::Button>()->interactable = true;
    PushKey(*frontEnd, SDLK_g, true);
    PushKey(*frontEnd, SDLK_g, false);
    frontEnd->Frame(runtime, kFrame, false);
    EXPECT_EQ(log.Count("Rewarded ad is not ready yet."), 1);
}

}  // namespace
}  // namespace desktop
