/*
 * Answers whether a cab switch is on by matching the operation name and asking the bound
 * locomotive, its vehicle lights or the display's animation controller. Nothing is cached, so each
 * call reads the current state.
 */
#include "game/cab/cab_switches.h"

#include <algorithm>
#include <vector>

#include "engine/media/media.h"
#include "game/cab/DemoUI_v3.h"
#include "game/cab/MyAnimationController.h"
#include "game/rail/ILocomotive.h"
#include "game/rail/IRailwayVehicle.h"

namespace {

// The lights of a vehicle switch together: on while any of them shines.
std::optional<bool> AnyLightOn(const std::vector<engine::Ref<engine::Light>>& lights) {
    // No lights at all means there is no switch to report, which differs from false, where lights
    // exist but none shines.
    if (lights.empty()) return std::nullopt;
    return std::any_of(lights.begin(), lights.end(), [](const auto& light) { return light && light->enabled(); });
}

}  // namespace

std::optional<bool> CabSwitchOn(const DemoUI_v3& display, std::string_view operation) {
    ILocomotive* locomotive = display.Locomotive();
    if (locomotive == nullptr) return std::nullopt;
    if (operation == "ToggleEngine") return locomotive->EnginesOn();
    if (operation == "ToggleBell") return locomotive->BellOn();
    if (operation == "Emergency") return locomotive->EmergencyBrakes();
    if (operation == "ToggleLights" || operation == "ToggleInternalLights") {
        // The light lists belong to another interface, so the cast can fail and then yields no
        // answer.
        const auto* vehicle = dynamic_cast<const IRailwayVehicle*>(locomotive);
        if (vehicle == nullptr) return std::nullopt;
        return AnyLightOn(operation == "ToggleLights" ? vehicle->ExternalLights() : vehicle->InternalLights());
    }
    // Asked for only here, so the engine, bell, brake and light switches answer even without an
    // animation controller.
    MyAnimationController* animations = display.AnimationController();
    if (animations == nullptr) return std::nullopt;
    if (operation == "ToggleWipers") return animations->IsWiping();
    if (operation == "Toggle_ML_white") {
        if (!animations->MarkerLight_White) return std::nullopt;
        return animations->MarkerLight_White->activeSelf();
    }
    return std::nullopt;
}
