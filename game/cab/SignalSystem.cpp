/*
 * Passes a new limit on in one direction: number to the display, then the derived light code to
 * lamps and poles. Repeated limits stop at the first check.
 */
#include "game/cab/SignalSystem.h"

#include "engine/core/single_instance.h"
#include "game/cab/DemoUI_v3.h"

engine::Ref<SignalSystem> SignalSystem::instance;
engine::Event<int> SignalSystem::ChangeFeildPoleLight;

void SignalSystem::Awake() { engine::TakeSingleInstance(instance, this); }

void SignalSystem::ChangeSpeedLimit(int speedlimit) {
    if (speedlimit == currentSpeedLimit) return;
    if (DemoUI_v3* display = DemoUI_v3::instance.Get()) display->ChangeSpeedLimit(speedlimit);
    const int lightcode = convertSpeedToSignalLight(speedlimit);
    ChangeSignalLight(lightcode);
    currentSpeedLimit = speedlimit;
}

void SignalSystem::ChangeSignalLight(int lightcode) {
    if (DemoUI_v3* display = DemoUI_v3::instance.Get()) display->ChangeSignalLight(lightcode);
    if (!ChangeFeildPoleLight.empty()) ChangeFeildPoleLight.Invoke(lightcode);
}

int SignalSystem::convertSpeedToSignalLight(int SpdLmt) {
    // Only these exact values are singled out: 20 gives red, 50 yellow, and anything else, such as
    // 80, green.
    if (SpdLmt == 20) return 0;
    if (SpdLmt == 50) return 1;
    return 2;
}
