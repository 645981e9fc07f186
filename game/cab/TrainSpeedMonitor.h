#pragma once
#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"
#include "engine/ui/ui.h"

class ILocomotive;

// The speed readout of a locomotive: writes half the locomotive's speed, unsigned and without a
// unit, into the display label the driving display hands it.
class TrainSpeedMonitor final : public engine::Behaviour {
    RAILDUTY_REFLECT(TrainSpeedMonitor);

public:
    // Set when the train is bound to the display, cleared when the display lets it go.
    engine::Ref<engine::Text> outputText;

    float Kph() const { return _kph; }
    float Mph() const { return _mph; }

protected:
    void Start() override;
    void Update() override;

private:
    engine::Ref<ILocomotive> _locomotive;
    float _kph = 0.0f;
    float _mph = 0.0f;
};

RAILDUTY_BEHAVIOUR(TrainSpeedMonitor, FIELD(outputText));
