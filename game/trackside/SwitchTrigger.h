#pragma once
#include <vector>

#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"
#include "game/trackside/RailroadSwitch_v3.h"
#include "game/trackside/trackside_enums.h"

// A trigger volume before a switch (or several): a locomotive entering it operates the switches
// by the trigger's mode.
class SwitchTrigger final : public engine::Behaviour {
    RAILDUTY_REFLECT(SwitchTrigger);

public:
    ::SwitchMode SwitchMode() const { return _switchMode; }
    void SetSwitchMode(::SwitchMode value) { _switchMode = value; }
    int RandomSwitchProbability() const { return _randomSwitchProbability; }
    void SetRandomSwitchProbability(int value) { _randomSwitchProbability = value; }
    const std::vector<engine::Ref<RailroadSwitch_v3>>& RailroadSwitches() const { return _railroadSwitches; }
    void SetRailroadSwitches(std::vector<engine::Ref<RailroadSwitch_v3>> value) {
        _railroadSwitches = std::move(value);
    }
    int LeftRouteIndex() const { return _leftRouteIndex; }
    void SetLeftRouteIndex(int value);
    int RightRouteIndex() const { return _rightRouteIndex; }
    void SetRightRouteIndex(int value);

protected:
    void Awake() override;
    void OnTriggerEnter(engine::Collider* other) override;

private:
    ::SwitchMode _switchMode = ::SwitchMode::Always;
    int _randomSwitchProbability = 50;  // percent
    std::vector<engine::Ref<RailroadSwitch_v3>> _railroadSwitches;
    int _leftRouteIndex = 0;   // position in a switch's affected routes while it is activated
    int _rightRouteIndex = 1;  // ... while it is deactivated
    bool _alreadySwitched = false;
};

RAILDUTY_BEHAVIOUR(SwitchTrigger, FIELD(_switchMode), FIELD(_randomSwitchProbability), FIELD(_railroadSwitches),
                   FIELD(_leftRouteIndex), FIELD(_rightRouteIndex));
