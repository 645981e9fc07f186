#include "game/modes/GamemodeMaster.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "game/modes/play_modes.h"
#include "game/modes/scene_name.h"
#include "game/progress/progress.h"

void GamemodeMaster::Start() {
    const int mode = progress::Get(progress::keys::GameMode);
    struct Choice {
        const char* field;
        engine::Ref<engine::GameObject>* controller;
    };
    Choice choice{};
    switch (mode) {
        case modes::kPassengerDuty: choice = {"PassengerDuty", &PassengerDuty}; break;
        case modes::kCustomMode: choice = {"CustomMode", &CustomMode}; break;
        case modes::kMissions: choice = {"MissionMode", &MissionMode}; break;
        default: return;  // no mode of this scene: nothing runs
    }
    engine::GameObject* object = choice.controller->Get();
    if (!object) {
        engine::Debug::LogError(fmt::format("{}: GamemodeMaster has no {} object for play mode {}; no level starts",
                                            modes::SceneNameOf(*this), choice.field, mode));
        return;
    }
    // Runs the controller's Awake and OnEnable inside the call; its Start follows before its first
    // frame, in this same pass of pending Starts.
    object->SetActive(true);
}
