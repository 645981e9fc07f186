/*
 * Answers the buttons of the home and zone menus: it shows the stored balances, opens pages named
 * in the settings and moves between scenes. Choices travel to the next scene through progress, so
 * they are written before the load is requested. The zone buttons lead to level selection, while
 * QuickRide skips it and starts gameplay directly.
 */
#include "game/menus/buttonMan.h"

#include <string>

#include "engine/content/scene_manager.h"
#include "game/menus/menu_scenes.h"
#include "game/progress/progress.h"
#include "platform/os/open_url.h"
#include "platform/settings/settings.h"

namespace {

// The quick ride: the last level of the southern zone, whatever zone was chosen before.
constexpr int kQuickRideLevel = 17;

void ChooseZone(int zone) {
    progress::Set(progress::keys::Zone, zone);
    engine::SceneManagement::LoadScene(menus::scenes::kLevelSelection);
}

}  // namespace

// Done in Awake so that time and sound are running again before this object's Start.
void buttonMan::Awake() { menus::scenes::ResumeTimeAndSound(); }

void buttonMan::updatemainbanner() {
    if (cashtxt) cashtxt->text = std::to_string(progress::Get(progress::keys::Cash));
    if (gemstxt) gemstxt->text = std::to_string(progress::Get(progress::keys::Gems));
}

void buttonMan::more() { platform::Application::OpenURL(platform::Settings::Current().links.makerStorePage); }
void buttonMan::rateus() { platform::Application::OpenURL(platform::Settings::Current().links.gameStorePage); }
void buttonMan::Youtube() { platform::Application::OpenURL(platform::Settings::Current().links.videoChannel); }

void buttonMan::PLAY() { engine::SceneManagement::LoadScene(menus::scenes::kModesAndZones); }
void buttonMan::MainHome() { engine::SceneManagement::LoadScene(menus::scenes::kHome); }

void buttonMan::QuickRide() {
    // Shown first so that the panel covers the wait of the asynchronous load.
    if (LoadingScreen) LoadingScreen->SetActive(true);
    progress::Set(progress::keys::Level, kQuickRideLevel);
    progress::Set(progress::keys::GameMode, 0);
    // Zone 0 maps to scene 3 + 0 = 3. The stored Zone value is not touched here.
    engine::SceneManagement::LoadSceneAsync(menus::scenes::GameplaySceneOfZone(0));
}

void buttonMan::SR() { ChooseZone(0); }
void buttonMan::CR() { ChooseZone(1); }
void buttonMan::NR() { ChooseZone(2); }
