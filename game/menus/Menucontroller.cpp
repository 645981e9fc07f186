/*
 * Runs the level screen from choice to scene load. Start shows the stored zone's screen and
 * enables its open levels. SelectLevel remembers a level and starts the connectivity check, whose
 * callback shows the pre-play screen; PlayGameBtn then stores the choice and loads the zone's
 * scene.
 */
#include "game/menus/Menucontroller.h"

#include <cstddef>

#include "engine/content/scene_manager.h"
#include "game/ads/AdsController.h"
#include "game/ads/connectivity_check.h"
#include "game/menus/menu_scenes.h"
#include "game/progress/progress.h"

void Menucontroller::Awake() { menus::scenes::ResumeTimeAndSound(); }

const std::vector<engine::Ref<engine::Button>>* Menucontroller::ButtonsOfZone(int zone) const {
    switch (zone) {
        case 0: return &southern_railway;
        case 1: return &central_railway;
        case 2: return &northern_railway;
        default: return nullptr;
    }
}

void Menucontroller::Start() {
    for (const auto& screen : Zone_Screens)
        if (screen) screen->SetActive(false);
    // Read once here; PlayGameBtn later uses this value to pick the scene, not the store.
    current_zone = progress::Get(progress::keys::Zone);
    if (current_zone >= 0 && static_cast<std::size_t>(current_zone) < Zone_Screens.size() &&
        Zone_Screens[static_cast<std::size_t>(current_zone)])
        Zone_Screens[static_cast<std::size_t>(current_zone)]->SetActive(true);

    const progress::SaveKey* key = progress::LevelArrayOfZone(current_zone);
    const auto* buttons = ButtonsOfZone(current_zone);
    // A zone with no level array or button list leaves the buttons as they were.
    if (!key || !buttons) return;
    // A stored array may be shorter than the screen's buttons (an older or hand-edited store):
    // a level without an entry is locked rather than read from past the end.
    const std::vector<int> locks = progress::Load(*key);
    for (std::size_t i = 0; i < buttons->size(); ++i)
        if (engine::Button* button = (*buttons)[i].Get())
            button->interactable = i < locks.size() && progress::IsOpen(locks[i]);
}

void Menucontroller::SelectLevel(int level) {
    selectedLevel = level;
    Play();
}

void Menucontroller::Play() {
    // The callback holds its own copy of the reference, so it does not reach back into this object
    // when the check finishes.
    engine::Ref<engine::GameObject> adScreen = AdScreen;
    connectivity::Start(*this, internetScreen, [adScreen] {
        if (adScreen) adScreen->SetActive(true);
    });
}

void Menucontroller::PlayGameBtn() {
    if (AdScreen) AdScreen->SetActive(false);
    if (AdsController* ads = AdsController::instance.Get()) ads->LoadAd();
    if (LoadingScreen) LoadingScreen->SetActive(true);
    // Stored before the load begins, so the new scene can read them. Mode 0 replaces the 1 that
    // the custom menu stores.
    progress::Set(progress::keys::Level, selectedLevel);
    progress::Set(progress::keys::GameMode, 0);
    const int scene = menus::scenes::GameplaySceneOfZone(current_zone);
    if (scene >= 0) engine::SceneManagement::LoadSceneAsync(scene);
}

void Menucontroller::menuback() { engine::SceneManagement::LoadScene(menus::scenes::kModesAndZones); }
