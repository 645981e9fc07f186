/*
 * Validates a chosen pair of stations, finds its journey in the stored zone's catalogue and saves
 * it for play. PlayCustomMode runs the checks and ends by requesting the ad; OpenCustommode is a
 * separate operation that loads the scene. Both read the zone from the progress store at the time
 * of the call.
 */
#include "game/menus/Custom_Menu.h"

#include <cstddef>

#include "engine/content/scene_manager.h"
#include "game/ads/AdsController.h"
#include "game/menus/menu_scenes.h"
#include "game/progress/progress.h"

namespace {

constexpr int kFixedDestinationZone = 2;
constexpr int kCustomMode = 1;

void ShowPopup(PooupManager* popups, const char* text) {
    if (popups) popups->ShowSingleMsg(text);
}

}  // namespace

void Custom_Menu::Start() { progress::Set(progress::keys::Zone, 0); }

void Custom_Menu::PlayCustomMode() {
    // Forced before the checks, so in this zone only the source can be missing, and a source of 25
    // is refused as identical.
    if (progress::Get(progress::keys::Zone) == kFixedDestinationZone) To_index = kFixedDestination;
    // Index 0 means no station has been picked.
    if (From_index == 0 || To_index == 0) {
        ShowPopup(pm.Get(), "Please Select Source and Destination Station");
        return;
    }
    if (From_index == To_index) {
        ShowPopup(pm.Get(), "Source and Destination station cannot be same");
        return;
    }
    // A pair without a journey would start whatever journey was stored before, or none at all.
    if (!SetSequence(From_index, To_index)) {
        ShowPopup(pm.Get(), "No journey runs between these stations");
        return;
    }
    progress::Set(progress::keys::GameMode, kCustomMode);
    if (AdsController* ads = AdsController::instance.Get()) ads->ShowRewardAd();
}

bool Custom_Menu::SetSequence(int a, int b) {
    const int zone = progress::Get(progress::keys::Zone);
    // Emptied first, so a zone without a catalogue finds nothing instead of searching the previous
    // zone's routes.
    MyRouteSequence.clear();
    if (zone >= 0 && static_cast<std::size_t>(zone) < RD.size() && RD[static_cast<std::size_t>(zone)])
        MyRouteSequence = RD[static_cast<std::size_t>(zone)]->C_Routes;
    for (std::size_t i = 0; i < MyRouteSequence.size(); ++i) {
        const RouteSequence& entry = MyRouteSequence[i];
        if (entry.FromStation != a || entry.ToStation != b) continue;
        SelectedRouteSequence = entry.RoundSequence;
        // The first matching entry wins; its position only has meaning together with the zone.
        progress::Set(progress::keys::CustomIndex, static_cast<int>(i));
        progress::Save(progress::keys::RouteSequence, *SelectedRouteSequence);
        return true;
    }
    return false;
}

void Custom_Menu::OpenCustommode() {
    if (loadingScreen) loadingScreen->SetActive(true);
    if (AdsController* ads = AdsController::instance.Get()) ads->LoadAd();
    const int scene = menus::scenes::GameplaySceneOfZone(progress::Get(progress::keys::Zone));
    if (scene >= 0) engine::SceneManagement::LoadSceneAsync(scene);
}
