#pragma once
#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"
#include "engine/core/event.h"

// Remembers the speed limit of the stretch the train is on, shows it on the driving display and
// turns it into one signal aspect for the display's lamps and every signal pole of the scene.
// Light codes: 0 red, 1 yellow, 2 green.
class SignalSystem final : public engine::Behaviour {
    RAILDUTY_REFLECT(SignalSystem);

public:
    static engine::Ref<SignalSystem> instance;

    // A board announcing the limit it already remembers changes nothing, not even the display.
    void ChangeSpeedLimit(int speedlimit);
    // The display's lamps first, then the poles.
    void ChangeSignalLight(int lightcode);

    // The poles come and go with their track segments, so they subscribe while enabled. Static, so
    // it outlives scene loads; it only ever holds the poles that are enabled now.
    static engine::Event<int> ChangeFeildPoleLight;
    static std::size_t FeildPoleLightSubscribers() { return ChangeFeildPoleLight.size(); }

    int CurrentSpeedLimit() const { return currentSpeedLimit; }

protected:
    void Awake() override;

private:
    static int convertSpeedToSignalLight(int SpdLmt);

    int currentSpeedLimit = 50;
};

RAILDUTY_BEHAVIOUR(SignalSystem, OPERATION(ChangeSpeedLimit), OPERATION(ChangeSignalLight));
