#include "game/cab/TrainSpeedMonitor.h"

#include <cmath>

#include "engine/ui/ui.h"
#include "game/cab/cab_format.h"
#include "game/rail/ILocomotive.h"

namespace {

// The readout shows half the locomotive's speed value.
constexpr float kReadoutFactor = 0.5f;

}  // namespace

void TrainSpeedMonitor::Start() { _locomotive = GetComponent<ILocomotive>(); }

void TrainSpeedMonitor::Update() {
    ILocomotive* locomotive = _locomotive.Get();
    if (!locomotive) return;
    _kph = std::abs(locomotive->Speed_KPH() * kReadoutFactor);
    _mph = std::abs(locomotive->Speed_MPH() * kReadoutFactor);
    engine::Text* text = outputText.Get();
    if (!text) return;
    switch (locomotive->SpeedUnit()) {
        case SpeedUnits::kph: text->text = FormatWhole(_kph); break;
        case SpeedUnits::mph: text->text = FormatWhole(_mph); break;
        default: break;  // an unknown unit leaves the readout as it was
    }
}
