/*
 * Does its work once, in Start: binds the display first, then fills the camera targets, then
 * optionally sets the throttle. Each later step is skipped if its part is absent.
 */
#include "game/cab/SampleSceneBinder.h"

#include <fmt/format.h>

#include <vector>

#include "engine/core/log.h"
#include "engine/ui/ui.h"
#include "game/cab/DemoUI_v3.h"
#include "game/cab/cameraManager.h"
#include "game/rail/SplineBasedLocomotive.h"

void SampleSceneBinder::Start() {
    DemoUI_v3* display = DemoUI_v3::instance.Get();
    engine::GameObject* root = train.Get();
    if (!display || !root) {
        engine::Debug::LogError(
            fmt::format("{}: SampleSceneBinder needs a driving display and a train to bind", gameObject()->Path()));
        return;
    }
    display->setLocomotive(root);

    auto* locomotive = root->GetComponentInChildren<SplineBasedLocomotive>();
    if (!locomotive) return;
    if (cameraManager* rig = root->GetComponentInChildren<cameraManager>()) {
        // The locomotive comes first and the wagons follow in the order ConnectedWagons gives
        // them.
        std::vector<engine::Ref<engine::Transform>> targets{locomotive->transform()};
        for (engine::GameObject* wagon : locomotive->ConnectedWagons())
            if (wagon) targets.emplace_back(wagon->transform());
        rig->FillTargets(targets);
    }
    // From here on only unattended runs continue; no listener is added for a player.
    if (throttle <= 0.0f) return;
    if (engine::Slider* lever = display->accelerationSlider.Get()) lever->SetValue(throttle);
    // Without the hand coming off, the lever would push the train against the buffers every frame.
    locomotive->OnReachedEndOfRoute().AddListener([lever = display->accelerationSlider] {
        if (engine::Slider* held = lever.Get()) held->SetValue(0.0f);
    });
}
