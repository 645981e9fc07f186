/*
 * Finds the laid-out buttons whose click works a cab switch and computes where their lamp goes.
 */
#include "app/desktop/cab_switch_lamps.h"

#include <algorithm>

#include "engine/content/configured_event.h"
#include "game/cab/DemoUI_v3.h"
#include "game/cab/cab_switches.h"

namespace desktop {

void MarkCabSwitches(UiLayout& layout) {
    for (UiNode& node : layout.nodes) {
        if (node.button == nullptr) continue;
        for (const engine::PersistentCall& call : node.button->onClick.calls) {
            if (call.component != "DemoUI_v3" || !call.target) continue;
            const auto* display = call.target->GetComponent<DemoUI_v3>();
            if (display == nullptr) continue;
            // An optional holding false still passes this condition, so a switch that is off is
            // marked too. The first call with an answer settles the button.
            if (const std::optional<bool> on = CabSwitchOn(*display, call.operation)) {
                node.switchOn = on;
                break;
            }
        }
    }
}

WindowRect SwitchLampOf(const WindowRect& button) {
    // A 100 by 40 button gets a lamp of 40 * 0.2 = 8, inset by 4.8, so its left edge is 87.2 from
    // the button's.
    const float side = std::clamp(std::min(button.width, button.height) * 0.2f, 6.0f, 14.0f);
    const float inset = side * 0.6f;
    return {button.x + button.width - side - inset, button.y + inset, side, side};
}

}  // namespace desktop
