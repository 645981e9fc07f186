#include "game/trackside/SwitchTrigger.h"

#include <cstdlib>
#include <limits>

#include "engine/core/log.h"
#include "game/trackside/trackside_locomotive.h"

namespace {

// The magnitude of a route position; the most negative int has none and becomes the largest,
// which names no entry.
int Magnitude(int value) {
    return value == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : std::abs(value);
}

}  // namespace

void SwitchTrigger::SetLeftRouteIndex(int value) { _leftRouteIndex = Magnitude(value); }
void SwitchTrigger::SetRightRouteIndex(int value) { _rightRouteIndex = Magnitude(value); }

// Content may write negative positions; they would index before the affected routes, so they are
// read as the setters store them.
void SwitchTrigger::Awake() {
    SetLeftRouteIndex(_leftRouteIndex);
    SetRightRouteIndex(_rightRouteIndex);
}

void SwitchTrigger::OnTriggerEnter(engine::Collider* other) {
    ILocomotive* locomotive = trackside::LocomotiveOf(other);
    if (!locomotive) return;
    if (_railroadSwitches.empty()) {
        engine::Debug::Log("Railroad Switch not set on Switch Trigger: " + gameObject()->name);
        return;
    }
    const bool splineBased = trackside::IsPlainSplineBased(locomotive);
    auto operate = [&](RailroadSwitch_v3& railroadSwitch) {
        if (splineBased)
            railroadSwitch.SplineBasedSwitchRails(locomotive, _leftRouteIndex, _rightRouteIndex);
        else
            railroadSwitch.SwitchRails();
    };
    auto operateAll = [&](auto&& wanted) {
        // A copy: a switch's events may edit the list.
        const std::vector<engine::Ref<RailroadSwitch_v3>> switches = _railroadSwitches;
        for (const auto& entry : switches)
            if (RailroadSwitch_v3* railroadSwitch = entry.Get(); railroadSwitch && wanted(*railroadSwitch))
                operate(*railroadSwitch);
    };
    auto every = [](const RailroadSwitch_v3&) { return true; };

    switch (_switchMode) {
        case ::SwitchMode::Always: operateAll(every); break;
        case ::SwitchMode::Once:
            if (!_alreadySwitched) {
                operateAll(every);
                _alreadySwitched = true;
            }
            break;
        case ::SwitchMode::Random:
            if (trackside::ChanceSucceeds(_randomSwitchProbability)) operateAll(every);
            break;
        case ::SwitchMode::IfActivated: operateAll([](const RailroadSwitch_v3& s) { return s.Activated(); }); break;
        case ::SwitchMode::IfDeactivated: operateAll([](const RailroadSwitch_v3& s) { return !s.Activated(); }); break;
    }
}
