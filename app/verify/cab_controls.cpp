/*
 * Works the driving display through its widgets, so that a caller such as the autopilot acts by
 * moving sliders and pressing buttons, and reads back what is shown. Each widget is looked up
 * again at every call, and a missing one makes a setter do nothing and a query answer false or
 * empty. The display is held by reference and must outlive this object.
 */
#include "app/verify/cab_controls.h"

#include <charconv>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/ui/ui.h"
#include "game/cab/DemoUI_v3.h"

namespace {

bool Shown(const engine::Ref<engine::GameObject>& panel) {
    const engine::GameObject* object = panel.Get();
    return object != nullptr && object->activeInHierarchy();
}

// The component is compared as well, so a call to an operation of the same name on another
// component does not match.
bool WiredTo(const engine::Button& button, std::string_view operation) {
    for (const engine::PersistentCall& call : button.onClick.calls)
        if (call.operation == operation && call.component == "DemoUI_v3") return true;
    return false;
}

}  // namespace

void CabControls::SetThrottle(float value) {
    if (engine::Slider* lever = display_.accelerationSlider.Get(); lever && lever->interactable) lever->SetValue(value);
}

// A value set while the lever is not free is dropped, not kept for later; callers get no sign of
// it.
void CabControls::SetBrake(float value) {
    if (engine::Slider* lever = display_.brakeSlider.Get(); lever && BrakeLeverFree()) lever->SetValue(value);
}

bool CabControls::BrakeLeverFree() const {
    const engine::Slider* lever = display_.brakeSlider.Get();
    return lever != nullptr && lever->enabled() && lever->interactable;
}

// Only the first usable match is pressed, so an operation wired to several buttons runs through
// one of them.
bool CabControls::Press(std::string_view operation) {
    // The panel's buttons live in its own hierarchy; a hidden one cannot be pressed.
    for (engine::Button* button : display_.gameObject()->GetComponentsInChildren<engine::Button>()) {
        if (!button->enabled() || !button->interactable || !WiredTo(*button, operation)) continue;
        button->Press();
        return true;
    }
    return false;
}

std::optional<int> CabControls::LimitShown() const {
    const engine::Text* sign = display_.SpeedLimit_txt.Get();
    if (sign == nullptr) return std::nullopt;
    int limit = 0;
    const std::string& text = sign->text;
    // Reads the leading digits and ignores what follows. A sign without a number gives nothing,
    // and the autopilot then keeps to the locomotive's top speed; a sign of 40 caps it at 2 * 40 -
    // 3 = 77.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), limit);
    if (error != std::errc() || end == text.data()) return std::nullopt;
    return limit;
}

bool CabControls::WinPanelShown() const { return Shown(display_.win_menu); }
bool CabControls::FailPanelShown() const { return Shown(display_.Fail_menu); }
bool CabControls::LoadingPanelShown() const { return Shown(display_.Loadingscreen); }
int CabControls::Gear() const { return display_.CurrentGear(); }
const ILocomotive* CabControls::Locomotive() const { return display_.Locomotive(); }
